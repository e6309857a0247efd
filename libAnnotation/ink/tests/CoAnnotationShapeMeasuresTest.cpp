/*
 * Checks how annotation shapes draw and measure themselves: angle marks, side length labels,
 * vertex handles, hatches and outlines. The shape tests build a shape from points or XML, switch
 * on a display where one is needed, draw through a graphics context whose paint device records the
 * calls, and compare the records with expected coordinates, texts or colours. Others call the
 * angle and line classes directly for arcs, number texts and label positions. A display has to be
 * switched on before the draw, and label boxes are there once DrawAnnotationRegionStuff has run,
 * so the order of calls matters.
 */
#include "CBasicLayoutManager.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CGenericGUILang.h"
#include "CLine.h"
#include "CLongProp.h"
#include "CMyAngle.h"
#include "CoAnnotationShape.h"
#include "GXBrushHelper.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "RecordingPaintDevice.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <tinyxml.h>
#include <vector>

namespace {

using mosaiq::test::PaintRecord;

struct ShapeMeasuresRecorded {
    ShapeMeasuresRecorded()
        : painter(new QPainter(&device))
        , gc(new GXGraphicsContext(painter))
    {
    }
    QVector<PaintRecord> Draws() const { return device.engine().draws(); }
    // Collects segments from two kinds of record. A Lines record holds its points in pairs, so
    // four points give two segments and a last point without a partner is dropped. A polyline
    // counts when it has exactly two points; longer ones are left out, which keeps a multi-point
    // outline from being taken for a mark.
    std::vector<QLineF> Lines() const
    {
        std::vector<QLineF> out;
        for (const PaintRecord& r : Draws())
            if (r.kind == PaintRecord::Lines)
                for (int i = 0; i + 1 < r.points.size(); i += 2)
                    out.push_back(QLineF(r.points[i], r.points[i + 1]));
            else if (r.kind == PaintRecord::Polygon && r.polygonMode == QPaintEngine::PolylineMode
                && r.points.size() == 2)
                // Lines reach the engine as two-point polylines.
                out.push_back(QLineF(r.points[0], r.points[1]));
        return out;
    }
    int Count(PaintRecord::Kind kind) const
    {
        int n = 0;
        for (const PaintRecord& r : Draws())
            n += r.kind == kind ? 1 : 0;
        return n;
    }
    std::vector<QString> Texts() const
    {
        std::vector<QString> out;
        for (const PaintRecord& r : Draws())
            if (r.kind == PaintRecord::Text)
                out.push_back(r.text);
        return out;
    }
    // Members initialise in declaration order. The painter takes the device's address and the
    // context takes the painter, so reordering these three would hand one of them an object not
    // yet built. Destruction runs backwards, which keeps the device alive until the other two
    // members have let go.
    mosaiq::test::RecordingPaintDevice device { QSize(400, 400) };
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> gc;
};

// Joins the points in the order given and stores the width as property 3, which the tests use as
// the stroke. The shape starts with no display switched on; callers toggle what they need.
std::unique_ptr<CoAnnotationShape> ShapeMeasuresPolygon(std::initializer_list<PointF> points, long width)
{
    std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
    CAtlArray<PointF> list;
    for (const PointF& p : points)
        list.Add(p);
    shape->InitializeAnnotationFromVectorList(list);
    shape->PutProperty(CLongProp(PROPERTYID(3), width));
    return shape;
}

// Compares end points by distance with a tolerance of 0.01 and accepts either direction, so a test
// need not know from which end a line was drawn. Other lines in the list do no harm.
bool ShapeMeasuresHasLine(const std::vector<QLineF>& lines, QPointF a, QPointF b)
{
    for (const QLineF& l : lines) {
        const bool same = QLineF(l.p1(), a).length() < 0.01 && QLineF(l.p2(), b).length() < 0.01;
        const bool reversed = QLineF(l.p1(), b).length() < 0.01 && QLineF(l.p2(), a).length() < 0.01;
        if (same || reversed)
            return true;
    }
    return false;
}

class CoAnnotationShapeMeasuresTest : public testing::Test {
protected:
    void SetUp() override { GXBrushHelper::BeginDocument(); }
};

TEST_F(CoAnnotationShapeMeasuresTest, RightAngleMarksOnASquare)
{
    std::unique_ptr<CoAnnotationShape> square
        = ShapeMeasuresPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }, 4);
    // Interior angles are off on a new shape, so without this toggle neither marks nor values
    // would be recorded.
    square->ToggleInteriorAngleDisplay();
    ShapeMeasuresRecorded rec;
    square->DrawAnnotation(rec.gc, RectF(0, 0, 400, 400), false, 1);
    const std::vector<QLineF> lines = rec.Lines();
    // r = 34: legs of 8.5 along both sides, the corner 8.5 x sqrt 2 along
    // the diagonal.
    EXPECT_TRUE(ShapeMeasuresHasLine(lines, QPointF(0, 8.5), QPointF(8.5, 8.5)));
    // The two legs at the corner (0, 0) meet in (8.5, 8.5), a quarter of 34 along each side. At
    // the opposite corner the same distance is taken back from 100, which gives 91.5.
    EXPECT_TRUE(ShapeMeasuresHasLine(lines, QPointF(8.5, 0), QPointF(8.5, 8.5)));
    EXPECT_TRUE(ShapeMeasuresHasLine(lines, QPointF(91.5, 100), QPointF(91.5, 91.5)));
    // Four values, in the locale's number form, not cut.
    std::vector<QString> texts = rec.Texts();
    ASSERT_EQ(4u, texts.size());
    for (const QString& t : texts)
        EXPECT_EQ(QString::fromUtf8("90\u00B0"), t);
}

// Works on the angle class alone, without a shape. A near-right angle is drawn as a mark of two
// lines and no path; any other case in the table gives at least one path and no lines.
TEST_F(CoAnnotationShapeMeasuresTest, ArcOrMark)
{
    struct Case {
        float degrees;
        bool mark;
    };
    // Marks from 89.95 to 90.04 degrees (points give the angle to about
    // 0.00001, so the tests stay clear of the bounds).
    for (const Case& c : { Case { 90.05f, false }, Case { 89.96f, true }, Case { 90.03f, true },
             Case { 89.9f, false }, Case { 60, false }, Case { 90, true } }) {
        SCOPED_TRACE(c.degrees);
        // Degrees to radians for placing A at distance 50 from the vertex (100, 100). At 60
        // degrees A is about (125, 143.3); y grows downwards, hence clockwise.
        const float a = c.degrees * 3.1415927f / 180;
        // B along x, A turned clockwise by the angle.
        const CMyAngle angle(
            PointF(100 + 50 * std::cos(a), 100 + 50 * std::sin(a)), PointF(100, 100), PointF(150, 100));
        // Confirms the angle built from rounded points first. The nearest cases lie 0.01 from a
        // bound, ten times this tolerance, so a wrong mark below cannot come from rounding in the
        // input.
        EXPECT_NEAR(c.degrees, angle.getInteriorAngle(), 0.001f);
        ShapeMeasuresRecorded rec;
        angle.showAngleArc(rec.gc, 4, RectF(0, 0, 200, 200));
        EXPECT_EQ(c.mark ? 2u : 0u, rec.Lines().size());
        EXPECT_EQ(c.mark, rec.Count(PaintRecord::Path) == 0);
    }
}

TEST_F(CoAnnotationShapeMeasuresTest, NothingThatDoesNotFit)
{
    // 33 wide at stroke 4: 34 does not fit, no arcs and no values.
    std::unique_ptr<CoAnnotationShape> small
        = ShapeMeasuresPolygon({ { 0, 0 }, { 33, 0 }, { 33, 33 }, { 0, 33 } }, 4);
    small->ToggleInteriorAngleDisplay();
    ShapeMeasuresRecorded rec;
    small->DrawAnnotation(rec.gc, RectF(0, 0, 400, 400), false, 1);
    // No texts and no lines: the outline itself must not be recorded as two-point lines either, or
    // the second check would fail.
    EXPECT_TRUE(rec.Texts().empty());
    EXPECT_TRUE(rec.Lines().empty());
}

TEST_F(CoAnnotationShapeMeasuresTest, SideLengthTexts)
{
    struct Case {
        float length;
        float scale;
        const wchar_t* text;
    };
    // The text is length times scale with at most one decimal, and a zero decimal is dropped: 150
    // x 0.0333 gives "5" and not "5.0", while 123.456 x 0.1 = 12.3456 gives "12.3".
    const Case cases[] = {
        { 150, 0.033333335f, L"5" },
        { 123.456f, 0.1f, L"12.3" },
        { 123.44f, 1, L"123.4" },
        { 0, 1, L"0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(CAtlString(c.text), CLine::LengthText(c.length, c.scale));
    }
    // 40 beyond the midpoint along the side, then 10 to the left.
    const CLine side(PointF(0, 0), PointF(100, 0));
    EXPECT_FLOAT_EQ(100, side.length);
    // The side's midpoint is (50, 0), so the expected centre lies 50 from it, level with the side.
    // At scale 100 the extra 8 takes it to -8.
    const PointF centre = side.getTextCenter(1);
    EXPECT_FLOAT_EQ(0, centre.X);
    EXPECT_FLOAT_EQ(0, centre.Y);
    // Scales above 1 move it further: 4 x log10(100) = 8.
    EXPECT_FLOAT_EQ(-8, side.getTextCenter(100).X);
}

TEST_F(CoAnnotationShapeMeasuresTest, LabelRectanglesAndRegionHits)
{
    std::unique_ptr<CoAnnotationShape> square
        = ShapeMeasuresPolygon({ { 100, 100 }, { 250, 100 }, { 250, 250 }, { 100, 250 } }, 2);
    ShapeMeasuresRecorded rec;
    // Not shown: nothing stored.
    square->DrawAnnotationRegionStuff(rec.gc, 1, 0, false, false);
    EXPECT_TRUE(square->GetSideLengthLabels().empty());
    square->ToggleSideLengthsDisplay();
    // Drawn first, as a page does: the labels' text is drawn before their
    // boxes are measured.
    square->DrawAnnotation(rec.gc, RectF(0, 0, 400, 400), false, 1);
    // Stores one label for each side. Repeating the call that stored nothing before the toggle
    // shows that the display switch decides it.
    square->DrawAnnotationRegionStuff(rec.gc, 1, 0, false, false);
    const std::vector<SideLengthHighLight>& labels = square->GetSideLengthLabels();
    ASSERT_EQ(4u, labels.size());
    // The font the labels are expected to use, measured here independently. The boxes must come
    // out 4 larger than this text in both directions.
    GXFont font(CAtlString(L"Arial"), 10, GXFontStyleRegular, GXUnitWorld);
    RectF size;
    rec.gc->MeasureString(CAtlString(L"5"), -1, &font, PointF(0, 0), &size);
    // Guards the comparison below: with a text size of zero, boxes of 4 by 4 would pass without
    // any real measurement.
    EXPECT_GT(size.Width, 2);
    EXPECT_GT(size.Height, 5);
    for (const SideLengthHighLight& label : labels) {
        EXPECT_EQ(CAtlString(L"5"), label.m_Text);
        // The label keeps the unscaled length of 150, while its text shows 5, the length at the
        // shape's starting scale of about 1/30.
        EXPECT_FLOAT_EQ(150, label.m_fLength);
        EXPECT_NEAR(size.Width + 4, label.m_Rect.Width, 0.001f);
        EXPECT_NEAR(size.Height + 4, label.m_Rect.Height, 0.001f);
    }
    // Each label's text is drawn inside its box: its baseline's start lies
    // within it.
    for (const SideLengthHighLight& label : labels) {
        // Searches all recorded texts for one that starts in this box, since the order of the
        // draws is not assumed to follow the order of the labels.
        bool inside = false;
        for (const PaintRecord& r : rec.Draws())
            inside |= r.kind == PaintRecord::Text
                && QRectF(label.m_Rect.X, label.m_Rect.Y, label.m_Rect.Width, label.m_Rect.Height)
                       .contains(r.textPosition);
        EXPECT_TRUE(inside) << label.m_Rect.X << " " << label.m_Rect.Y;
    }
    // The top side's label lies above it, outside the square.
    EXPECT_LT(labels[0].m_Rect.Y, 100);
    const RectF r = labels[0].m_Rect;
    const PointF inside(r.X + r.Width / 2, r.Y + r.Height / 2);
    EXPECT_EQ(CAtlString(L"5"), square->GetTextForSideLengthSide(inside));
    // The hit test returns HITTEST_BODY for a label too. What tells the label apart is
    // GetShapeHitType, which reflects the latest hit test and must be read after it.
    EXPECT_EQ(HITTEST_BODY, square->HitTestRegion(inside, 1, HITTEST_BODY));
    EXPECT_EQ(1, square->GetShapeHitType());
    // Right and bottom edges are outside.
    const PointF edge(r.X + r.Width, r.Y + r.Height / 2);
    // A box covers X up to but not including X + Width, so a point exactly on the right edge
    // misses. A miss shows as an empty text and, from the data call, a length of 0.
    EXPECT_TRUE(square->GetTextForSideLengthSide(edge).IsEmpty());
    EXPECT_EQ(0.0f, square->GetSideLengthSideData(edge).m_fLength);
    // (175, 175) is the middle of the square, far from the labels; this hit test must set the type
    // back from 1 to 0.
    square->HitTestRegion(PointF(175, 175), 1, HITTEST_BODY);
    EXPECT_EQ(0, square->GetShapeHitType());
}

TEST_F(CoAnnotationShapeMeasuresTest, EllipseInTheStrokeColour)
{
    std::unique_ptr<CoAnnotationShape> ellipse(new CoAnnotationShape(nullptr));
    CAtlArray<PointF> corners;
    corners.Add(PointF(10, 10));
    corners.Add(PointF(110, 60));
    TiXmlDocument document;
    // Stroke and fill share one colour, which is what allows a single filled ellipse. It spans x
    // from 10 to 110; half the stroke is 3, so it is expected from 7 to 113, a width of 106.
    document.Parse("<ellipse cx=\"60\" cy=\"35\" rx=\"50\" ry=\"25\" stroke=\"#0000FF\" fill=\"#0000FF\" "
                   "stroke-width=\"6\"/>");
    ASSERT_EQ(S_OK, ellipse->LoadFromXML(document.RootElement()));
    ShapeMeasuresRecorded rec;
    ellipse->DrawAnnotation(rec.gc, RectF(0, 0, 400, 400), false, 1);
    // One filled ellipse grown by half the stroke, no outline.
    ASSERT_EQ(1, rec.Count(PaintRecord::Ellipse));
    for (const PaintRecord& r : rec.Draws()) {
        if (r.kind != PaintRecord::Ellipse)
            continue;
        EXPECT_EQ(Qt::NoPen, r.pen.style());
        EXPECT_NEAR(7, r.rects[0].x(), 0.01);
        EXPECT_NEAR(106, r.rects[0].width(), 0.01);
    }
}

TEST_F(CoAnnotationShapeMeasuresTest, OutlinesAtStrokeZero)
{
    // Several outlines at stroke 0: no outline; one outline: always.
    std::unique_ptr<CoAnnotationShape> several(new CoAnnotationShape(nullptr));
    // Each M starts a new outline, so this gives two open ones of three points. The position set
    // next equals their joint bounds, 150 by 50.
    ASSERT_TRUE(several->ParsePolyPolygon("M0 0 L50 0 L50 50 M100 0 L150 0 L150 50"));
    several->put_RawPosition(0, 0, 150, 50, true);
    several->PutProperty(CLongProp(PROPERTYID(3), 0));
    ShapeMeasuresRecorded rec;
    several->DrawAnnotation(rec.gc, RectF(0, 0, 400, 400), false, 1);
    EXPECT_EQ(0, rec.Count(PaintRecord::Path));

    // The same width of 0 on a single outline still draws. It is recorded as a polygon and not as
    // a path, hence the different kind counted.
    std::unique_ptr<CoAnnotationShape> one = ShapeMeasuresPolygon({ { 0, 0 }, { 50, 0 }, { 50, 50 } }, 0);
    ShapeMeasuresRecorded rec2;
    one->DrawAnnotation(rec2.gc, RectF(0, 0, 400, 400), false, 1);
    EXPECT_GE(rec2.Count(PaintRecord::Polygon), 1);
}

TEST_F(CoAnnotationShapeMeasuresTest, VertexHandlesFollowTheZoom)
{
    std::unique_ptr<CoAnnotationShape> triangle
        = ShapeMeasuresPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 } }, 2);
    triangle->ToggleVertexDisplay();
    for (float zoom : { 1.0f, 2.0f }) {
        SCOPED_TRACE(zoom);
        ShapeMeasuresRecorded rec;
        // Handles are 16 wide divided by the zoom: 16 at zoom 1 and 8 at zoom 2, so they keep
        // their size on a zoomed page.
        triangle->DisplayVertices(rec.gc, zoom);
        std::vector<QRectF> circles;
        for (const PaintRecord& r : rec.Draws())
            if (r.kind == PaintRecord::Ellipse)
                circles.push_back(r.rects[0]);
        // Filled and outlined: two per vertex.
        ASSERT_EQ(6u, circles.size());
        EXPECT_NEAR(16 / zoom, circles[0].width(), 0.001);
    }
}

TEST_F(CoAnnotationShapeMeasuresTest, HatchColours)
{
    // Black lines, light grey ones over a black fill.
    struct Case {
        const char* xml;
        // Opaque colour as alpha, red, green, blue, matching what rgba() returns. The fill #010000
        // is one step off black and still expects black lines, so just exact black switches to
        // grey.
        QRgb hatch;
    } const cases[] = {
        { "<ellipse cx=\"60\" cy=\"35\" rx=\"50\" ry=\"25\" stroke=\"#c00000\" stroke-width=\"2\" "
          "fill=\"#000000\"/>",
            0xFFD3D3D3 },
        { "<ellipse cx=\"60\" cy=\"35\" rx=\"50\" ry=\"25\" stroke=\"#c00000\" stroke-width=\"2\" "
          "fill=\"#ff8000\"/>",
            0xFF000000 },
        { "<rect x=\"10\" y=\"10\" width=\"80\" height=\"40\" stroke=\"#c00000\" stroke-width=\"2\" "
          "fill=\"#000000\"/>",
            0xFFD3D3D3 },
        { "<rect x=\"10\" y=\"10\" width=\"80\" height=\"40\" stroke=\"#c00000\" stroke-width=\"2\" "
          "fill=\"#010000\"/>",
            0xFF000000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
        TiXmlDocument document;
        document.Parse(c.xml);
        ASSERT_EQ(S_OK, shape->LoadFromXML(document.RootElement()));
        // Property 53 turns the hatch on; it is set after loading, on top of the fill read from
        // the XML.
        shape->PutProperty(CBoolProp(PROPERTYID(53), true));
        ShapeMeasuresRecorded rec;
        shape->DrawAnnotation(rec.gc, RectF(0, 0, 400, 400), false, 1);
        std::vector<QRgb> hatches;
        // Looks for the diagonal pattern in the brushes. State records are passed over, so that
        // the single hatch expected is counted among the other kinds.
        for (const PaintRecord& r : rec.Draws())
            if (r.kind != PaintRecord::State && r.brush.style() == Qt::FDiagPattern)
                hatches.push_back(r.brush.color().rgba());
        ASSERT_EQ(1u, hatches.size());
        EXPECT_EQ(c.hatch, hatches[0]);
    }
}

TEST_F(CoAnnotationShapeMeasuresTest, GraphPointTexts)
{
    // Places are raised by one and x and y are treated separately: 1 place turns 1.2345 into 1.23.
    // A count of -3 still leaves one decimal, 0.37 becoming 0.4, and 2147483647 must be limited
    // before one is added, as the sum would overflow an int. Zero decimals are dropped, so 12.0
    // reads 12.
    struct Case {
        float x, y;
        int xPlaces, yPlaces;
        const wchar_t* text;
    } const cases[] = {
        // One decimal more than the graph shows.
        { 1.2345f, -2.5f, 0, 0, L"(1.2 , -2.5)" },
        { 1.2345f, -2.5f, 1, 0, L"(1.23 , -2.5)" },
        { 0.37f, 12.0f, -3, 0, L"(0.4 , 12)" },
        // Beyond what a double rounds: held at 15, never "NaN".
        { 0.5f, 3.0f, 400, 2147483647, L"(0.5 , 3)" },
        // No grouping separator.
        { 12345.5f, -98765.0f, 0, 0, L"(12345.5 , -98765)" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAtlString(c.text), CMyAngle::GraphPointText(PointF(c.x, c.y), c.xPlaces, c.yPlaces))
            << c.x;

    // A German interface: decimal comma, its grouping dot left out.
    class German : public CGenericGUILang {
    public:
        CAtlString GetCurrentUserLanguageLocaleID4ICU() const override { return CAtlString(L"de_DE"); }
    } german;
    // The language object is a static pointer shared by the whole program, while german lives on
    // this test's stack. It must be put back before the test returns, or later code would use a
    // dead object. The check in between is an EXPECT because a failing ASSERT would return before
    // the restore.
    IGUILang* const saved = CBasicLayoutManager::m_pGUILang;
    CBasicLayoutManager::m_pGUILang = &german;
    EXPECT_EQ(CAtlString(L"(12345,5 , -98765)"), CMyAngle::GraphPointText(PointF(12345.5f, -98765.0f), 0, 0));
    CBasicLayoutManager::m_pGUILang = saved;
}

} // namespace

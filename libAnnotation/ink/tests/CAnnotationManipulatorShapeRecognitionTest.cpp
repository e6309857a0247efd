/*
 * Checks that a recognised drawing is replaced by a tidy object of the right kind, and that
 * findMiddle subdivides a span within limits. Helpers draw points into an array, make a stroke
 * with a look of its own, and turn saved attributes into comparable text. A case runs
 * CShapeRecognizer on the points first, then passes stroke and points to DoRecognizeShape and
 * compares the saved element with numbers worked out from the first run. The stroke object is not
 * given the points itself; it supplies the type, the look and, for polygons, the redraw size.
 */
#include "CAnnotationManipulator.h"

#include "AnnotationFactory.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CInkNumberText.h"
#include "CLongProp.h"
#include "CShapeRecognizer.h"
#include "CWhittlePointFilter.h"
#include "GermanProcessLocale.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "InkStrokeTestSupport.h"
#include "PenPointF.h"
#include "RegisterInkAnnotations.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef CAnnotationManipulator Toolbox;

tagPenPointF ShapeRecognitionPoint(float x, float y)
{
    tagPenPointF p;
    p.x = x;
    p.y = y;
    p.connected = 1;
    return p;
}

// Appends without clearing. The blob's edges of 100, 40, 60, 60, 40 and 100 give 25 + 10 + 15 + 15
// + 10 + 25 points at step 4, and the closing corner makes 101.
void ShapeRecognitionPolygon(
    const std::vector<PointF>& corners, CAtlArray<tagPenPointF>& points, float step = 4)
{
    for (size_t i = 0; i < corners.size(); ++i) {
        const PointF a = corners[i];
        const PointF b = corners[(i + 1) % corners.size()];
        const int n = std::max(1, int(std::hypot(b.X - a.X, b.Y - a.Y) / step));
        for (int k = 0; k < n; ++k)
            points.Add(ShapeRecognitionPoint(a.X + (b.X - a.X) * k / n, a.Y + (b.Y - a.Y) * k / n));
    }
    points.Add(ShapeRecognitionPoint(corners[0].X, corners[0].Y));
}

// As y points down, angle 0 is right, 90 bottom, 180 left and 270 top. A negative sweep goes the
// other way, so 270 with -180 runs top, left, bottom. Both ends are included, which makes count +
// 1 points.
void ShapeRecognitionEllipse(CAtlArray<tagPenPointF>& points, float cx, float cy, float rx, float ry,
    float from = 0, float sweep = 360, int count = 72)
{
    for (int i = 0; i <= count; ++i) {
        const double a = (from + sweep * i / count) * M_PI / 180.0;
        points.Add(ShapeRecognitionPoint(float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a))));
    }
}

// A stroke of the type with a colour, width and dash style of its own.
CComPtr<IAnnotation4Base> ShapeRecognitionStroke(ANNOTATION_TYPE type)
{
    CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(type, nullptr);
    if (!stroke)
        return stroke;
    // These values differ from the starting values used when the properties are read back, so one
    // that was not carried over shows up.
    stroke->PutProperty(CColorProp(PROPERTYID(1), 0x00336699u));
    stroke->PutProperty(CLongProp(PROPERTYID(3), 7));
    stroke->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDot));
    return stroke;
}

std::string ShapeRecognitionNumber(float v)
{
    CAtlStringA text;
    CInkNumberText::Format(text, "%.2f", double(v));
    return text.GetString();
}

// The numbers of an attribute (path data or a point list), paired.
std::vector<PointF> ShapeRecognitionPairs(const std::string& text)
{
    std::vector<float> numbers;
    const char* c = text.c_str();
    while (*c) {
        const char* end = c;
        const float v = CInkNumberText::ToFloat(c, &end);
        // No progress means that no number starts here, as at a path letter. Stepping over one
        // character is what lets the loop reach the end of the text.
        if (end == c) {
            ++c;
            continue;
        }
        numbers.push_back(v);
        c = end;
    }
    std::vector<PointF> pairs;
    // A last number without a partner is dropped: 10, 20, 30 gives just (10, 20). Writing i + 1 <
    // size() also suits an empty list, where size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < numbers.size(); i += 2)
        pairs.push_back(PointF(numbers[i], numbers[i + 1]));
    return pairs;
}

// Distinct vertices in a fixed order, rounded as the element writes them.
std::vector<std::string> ShapeRecognitionVertexSet(const std::vector<PointF>& points)
{
    // Without repeats and sorted, two outlines compare equal whatever corner they start from,
    // whichever way they run and whether or not the first corner is repeated at the end. The sort
    // is by text, so 100.00 comes before 20.00, which does not matter as both sides are sorted
    // alike.
    std::vector<std::string> set;
    for (const PointF& p : points) {
        const std::string v = ShapeRecognitionNumber(p.X) + "," + ShapeRecognitionNumber(p.Y);
        if (std::find(set.begin(), set.end(), v) == set.end())
            set.push_back(v);
    }
    std::sort(set.begin(), set.end());
    return set;
}

} // namespace

class CAnnotationManipulatorShapeRecognitionTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterInkAnnotations(); }
};

TEST_F(CAnnotationManipulatorShapeRecognitionTest, RecognisedStrokesBecomeCleanObjects)
{
    typedef CShapeRecognizer R;
    struct Case {
        const char* name;
        ANNOTATION_TYPE strokeType;
        // A function and not an array, because CAtlArray cannot be copied into the table.
        std::function<void(CAtlArray<tagPenPointF>&)> draw;
        int code;
        ANNOTATION_TYPE resultType;
    };
    // The stroke type decides part of the result: a line drawn with the pen becomes a straight
    // line object, while a highlighter stays a highlighter. SHAPE_CIRCLE covers ellipses too, such
    // as the one with radii 160 and 70. The arcs are half circles of radius 100, told apart by the
    // side on which they bulge.
    const Case cases[] = {
        { "circle", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) { ShapeRecognitionEllipse(p, 100, 100, 50, 50); }, R::SHAPE_CIRCLE,
            ANNOTATION_SHAPE },
        { "calligraphic ellipse", ANNOTATION_CALLIGRAPHIC,
            [](CAtlArray<tagPenPointF>& p) { ShapeRecognitionEllipse(p, 200, 120, 160, 70); },
            R::SHAPE_CIRCLE, ANNOTATION_SHAPE },
        { "square", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) {
                ShapeRecognitionPolygon(
                    { PointF(10, 20), PointF(110, 20), PointF(110, 120), PointF(10, 120) }, p);
            },
            R::SHAPE_SQUARE, ANNOTATION_SHAPE },
        { "triangle", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) {
                ShapeRecognitionPolygon({ PointF(0, 100), PointF(100, 100), PointF(50, 0) }, p);
            },
            R::SHAPE_TRIANGLE, ANNOTATION_SHAPE },
        { "closed blob", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) {
                ShapeRecognitionPolygon({ PointF(0, 0), PointF(100, 0), PointF(100, 40), PointF(40, 40),
                                            PointF(40, 100), PointF(0, 100) },
                    p);
            },
            R::SHAPE_POLYGON, ANNOTATION_SHAPE },
        { "short bent stroke", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) {
                // The middle point lies 10 off a base of 100 and the stroke still counts as a
                // line; the result runs from (0, 0) to (100, 0) and the bend is gone.
                p.Add(ShapeRecognitionPoint(0, 0));
                p.Add(ShapeRecognitionPoint(50, 10));
                p.Add(ShapeRecognitionPoint(100, 0));
            },
            R::SHAPE_LINE, ANNOTATION_STRAIGHTLINE },
        { "straight line drawn right to left", ANNOTATION_STRAIGHTLINE,
            [](CAtlArray<tagPenPointF>& p) {
                // Runs from x = 300 down to 100, so x1 has to be the larger value: the direction
                // of drawing is kept.
                for (int i = 0; i <= 20; ++i)
                    p.Add(ShapeRecognitionPoint(300 - i * 10.0f, 40));
            },
            R::SHAPE_LINE, ANNOTATION_STRAIGHTLINE },
        { "highlighter line", ANNOTATION_HILIGHTER,
            [](CAtlArray<tagPenPointF>& p) {
                for (int i = 0; i <= 20; ++i)
                    p.Add(ShapeRecognitionPoint(200 - i * 10.0f, 50 + i * 5.0f));
            },
            R::SHAPE_LINE, ANNOTATION_HILIGHTER },
        { "arch", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) { ShapeRecognitionEllipse(p, 150, 200, 100, 100, 180, 180, 45); },
            R::SHAPE_ARC_CONVEX, ANNOTATION_SHAPE },
        { "bowl", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) { ShapeRecognitionEllipse(p, 150, 100, 100, 100, 0, 180, 45); },
            R::SHAPE_ARC_CONCAVE, ANNOTATION_SHAPE },
        { "right arc", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) { ShapeRecognitionEllipse(p, 100, 150, 100, 100, 270, 180, 45); },
            R::SHAPE_ARC_RIGHT, ANNOTATION_SHAPE },
        { "left arc", ANNOTATION_PEN,
            [](CAtlArray<tagPenPointF>& p) { ShapeRecognitionEllipse(p, 200, 150, 100, 100, 270, -180, 45); },
            R::SHAPE_ARC_LEFT, ANNOTATION_SHAPE },
    };
    boost::shared_ptr<ITempFileManager> workingSet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAtlArray<tagPenPointF> points;
        c.draw(points);
        const size_t count = points.GetCount();
        // This separate run supplies the expected numbers, so the element is compared with what
        // was recognised and not with the ideal figure that was drawn.
        CShapeRecognizer recognizer(points);
        ASSERT_EQ(c.code, recognizer.Recognize());
        const RectF raw = recognizer.GetRawSize();
        const float x = raw.X, y = raw.Y, w = raw.Width, h = raw.Height;

        CComPtr<IAnnotation4Base> stroke = ShapeRecognitionStroke(c.strokeType);
        ASSERT_TRUE(stroke);
        CComPtr<IAnnotation4Base> shape = Toolbox::DoRecognizeShape(stroke, points, workingSet);
        ASSERT_TRUE(shape);
        EXPECT_EQ(count, points.GetCount());
        EXPECT_EQ(c.resultType, shape->GetAnnotationType());
        const std::string saved = inktest::SavedText(shape);
        inktest::ParsedElements parsed(saved);
        TiXmlElement* e = parsed.First();
        ASSERT_NE(nullptr, e) << saved;
        auto attribute = [&](const char* name) { return inktest::AttributeOf(e, name); };
        switch (c.code) {
        case R::SHAPE_CIRCLE:
            EXPECT_STREQ("ellipse", e->Value());
            // For a raw rectangle of (50, 50, 100, 100), cx and cy read 100.00 and rx and ry
            // 50.00.
            EXPECT_EQ(ShapeRecognitionNumber(x + w / 2), attribute("cx"));
            EXPECT_EQ(ShapeRecognitionNumber(y + h / 2), attribute("cy"));
            EXPECT_EQ(ShapeRecognitionNumber(w / 2), attribute("rx"));
            EXPECT_EQ(ShapeRecognitionNumber(h / 2), attribute("ry"));
            break;
        case R::SHAPE_SQUARE:
            EXPECT_EQ(ShapeRecognitionVertexSet(
                          { PointF(x, y + h), PointF(x + w, y + h), PointF(x + w, y), PointF(x, y) }),
                ShapeRecognitionVertexSet(ShapeRecognitionPairs(attribute("d"))));
            break;
        case R::SHAPE_TRIANGLE: {
            // The corners are fractions of the raw rectangle: in (0, 0, 100, 100) a corner of
            // (0.5, 0) stands for (50, 0). The count is asserted first because the loop reads
            // three entries.
            ASSERT_EQ(3u, recognizer.m_Corners.GetCount());
            std::vector<PointF> corners;
            for (size_t i = 0; i < 3; ++i)
                corners.push_back(
                    PointF(x + w * recognizer.m_Corners[i].X, y + h * recognizer.m_Corners[i].Y));
            EXPECT_EQ(ShapeRecognitionVertexSet(corners),
                ShapeRecognitionVertexSet(ShapeRecognitionPairs(attribute("d"))));
            break;
        }
        case R::SHAPE_POLYGON: {
            CWhittlePointFilter filter;
            CAtlArray<PointF> vertices;
            // The filter gets the size of the stroke object's redraw rectangle, not of the points'
            // bounds. Its vertices are the expected outline, so this size and the last two
            // arguments have to give the same vertices as DoRecognizeShape.
            const tagRECT redraw = stroke->get_RedrawRect(false, 1.0f);
            ASSERT_EQ(S_OK,
                filter.FilterPenPoints(points, vertices,
                    SizeF(float(redraw.right - redraw.left), float(redraw.bottom - redraw.top)), -0.4f,
                    0.5f));
            std::vector<PointF> expected;
            for (size_t i = 0; i < vertices.GetCount(); ++i)
                expected.push_back(vertices[i]);
            EXPECT_GE(expected.size(), 6u);
            EXPECT_EQ(ShapeRecognitionVertexSet(expected),
                ShapeRecognitionVertexSet(ShapeRecognitionPairs(attribute("d"))));
            break;
        }
        case R::SHAPE_LINE: {
            const tagPenPointF& first = points[0];
            const tagPenPointF& last = points[count - 1];
            // Line ends come from the first and last points, since the raw rectangle cannot tell
            // which diagonal was drawn or in what direction. The highlighter line keeps 2 of its
            // 21 points, (200, 50) and (0, 150).
            if (c.resultType == ANNOTATION_HILIGHTER) {
                EXPECT_STREQ("polyline", e->Value());
                const std::vector<PointF> pairs = ShapeRecognitionPairs(attribute("points"));
                ASSERT_EQ(2u, pairs.size());
                EXPECT_EQ(PointF(first.x, first.y), pairs[0]);
                EXPECT_EQ(PointF(last.x, last.y), pairs[1]);
            } else {
                EXPECT_STREQ("line", e->Value());
                EXPECT_EQ(ShapeRecognitionNumber(first.x), attribute("x1"));
                EXPECT_EQ(ShapeRecognitionNumber(first.y), attribute("y1"));
                EXPECT_EQ(ShapeRecognitionNumber(last.x), attribute("x2"));
                EXPECT_EQ(ShapeRecognitionNumber(last.y), attribute("y2"));
            }
            break;
        }
        default: {
            // Arcs: the half of an ellipse whose box is the raw rectangle.
            struct Arc {
                int code;
                RectF ellipse;
                const char* start;
            };
            // The raw rectangle holds just the drawn half, so the full ellipse is twice as high or
            // as wide, shifted back when the missing half lies above or to the left. A bowl with
            // the raw rectangle (50, 100, 200, 100) belongs to the ellipse (50, 0, 200, 200). The
            // angles do not follow the drawing direction: the left arc is drawn from 270 backwards
            // and still saved from 90.
            const Arc arcs[] = {
                { R::SHAPE_ARC_CONVEX, RectF(x, y, w, 2 * h), "180" },
                { R::SHAPE_ARC_CONCAVE, RectF(x, y - h, w, 2 * h), "0" },
                { R::SHAPE_ARC_RIGHT, RectF(x - w, y, 2 * w, h), "270" },
                { R::SHAPE_ARC_LEFT, RectF(x, y, 2 * w, h), "90" },
            };
            for (const Arc& a : arcs) {
                if (a.code != c.code)
                    continue;
                EXPECT_STREQ("arc", e->Value());
                EXPECT_EQ(ShapeRecognitionNumber(a.ellipse.X), attribute("ellipsRectX"));
                EXPECT_EQ(ShapeRecognitionNumber(a.ellipse.Y), attribute("ellipsRectY"));
                EXPECT_EQ(ShapeRecognitionNumber(a.ellipse.Width), attribute("ellipsRectWidth"));
                EXPECT_EQ(ShapeRecognitionNumber(a.ellipse.Height), attribute("ellipsRectHeight"));
                EXPECT_EQ(ShapeRecognitionNumber(x), attribute("pointx"));
                EXPECT_EQ(ShapeRecognitionNumber(y), attribute("pointy"));
                EXPECT_EQ(ShapeRecognitionNumber(w), attribute("width"));
                EXPECT_EQ(ShapeRecognitionNumber(h), attribute("height"));
                EXPECT_EQ(a.start, attribute("start-angle"));
                EXPECT_EQ("180", attribute("sweep-angle"));
            }
        }
        }

        // The stroke's own look, whatever the element said; starting values
        // stand where the stroke has none.
        CColorProp colour(PROPERTYID(1), 0xFFFFFFFEu), strokeColour(PROPERTYID(1), 0xFFFFFFFEu);
        CLongProp width(PROPERTYID(3), 0), strokeWidth(PROPERTYID(3), 0);
        CDashStyleProp dash(PROPERTYID(21), eGXDashStyle(5)), strokeDash(PROPERTYID(21), eGXDashStyle(5));
        stroke->GetProperty(&strokeColour);
        stroke->GetProperty(&strokeWidth);
        stroke->GetProperty(&strokeDash);
        shape->GetProperty(&colour);
        shape->GetProperty(&width);
        shape->GetProperty(&dash);
        // Shows that the stroke really holds its colour; two untouched starting values would pass
        // the next comparison.
        EXPECT_EQ(0x00336699u, strokeColour.m_Value);
        EXPECT_EQ(strokeColour.m_Value, colour.m_Value);
        EXPECT_EQ(strokeWidth.m_Value, width.m_Value);
        EXPECT_NE(3, width.m_Value);
        EXPECT_EQ(strokeDash.m_Value, dash.m_Value);
        float left = 0, top = 0, right = 0, bottom = 0;
        shape->get_RawPosition(&left, &top, &right, &bottom);
        EXPECT_EQ(PointF((left + right) / 2, (top + bottom) / 2), shape->GetAnnotationRotationPoint());
    }
}

TEST_F(CAnnotationManipulatorShapeRecognitionTest, NothingToReplaceTheStroke)
{
    boost::shared_ptr<ITempFileManager> workingSet;
    CAtlArray<tagPenPointF> circle;
    ShapeRecognitionEllipse(circle, 100, 100, 50, 50);
    CAtlArray<tagPenPointF> tiny;
    // A loop of 4 x 4 is too small to be replaced, though it is as round as the circle above.
    ShapeRecognitionEllipse(tiny, 100, 100, 2, 2);
    CAtlArray<tagPenPointF> none;
    CAtlArray<tagPenPointF> one;
    one.Add(ShapeRecognitionPoint(5, 5));
    CAtlArray<tagPenPointF> notFinite;
    ShapeRecognitionEllipse(notFinite, 100, 100, 50, 50);
    notFinite[10].x = std::numeric_limits<float>::quiet_NaN();
    CAtlArray<tagPenPointF> infinite;
    infinite.Add(ShapeRecognitionPoint(0, 0));
    infinite.Add(ShapeRecognitionPoint(std::numeric_limits<float>::infinity(), 0));
    CAtlArray<tagPenPointF> huge;
    // Each coordinate is a valid float, but the width of 6e38 is beyond the largest one, about
    // 3.4e38, and becomes infinite.
    huge.Add(ShapeRecognitionPoint(-3e38f, 0));
    huge.Add(ShapeRecognitionPoint(3e38f, 10));

    CComPtr<IAnnotation4Base> pen = ShapeRecognitionStroke(ANNOTATION_PEN);
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    ASSERT_TRUE(pen && group);
    struct Case {
        const char* name;
        IAnnotation4Base* stroke;
        CAtlArray<tagPenPointF>* points;
    };
    // The first two cases use a circle that is accepted for a pen, so the refusal comes from the
    // stroke argument; the others use a good pen, so it comes from the points.
    const Case cases[] = {
        { "null stroke", nullptr, &circle },
        { "a group, even round", group, &circle },
        { "tiny loop", pen, &tiny },
        { "no points", pen, &none },
        { "one point", pen, &one },
        { "a point that is no number", pen, &notFinite },
        { "an infinite point", pen, &infinite },
        { "a width beyond the floats", pen, &huge },
    };
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, Toolbox::DoRecognizeShape(c.stroke, *c.points, workingSet).p) << c.name;
}

TEST_F(CAnnotationManipulatorShapeRecognitionTest, FindMiddleSubdividesAcross)
{
    CAtlArray<PointF> points;
    EXPECT_EQ(PointF(37, 5), Toolbox::findMiddle(points, PointF(0, 0), PointF(74, 10)));
    EXPECT_EQ(0u, points.GetCount());
    // 0..280: halves of 140 split, quarters of 70 stop; depth first.
    EXPECT_EQ(PointF(140, 0), Toolbox::findMiddle(points, PointF(0, 0), PointF(280, 0)));
    // Each half adds the midpoints of its quarters before its own: 0..140 gives 35, 105, then 70,
    // and 140..280 gives 175, 245, then 210. The overall midpoint 140 is returned and not added.
    const float expected[] = { 35, 105, 70, 175, 245, 210 };
    ASSERT_EQ(6u, points.GetCount());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], points[i].X) << i;
    // Only the horizontal distance counts.
    points.RemoveAll();
    Toolbox::findMiddle(points, PointF(0, 0), PointF(10, 1000));
    EXPECT_EQ(0u, points.GetCount());

    // Points that are not finite, or vastly apart, are not subdivided.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // y is checked as well: a NaN there stops a width of 1000 that would otherwise be split. The
    // last pair is 256 wide and above the limit too, but a half whose midpoint falls on an end can
    // be as wide as the whole, so splitting would not come to an end.
    const PointF hostile[][2] = {
        { PointF(nan, 0), PointF(100, 0) },
        { PointF(0, 0), PointF(inf, 0) },
        { PointF(-inf, 0), PointF(inf, 0) },
        { PointF(0, nan), PointF(1000, 0) },
        { PointF(-3e38f, 0), PointF(3e38f, 0) },
        { PointF(0, 0), PointF(Toolbox::MaxFindMiddleWidth * 2, 0) },
        // One float step (256) apart: the midpoint rounds onto an end.
        { PointF(2147483648.0f, 0), PointF(2147483904.0f, 0) },
    };
    for (const auto& pair : hostile) {
        points.RemoveAll();
        Toolbox::findMiddle(points, pair[0], pair[1]);
        EXPECT_EQ(0u, points.GetCount()) << pair[0].X << " " << pair[1].X;
    }
    // A width of exactly 75 is split. The widest width still subdivided
    // gives 2^18 - 2 points (2 MB).
    points.RemoveAll();
    Toolbox::findMiddle(points, PointF(0, 0), PointF(75, 0));
    EXPECT_EQ(2u, points.GetCount());
    points.RemoveAll();
    // Each level doubles the points added: 280 has two levels and 2 + 4 = 6 points, the widest
    // span has 17 and 2 + 4 + ... + 2^17 = 2^18 - 2.
    Toolbox::findMiddle(points, PointF(0, 0), PointF(Toolbox::MaxFindMiddleWidth, 0));
    EXPECT_EQ(4u * 65536u - 2u, points.GetCount());
}

TEST_F(CAnnotationManipulatorShapeRecognitionTest, NumbersKeepTheirPointUnderADecimalCommaLocale)
{
    GermanProcessLocale german(GermanProcessLocale::CppGlobal);
    if (!german.available())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    boost::shared_ptr<ITempFileManager> workingSet;
    CAtlArray<tagPenPointF> circle;
    // The centre has fractions on purpose: 100.25 written as 100,25 and read up to the comma would
    // come back as 100 and miss the tolerance below.
    ShapeRecognitionEllipse(circle, 100.25f, 80.5f, 50, 40);
    CShapeRecognizer recognizer(circle);
    ASSERT_EQ(int(CShapeRecognizer::SHAPE_CIRCLE), recognizer.Recognize());
    const RectF raw = recognizer.GetRawSize();
    // The stroke is a temporary, released when this statement ends, so the shape has to stand on
    // its own afterwards.
    CComPtr<IAnnotation4Base> shape
        = Toolbox::DoRecognizeShape(ShapeRecognitionStroke(ANNOTATION_PEN), circle, workingSet);
    ASSERT_TRUE(shape);
    float left = 0, top = 0, right = 0, bottom = 0;
    shape->get_RawPosition(&left, &top, &right, &bottom);
    // Read back whole, not cut at a comma.
    EXPECT_NEAR(raw.X, left, 0.01);
    // Values rounded to two decimals are off by up to 0.005 each, so an edge rebuilt from a centre
    // and a radius may be off by 0.01.
    EXPECT_NEAR(raw.Y, top, 0.01);
    EXPECT_NEAR(raw.X + raw.Width, right, 0.01);
    EXPECT_NEAR(raw.Y + raw.Height, bottom, 0.01);
}

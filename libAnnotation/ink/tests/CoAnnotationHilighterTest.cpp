/*
 * Checks the highlighter ink: how it is made, what it refuses, how it paints, saves, splits and
 * grows its selection box. Strokes come from HilighterThrough or from button and mouse events and
 * are drawn into HilighterRecorded, whose painter writes to a recording device, so recorded
 * points, pens and clips are compared instead of pixels. One-point strokes leave through a
 * separate virtual call, which HilighterTestContext logs. Two tests change the static m_iAvgPoint,
 * which outlives them.
 */
#include "CoAnnotationHilighter.h"

#include "AnnotationFactory.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CFloatProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "GXPen.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <QPen>
#include <gtest/gtest.h>
#include <vector>

using mosaiq::test::PaintRecord;

namespace {

// A context of the tests: transparent or not, and noting the single points
// handed to it.
class HilighterTestContext : public GXGraphicsContext {
public:
    HilighterTestContext(const boost::shared_ptr<QPainter>& painter, bool transparent)
        : GXGraphicsContext(painter)
        , m_bTransparent(transparent)
    {
    }
    bool IsTransparent() const override { return m_bTransparent; }
    // Logs the call and paints nothing, so a one-point highlight shows up in these lists while the
    // recording device stays empty.
    HRESULT DrawHighlighterForSinglePoint(const GXPen* pen, RectF rect) override
    {
        singleRects.push_back(rect);
        singleWidths.push_back(pen->GetRawPen()->widthF());
        singleHighlighter.push_back(pen->IsHighlighter());
        return S_OK;
    }
    std::vector<RectF> singleRects;
    std::vector<qreal> singleWidths;
    std::vector<bool> singleHighlighter;

private:
    bool m_bTransparent;
};

// Members are built in the order they are declared, so device must stay ahead of painter, which
// opens on it, and painter ahead of test. Destruction runs the other way, and the painter ends
// before its device goes. The gc pointer owns the context; test is a plain alias for reading the
// logs.
struct HilighterRecorded {
    explicit HilighterRecorded(bool transparent)
        : painter(new QPainter(&device))
        , test(new HilighterTestContext(painter, transparent))
        , gc(test)
    {
    }
    QVector<PaintRecord> Draws() const { return device.engine().draws(); }
    mosaiq::test::RecordingPaintDevice device { QSize(400, 400) };
    boost::shared_ptr<QPainter> painter;
    HilighterTestContext* test;
    boost::shared_ptr<GXGraphicsContext> gc;
};

// Builds a finished stroke without mouse events. The colour 0x0000FFFF has its two low bytes set
// and comes out as yellow (255, 255, 0), so blue is the third byte.
CComPtr<IAnnotation4Base> HilighterThrough(const std::vector<PointF>& path, int64_t width = 6)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CoAnnotationHilighter::CreateInstance(nullptr);
    made->PutProperty(CColorProp(PROPERTYID(1), 0x0000FFFFu));
    made->PutProperty(CLongProp(PROPERTYID(3), width));
    CAtlArray<PointF> points;
    for (const PointF& p : path)
        points.Add(p);
    made->InitializeAnnotationFromVectorList(points);
    return made;
}

// The cast is unchecked, so the object must really be a highlighter. The result holds no
// reference; the caller's CComPtr has to outlive it.
CoAnnotationHilighter* AsHilighter(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationHilighter*>(object.p);
}

// The clip in force for a record, in page coordinates.
QRectF HilighterClipOf(const PaintRecord& r)
{
    if (!r.clipPath.isEmpty())
        return r.clipPath.boundingRect();
    return QRectF(r.clipRegion.boundingRect());
}

// Spans (10, 10) to (110, 40), a box of 100 by 30. Placed at (10, 10, 210, 70) it becomes 200 by
// 60, twice the size on both axes.
const std::vector<PointF> kHilighterZigzag { { 10, 10 }, { 60, 40 }, { 110, 10 } };

TEST(CoAnnotationHilighterTest, MadeByTypeAndByElement)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_HILIGHTER, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_HILIGHTER, made->GetAnnotationType());
    CComPtr<IAnnotation4Base> read
        = inktest::ReadObject("<polyline points=\"1,1 5,5\" stroke-width=\"2\" hilighter=\"1\"/>");
    ASSERT_TRUE(read);
    EXPECT_EQ(ANNOTATION_HILIGHTER, read->GetAnnotationType());
}

TEST(CoAnnotationHilighterTest, OpacityLineEndsAndDashAreRefused)
{
    CComPtr<IAnnotation4Base> h = HilighterThrough(kHilighterZigzag);
    // These ids are refused both ways, so a caller must not rely on the value left in a property
    // object after reading.
    EXPECT_EQ(E_NOTIMPL, h->PutProperty(CLongProp(PROPERTYID(4), 255)));
    EXPECT_EQ(E_NOTIMPL, h->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapArrowAnchor)));
    EXPECT_EQ(E_NOTIMPL, h->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapArrowAnchor)));
    EXPECT_EQ(E_NOTIMPL, h->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash)));
    CLongProp opacity(PROPERTYID(4));
    CLineCapProp start(PROPERTYID(19));
    CLineCapProp end(PROPERTYID(20));
    CDashStyleProp dash(PROPERTYID(21));
    EXPECT_EQ(E_NOTIMPL, h->GetProperty(&opacity));
    EXPECT_EQ(E_NOTIMPL, h->GetProperty(&start));
    EXPECT_EQ(E_NOTIMPL, h->GetProperty(&end));
    EXPECT_EQ(E_NOTIMPL, h->GetProperty(&dash));
    // Everything else is the ink's.
    CLongProp width(PROPERTYID(3));
    EXPECT_EQ(S_OK, h->GetProperty(&width));
    EXPECT_EQ(6, width.m_Value);
    EXPECT_EQ(GXLineCapNoAnchor, AsHilighter(h)->GetStartCap());
}

// The highlighter pen keeps the line width after a resize; preview, the
// plain-highlighter request and transparent contexts draw at alpha 150.
TEST(CoAnnotationHilighterTest, DrawingTable)
{
    struct Case {
        const char* name;
        bool preview;
        bool plain;
        bool transparent;
        qreal width;
        int alpha;
        Qt::PenJoinStyle join;
    };
    // The stroke is stretched to an adjusted width of 12, yet the first three rows expect the line
    // width 6; the transparent row alone takes the 12, and with it a bevel join. Alpha 89 belongs
    // to the row with no flag set, and one flag is enough to get 150.
    const Case cases[] = {
        { "highlighter pen", false, false, false, 6, 89, Qt::RoundJoin },
        { "preview", true, false, false, 6, 150, Qt::RoundJoin },
        { "plain highlighter", false, true, false, 6, 150, Qt::RoundJoin },
        { "transparent", false, false, true, 12, 150, Qt::BevelJoin },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> h = HilighterThrough(kHilighterZigzag);
        // Twice the size: the adjusted width is 12.
        h->put_RawPosition(10, 10, 210, 70, false);
        ASSERT_FLOAT_EQ(12, AsHilighter(h)->GetAdjustedPenWidth());
        HilighterRecorded recorded(c.transparent);
        recorded.gc->SetUseNonROP2Highlighter(c.plain);
        ASSERT_EQ(S_OK, h->DrawAnnotation(recorded.gc, RectF(0, 0, 400, 400), c.preview, 1));
        const QVector<PaintRecord> draws = recorded.Draws();
        // The zigzag must go out as a single polyline. Separate segments in a half-transparent
        // colour would overlap at the joints and show darker spots there.
        ASSERT_EQ(1, draws.size());
        EXPECT_EQ(PaintRecord::Polygon, draws[0].kind);
        EXPECT_EQ(3, draws[0].points.size());
        EXPECT_EQ(QPointF(210, 10), draws[0].points.value(2));
        EXPECT_DOUBLE_EQ(c.width, draws[0].pen.widthF());
        EXPECT_EQ(c.alpha, draws[0].pen.color().alpha());
        EXPECT_EQ(QColor(255, 255, 0).rgb(), draws[0].pen.color().rgb());
        EXPECT_EQ(Qt::RoundCap, draws[0].pen.capStyle());
        EXPECT_EQ(c.join, draws[0].pen.joinStyle());
        EXPECT_TRUE(recorded.painter->worldTransform().isIdentity());
    }
}

TEST(CoAnnotationHilighterTest, RunsOfOnePointAreNotDrawn)
{
    CComPtr<IAnnotation4Base> h = HilighterThrough({ { 10, 10 }, { 60, 40 }, { 80, 40 }, { 110, 10 } });
    // What an eraser leaves: 10-30, a lone 60, and 70-110.
    AsHilighter(h)->SaveOriginalStateBeforeErase();
    // (30, 22) lies on the first segment: from (10, 10) to (60, 40) y rises 30 over 50, so 20
    // further right it is 10 + 12 = 22.
    AsHilighter(h)->ReplaceSegmentEnd(1, PointF(30, 22));
    AsHilighter(h)->ReplaceSegmentStart(3, PointF(70, 40));
    HilighterRecorded recorded(false);
    h->DrawAnnotation(recorded.gc, RectF(0, 0, 400, 400), false, 1);
    const QVector<PaintRecord> draws = recorded.Draws();
    // Three runs remain but two draws are expected: the lone point is left out instead of becoming
    // a dot.
    ASSERT_EQ(2, draws.size());
    EXPECT_EQ(2, draws[0].points.size());
    EXPECT_EQ(QPointF(30, 22), draws[0].points.value(1));
    EXPECT_EQ(2, draws[1].points.size());
    EXPECT_EQ(QPointF(70, 40), draws[1].points.value(0));
}

TEST(CoAnnotationHilighterTest, OnePoint)
{
    // m_iAvgPoint is static, so it is forced to 0 here to keep the results independent of what ran
    // earlier. The query comes first, so anything it might set itself is overwritten.
    CAnnotationInkbased::IsAvgPointTurnedOn();
    CAnnotationInkbased::m_iAvgPoint = 0;
    for (const bool transparent : { false, true }) {
        SCOPED_TRACE(transparent ? "transparent" : "ordinary");
        CComPtr<IAnnotation4Base> h = CoAnnotationHilighter::CreateInstance(nullptr);
        h->PutProperty(CLongProp(PROPERTYID(3), 6));
        HilighterRecorded recorded(transparent);
        h->OnCreateButtonDown(recorded.gc, 50, 50, 0, 1);
        const QVector<PaintRecord> live = recorded.Draws();
        if (transparent) {
            // A line a thousandth long at alpha 150.
            ASSERT_EQ(1, live.size());
            EXPECT_EQ(150, live[0].pen.color().alpha());
            EXPECT_FALSE(live[0].pen.color().alpha() == 89);
        } else {
            EXPECT_TRUE(live.isEmpty());
        }
        h->OnCreateButtonUp(recorded.gc, 50, 50, 1);
        // Forgets the live drawing, so that the device check below sees DrawAnnotation alone.
        recorded.device.engine().clear();
        ASSERT_EQ(S_OK, h->DrawAnnotation(recorded.gc, RectF(0, 0, 400, 400), false, 1));
        EXPECT_TRUE(recorded.Draws().isEmpty());
        // The lists run since the context was made, so a count of one also shows that neither
        // press nor release used the single-point call. The rectangle below is a box one unit wide
        // at (50, 50), grown by 3 on each side: 50 - 3 = 47 and 1 + 2 * 3 = 7.
        ASSERT_EQ(1u, recorded.test->singleRects.size());
        EXPECT_DOUBLE_EQ(6, recorded.test->singleWidths[0]);
        EXPECT_TRUE(recorded.test->singleHighlighter[0]);
        // The point grown by the pen inflation (half the width).
        EXPECT_EQ(RectF(47, 47, 7, 7), recorded.test->singleRects[0]);
    }
}

// While drawn, the whole stroke is painted inside a clip around the newest
// segment, and the clip is gone afterwards.
TEST(CoAnnotationHilighterTest, LiveDrawingIsClippedToTheNewestSegment)
{
    CAnnotationInkbased::IsAvgPointTurnedOn();
    CAnnotationInkbased::m_iAvgPoint = 0;
    CComPtr<IAnnotation4Base> h = CoAnnotationHilighter::CreateInstance(nullptr);
    h->PutProperty(CLongProp(PROPERTYID(3), 4));
    HilighterRecorded recorded(false);
    // An empty context leaves the mouse move nothing to paint on, so the one draw expected below
    // comes from the button release.
    const IAnnotation4Base::Context none;
    h->OnCreateButtonDown(recorded.gc, 10, 10, 0, 1);
    tagRECT invalid;
    h->OnCreateMouseMove(none, 60, 40, 0, 1, &invalid);
    h->OnCreateButtonUp(recorded.gc, 110, 30, 1);
    const QVector<PaintRecord> draws = recorded.Draws();
    ASSERT_EQ(1, draws.size());
    EXPECT_TRUE(draws[0].clipEnabled);
    // The newest segment runs from (60, 40) to (110, 30), a box of 50 by 10 at (60, 30). Grown by
    // 4 on each side it starts at (56, 26) and measures 58 by 18.
    EXPECT_EQ(QRectF(56, 26, 58, 18), HilighterClipOf(draws[0]));
    EXPECT_DOUBLE_EQ(4, draws[0].pen.widthF());
    EXPECT_EQ(89, draws[0].pen.color().alpha());
    EXPECT_FALSE(recorded.painter->hasClipping());
}

TEST(CoAnnotationHilighterTest, SavedAsAPolylineWithTheHighlighterMark)
{
    CComPtr<IAnnotation4Base> h = HilighterThrough({ { 10, 20.5f }, { 30.25f, 40 } });
    const std::string saved = inktest::SavedText(h);
    inktest::ParsedElements parsed(saved);
    TiXmlElement* e = parsed.First();
    ASSERT_TRUE(e) << saved;
    EXPECT_STREQ("polyline", e->Value());
    // Finding the list at position 0 pins the order of the first six attributes and leaves those
    // after them open.
    EXPECT_EQ(
        0u, inktest::AttributeNames(e).find("fill points stroke-linecap stroke-linejoin hilighter stroke "))
        << inktest::AttributeNames(e);
    EXPECT_EQ("1", inktest::AttributeOf(e, "hilighter"));
    EXPECT_EQ("round", inktest::AttributeOf(e, "stroke-linecap"));
    EXPECT_EQ("round", inktest::AttributeOf(e, "stroke-linejoin"));
    EXPECT_EQ("10.000000,20.500000 30.250000,40.000000 ", inktest::AttributeOf(e, "points"));
    EXPECT_EQ("0.50", inktest::AttributeOf(e, "opacity"));
    EXPECT_EQ(nullptr, parsed.Nth(1));
    CComPtr<IAnnotation4Base> again = inktest::ReadObject(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(ANNOTATION_HILIGHTER, again->GetAnnotationType());
    // Reading and saving again must give the same text. 20.5 and 30.25 are exact in binary, so no
    // rounding creeps in.
    EXPECT_EQ(saved, inktest::SavedText(again));
    // One point for the web: an ellipse.
    CComPtr<IAnnotation4Base> dot = HilighterThrough({ { 50, 50 } });
    inktest::ParsedElements web(inktest::SavedText(dot, XSAVE_WEBEXPORT));
    ASSERT_TRUE(web.First());
    EXPECT_STREQ("ellipse", web.First()->Value());
}

TEST(CoAnnotationHilighterTest, MatchingSegments)
{
    CComPtr<IAnnotation4Base> h = HilighterThrough(kHilighterZigzag, 8);
    h->put_RawPosition(10, 10, 210, 70, false);
    CAtlArray<PointF> points;
    points.Add(PointF(1, 1));
    points.Add(PointF(9, 9));
    // The piece gets points of its own but takes colour, line width and stretch from the stroke.
    // With width 8 and the stretch of 2 its adjusted width is 16, so a cut-off part stays as thick
    // as the original.
    CComPtr<IAnnotation4Base> piece = AsHilighter(h)->CreateMatchingSegment(points, true, true);
    ASSERT_TRUE(piece);
    EXPECT_EQ(ANNOTATION_HILIGHTER, piece->GetAnnotationType());
    CColorProp colour(PROPERTYID(1));
    piece->GetProperty(&colour);
    EXPECT_EQ(0x0000FFFFu, colour.m_Value);
    EXPECT_EQ(8, AsHilighter(piece)->GetLineWidth());
    EXPECT_FLOAT_EQ(16, AsHilighter(piece)->GetAdjustedPenWidth());
    EXPECT_EQ(std::string::npos, inktest::SavedText(piece).find("opacity=\"1"));
    EXPECT_NE(std::string::npos, inktest::SavedText(piece).find("opacity=\"0.50\""));
}

TEST(CoAnnotationHilighterTest, SelectionRectangle)
{
    CComPtr<IAnnotation4Base> h = HilighterThrough(kHilighterZigzag, 6);
    RectF r(10, 10, 100, 30);
    // 3 + 5 = 8 on each side: 10 - 8 = 2, 100 + 16 = 116 and 30 + 16 = 46.
    h->AdjustBoundingRectToSelectionRect(r, 1);
    // Half the width and the selection margin of 5.
    EXPECT_EQ(RectF(2, 2, 116, 46), r);
}

} // namespace

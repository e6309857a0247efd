/*
 * Checks a curve annotation that draws half of an ellipse and is held as a full ellipse rectangle
 * plus a start and a sweep angle. Many tests build one with CurveWithArc, act on it through the
 * IAnnotation4Base interface, then read the ellipse and angles back through AsCurve and the bounds
 * of the drawn half through CurveRaw. Creation tests steer the time between press and release with
 * a hand-set clock. Tests that read objects through inktest::ReadObject call
 * RegisterInkAnnotations first, while the bad-path test loads straight into an existing curve and
 * so needs no registration.
 */
#include "CoAnnotationCurveline.h"

#include "AnnotationFactory.h"
#include "CAnnotationClock.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CXMLAnnotationHelper.h"
#include "CommaLocale.h"
#include "GXTestCanvas.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <QColor>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using mosaiq::test::PaintRecord;

namespace {

// A curve whose arc the test sets.
class CurvelineUnderTest : public CoAnnotationCurveline {
public:
    CurvelineUnderTest()
        : CoAnnotationCurveline(nullptr)
    {
    }
    // Writes the three arc fields directly, which a test can do only from a derived class, and so
    // bypasses pointer input and path parsing.
    void SetArc(RectF ellipse, float start, float sweep)
    {
        m_rcEllipse = ellipse;
        m_fStartAngle = start;
        m_fSweepAngle = sweep;
        // Must come after the three fields, because the raw rectangle is worked out from them. It
        // covers only the drawn half: ellipse (100, 50, 200, 80) with 180/180 gives (100, 50, 200,
        // 40).
        RegenerateBoundingRect();
    }
};

// Replaces the annotation clock for the lifetime of the object. The installed function captures
// this, so it reads the current value of now at each call and must not outlive the object.
struct CurvelineTestClock {
    CurvelineTestClock()
    {
        CAnnotationClock::SetTickSource([this] { return now; });
    }
    // An empty function takes the place of the one that captured this; leaving the old one
    // installed would let a later tick read a destroyed object.
    ~CurvelineTestClock() { CAnnotationClock::SetTickSource(boost::function<DWORD()>()); }
    DWORD now = 1000;
};

// Attach adds no reference of its own, so the smart pointer takes over the one the new object
// starts with. The raw pointer is needed for SetArc, which the interface does not offer, and is
// used only while curve keeps the object alive.
CComPtr<IAnnotation4Base> CurveWithArc(RectF ellipse, float start, float sweep)
{
    CComPtr<IAnnotation4Base> curve;
    CurvelineUnderTest* made = new CurvelineUnderTest;
    curve.Attach(made);
    made->SetArc(ellipse, start, sweep);
    return curve;
}

// The cast is unchecked, so the caller must already know that the object is a curve; the
// round-trip test asserts the type first. The result is borrowed and lasts only as long as a
// reference is held elsewhere.
CoAnnotationCurveline* AsCurve(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationCurveline*>(object.p);
}

// Uses EXPECT rather than ASSERT, so one failure still reports the other sides. A tolerance of 0
// demands exact equality, which suits rectangles whose numbers need no rounding.
void ExpectRect(RectF expected, RectF actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.X, actual.X, tolerance) << what;
    EXPECT_NEAR(expected.Y, actual.Y, tolerance) << what;
    EXPECT_NEAR(expected.Width, actual.Width, tolerance) << what;
    EXPECT_NEAR(expected.Height, actual.Height, tolerance) << what;
}

// Gives the bounds of the drawn half before rotation: a curve turned by 90 degrees still reports
// its upright rectangle.
RectF CurveRaw(IAnnotation4Base* curve)
{
    RectF r;
    curve->get_RawPosition(&r);
    return r;
}

// Centre (200, 90), radii 100 and 40. The four points that can be vertices are therefore (100,
// 90), (200, 50), (300, 90) and (200, 130).
const RectF kCurveEllipse(100, 50, 200, 80);

TEST(CoAnnotationCurvelineTest, TheFactoryMakesCurves)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_CURVELINE, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_CURVELINE, made->GetAnnotationType());
    EXPECT_TRUE(made->IsVertexDisplayAllowed());
    EXPECT_FALSE(made->IsVertexDisplayEnabled());
    made->ToggleVertexDisplay();
    EXPECT_TRUE(made->IsVertexDisplayEnabled());
    // Starts with a round cap, which differs from the expected answer, so a GetProperty that
    // returned S_OK without writing the value would fail the next check.
    CLineCapProp cap(PROPERTYID(20), GXLineCapRound);
    ASSERT_EQ(S_OK, made->GetProperty(&cap));
    EXPECT_EQ(GXLineCapNoAnchor, cap.m_Value);
    ExpectRect(RectF(0, 0, 10, 10), AsCurve(made)->GetEllipseRect(), 0, "fresh ellipse");
    EXPECT_EQ(180, AsCurve(made)->GetStartAngle());
    EXPECT_EQ(180, AsCurve(made)->GetSweepAngle());

    // The spelling of lineType must not matter. The path runs from (10, 20) to (20, 20) with radii
    // of 5, a valid half circle, so only the letter case varies.
    for (const char* kind : { "curve", "Curve", "CURVE" }) {
        const std::string xml
            = std::string("<path d=\"M10.00,20.00 A5.00,5.00 0.00 1,1 20.00,20.00\" lineType=\"") + kind
            + "\" stroke-width=\"2\"/>";
        CComPtr<IAnnotation4Base> read = inktest::ReadObject(xml);
        ASSERT_TRUE(read) << kind;
        EXPECT_EQ(ANNOTATION_CURVELINE, read->GetAnnotationType()) << kind;
    }
}

TEST(CoAnnotationCurvelineTest, TheVerticesOfEveryPair)
{
    // The outermost points left, top, right and bottom. Y grows downwards, so angles run
    // clockwise: 0 is R, 90 is B, 180 is L and 270 is T.
    const PointF L(100, 90), T(200, 50), R(300, 90), B(200, 130);
    struct Case {
        float start;
        float sweep;
        PointF v0, v1, v2;
        RectF raw;
    };
    // Two pairs describe each half, one per drawing direction, and both must give the same
    // vertices. For example 0/-180 is drawn from R over T to L, yet its vertices are L, T, R as
    // for 180/180. The middle vertex is the apex, and the order is clockwise whichever way the arc
    // is drawn.
    const Case cases[] = {
        { 180, 180, L, T, R, { 100, 50, 200, 40 } },
        { 0, -180, L, T, R, { 100, 50, 200, 40 } },
        { 0, 180, R, B, L, { 100, 90, 200, 40 } },
        { 180, -180, R, B, L, { 100, 90, 200, 40 } },
        { 90, 180, B, L, T, { 100, 50, 100, 80 } },
        { 270, -180, B, L, T, { 100, 50, 100, 80 } },
        { 270, 180, T, R, B, { 200, 50, 100, 80 } },
        { 90, -180, T, R, B, { 200, 50, 100, 80 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.sweep);
        CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, c.start, c.sweep);
        const CAtlArray<PointF>& v = AsCurve(curve)->GetVertices();
        ASSERT_EQ(3u, v.GetCount());
        EXPECT_TRUE(v[0] == c.v0);
        EXPECT_TRUE(v[1] == c.v1);
        EXPECT_TRUE(v[2] == c.v2);
        ExpectRect(c.raw, CurveRaw(curve), 0, "rectangle from the arc");
        // And back: the ellipse from the rectangle, after a move and a resize.
        ASSERT_EQ(S_OK, curve->OffsetBoundingRect(10, -5));
        ExpectRect(RectF(110, 45, 200, 80), AsCurve(curve)->GetEllipseRect(), 0, "moved");
        // put_RawPosition takes edges, not a size, so the right edge is the left one plus the
        // doubled width. Only the width changes, which makes the ellipse 400 wide and leaves its
        // height at 80.
        const RectF raw = CurveRaw(curve);
        ASSERT_EQ(
            S_OK, curve->put_RawPosition(raw.X, raw.Y, raw.X + raw.Width * 2, raw.Y + raw.Height, true));
        // A right half grows leftwards from its rectangle.
        const float left = c.v1 == R ? 10 : 110;
        // For the right half the raw rectangle (210, 45, 100, 80) becomes 200 wide. Its left edge
        // is the centre line of the ellipse, so the ellipse now spans 210 - 200 = 10 to 410.
        ExpectRect(RectF(left, 45, 400, 80), AsCurve(curve)->GetEllipseRect(), 0, "widened");
    }
}

TEST(CoAnnotationCurvelineTest, CreationByDragging)
{
    CurvelineTestClock clock;
    const IAnnotation4Base::Context none;
    struct Case {
        const char* name;
        unsigned int flags;
        PointF to;
        RectF ellipse;
        float start;
        float sweep;
        RectF raw;
    };
    // The press at (100, 100) is one end of the chord and the start of the arc, so dragging right
    // starts at 180 and dragging left at 0. The vertical distance is the vertical radius: going up
    // to (160, 70) gives 2 * 30 = 60 of height. A drag of (-4, -2) is raised to a 10 x 10 ellipse.
    // With flag 4 the width sets both radii, so (180, 90) gives 80 x 80.
    const Case cases[] = {
        { "up and right", 0, { 160, 70 }, { 100, 70, 60, 60 }, 180, 180, { 100, 70, 60, 30 } },
        { "down and left", 0, { 40, 130 }, { 40, 70, 60, 60 }, 0, 180, { 40, 100, 60, 30 } },
        { "down and right", 0, { 160, 130 }, { 100, 70, 60, 60 }, 180, -180, { 100, 100, 60, 30 } },
        { "up and left", 0, { 40, 70 }, { 40, 70, 60, 60 }, 0, -180, { 40, 70, 60, 30 } },
        { "small drag", 0, { 96, 98 }, { 90, 95, 10, 10 }, 0, -180, { 90, 95, 10, 5 } },
        { "shift: a half circle", 4, { 180, 90 }, { 100, 60, 80, 80 }, 180, 180, { 100, 60, 80, 40 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> curve = CoAnnotationCurveline::CreateInstance(nullptr);
        clock.now = 5000;
        ASSERT_EQ(S_OK, curve->OnCreateButtonDown(none, 100, 100, 0, 1));
        tagRECT redraw = {};
        ASSERT_EQ(S_OK, curve->OnCreateMouseMove(none, c.to.X, c.to.Y, c.flags, 1, &redraw));
        ExpectRect(c.ellipse, AsCurve(curve)->GetEllipseRect(), 1e-4f, "moved");
        EXPECT_EQ(c.start, AsCurve(curve)->GetStartAngle());
        EXPECT_EQ(c.sweep, AsCurve(curve)->GetSweepAngle());
        ExpectRect(c.raw, CurveRaw(curve), 1e-4f, "rectangle while moving");
        // 400 ticks between press and release leave the shape as dragged, even for the small drag;
        // the click test below releases after 120 and gets a stamped size instead.
        clock.now += 400;
        ASSERT_EQ(S_OK, curve->OnCreateButtonUp(none, c.to.X, c.to.Y, 1));
        // A drag keeps the arc as drawn.
        ExpectRect(c.ellipse, AsCurve(curve)->GetEllipseRect(), 1e-4f, "released");
        ExpectRect(c.raw, CurveRaw(curve), 1e-4f, "rectangle when released");
        EXPECT_EQ(c.sweep, AsCurve(curve)->GetSweepAngle());
    }
}

TEST(CoAnnotationCurvelineTest, CreationRedrawAndClick)
{
    CurvelineTestClock clock;
    const IAnnotation4Base::Context none;
    CComPtr<IAnnotation4Base> curve = CoAnnotationCurveline::CreateInstance(nullptr);
    curve->PutProperty(CLongProp(PROPERTYID(3), 2));
    ASSERT_EQ(S_OK, curve->OnCreateButtonDown(none, 100, 100, 0, 1));
    tagRECT redraw = {};
    ASSERT_EQ(S_OK, curve->OnCreateMouseMove(none, 160, 70, 0, 1, &redraw));
    // The rectangle before the move (the press makes a bottom half 10 x 5
    // below the anchor) grown by 6 widths.
    EXPECT_EQ(100 - 12, redraw.left);
    EXPECT_EQ(100 - 12, redraw.top);
    EXPECT_EQ(110 + 12, redraw.right);
    EXPECT_EQ(105 + 12, redraw.bottom);
    const RectF before = AsCurve(curve)->GetEllipseRect();
    // Without a redraw rectangle the move is refused before the arc is touched. The point (40,
    // 130) would otherwise have given a different ellipse, so the checks that follow can notice a
    // partial update.
    EXPECT_EQ(E_INVALIDARG, curve->OnCreateMouseMove(none, 40, 130, 4, 1, nullptr));
    ExpectRect(before, AsCurve(curve)->GetEllipseRect(), 0, "unchanged");
    EXPECT_EQ(180, AsCurve(curve)->GetSweepAngle());

    // A click stamps a half circle 20 wide.
    CComPtr<IAnnotation4Base> clicked = CoAnnotationCurveline::CreateInstance(nullptr);
    clock.now = 9000;
    clicked->OnCreateButtonDown(none, 100, 100, 0, 1);
    // Released after 120 ticks and one unit away from the press, this counts as a click. The
    // result starts at x = 100, the press, and not at the release point 101. It is 20 wide and its
    // ellipse is a circle, of which the upper 10 units are drawn.
    clock.now += 120;
    ASSERT_EQ(S_OK, clicked->OnCreateButtonUp(none, 101, 99, 1));
    ExpectRect(RectF(100, 95, 20, 10), CurveRaw(clicked), 1e-4f, "stamped");
    ExpectRect(RectF(100, 95, 20, 20), AsCurve(clicked)->GetEllipseRect(), 1e-4f, "stamped arc");
}

// Saves a curve and parses the result at once, so a test can compare the whole text and also ask
// for single attributes.
struct CurvelineSaved {
    explicit CurvelineSaved(IAnnotation4Base* curve)
        : text(inktest::SavedText(curve))
        , parsed(text)
    {
    }
    std::string d() { return inktest::AttributeOf(parsed.First(), "d"); }
    // Must stay declared before parsed: members are initialised in declaration order, and parsed
    // is built from this string.
    std::string text;
    inktest::ParsedElements parsed;
};

TEST(CoAnnotationCurvelineTest, GoldenPath)
{
    CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
    // The colour value holds red in its lowest byte, so 0x00332211 is red 0x11, green 0x22, blue
    // 0x33 and is written as #112233.
    curve->PutProperty(CColorProp(PROPERTYID(1), 0x00332211u));
    CurvelineSaved saved(curve);
    // A find result of 0 means that the text begins with this string, which fixes the order of the
    // attributes as well as their values. What follows fade-enable is left open.
    EXPECT_EQ(0u,
        saved.text.find("<path d=\"M100.00,90.00 A100.00,40.00 0.00 1,1 300.00,90.00\" lineType=\"curve\" "
                        "fill=\"none\" stroke-linecap=\"round\" stroke=\"#112233\" stroke-width=\"3\" "
                        "fade-time=\"6\" fade-enable=\"0\" "))
        << saved.text;
    EXPECT_EQ("<absent>", inktest::AttributeOf(saved.parsed.First(), "showVertex"));

    // A dashed line is saved with a butt cap, although the solid one above was saved as round.
    curve->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash));
    curve->ToggleVertexDisplay();
    CurvelineSaved dashed(curve);
    EXPECT_EQ("butt", inktest::AttributeOf(dashed.parsed.First(), "stroke-linecap"));
    EXPECT_EQ("1", inktest::AttributeOf(dashed.parsed.First(), "showVertex"));
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> again = inktest::ReadObject(dashed.text);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsVertexDisplayEnabled());
    // Saving what was just read must give the identical text, so nothing may be lost or rounded a
    // second time on the way.
    EXPECT_EQ(dashed.text, inktest::SavedText(again));
}

TEST(CoAnnotationCurvelineTest, TheWebExportWritesTheEndMarkers)
{
    CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
    curve->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapArrowAnchor));
    // The marker is an element of its own after the path, and only the web export flag brings it
    // out: the same curve saved plainly has no second element, though its arrow cap is still set.
    inktest::ParsedElements web(inktest::SavedText(curve, XSAVE_WEBEXPORT));
    ASSERT_TRUE(web.Nth(1));
    EXPECT_STREQ("path", web.First()->Value());
    EXPECT_STREQ("marker", web.Nth(1)->Value());
    inktest::ParsedElements plain(inktest::SavedText(curve));
    EXPECT_EQ(nullptr, plain.Nth(1));
}

// Every pair comes back as itself, with the same ellipse to two decimals,
// whatever the process locale.
TEST(CoAnnotationCurvelineTest, RoundTripsOfAllPairs)
{
    RegisterInkAnnotations();
    // Pairs that cover the same half, such as 180/180 and 0/-180, must stay distinct after
    // reading, since the drawing direction decides which end is the start.
    const float pairs[][2] = { { 180, 180 }, { 0, -180 }, { 0, 180 }, { 180, -180 }, { 90, 180 },
        { 270, -180 }, { 270, 180 }, { 90, -180 } };
    // The fractions make the numbers need their decimals: the radii are 100.2 and 40.3, which
    // whole-number output would lose.
    const RectF ellipse(100.3f, 50.7f, 200.4f, 80.6f);
    for (int comma = 0; comma < 2; ++comma) {
        std::unique_ptr<CommaLocale> locale;
        if (comma) {
            locale.reset(new CommaLocale);
            // A machine without such a locale fails the test instead of passing it with half of
            // the cases unrun.
            if (!locale->available()) {
                ADD_FAILURE() << "no locale with a decimal comma";
                continue;
            }
        }
        for (const auto& pair : pairs) {
            SCOPED_TRACE(testing::Message() << (comma ? "comma " : "C ") << pair[0] << " " << pair[1]);
            CComPtr<IAnnotation4Base> curve = CurveWithArc(ellipse, pair[0], pair[1]);
            CurvelineSaved saved(curve);
            // Finds a number written with a single decimal, such as \"100.0,\". Two decimals, as
            // in \"100.00,\", do not contain this sequence.
            EXPECT_EQ(std::string::npos, saved.d().find(".0,")) << saved.d();
            CComPtr<IAnnotation4Base> again = inktest::ReadObject(saved.text);
            ASSERT_TRUE(again) << saved.text;
            ASSERT_EQ(ANNOTATION_CURVELINE, again->GetAnnotationType());
            // The path text holds no angles, so both are recovered from the end points and the
            // flags. They come out as exact multiples of 90 and are compared without a tolerance.
            EXPECT_EQ(pair[0], AsCurve(again)->GetStartAngle());
            EXPECT_EQ(pair[1], AsCurve(again)->GetSweepAngle());
            // Rounding to two decimals moves a radius by up to 0.005, which doubles to 0.01 in the
            // width; the extra 0.001 leaves room for float error.
            ExpectRect(ellipse, AsCurve(again)->GetEllipseRect(), 0.011f, "ellipse");
        }
    }
    // The example of a reversed top half: both flags 0, starting at R.
    CComPtr<IAnnotation4Base> reversed = CurveWithArc(kCurveEllipse, 0, -180);
    EXPECT_EQ("M300.00,90.00 A100.00,40.00 0.00 0,0 100.00,90.00", CurvelineSaved(reversed).d());
}

TEST(CoAnnotationCurvelineTest, ReadingBadPaths)
{
    struct Case {
        const char* name;
        const char* d;
        HRESULT expected;
        RectF ellipse;
    };
    const RectF kept = kCurveEllipse;
    // A path that fails leaves the ellipse as it was. In accepted ones the left edge is the left
    // end point, the width twice the x radius, and the top the chord minus the y radius. So a
    // start read as (0, 0) with radii 100 and 40 gives (0, -40, 200, 80). With decimal commas,
    // \"100,00,90,00\" reads as (100, 0) and the radii as 100 and 0, hence (100, 0, 200, 0).
    const Case cases[] = {
        { "no M", "100.00,90.00 A100.00,40.00 0.00 1,1 300.00,90.00", E_FAIL, kept },
        { "no A", "M100.00,90.00 100.00,40.00 0.00 1,1 300.00,90.00", E_FAIL, kept },
        { "empty", "", E_FAIL, kept },
        { "infinite radius", "M100.00,90.00 A1e999,40.00 0.00 1,1 300.00,90.00", E_FAIL, kept },
        { "not a number", "M100.00,nan A100.00,40.00 0.00 1,1 300.00,90.00", E_FAIL, kept },
        { "infinite flag", "M100.00,90.00 A100.00,40.00 0.00 inf,1 300.00,90.00", E_FAIL, kept },
        { "infinite rotation", "M100.00,90.00 A100.00,40.00 -inf 1,1 300.00,90.00", E_FAIL, kept },
        // Pairs without a comma read as (0, 0).
        { "start without comma", "M100.00 A100.00,40.00 0.00 1,1 200.00,0.00", S_OK, { 0, -40, 200, 80 } },
        { "radii without comma", "M100.00,90.00 A100.00 0.00 1,1 300.00,90.00", S_OK, { 100, 90, 0, 0 } },
        { "decimal commas", "M100,00,90,00 A100,00,40,00 0,00 1,1 300,00,90,00", S_OK, { 100, 0, 200, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
        const std::string xml = std::string("<path d=\"") + c.d + "\" lineType=\"curve\"/>";
        inktest::ParsedElements parsed(xml);
        ASSERT_TRUE(parsed.First());
        EXPECT_EQ(c.expected, curve->LoadFromXML(parsed.First()));
        ExpectRect(c.ellipse, AsCurve(curve)->GetEllipseRect(), 1e-3f, "ellipse");
        EXPECT_EQ(180, AsCurve(curve)->GetStartAngle());
    }
    CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
    // A missing d attribute is told apart from an empty one: E_INVALIDARG here, E_FAIL in the
    // table above.
    inktest::ParsedElements noD("<path lineType=\"curve\"/>");
    EXPECT_EQ(E_INVALIDARG, curve->LoadFromXML(noD.First()));
    ExpectRect(kCurveEllipse, AsCurve(curve)->GetEllipseRect(), 0, "kept");
}

TEST(CoAnnotationCurvelineTest, VertexHitsAndDrags)
{
    CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
    CoAnnotationCurveline* c = AsCurve(curve);
    struct Hit {
        PointF at;
        HITTEST expected;
        int vertex;
    };
    // The order of the rows matters, because a miss leaves the last hit vertex in place: both
    // misses expect 2 from the row before them. A point about 7.1 units from the vertex, 5 along
    // each axis, still hits; one 9 units away does not.
    const Hit hits[] = {
        { { 105, 95 }, HITTEST_VERTEX, 0 },
        { { 200, 57 }, HITTEST_VERTEX, 1 },
        { { 293, 90 }, HITTEST_VERTEX, 2 },
        { { 200, 90 }, HITTEST_NONE, 2 },
        { { 109, 90 }, HITTEST_NONE, 2 },
    };
    for (const Hit& h : hits) {
        EXPECT_EQ(h.expected, curve->HitTestAnnotationAgainstVertex(h.at)) << h.at.X << "," << h.at.Y;
        EXPECT_EQ(h.vertex, c->GetHitVertex());
    }

    // Hidden vertices do not move.
    curve->HitTestAnnotationAgainstVertex(PointF(100, 90));
    curve->MoveVertex(PointF(350, 90), false);
    ExpectRect(kCurveEllipse, c->GetEllipseRect(), 0, "hidden");

    // The left end dragged past the right end: still a top half, the
    // dragged vertex now V2.
    curve->ToggleVertexDisplay();
    // Only x counts for an end vertex, so the chord stays at y = 90 despite the 95. The ends are
    // now 300 and 350, and the height stays 80. The arc still starts at the dragged end, which is
    // now the right one, so the pair becomes 0/-180.
    curve->MoveVertex(PointF(350, 95), false);
    EXPECT_EQ(0, c->GetStartAngle());
    EXPECT_EQ(-180, c->GetSweepAngle());
    EXPECT_EQ(2, c->GetHitVertex());
    ExpectRect(RectF(300, 50, 50, 80), c->GetEllipseRect(), 1e-4f, "crossed");
    c->SetupVertices();
    EXPECT_TRUE(c->GetVertices()[2] == PointF(350, 90));

    // The apex dragged below the chord: the bottom half.
    CComPtr<IAnnotation4Base> apex = CurveWithArc(kCurveEllipse, 180, 180);
    apex->ToggleVertexDisplay();
    ASSERT_EQ(HITTEST_VERTEX, apex->HitTestAnnotationAgainstVertex(PointF(200, 50)));
    // Only y counts for the apex of a level chord. It lands 130 - 90 = 40 below, so the vertical
    // radius is 40 again and the sweep changes sign, while the start stays at the left end.
    apex->MoveVertex(PointF(190, 130), false);
    EXPECT_EQ(180, AsCurve(apex)->GetStartAngle());
    EXPECT_EQ(-180, AsCurve(apex)->GetSweepAngle());
    ExpectRect(RectF(100, 50, 200, 80), AsCurve(apex)->GetEllipseRect(), 1e-4f, "flipped over");
    ExpectRect(RectF(100, 90, 200, 40), CurveRaw(apex), 1e-4f, "below the chord");

    // A vertical chord: the apex moves in x.
    CComPtr<IAnnotation4Base> side = CurveWithArc(kCurveEllipse, 270, 180);
    side->ToggleVertexDisplay();
    ASSERT_EQ(HITTEST_VERTEX, side->HitTestAnnotationAgainstVertex(PointF(300, 90)));
    // The centre line stays at x = 200, so the new horizontal radius is 260 - 200 = 60 and the
    // ellipse spans 140 to 260. The y of 0 is ignored.
    side->MoveVertex(PointF(260, 0), false);
    ExpectRect(RectF(140, 50, 120, 80), AsCurve(side)->GetEllipseRect(), 1e-4f, "flatter right half");
}

TEST(CoAnnotationCurvelineTest, VertexDragOfATurnedCurveKeepsItInPlace)
{
    CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
    // The turn is about the centre of the raw rectangle, (200, 70), not that of the ellipse. R
    // lies at (+100, +20) from it, which a quarter turn makes (-20, +100), so it is found at (180,
    // 170).
    curve->put_Rotation(90, nullptr);
    curve->ToggleVertexDisplay();
    // V2 (R) of the turned curve lies below the centre (200, 70).
    ASSERT_EQ(HITTEST_VERTEX, curve->HitTestAnnotationAgainstVertex(PointF(180, 170)));
    EXPECT_EQ(2, AsCurve(curve)->GetHitVertex());
    curve->MoveVertex(PointF(180, 170), false);
    // Dragged onto itself: nothing moves.
    ExpectRect(RectF(100, 50, 200, 40), CurveRaw(curve), 1e-3f, "in place");
}

TEST(CoAnnotationCurvelineTest, TheWholeRingIsTheBody)
{
    struct Case {
        const char* name;
        PointF at;
        HITTEST expected;
    };
    // The ring follows the whole ellipse, so its lower edge at y = 130 hits though nothing is
    // drawn there. Inside the ring only the raw rectangle, y 50 to 90, counts: 80 hits and 115
    // does not.
    const Case cases[] = {
        { "on the drawn half", { 200, 51 }, HITTEST_BODY },
        { "on the undrawn half", { 200, 130 }, HITTEST_BODY },
        { "just outside the undrawn half", { 200, 140 }, HITTEST_NONE },
        { "inside, below the chord", { 200, 115 }, HITTEST_NONE },
        { "inside, above the chord (the rectangle)", { 200, 80 }, HITTEST_BODY },
    };
    CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, curve->HitTestBody(c.at, 1, HITTEST_BODY)) << c.name;
    // Thinner than the tolerance the whole ellipse is the ring.
    CComPtr<IAnnotation4Base> slim = CurveWithArc(RectF(100, 50, 200, 10), 180, 180);
    // The point is 1.9 below the ellipse, which ends at y = 60, and well below the raw rectangle,
    // which ends at 55, so the hit can only come from the ring.
    EXPECT_EQ(HITTEST_BODY, slim->HitTestBody(PointF(200, 61.9f), 1, HITTEST_BODY));
}

TEST(CoAnnotationCurvelineTest, SelectionMargins)
{
    CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
    curve->PutProperty(CLongProp(PROPERTYID(3), 4));
    RectF r(10, 20, 30, 40);
    // The margin is half the line width plus 5, here 7 on each side, so a width of 30 becomes 44.
    // With an arrow cap it is 13. The reverse call must undo it exactly, since the same r is used
    // for the arrow case.
    curve->AdjustBoundingRectToSelectionRect(r, 1);
    ExpectRect(RectF(3, 13, 44, 54), r, 0, "grown by 2 + 5");
    curve->AdjustSelectionRectToBoundingRect(r, 1);
    ExpectRect(RectF(10, 20, 30, 40), r, 0, "back");
    curve->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapArrowAnchor));
    curve->AdjustBoundingRectToSelectionRect(r, 1);
    ExpectRect(RectF(-3, 7, 56, 66), r, 0, "grown by 8 + 5");
}

TEST(CoAnnotationCurvelineTest, DrawingWithVertexCircles)
{
    CComPtr<IAnnotation4Base> curve = CurveWithArc(kCurveEllipse, 180, 180);
    // Red sits in the low byte, so this value is pure blue; property 4 supplies the alpha of 128
    // seen in the pen colour.
    curve->PutProperty(CColorProp(PROPERTYID(1), 0x00FF0000u));
    curve->PutProperty(CLongProp(PROPERTYID(4), 128));
    inktest::RecordedContext recorded;
    ASSERT_EQ(S_OK, curve->DrawAnnotation(recorded.gc, RectF(0, 0, 400, 400), false, 2));
    QVector<PaintRecord> draws = recorded.device.engine().draws();
    ASSERT_EQ(1, draws.size());
    EXPECT_EQ(QColor(0, 0, 255, 128), draws[0].pen.color());
    EXPECT_DOUBLE_EQ(3, draws[0].pen.widthF());
    EXPECT_EQ(Qt::RoundCap, draws[0].pen.capStyle());
    // The recorder may report the arc as a path or as a list of points, so its bounds are taken
    // from whichever it holds. They must be those of the upper half, not of the whole ellipse.
    const QRectF arc
        = draws[0].kind == PaintRecord::Path ? draws[0].path.boundingRect() : draws[0].points.boundingRect();
    EXPECT_NEAR(100, arc.left(), 0.5);
    EXPECT_NEAR(300, arc.right(), 0.5);
    EXPECT_NEAR(50, arc.top(), 0.5);
    EXPECT_NEAR(90, arc.bottom(), 0.5);

    recorded.device.engine().clear();
    curve->ToggleVertexDisplay();
    curve->put_Rotation(30, nullptr);
    ASSERT_EQ(S_OK, curve->DrawAnnotation(recorded.gc, RectF(0, 0, 400, 400), true, 2));
    draws = recorded.device.engine().draws();
    // One arc and two circles for each of the three vertices. The arc's pen is now 15, five times
    // the line width of 3.
    ASSERT_EQ(7, draws.size());
    EXPECT_DOUBLE_EQ(15, draws[0].pen.widthF());
    EXPECT_FALSE(draws[0].transform.isIdentity());
    for (int i = 1; i < 7; ++i) {
        ASSERT_EQ(PaintRecord::Ellipse, draws[i].kind) << i;
        EXPECT_NEAR(8, draws[i].rects.value(0).width(), 1e-4) << i;
    }
    // An 8 unit circle centred on the first vertex, (100, 90). Its coordinates are unturned
    // because the rotation is applied through the painter's transform.
    EXPECT_EQ(QRectF(96, 86, 8, 8), draws[1].rects.value(0));
    EXPECT_EQ(QColor(255, 0, 0), draws[2].pen.color());
    EXPECT_DOUBLE_EQ(2, draws[2].pen.widthF());
    // The context's transform is put back.
    EXPECT_TRUE(recorded.painter->worldTransform().isIdentity());

    recorded.device.engine().clear();
    // The area to redraw lies clear of the curve, so the call succeeds and paints nothing.
    ASSERT_EQ(S_OK, curve->DrawAnnotation(recorded.gc, RectF(500, 500, 20, 20), false, 1));
    EXPECT_TRUE(recorded.device.engine().draws().isEmpty());
}

} // namespace

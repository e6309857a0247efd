/*
 * Exercises the straight-line annotation through its own calls: creation with the mouse, snapping,
 * flips, rotation, resizing, hit tests, drawing, saving and loading. A typical test builds a line
 * from two points, changes it, then compares the start and end points and the end code, which must
 * go on agreeing with each other. Y grows downwards throughout, so "up" means a smaller Y. Hit
 * testing a resize handle also records which end is being dragged, and a later handle move relies
 * on that. Pixel checks paint on a real canvas, while others inspect recorded paint calls.
 */
#include "CoAnnotationStraightLine.h"

#include "AnnotationFactory.h"
#include "CAnnotationClock.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CFloatProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "GXTestCanvas.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using mosaiq::test::PaintRecord;

namespace {

// The clock reads what the test sets.
struct StraightLineTestClock {
    StraightLineTestClock()
    {
        // The lambda holds this object's address, so the clock must stay where it was built and
        // must not be copied while it is installed.
        CAnnotationClock::SetTickSource([this] { return now; });
    }
    // Installing an empty function drops the lambda before the object it points to is gone;
    // otherwise a later tick read would touch a dead test clock.
    ~StraightLineTestClock() { CAnnotationClock::SetTickSource(boost::function<DWORD()>()); }
    DWORD now = 1000;
};

CComPtr<IAnnotation4Base> NewStraightLine()
{
    return CoAnnotationStraightLine::CreateInstance(nullptr);
}

// The cast is unchecked, so it is valid just for objects that really are straight lines, such as
// those from NewStraightLine.
CoAnnotationStraightLine* AsStraightLine(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationStraightLine*>(object.p);
}

// A line between the two points, as loaded from a page.
CComPtr<IAnnotation4Base> StraightLineFrom(PointF a, PointF b)
{
    // The first point becomes the start and the second the end; their order decides the end code.
    // The check is an EXPECT because the fatal ASSERT macros can't be used in a function that
    // returns a value.
    CComPtr<IAnnotation4Base> line = NewStraightLine();
    CAtlArray<PointF> points;
    points.Add(a);
    points.Add(b);
    EXPECT_EQ(S_OK, line->InitializeAnnotationFromVectorList(points));
    return line;
}

// The code tells in which quadrant the end lies as seen from the start: 1 right and below, 2 left
// and below, 3 right and above, 4 left and above. The local starts at 0, which is none of these,
// so a read that fills in nothing shows up.
int64_t EndCodeOf(IAnnotation4Base* line)
{
    CLongProp code(PROPERTYID(34), 0);
    EXPECT_EQ(S_OK, line->GetProperty(&code));
    return code.m_Value;
}

RectF RawOf(IAnnotation4Base* line)
{
    RectF r;
    line->get_RawPosition(&r);
    return r;
}

// The tolerance absorbs float rounding from rotation and snapping; the label tells the two ends
// apart in a failure message.
void ExpectPoint(PointF expected, PointF actual, const char* what)
{
    EXPECT_NEAR(expected.X, actual.X, 1e-3) << what;
    EXPECT_NEAR(expected.Y, actual.Y, 1e-3) << what;
}

void ExpectEnds(IAnnotation4Base* line, PointF start, PointF end)
{
    CoAnnotationStraightLine* l = static_cast<CoAnnotationStraightLine*>(line);
    ExpectPoint(start, l->GetPoint(true, false), "start");
    ExpectPoint(end, l->GetPoint(false, false), "end");
}

// Registration has to come first, since the factory is asked for the type by its number. The cap
// record starts as round, so reading back no anchor proves that the object wrote the value. A
// fresh line without points already reports code 1.
TEST(CoAnnotationStraightLineTest, TheFactoryMakesLines)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_STRAIGHTLINE, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_STRAIGHTLINE, made->GetAnnotationType());
    CLineCapProp cap(PROPERTYID(19), GXLineCapRound);
    ASSERT_EQ(S_OK, made->GetProperty(&cap));
    EXPECT_EQ(GXLineCapNoAnchor, cap.m_Value);
    EXPECT_EQ(1, EndCodeOf(made));
}

// With the flag off, just directions close to an axis are pulled onto it: (60, 3) becomes (60, 0),
// while (60, 30) stays free. With it on, the nearest multiple of 45 degrees wins, and a diagonal
// gets the mean of both distances: (50, -40) gives 45 each way, so (150, 60) lands on (145, 55). A
// zero-length line must come back unchanged, as it has no direction.
TEST(CoAnnotationStraightLineTest, SnappingTable)
{
    struct Case {
        const char* name;
        bool snap45;
        PointF to;
        PointF expected;
    };
    const Case cases[] = {
        { "near the horizontal", false, { 160, 103 }, { 160, 100 } },
        { "free direction", false, { 160, 130 }, { 160, 130 } },
        { "near the vertical", false, { 102, 40 }, { 100, 40 } },
        { "45 degrees up-right", true, { 150, 60 }, { 145, 55 } },
        { "135 down-right", true, { 150, 140 }, { 145, 145 } },
        { "225 down-left", true, { 50, 140 }, { 55, 145 } },
        { "315 up-left", true, { 50, 60 }, { 55, 55 } },
        { "45-snap onto the axis", true, { 160, 110 }, { 160, 100 } },
        { "zero length", true, { 100, 100 }, { 100, 100 } },
        { "zero length, free", false, { 100, 100 }, { 100, 100 } },
    };
    CComPtr<IAnnotation4Base> line = NewStraightLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed point (100, 100) is passed in with each call, so one line object without
        // points of its own can serve the whole table.
        ExpectPoint(c.expected,
            AsStraightLine(line)->FindNearestAngleAndReturnPoint(c.snap45, PointF(100, 100), c.to.X, c.to.Y),
            c.name);
    }
}

// The snap flag comes from the host's key state at each move (bit 4).
TEST(CoAnnotationStraightLineTest, CreationMovesSnapByTheKeyState)
{
    const IAnnotation4Base::Context none;
    CComPtr<IAnnotation4Base> line = NewStraightLine();
    line->PutProperty(CLongProp(PROPERTYID(3), 2));
    ASSERT_EQ(S_OK, line->OnCreateButtonDown(none, 100, 100, 0, 1));
    // The press alone already gives a segment, with its end one unit right of and below the start.
    ExpectEnds(line, PointF(100, 100), PointF(101, 101));
    tagRECT redraw = {};
    // From (100, 100) the pointer is 50.7 to the right and 39.8 up; the mean of the two is 45.25,
    // which puts the snapped end at (145.25, 54.75).
    ASSERT_EQ(S_OK, line->OnCreateMouseMove(none, 150.7f, 60.2f, 4, 1, &redraw));
    ExpectEnds(line, PointF(100, 100), PointF(145.25f, 54.75f));
    // The old and new segment before the move, grown by 6 widths.
    EXPECT_EQ(100 - 12, redraw.left);
    // The rectangle is built from the pointer position, not the snapped end: 60.2 - 12 is cut to
    // 48, where the snapped 54.75 would have given 42. The bottom comes from the old end at 101.
    EXPECT_EQ(60 - 12, redraw.top);
    EXPECT_EQ(150 + 12, redraw.right);
    EXPECT_EQ(101 + 12, redraw.bottom);
    EXPECT_EQ(3, EndCodeOf(line));
    // With the key state back to 0 the same stroke stops snapping at once. The direction (60, 30)
    // is too far from an axis to be pulled, and the end code moves from 3 to 1 because the end is
    // now below the start.
    ASSERT_EQ(S_OK, line->OnCreateMouseMove(none, 160, 130, 0, 1, &redraw));
    ExpectEnds(line, PointF(100, 100), PointF(160, 130));
    EXPECT_EQ(1, EndCodeOf(line));
}

TEST(CoAnnotationStraightLineTest, CreationClickOrDrag)
{
    StraightLineTestClock clock;
    const IAnnotation4Base::Context none;
    struct Case {
        const char* name;
        DWORD held;
        PointF up;
        PointF start;
        PointF end;
        RectF raw;
    };
    const Case cases[] = {
        { "click", 150, { 50, 40 }, { 50, 40 }, { 65, 55 }, { 50, 40, 15, 15 } },
        { "slow click", 300, { 50, 40 }, { 50, 40 }, { 50, 40 }, { 50, 40, 0, 0 } },
        { "quick drag", 100, { 20, 80 }, { 50, 40 }, { 20, 80 }, { 20, 40, 30, 40 } },
        { "drag up-left", 900, { 10, 10 }, { 50, 40 }, { 10, 10 }, { 10, 10, 40, 30 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> line = NewStraightLine();
        // The clock is set before the press and advanced before the release, so that the
        // difference between the two is exactly the held time of the case.
        clock.now = 5000;
        ASSERT_EQ(S_OK, line->OnCreateButtonDown(none, 50, 40, 0, 1));
        clock.now += c.held;
        ASSERT_EQ(S_OK, line->OnCreateButtonUp(none, c.up.X, c.up.Y, 1));
        ExpectEnds(line, c.start, c.end);
        const RectF raw = RawOf(line);
        EXPECT_FLOAT_EQ(c.raw.X, raw.X);
        EXPECT_FLOAT_EQ(c.raw.Y, raw.Y);
        EXPECT_FLOAT_EQ(c.raw.Width, raw.Width);
        EXPECT_FLOAT_EQ(c.raw.Height, raw.Height);
    }
}

// The missing rectangle must be refused before the points are touched: the end stays at (11, 11),
// where the press put it, and the box stays one unit wide.
TEST(CoAnnotationStraightLineTest, AMoveWithoutRedrawRectangleChangesNothing)
{
    const IAnnotation4Base::Context none;
    CComPtr<IAnnotation4Base> line = NewStraightLine();
    line->OnCreateButtonDown(none, 10, 10, 0, 1);
    EXPECT_EQ(E_INVALIDARG, line->OnCreateMouseMove(none, 90, 90, 4, 1, nullptr));
    ExpectEnds(line, PointF(10, 10), PointF(11, 11));
    EXPECT_FLOAT_EQ(1, RawOf(line).Width);
}

// The first four rows fix one code for each quadrant. The last one settles the tie: when both
// points coincide, the code is 1.
TEST(CoAnnotationStraightLineTest, EndCodesOfTheQuadrants)
{
    struct Case {
        PointF start;
        PointF end;
        int64_t code;
    };
    const Case cases[] = {
        { { 0, 0 }, { 40, 20 }, 1 },
        { { 40, 0 }, { 0, 20 }, 2 },
        { { 0, 20 }, { 40, 0 }, 3 },
        { { 40, 20 }, { 0, 0 }, 4 },
        { { 10, 10 }, { 0, 20 }, 2 },
        { { 5, 5 }, { 5, 5 }, 1 },
    };
    for (const Case& c : cases) {
        CComPtr<IAnnotation4Base> line = StraightLineFrom(c.start, c.end);
        EXPECT_EQ(c.code, EndCodeOf(line)) << c.start.X << "," << c.start.Y;
        // Putting the code back places the ends where they are.
        ASSERT_EQ(S_OK, line->PutProperty(CLongProp(PROPERTYID(34), c.code)));
        ExpectEnds(line, c.start, c.end);
    }
}

// A flip mirrors the points themselves inside their box and works out the code again. Property 50
// swaps the X values, turning (10, 10)-(0, 20) into (0, 10)-(10, 20) and code 2 into 1. Property
// 51 then swaps the Y values, which gives code 3.
TEST(CoAnnotationStraightLineTest, FlipsExchangeThePointsAndTheCode)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(10, 10), PointF(0, 20));
    ASSERT_EQ(2, EndCodeOf(line));
    ASSERT_EQ(S_OK, line->PutProperty(CBoolProp(PROPERTYID(50), true)));
    ExpectEnds(line, PointF(0, 10), PointF(10, 20));
    EXPECT_EQ(1, EndCodeOf(line));
    // The record starts as false, so a true result must come from the line: the flag is stored as
    // well as applied to the points.
    CBoolProp flipped(PROPERTYID(50), false);
    line->GetProperty(&flipped);
    EXPECT_TRUE(flipped.m_Value);

    ASSERT_EQ(S_OK, line->PutProperty(CBoolProp(PROPERTYID(51), true)));
    ExpectEnds(line, PointF(0, 20), PointF(10, 10));
    EXPECT_EQ(3, EndCodeOf(line));

    // A record of another kind changes nothing.
    EXPECT_EQ(E_INVALIDARG, line->PutProperty(CLongProp(PROPERTYID(51), 1)));
    ExpectEnds(line, PointF(0, 20), PointF(10, 10));
}

// Setting the code keeps the box and moves the ends to its corners: code 3 puts the start at the
// lower left (0, 20) and the end at the upper right (40, 0).
TEST(CoAnnotationStraightLineTest, EndCodePropertyPlacesTheEnds)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(0, 0), PointF(40, 20));
    ASSERT_EQ(S_OK, line->PutProperty(CLongProp(PROPERTYID(34), 3)));
    ExpectEnds(line, PointF(0, 20), PointF(40, 0));
    // A code outside the four quadrants is refused and the ends stay put, yet the number is kept
    // and read back as 7.
    EXPECT_EQ(E_NOTIMPL, line->PutProperty(CLongProp(PROPERTYID(34), 7)));
    ExpectEnds(line, PointF(0, 20), PointF(40, 0));
    EXPECT_EQ(7, EndCodeOf(line));
}

// Every path that moves the points leaves a code that describes them, so a
// later resize keeps the line's direction.
TEST(CoAnnotationStraightLineTest, ResizeKeepsTheDiagonal)
{
    // Resizing places the ends from the box and the end code, so a stale code would swap the
    // diagonal. The quarter turn changes the direction (40, 20) into (-20, 40), which is code 2,
    // hence a start at (80, 0). Writing false to property 51 still flips the line: the mirroring
    // happens on the write, whatever the value.
    struct Case {
        const char* name;
        void (*prepare)(IAnnotation4Base*);
        PointF start;
        PointF end;
    };
    const Case cases[] = {
        { "plain", [](IAnnotation4Base*) {}, { 0, 0 }, { 80, 60 } },
        { "turned 90 degrees", [](IAnnotation4Base* l) { EXPECT_EQ(S_OK, l->put_Rotation(90, nullptr)); },
            { 80, 0 }, { 0, 60 } },
        { "flipped with false",
            [](IAnnotation4Base* l) { EXPECT_EQ(S_OK, l->PutProperty(CBoolProp(PROPERTYID(51), false))); },
            { 0, 60 }, { 80, 0 } },
        { "reshaped from points",
            [](IAnnotation4Base* l) {
                // These points run up and to the left, code 4, so after the resize the start must
                // sit in the lower right corner of the 80 by 60 box.
                CAtlArray<PointF> points;
                points.Add(PointF(5, 9));
                points.Add(PointF(1, 2));
                l->InitializeAnnotationFromVectorList(points);
            },
            { 80, 60 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(0, 0), PointF(40, 20));
        c.prepare(line);
        // The angle stays 0 even after a quarter turn, because the turn goes into the points and
        // is not kept as a rotation.
        EXPECT_EQ(0, line->get_Rotation());
        ASSERT_EQ(S_OK, line->put_RawPosition(0, 0, 80, 60, true));
        ExpectEnds(line, c.start, c.end);
    }
}

TEST(CoAnnotationStraightLineTest, RotationTurnsThePoints)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(0, 0), PointF(40, 20));
    EXPECT_EQ(S_OK, line->put_Rotation(0, nullptr));
    ExpectEnds(line, PointF(0, 0), PointF(40, 20));
    PointF about(0, 0);
    // Half a turn about (0, 0) leaves the start in place and sends (40, 20) to (-40, -20). The box
    // has to follow, so its corner becomes the new end.
    ASSERT_EQ(S_OK, line->put_Rotation(180, &about));
    ExpectEnds(line, PointF(0, 0), PointF(-40, -20));
    EXPECT_EQ(4, EndCodeOf(line));
    const RectF raw = RawOf(line);
    EXPECT_NEAR(-40, raw.X, 1e-3);
    EXPECT_NEAR(-20, raw.Y, 1e-3);
    // No angle, or none that is a number, moves nothing.
    EXPECT_EQ(S_OK, line->put_Rotation(100000000.0f, nullptr));
    EXPECT_EQ(S_OK, line->put_Rotation(NAN, nullptr));
    ExpectEnds(line, PointF(0, 0), PointF(-40, -20));
}

// The points and the raw box have to shift together. The end lies left of the start here, so the
// box corner (0, 0) takes its X from one end and its Y from the other before moving to (5, -3).
TEST(CoAnnotationStraightLineTest, OffsetMovesBothEnds)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(40, 0), PointF(0, 20));
    ASSERT_EQ(S_OK, line->OffsetBoundingRect(5, -3));
    ExpectEnds(line, PointF(45, -3), PointF(5, 17));
    EXPECT_FLOAT_EQ(5, RawOf(line).X);
    EXPECT_FLOAT_EQ(-3, RawOf(line).Y);
}

// The margin in property 18 is derived, which is why writing it is refused. With width 6 and plain
// ends it is half the width, 3; an arrow at the end makes it four times that, 12.
TEST(CoAnnotationStraightLineTest, PropertiesOfTheLine)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(0, 0), PointF(40, 20));
    line->PutProperty(CLongProp(PROPERTYID(3), 6));
    CFloatProp margin(PROPERTYID(18), 0);
    ASSERT_EQ(S_OK, line->GetProperty(&margin));
    EXPECT_FLOAT_EQ(3, margin.m_Value);
    line->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapArrowAnchor));
    ASSERT_EQ(S_OK, line->GetProperty(&margin));
    EXPECT_FLOAT_EQ(12, margin.m_Value);
    EXPECT_EQ(E_NOTIMPL, line->PutProperty(CFloatProp(PROPERTYID(18), 1)));

    // The record starts as true so that the false read back is known to come from the line and not
    // from the local.
    CBoolProp marker(PROPERTYID(146), true);
    ASSERT_EQ(S_OK, line->GetProperty(&marker));
    EXPECT_FALSE(marker.m_Value);
    ASSERT_EQ(S_OK, line->PutProperty(CBoolProp(PROPERTYID(146), true)));
    ASSERT_EQ(S_OK, line->GetProperty(&marker));
    EXPECT_TRUE(marker.m_Value);
}

// The first point is marked as connected to the next one and the last is not. A list with fewer
// than two points can't describe a line; it is refused and the ends stay as they were.
TEST(CoAnnotationStraightLineTest, VectorLists)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(10, 20), PointF(30, 0));
    CAtlArray<tagPenPointF> points;
    ASSERT_EQ(S_OK, line->GetAnnotationAsVectorList(false, points, false));
    ASSERT_EQ(2u, points.GetCount());
    EXPECT_EQ(10, points[0].x);
    EXPECT_EQ(20, points[0].y);
    EXPECT_EQ(1, points[0].connected);
    EXPECT_EQ(-1, points[0].extra);
    EXPECT_EQ(30, points[1].x);
    EXPECT_EQ(0, points[1].y);
    EXPECT_EQ(0, points[1].connected);
    // Mirrored about the centre when asked for the transformed points.
    line->PutProperty(CBoolProp(PROPERTYID(51), true));
    points.RemoveAll();
    // The flip has already changed the stored points to (10, 0)-(30, 20). Asking for transformed
    // points mirrors them once more, so the Y values come out as 20 and 0 again.
    line->GetAnnotationAsVectorList(true, points, false);
    ASSERT_EQ(2u, points.GetCount());
    EXPECT_EQ(20, points[0].y);
    EXPECT_EQ(0, points[1].y);

    CAtlArray<PointF> one;
    one.Add(PointF(1, 1));
    EXPECT_EQ(E_FAIL, line->InitializeAnnotationFromVectorList(one));
    ExpectEnds(line, PointF(10, 0), PointF(30, 20));
}

// The hit test does more than answer: it remembers which end was hit, and PositionHandle moves
// that end. Each drag therefore needs its own successful hit test just before it.
TEST(CoAnnotationStraightLineTest, HandleHitsAndDrags)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(0, 0), PointF(100, 50));
    CoAnnotationStraightLine* l = AsStraightLine(line);
    EXPECT_EQ(HITTEST_RESIZE, line->HitTestResizeHandles(PointF(3, 2), 1, HITTEST_RESIZE));
    EXPECT_TRUE(l->IsDraggingStart());
    // A line big enough for the enlarged probe: 28 units.
    EXPECT_EQ(HITTEST_RESIZE, line->HitTestResizeHandles(PointF(112, 60), 1, HITTEST_RESIZE));
    EXPECT_FALSE(l->IsDraggingStart());
    EXPECT_EQ(HITTEST_NONE, line->HitTestResizeHandles(PointF(115, 50), 1, HITTEST_RESIZE));
    // The same place misses when the caller asks for the body instead of the resize handles.
    EXPECT_EQ(HITTEST_NONE, line->HitTestResizeHandles(PointF(3, 2), 1, HITTEST_BODY));
    for (int64_t locked : { 20, 28, 30 }) {
        line->PutProperty(CLongProp(PROPERTYID(5), locked));
        EXPECT_EQ(HITTEST_NONE, line->HitTestResizeHandles(PointF(3, 2), 1, HITTEST_RESIZE)) << locked;
    }
    // The handles must be available again here, because this same line is dragged further down.
    line->PutProperty(CLongProp(PROPERTYID(5), 4));
    EXPECT_EQ(HITTEST_RESIZE, line->HitTestResizeHandles(PointF(3, 2), 1, HITTEST_RESIZE));

    // Both ends under the probe: the end point is dragged.
    CComPtr<IAnnotation4Base> tiny = StraightLineFrom(PointF(10, 10), PointF(14, 13));
    ASSERT_EQ(HITTEST_RESIZE, tiny->HitTestResizeHandles(PointF(12, 12), 1, HITTEST_RESIZE));
    EXPECT_FALSE(AsStraightLine(tiny)->IsDraggingStart());
    float angle = 5;
    PointF moved;
    // The drag snaps to a nearby axis even without the 45-degree flag: seen from (10, 10), (60,
    // 12) is 50 across and 2 down, so the end goes to (60, 10). The point handed back is the
    // snapped one, and the angle is overwritten with 0.
    ASSERT_EQ(S_OK, tiny->PositionHandle(HITTEST_RESIZE, 1, 60, 12, false, &angle, &moved));
    ExpectEnds(tiny, PointF(10, 10), PointF(60, 10));
    ExpectPoint(PointF(60, 10), moved, "moved");
    EXPECT_EQ(0, angle);

    // The start dragged with 45-degree snapping; the code follows.
    ASSERT_EQ(HITTEST_RESIZE, line->HitTestResizeHandles(PointF(1, 1), 1, HITTEST_RESIZE));
    // The end (100, 50) is the fixed point. The pointer is 50 away in both directions, exactly on
    // a diagonal, so snapping leaves it alone. The end now lies left of and above the start, which
    // makes the code 4. Both output pointers may be null.
    ASSERT_EQ(S_OK, line->PositionHandle(HITTEST_RESIZE, 1, 150, 100, true, nullptr, nullptr));
    ExpectEnds(line, PointF(150, 100), PointF(100, 50));
    EXPECT_EQ(4, EndCodeOf(line));
    // The rotation handle moves nothing.
    ASSERT_EQ(S_OK, line->PositionHandle(HITTEST_ROTATE, 1, 0, 0, false, nullptr, nullptr));
    ExpectEnds(line, PointF(150, 100), PointF(100, 50));
}

// The line is horizontal and the probe sits over its middle, so the offset is the distance to the
// line. A thin line keeps a minimum reach of between 7 and 8 units, far more than its half width
// of 1; at width 40 the half width of 20 takes over.
TEST(CoAnnotationStraightLineTest, BodyToleranceFollowsTheWidth)
{
    struct Case {
        int64_t width;
        float offset;
        HITTEST expected;
    };
    const Case cases[] = {
        { 2, 7, HITTEST_BODY },
        { 2, 8, HITTEST_NONE },
        { 40, 19, HITTEST_BODY },
        { 40, 21, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(0, 100), PointF(200, 100));
        line->PutProperty(CLongProp(PROPERTYID(3), c.width));
        EXPECT_EQ(c.expected, line->HitTestBody(PointF(100, 100 + c.offset), 1, HITTEST_BODY))
            << c.width << " " << c.offset;
    }
}

TEST(CoAnnotationStraightLineTest, RedrawRectangle)
{
    const auto lineWithEnd = [](eGXLineCap cap) {
        CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(200, 200), PointF(300, 250));
        line->PutProperty(CLongProp(PROPERTYID(3), 30));
        line->PutProperty(CLineCapProp(PROPERTYID(20), cap));
        return line;
    };
    const tagRECT plain = lineWithEnd(GXLineCapNoAnchor)->get_RedrawRect(false, 1);
    // The line is kept in a variable because its selection rectangle is needed again below. On the
    // left the sum is 200 - 60 - 5 - 11.5 = 123.5, on the right 300 + 60 + 5 + 11.5 = 376.5.
    CComPtr<IAnnotation4Base> round = lineWithEnd(GXLineCapRoundAnchor);
    const tagRECT roundRect = round->get_RedrawRect(false, 1);
    // The base's rectangle: the selection rectangle (the drawable end makes
    // its margin 4 x 15, plus 5) and the common 10.5 + 1, truncated.
    RectF selection(200, 200, 100, 50);
    round->AdjustBoundingRectToSelectionRect(selection, 1);
    EXPECT_FLOAT_EQ(200 - 60 - 5, selection.X);
    EXPECT_EQ(123, roundRect.left);
    EXPECT_EQ(376, roundRect.right);
    EXPECT_LT(plain.right - plain.left, roundRect.right - roundRect.left);

    // These ends are checked to reach at least one line width, 30, further out than the round one
    // on each side; with less, parts of them could be left behind when the line moves.
    for (eGXLineCap cap : { GXLineCapArrowAnchor, GXLineCapSquareAnchor, GXLineCapDiamondAnchor }) {
        const tagRECT arrowRect = lineWithEnd(cap)->get_RedrawRect(false, 1);
        EXPECT_LE(arrowRect.left, roundRect.left - 30) << cap;
        EXPECT_LE(arrowRect.top, roundRect.top - 30) << cap;
        EXPECT_GE(arrowRect.right, roundRect.right + 30) << cap;
        EXPECT_GE(arrowRect.bottom, roundRect.bottom + 30) << cap;
    }

    // A link button needs 18 all round, a thin line's width less.
    CComPtr<IAnnotation4Base> linked = StraightLineFrom(PointF(200, 200), PointF(300, 250));
    const tagRECT bare = linked->get_RedrawRect(false, 1);
    AsStraightLine(linked)->SetShortcutValue(L"http://orvan.example/");
    const tagRECT withLink = linked->get_RedrawRect(false, 1);
    EXPECT_EQ(bare.left - 18, withLink.left);
    EXPECT_EQ(bare.bottom + 18, withLink.bottom);
}

// Buttons are 18 wide, and the first one is centred on the middle of the line. A link that covers
// the whole object has no button, so it neither moves the context button nor answers a hit.
TEST(CoAnnotationStraightLineTest, ButtonsSitOnTheCentre)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(0, 0), PointF(100, 40));
    CoAnnotationStraightLine* l = AsStraightLine(line);
    ExpectPoint(PointF(50, 20), line->GetContextButtonLocation(2), "alone");
    l->SetShortcutValue(L"http://orvan.example/lesson");
    l->SetLinkLaunchTypeValue(1);
    ExpectPoint(PointF(50, 20), line->GetContextButtonLocation(2), "whole-object link");
    CAtlString target;
    EXPECT_EQ(HITTEST_NONE, line->HitTestShortcutButton(HITTEST_LINK, PointF(50, 20), 1, target));

    l->SetLinkLaunchTypeValue(0);
    ExpectPoint(PointF(58, 20), line->GetContextButtonLocation(2), "link button");
    EXPECT_EQ(HITTEST_LINK, line->HitTestShortcutButton(HITTEST_LINK, PointF(50, 20), 1, target));
    EXPECT_EQ(CAtlString(L"http://orvan.example/lesson"), target);

    // The sound button takes the centre slot, 41 to 59, and pushes the link button one slot left,
    // to 23 to 41.
    l->SetSoundValue(CStringProp(PROPERTYID(0), L"chime.wav"));
    const RectF sound = line->GetSoundLocation(1);
    EXPECT_FLOAT_EQ(41, sound.X);
    EXPECT_FLOAT_EQ(18, sound.Width);
    EXPECT_FLOAT_EQ(23, line->GetLinkLocation(1).X);
    CAtlString path;
    // The point is just inside the lower right corner of the button, which ends at (59, 29). The
    // right edge itself no longer belongs to the button, as the next probe at 59 shows.
    EXPECT_EQ(HITTEST_SOUND, line->HitTestSoundButton(HITTEST_SOUND, PointF(58.9f, 28.9f), 1, path));
    EXPECT_EQ(CAtlString(L"chime.wav"), path);
    EXPECT_EQ(HITTEST_NONE, line->HitTestSoundButton(HITTEST_SOUND, PointF(59, 20), 1, path));
    EXPECT_EQ(HITTEST_LINK, line->HitTestShortcutButton(HITTEST_LINK, PointF(24, 12), 1, target));
}

// A line that can be disguised, for the disguise button left of the centre.
class StraightLineDisguisable : public CoAnnotationStraightLine {
public:
    StraightLineDisguisable()
        : CoAnnotationStraightLine(nullptr)
    {
    }
    bool CanDisguise() const override { return true; }
};

TEST(CoAnnotationStraightLineTest, MagicHatButton)
{
    CComPtr<IAnnotation4Base> plain = StraightLineFrom(PointF(0, 0), PointF(100, 40));
    EXPECT_EQ(HITTEST_NONE, AsStraightLine(plain)->HitTestMagicHatButton(PointF(50, 20), 1));

    CComPtr<IAnnotation4Base> owner;
    // StraightLineFrom can't be used, since it makes the plain class. Attach takes over the
    // pointer without adding a reference, and the smart pointer gives it back at the end.
    owner.Attach(new StraightLineDisguisable);
    StraightLineDisguisable* line = static_cast<StraightLineDisguisable*>(owner.p);
    CAtlArray<PointF> points;
    points.Add(PointF(0, 0));
    points.Add(PointF(100, 40));
    line->InitializeAnnotationFromVectorList(points);
    EXPECT_EQ(HITTEST_DISGUISE, line->HitTestMagicHatButton(PointF(50, 20), 1));
    EXPECT_EQ(HITTEST_NONE, line->HitTestMagicHatButton(PointF(60, 20), 1));
    // With sound in the centre slot and the link to its left, the disguise button moves to the
    // third slot, 5 to 23, whose middle is 14.
    line->SetShortcutValue(L"http://orvan.example/");
    line->SetSoundValue(CStringProp(PROPERTYID(0), L"chime.wav"));
    EXPECT_EQ(HITTEST_NONE, line->HitTestMagicHatButton(PointF(50, 20), 1));
    EXPECT_EQ(HITTEST_DISGUISE, line->HitTestMagicHatButton(PointF(14, 20), 1));
    // Without a link button the disguise button moves back one slot, to 23 to 41, and 14 no longer
    // hits it.
    line->SetLinkLaunchTypeValue(1);
    EXPECT_EQ(HITTEST_NONE, line->HitTestMagicHatButton(PointF(14, 20), 1));
    // The link button has to return first, so that the miss below is due to the line being hidden
    // and not to a shifted slot.
    line->SetLinkLaunchTypeValue(0);
    line->SetVisibility(false);
    EXPECT_EQ(HITTEST_NONE, line->HitTestMagicHatButton(PointF(14, 20), 1));
}

// At width 20 the cap has a radius of 10: (42, 50) is 8 from the start and painted, while (41, 41)
// is about 12.7 away and stays blank, though a square cap would cover it. At width 4 the ink ends
// 2 units from the axis, so a probe 6 away misses; thick drawing widens it to at least 7.5.
TEST(CoAnnotationStraightLineTest, RoundCapsByPixels)
{
    struct Case {
        const char* name;
        int64_t width;
        bool thick;
        PointF probe;
        bool ink;
    };
    // A line from (50, 50) to (150, 50).
    const Case cases[] = {
        { "cap beyond the start", 20, false, { 42, 50 }, true },
        { "corner outside the round cap", 20, false, { 41, 41 }, false },
        { "cap beyond the end", 20, false, { 158, 50 }, true },
        { "thin line", 4, false, { 100, 56 }, false },
        { "thick drawing is at least 15 wide", 4, true, { 100, 56 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(50, 50), PointF(150, 50));
        line->PutProperty(CLongProp(PROPERTYID(3), c.width));
        line->PutProperty(CColorProp(PROPERTYID(1), 0x00000000u));
        mosaiq::test::GXTestCanvas canvas(200, 100);
        ASSERT_EQ(S_OK, line->DrawAnnotation(canvas.gc, RectF(0, 0, 200, 100), c.thick, 1));
        const QImage image = canvas.finish();
        const QRgb pixel = mosaiq::test::pixelAt(image, int(c.probe.X), int(c.probe.Y));
        EXPECT_EQ(c.ink, pixel != 0xFFFFFFFFu) << std::hex << pixel;
        // The middle of the line must be black in each case; without this check, the cases that
        // expect no ink would also pass on an empty canvas.
        EXPECT_EQ(0xFF000000u, mosaiq::test::pixelAt(image, 100, 50));
    }
}

TEST(CoAnnotationStraightLineTest, StartMarkerIsARedDisc)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(50, 50), PointF(150, 50));
    line->PutProperty(CLongProp(PROPERTYID(3), 2));
    // Colour values hold blue in the high byte and red in the low one, so this is blue. The
    // marker's red can then not come from the line's own colour.
    line->PutProperty(CColorProp(PROPERTYID(1), 0x00FF0000u));
    line->PutProperty(CBoolProp(PROPERTYID(146), true));
    mosaiq::test::GXTestCanvas canvas(200, 100);
    ASSERT_EQ(S_OK, line->DrawAnnotation(canvas.gc, RectF(0, 0, 200, 100), false, 1));
    const QImage image = canvas.finish();
    EXPECT_EQ(0xFFFF0000u, mosaiq::test::pixelAt(image, 50, 50));
    // Three units above the axis is beyond the line's half width of 1, so just the disc can colour
    // this pixel. Seven units above lies outside the disc.
    EXPECT_EQ(0xFFFF0000u, mosaiq::test::pixelAt(image, 50, 47));
    EXPECT_EQ(0xFFFFFFFFu, mosaiq::test::pixelAt(image, 50, 43));
    EXPECT_EQ(0xFF0000FFu, mosaiq::test::pixelAt(image, 100, 50));
}

// The repaint area is well away from the line, so normal drawing issues no paint calls at all.
// Thick drawing skips that test and paints regardless of the area.
TEST(CoAnnotationStraightLineTest, NothingOutsideTheRepaintedArea)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(50, 50), PointF(150, 50));
    inktest::RecordedContext recorded;
    ASSERT_EQ(S_OK, line->DrawAnnotation(recorded.gc, RectF(300, 300, 50, 50), false, 1));
    EXPECT_TRUE(recorded.device.engine().draws().isEmpty());
    ASSERT_EQ(S_OK, line->DrawAnnotation(recorded.gc, RectF(300, 300, 50, 50), true, 1));
    EXPECT_FALSE(recorded.device.engine().draws().isEmpty());
}

// The passes go from wide and faint to narrow and stronger, so the glow fades outwards. For width
// 4 the pens are 7, 3 and 1 units wider than the line. The count is a fatal check because the loop
// indexes the recorded calls.
TEST(CoAnnotationStraightLineTest, HighlightIsThreeBluePasses)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(20, 30), PointF(120, 80));
    line->PutProperty(CLongProp(PROPERTYID(3), 4));
    inktest::RecordedContext recorded;
    ASSERT_EQ(S_OK, line->DrawAnnotationHighlight(recorded.gc, 1));
    const QVector<PaintRecord> draws = recorded.device.engine().draws();
    ASSERT_EQ(3, draws.size());
    const int alphas[] = { 0x1E, 0x32, 0x46 };
    const qreal widths[] = { 11, 7, 5 };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QColor(0, 0, 255, alphas[i]), draws[i].pen.color());
        EXPECT_DOUBLE_EQ(widths[i], draws[i].pen.widthF());
        EXPECT_EQ(Qt::RoundCap, draws[i].pen.capStyle());
    }
}

TEST(CoAnnotationStraightLineTest, SelectionHandlesOnBothEnds)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(20, 30), PointF(120, 80));
    inktest::RecordedContext recorded;
    ASSERT_EQ(S_OK, line->DrawAnnotationSelectionStuff(recorded.gc, 2, HITTEST_RESIZE, false, Color()));
    std::vector<QRectF> circles;
    for (const PaintRecord& r : recorded.device.engine().draws())
        if (r.kind == PaintRecord::Ellipse)
            circles.push_back(r.rects.value(0));
    // Each end gets two circles, so entries 0 and 2 are the first circle of the start and of the
    // end. A 7 unit circle centred on (20, 30) has its corner at (16.5, 26.5).
    ASSERT_EQ(4u, circles.size());
    EXPECT_EQ(QRectF(16.5, 26.5, 7, 7), circles[0]);
    EXPECT_EQ(QRectF(116.5, 76.5, 7, 7), circles[2]);
    // The record is emptied so that the last check sees just what the second call painted.
    recorded.device.engine().clear();
    ASSERT_EQ(S_OK, line->DrawAnnotationSelectionStuff(recorded.gc, 2, HITTEST_CONTEXTMENU, false, Color()));
    EXPECT_FALSE(recorded.device.engine().draws().isEmpty());
}

// The text is compared as a prefix, which leaves the attributes after it open. Red is the low byte
// of the colour, so 0x00332211 is written as #112233. A dashed line is saved with butt caps
// instead of round ones.
TEST(CoAnnotationStraightLineTest, GoldenLines)
{
    struct Case {
        const char* name;
        eGXDashStyle dash;
        const char* expected;
    };
    const Case cases[] = {
        { "solid", GXDashStyleSolid,
            "<line x1=\"10.50\" y1=\"20.00\" x2=\"0.00\" y2=\"70.25\" stroke-linecap=\"round\" "
            "stroke=\"#112233\" stroke-width=\"3\" fade-time=\"6\" fade-enable=\"0\" " },
        { "dashed", GXDashStyleDash,
            "<line x1=\"10.50\" y1=\"20.00\" x2=\"0.00\" y2=\"70.25\" stroke-linecap=\"butt\" "
            "stroke=\"#112233\" stroke-width=\"3\" fade-time=\"6\" fade-enable=\"0\" stroke-dasharray=" },
    };
    for (const Case& c : cases) {
        CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(10.5f, 20), PointF(0, 70.25f));
        line->PutProperty(CColorProp(PROPERTYID(1), 0x00332211u));
        line->PutProperty(CDashStyleProp(PROPERTYID(21), c.dash));
        const std::string saved = inktest::SavedText(line);
        EXPECT_EQ(0u, saved.find(c.expected)) << c.name << ": " << saved;

        // Read back through the page-object factory.
        RegisterInkAnnotations();
        // The coordinates fit in the two decimals that are written, so nothing is lost on the way
        // and the second save must match the first character for character. The end code isn't
        // checked in the text but must be 2 again after loading.
        CComPtr<IAnnotation4Base> again = inktest::ReadObject(saved);
        ASSERT_TRUE(again) << saved;
        ASSERT_EQ(ANNOTATION_STRAIGHTLINE, again->GetAnnotationType());
        ExpectEnds(again, PointF(10.5f, 20), PointF(0, 70.25f));
        EXPECT_EQ(2, EndCodeOf(again));
        EXPECT_EQ(saved, inktest::SavedText(again));
    }
}

// An arrow at one end adds a single marker element after the line, and just in the web export; a
// normal save holds the line element alone.
TEST(CoAnnotationStraightLineTest, TheWebExportWritesTheEndMarkers)
{
    CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(0, 0), PointF(40, 20));
    line->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapArrowAnchor));
    inktest::ParsedElements web(inktest::SavedText(line, XSAVE_WEBEXPORT));
    ASSERT_TRUE(web.Nth(1));
    EXPECT_STREQ("line", web.First()->Value());
    EXPECT_STREQ("marker", web.Nth(1)->Value());
    EXPECT_EQ(nullptr, web.Nth(2));
    inktest::ParsedElements plain(inktest::SavedText(line));
    EXPECT_EQ(nullptr, plain.Nth(1));
}

// A missing coordinate gives E_INVALIDARG, while one that is present but empty, not finite or too
// large for a float gives E_FAIL. Stroke attributes may be absent.
TEST(CoAnnotationStraightLineTest, LoadingBadCoordinates)
{
    struct Case {
        const char* name;
        const char* xml;
        HRESULT expected;
    };
    const Case cases[] = {
        { "no y2", "<line x1=\"1\" y1=\"2\" x2=\"3\" stroke-width=\"2\"/>", E_INVALIDARG },
        { "no x1", "<line y1=\"2\" x2=\"3\" y2=\"4\" stroke-width=\"2\"/>", E_INVALIDARG },
        { "empty y1", "<line x1=\"1\" y1=\"\" x2=\"3\" y2=\"4\" stroke-width=\"2\"/>", E_FAIL },
        { "infinite x2", "<line x1=\"1\" y1=\"2\" x2=\"inf\" y2=\"4\" stroke-width=\"2\"/>", E_FAIL },
        { "beyond float", "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"1e40\" stroke-width=\"2\"/>", E_FAIL },
        { "not a number", "<line x1=\"nan\" y1=\"2\" x2=\"3\" y2=\"4\" stroke-width=\"2\"/>", E_FAIL },
        { "no stroke-linecap", "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke-width=\"2\"/>", S_OK },
        { "no stroke attributes", "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>", S_OK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line starts with other points than the ones in the XML, so a partial load would
        // show. In "no y2" three coordinates are good, yet none may be stored: all four have to be
        // checked before the first is applied.
        CComPtr<IAnnotation4Base> line = StraightLineFrom(PointF(50, 60), PointF(70, 80));
        inktest::ParsedElements parsed(c.xml);
        ASSERT_TRUE(parsed.First());
        EXPECT_EQ(c.expected, line->LoadFromXML(parsed.First()));
        if (c.expected == S_OK) {
            ExpectEnds(line, PointF(1, 2), PointF(3, 4));
        } else {
            // A refused element leaves the line as it was.
            ExpectEnds(line, PointF(50, 60), PointF(70, 80));
            EXPECT_FLOAT_EQ(50, RawOf(line).X);
        }
    }
    // Coordinates far off the page are held at the page range.
    CComPtr<IAnnotation4Base> far = NewStraightLine();
    // Unlike 1e40 above, 1e30 still fits in a float, so it is not refused but cut back to the
    // limit, with its sign kept.
    inktest::ParsedElements parsed("<line x1=\"-1e30\" y1=\"0\" x2=\"1e30\" y2=\"0\"/>");
    ASSERT_EQ(S_OK, far->LoadFromXML(parsed.First()));
    ExpectEnds(
        far, PointF(-CXMLAnnotationHelper::MaxCoordinate, 0), PointF(CXMLAnnotationHelper::MaxCoordinate, 0));
}

} // namespace

/*
 * Drives the protractor as a host would, with presses, moves, releases, hit tests, property
 * changes, loading and drawing, and checks what it becomes or produces. Points are given in
 * protractor units, u to the right and v up from the centre, and ProtractorFixture turns them into
 * page points, so the same numbers serve an unturned and a turned tool. Ray angles run the other
 * way: negative ones lie above the base line. Ejected angles are judged through their saved XML,
 * painting through a recording engine. Tests that create objects by type or read them from XML
 * register the annotation classes first.
 */
#include "CoAnnotationProtractor.h"

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CEventNotifier.h"
#include "CLongProp.h"
#include "COrvanGeometry.h"
#include "CPie.h"
#include "CStringProp.h"
#include "CoAnnotationShape.h"
#include "CommaLocale.h"
#include "IRedrawAdvise.h"
#include "InkStrokeTestSupport.h"
#include "MeasuringToolTestSupport.h"
#include "RecordingResource.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ProtractorEvents = inktest::ToolEvents;

using ProtractorProviderScope = inktest::ResourceProviderScope;

using ProtractorPrintContext = inktest::PrintContext;

// A protractor 400 wide at (0, 0) with its centre at (200, 200), turned by
// angle about it.
struct ProtractorFixture : inktest::ToolFixture<CoAnnotationProtractor> {
    explicit ProtractorFixture(bool semi = true, float angle = 0)
        : ToolFixture(CoAnnotationProtractor::CreateInstance(nullptr, semi), angle)
    {
    }
    // The page point of protractor units (u, v).
    PointF Page(float u, float v) const
    {
        // Page y grows downwards, so v is subtracted: (0, 140) becomes (200, 60) before turning.
        // The centre and the starting angle are fixed here, so after a drag has moved or turned
        // the tool the result still refers to where it began.
        PointF p(u + 200, 200 - v);
        COrvanGeometry::RotatePointAroundPoint(p, PointF(200, 200), angle);
        return p;
    }
    // The result is that of PressAt: false means that the press was taken, true that it was
    // refused. The tests read interaction in both cases.
    bool Press(float u, float v, tagINTERACTION_TYPE& interaction)
    {
        return PressAt(Page(u, v), interaction);
    }
    void Move(float u, float v) { tool->OnMouseMove(1, Page(u, v), 1); }
    void Release(float u, float v) { tool->OnLButtonUp(0, Page(u, v), 1); }
};

void ProtractorExpectNear(PointF expected, PointF actual, float tolerance = 0.01f)
{
    EXPECT_NEAR(expected.X, actual.X, tolerance);
    EXPECT_NEAR(expected.Y, actual.Y, tolerance);
}

// The ray handle's centre in protractor units for a ray angle.
PointF ProtractorHandle(int degrees)
{
    const double a = degrees * 3.14159265358979323846 / 180.0;
    // 208 puts the handle 8 beyond the rim of radius 200. The sine is negated because ray angles
    // follow the page while v points up: -30 degrees gives (180.1, 104), above the base line.
    return PointF(float(208 * std::cos(a)), float(-208 * std::sin(a)));
}

TEST(CoAnnotationProtractorTest, ANewProtractor)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> byType = CreateAnnotationObject(ANNOTATION_PROTRACTOR, nullptr);
    ASSERT_TRUE(byType);
    EXPECT_EQ(ANNOTATION_PROTRACTOR, byType->GetAnnotationType());
    CBoolProp semi(PROPERTYID(116), false);
    EXPECT_EQ(S_OK, byType->GetProperty(&semi));
    EXPECT_TRUE(semi.m_Value);
    RectF r;
    byType->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(400, r.Width);
    // A semicircle's box is 216 high for a width of 400: the radius of 200 and a strip of 16 below
    // the base line. The centre is therefore at (200, 200) and not in the middle of the box, and a
    // full circle of 400 by 400 has it in the same place.
    EXPECT_FLOAT_EQ(216, r.Height);
    ProtractorExpectNear(PointF(200, 200), byType->GetCenterPoint());
    ProtractorExpectNear(PointF(200, 74), byType->GetContextButtonLocation(1));

    CComPtr<IAnnotation4Base> full = CreateProtractorAnnotation(boost::shared_ptr<ITempFileManager>(), false);
    ASSERT_TRUE(full);
    full->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(400, r.Height);
    ProtractorExpectNear(PointF(200, 200), full->GetCenterPoint());
    ProtractorExpectNear(PointF(200, 74), full->GetContextButtonLocation(1));
    EXPECT_EQ(S_OK, full->GetProperty(&semi));
    EXPECT_FALSE(semi.m_Value);

    EXPECT_FALSE(full->AllowResize());
    EXPECT_FALSE(full->AllowRotate());
    EXPECT_FALSE(full->ShouldDrawSelectionRectangle());
    EXPECT_FALSE(full->CanBeDroppedIntoTable());
    inktest::ExpectToolFlags(full);
    EXPECT_EQ(S_OK, full->PutProperty(CLongProp(PROPERTYID(114), -7)));
    CLongProp host(PROPERTYID(114), 0);
    full->GetProperty(&host);
    EXPECT_EQ(-7, host.m_Value);

    void* found = nullptr;
    ASSERT_EQ(S_OK, full->QueryInterface(UUID_IAnnotation4Constraining, &found));
    IAnnotation4Constraining* constraining = static_cast<IAnnotation4Constraining*>(found);
    PointF p(200, 10);
    tagPOINT ip = { 200, 10 };
    // The point lies 190 above the centre, on the outer ring, yet these calls return 0 and leave
    // it where it was.
    EXPECT_EQ(0, constraining->StartConstrainPoint(p));
    EXPECT_EQ(0, constraining->ConstrainPoint(p));
    EXPECT_EQ(0, constraining->ConstrainPoint(ip));
    EXPECT_EQ(0, constraining->ConstrainPointEnd(p));
    ProtractorExpectNear(PointF(200, 10), p);
    // QueryInterface hands out a reference that has to be given back.
    constraining->Release();
    ASSERT_EQ(S_OK, full->QueryInterface(UUID_IAnnotation4ActiveContent, &found));
    static_cast<IAnnotation4ActiveContent*>(found)->Release();
}

// The shape switch keeps the centre; a semicircle has no ray below its
// base line.
TEST(CoAnnotationProtractorTest, ToggleKeepsTheCentre)
{
    struct Case {
        const char* name;
        bool semi;
        int rayA, rayB;
        float height;
        int rayAAfter, rayBAfter;
    };
    // On the way to a semicircle a positive ray angle, which lies below the base line, becomes 0:
    // 45 does, and so does 170, although it is nearer to the -180 end. -60 and -180 are kept.
    // Going to a full circle changes neither ray.
    const Case cases[] = {
        { "semicircle to full circle", true, -30, -150, 400, -30, -150 },
        { "full circle to semicircle clamps", false, 45, -60, 216, 0, -60 },
        { "full circle to semicircle keeps -180", false, -180, 170, 216, -180, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtractorFixture f(c.semi);
        // The box has to fit the shape, 216 high for a semicircle and 400 for a full circle, to
        // put the centre at (210, 220) in both.
        f.object->put_RawPosition(10, 20, 410, 20 + (c.semi ? 216.0f : 400.0f), true);
        const PointF centre = f.object->GetCenterPoint();
        f.tool->SetRays(c.rayA, c.rayB);
        f.tool->Toggle();
        EXPECT_EQ(!c.semi, f.tool->IsSemiCircle());
        RectF r = f.Rect();
        EXPECT_FLOAT_EQ(10, r.X);
        EXPECT_FLOAT_EQ(20, r.Y);
        EXPECT_FLOAT_EQ(c.height, r.Height);
        ProtractorExpectNear(centre, f.object->GetCenterPoint());
        EXPECT_EQ(c.rayAAfter, f.tool->GetRayA());
        EXPECT_EQ(c.rayBAfter, f.tool->GetRayB());
        EXPECT_EQ(2u, f.redraws.ids.size());
        // Property 116 switches back only when its truth differs.
        EXPECT_EQ(S_OK, f.object->PutProperty(CBoolProp(PROPERTYID(116), !c.semi)));
        // The put above repeats the shape that Toggle has just chosen and must not switch again;
        // the next one differs and switches back about the same centre.
        EXPECT_EQ(!c.semi, f.tool->IsSemiCircle());
        EXPECT_EQ(S_OK, f.object->PutProperty(CBoolProp(PROPERTYID(116), c.semi)));
        EXPECT_EQ(c.semi, f.tool->IsSemiCircle());
        ProtractorExpectNear(centre, f.object->GetCenterPoint());
    }
}

TEST(CoAnnotationProtractorTest, PressesByZone)
{
    struct Case {
        const char* name;
        bool semi;
        float u, v;
        long lock;
        bool rays;
        bool refused;
        tagINTERACTION_TYPE interaction;
    };
    const PointF handleA = ProtractorHandle(-30);
    const PointF handleB = ProtractorHandle(-120);
    // Lock bits seen here: 4 blocks the resizing inner ring, 8 the turning outer ring, 0x10 the
    // shape button, the ray handles and the eject arrow; 2 does not stop a press on the window
    // from moving. A blocked shape button lies on the window, so the press falls through to a
    // move, whereas a blocked handle or arrow lies off the shape and the press is refused.
    const Case cases[] = {
        { "window moves", true, 30, 60, 0, false, false, INTERACTION_MOVE },
        { "window moves under lock 2", true, 30, 60, 2, false, false, INTERACTION_MOVE },
        { "shape button", true, -100, 5, 0, false, false, INTERACTION_SHAPEBUTTON },
        { "shape button under lock 16 moves", true, -100, 5, 0x10, false, false, INTERACTION_MOVE },
        { "inner ring resizes", true, 0, 140, 0, false, false, INTERACTION_RESIZE },
        { "inner ring refused under lock 4", true, 0, 140, 4, false, true, INTERACTION_NONE },
        { "outer ring rotates", true, 0, 180, 0, false, false, INTERACTION_ROTATE },
        { "outer ring refused under lock 8", true, 0, 180, 8, false, true, INTERACTION_NONE },
        { "full circle's lower ring rotates", false, 0, -180, 0, false, false, INTERACTION_ROTATE },
        { "base strip moves", true, 170, -8, 0, false, false, INTERACTION_MOVE },
        { "below the strip", true, 170, -20, 0, false, true, INTERACTION_NONE },
        { "far outside", true, 500, 500, 0, true, true, INTERACTION_NONE },
        { "handle without rays", true, handleB.X, handleB.Y, 0, false, true, INTERACTION_NONE },
        { "handle of ray B", true, handleB.X, handleB.Y, 0, true, false, INTERACTION_RAYDRAG },
        { "handle of ray A", true, handleA.X, handleA.Y, 0, true, false, INTERACTION_RAYDRAG },
        { "handle under lock 16", true, handleA.X, handleA.Y, 0x10, true, true, INTERACTION_NONE },
        { "eject arrow", true, 220, -17, 0, true, false, INTERACTION_EJECT },
        { "eject arrow under lock 16", true, 220, -17, 0x10, true, true, INTERACTION_NONE },
    };
    // The zones are fixed to the tool, so turning it by 30 degrees must change none of the
    // results.
    for (float angle : { 0.0f, 30.0f }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << angle);
            ProtractorFixture f(c.semi, angle);
            f.tool->SetRays(-30, -120);
            f.tool->SetRaysShown(c.rays);
            f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
            const RectF before = f.Rect();
            tagINTERACTION_TYPE interaction;
            EXPECT_EQ(c.refused, f.Press(c.u, c.v, interaction));
            EXPECT_EQ(c.interaction, interaction);
            EXPECT_EQ(c.interaction == INTERACTION_MOVE, f.tool->IsMoving());
            EXPECT_EQ(c.interaction == INTERACTION_ROTATE, f.tool->IsRotating());
            EXPECT_EQ(c.interaction == INTERACTION_SHAPEBUTTON, f.tool->IsTogglePressed());
            // Which handle was hit is told by its u, an exact comparison that works because the
            // rows copy these very floats; A is at about 180 and B at -104.
            EXPECT_EQ(c.interaction == INTERACTION_RAYDRAG && c.u == handleB.X, f.tool->IsDraggingRayB());
            EXPECT_EQ(c.interaction == INTERACTION_RAYDRAG && c.u == handleA.X, f.tool->IsDraggingRayA());
            // A press on the eject arrow is taken, but the tool does not report an interaction for
            // it.
            const bool taken = c.interaction != INTERACTION_NONE && c.interaction != INTERACTION_EJECT;
            EXPECT_EQ(taken, f.tool->IsInteracting());
            // Refused presses arm the click state too.
            EXPECT_EQ(CoAnnotationProtractor::ClickPressed, f.tool->GetClickState());
            // The press alone must not shift or resize the box or change the rays; that waits for
            // the move or the release.
            const RectF after = f.Rect();
            EXPECT_EQ(before.X, after.X);
            EXPECT_EQ(before.Width, after.Width);
            EXPECT_EQ(c.rays, f.tool->AreRaysShown());
        }
    }
}

// A click on the window toggles the rays; a drag or an eject click does not.
TEST(CoAnnotationProtractorTest, ClicksShowAndHideTheRays)
{
    ProtractorFixture f(true, 30);
    tagINTERACTION_TYPE interaction;
    // Within 2 of the press, truncated to whole units, in both directions.
    ASSERT_FALSE(f.PressAt(PointF(210.7f, 150.2f), interaction));
    // From (210.7, 150.2) to (212, 148) the truncated steps are 212 - 210 = 2 and 148 - 150 = -2,
    // just inside the limit. Without truncation y would differ by 2.2, which is more than 2.
    f.tool->OnLButtonUp(0, PointF(212, 148), 1);
    EXPECT_TRUE(f.tool->AreRaysShown());
    EXPECT_EQ(CoAnnotationProtractor::ClickIdle, f.tool->GetClickState());
    EXPECT_FALSE(f.tool->IsInteracting());
    ASSERT_FALSE(f.Press(10, 50, interaction));
    f.Release(10, 50);
    EXPECT_FALSE(f.tool->AreRaysShown());

    // A move of more than 2 is a drag.
    ASSERT_FALSE(f.Press(10, 50, interaction));
    f.Move(30, 50);
    f.tool->OnLButtonUp(0, f.Page(30, 50), 1);
    EXPECT_FALSE(f.tool->AreRaysShown());

    // A press the host handled over the window: the body hit test
    // remembers it, and the release toggles.
    ProtractorFixture g;
    EXPECT_EQ(HITTEST_BODY, g.object->HitTestBody(g.Page(0, 50), 1, 0xFFFFFFFF));
    EXPECT_EQ(uint64_t(HITTEST_BODY), g.tool->GetClickState());
    // The release is 90 units away and still toggles: the state left by the hit test is taken as a
    // click without a distance limit.
    g.tool->OnLButtonUp(0, g.Page(90, 50), 1);
    EXPECT_TRUE(g.tool->AreRaysShown());
    EXPECT_EQ(CoAnnotationProtractor::ClickIdle, g.tool->GetClickState());

    // Clicking the eject arrow leaves the rays shown.
    ASSERT_FALSE(g.Press(220, -17, interaction));
    ASSERT_EQ(INTERACTION_EJECT, interaction);
    // The arrow was there to be hit because the click above had shown the rays. This release falls
    // on the press point, yet it must not hide them as a click on the window would.
    g.Release(220, -17);
    EXPECT_TRUE(g.tool->AreRaysShown());
}

TEST(CoAnnotationProtractorTest, DragsAndEvents)
{
    for (float angle : { 0.0f, 30.0f }) {
        SCOPED_TRACE(angle);
        ProtractorEvents events;
        // Resize: the grab radius 140 dragged to 70 halves the width about
        // the same centre; the centre itself gives the minimum.
        ProtractorFixture f(true, angle);
        tagINTERACTION_TYPE interaction;
        ASSERT_FALSE(f.Press(0, 140, interaction));
        // The width follows the distance from the centre: 400 * 70 / 140 = 200, and the height
        // keeps the proportion: 216 * 200 / 400 = 108.
        f.Move(0, 70);
        RectF r = f.Rect();
        EXPECT_NEAR(200, r.Width, 0.01f);
        EXPECT_NEAR(108, r.Height, 0.01f);
        ProtractorExpectNear(PointF(200, 200), f.object->GetCenterPoint());
        ASSERT_EQ(1u, events.sizes.size());
        EXPECT_NEAR(200, events.sizes[0].first, 0.01f);
        EXPECT_NEAR(108, events.sizes[0].second, 0.01f);
        // Distance 0 would give width 0; the tool stops at its minimum instead, with the height in
        // the same proportion: 60 * 216 / 400 = 32.4.
        f.tool->OnMouseMove(1, PointF(200, 200), 1);
        r = f.Rect();
        EXPECT_FLOAT_EQ(CoAnnotationProtractor::MinWidth, r.Width);
        EXPECT_NEAR(60 * 216.0f / 400.0f, r.Height, 0.001f);
        ProtractorExpectNear(PointF(200, 200), f.object->GetCenterPoint());
        EXPECT_FALSE(f.redraws.rects.empty());
        f.Release(0, 0);
        EXPECT_FALSE(f.tool->IsDragging());

        // Rotation: 40 degrees from the grab point, snapped and announced.
        ProtractorFixture g(true, angle);
        ASSERT_FALSE(g.Press(0, 180, interaction));
        const PointF c(200, 200);
        // Straight up at radius 180, the grab point of an unturned tool. Turned by angle + 40 it
        // is 40 degrees beyond the point that was pressed, so the tool ends at 40 in the first
        // pass and at 70 in the second.
        PointF to(200, 20);
        COrvanGeometry::RotatePointAroundPoint(to, c, angle + 40);
        g.tool->OnMouseMove(1, to, 1);
        ASSERT_EQ(1u, events.angles.size());
        EXPECT_NEAR(angle + 40, events.angles[0], 0.01f);
        EXPECT_NEAR(angle + 40, g.object->get_Rotation(), 0.01f);
        // Near a right angle it snaps.
        to = PointF(200, 20);
        // 88 is an absolute direction, so both passes reach the same value, 2 degrees short of a
        // right angle, and the event must carry the snapped 90.
        COrvanGeometry::RotatePointAroundPoint(to, c, 88);
        g.tool->OnMouseMove(1, to, 1);
        ASSERT_EQ(2u, events.angles.size());
        EXPECT_FLOAT_EQ(90, events.angles[1]);
        EXPECT_FLOAT_EQ(90, g.object->get_Rotation());

        // Move, with lock 2 set: the grab offset stays.
        ProtractorFixture m(true, angle);
        m.object->PutProperty(CLongProp(PROPERTYID(5), 2));
        ASSERT_FALSE(m.Press(0, 50, interaction));
        const PointF p = m.Page(0, 50);
        // The step is given in page units and the raw box is kept unturned, so its corner goes
        // from (0, 0) to (33, -7) whatever the angle.
        m.tool->OnMouseMove(1, PointF(p.X + 33, p.Y - 7), 1);
        r = m.Rect();
        EXPECT_NEAR(33, r.X, 0.01f);
        EXPECT_NEAR(-7, r.Y, 0.01f);
    }
}

// Grip layout 2: the first move decides, so a drag across the radius turns
// even from the inner ring, and one along it resizes from the outer ring.
TEST(CoAnnotationProtractorTest, GripLayoutTwoDecidesByTheFirstMove)
{
    struct Case {
        const char* name;
        float pressU, pressV, moveU, moveV;
        long lock;
        bool rotates;
    };
    // Moving from (0, 140) to (-20, 140) goes 20 sideways and changes the distance from the centre
    // just from 140 to about 141.4, so it turns. With lock 8 the same move falls back to resizing
    // and the width grows to about 404. From (0, 180) to (0, 120) the move is purely radial and
    // resizes, although it starts on the turning ring.
    const Case cases[] = {
        { "across from the inner ring", 0, 140, -20, 140, 0, true },
        { "along from the outer ring", 0, 180, 0, 120, 0, false },
        { "across, rotation locked", 0, 140, -20, 140, 8, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtractorFixture f;
        // This key release switches to grip layout 2; it comes before the press so that the whole
        // drag runs in that layout.
        f.tool->OnKeyUp(0x01000031u, 0);
        ASSERT_EQ(2, f.tool->GetGripLayout());
        f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
        tagINTERACTION_TYPE interaction;
        ASSERT_FALSE(f.Press(c.pressU, c.pressV, interaction));
        f.Move(c.moveU, c.moveV);
        // Turning and resizing exclude each other: a turn leaves the width at exactly 400, a
        // resize leaves the angle at 0.
        EXPECT_EQ(c.rotates, f.tool->IsRotating());
        EXPECT_EQ(c.rotates, f.object->get_Rotation() != 0);
        EXPECT_EQ(!c.rotates, f.Rect().Width != 400);
    }
}

// Only ring drags are decided: a move from the window stays a move in
// layout 2, and a turn dragged onto the centre keeps its last angle.
TEST(CoAnnotationProtractorTest, MovesStayMovesAndTheCentreHasNoAngle)
{
    ProtractorFixture f;
    f.tool->OnKeyUp(0x01000031u, 0);
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(f.Press(0, 50, interaction));
    ASSERT_EQ(INTERACTION_MOVE, interaction);
    // Upwards along the radius, which would resize if it had begun on a ring. From the window it
    // shifts the box by 40 instead, so Y becomes -40.
    f.Move(0, 90);
    EXPECT_FALSE(f.tool->IsRotating());
    EXPECT_EQ(0, f.object->get_Rotation());
    EXPECT_NEAR(-40, f.Rect().Y, 0.01f);
    f.Release(0, 90);

    ProtractorFixture g;
    ASSERT_FALSE(g.Press(0, 180, interaction));
    // At the centre there is no direction to take an angle from, so neither the angle nor the
    // width may change.
    g.tool->OnMouseMove(1, g.object->GetCenterPoint(), 1);
    EXPECT_EQ(0, g.object->get_Rotation());
    EXPECT_FLOAT_EQ(400, g.Rect().Width);
}

TEST(CoAnnotationProtractorTest, ShapeButtonAndRays)
{
    // Released inside: the shape switches; dragged out: hot goes, nothing
    // switches.
    ProtractorFixture f;
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(f.Press(-100, 3, interaction));
    EXPECT_TRUE(f.tool->IsToggleHot());
    // 40 units sideways leaves the button, so the release there must not switch the shape.
    f.Move(-60, 3);
    EXPECT_FALSE(f.tool->IsToggleHot());
    f.Release(-60, 3);
    EXPECT_TRUE(f.tool->IsSemiCircle());
    ASSERT_FALSE(f.Press(-100, 3, interaction));
    f.Move(-60, 3);
    // Coming back onto the button makes it hot again; what counts is where the release happens,
    // not whether the pointer stayed inside. At v = -2 the point is below the base line, so the
    // button reaches into the strip.
    f.Move(-98, -2);
    EXPECT_TRUE(f.tool->IsToggleHot());
    f.Release(-98, -2);
    EXPECT_FALSE(f.tool->IsSemiCircle());
    EXPECT_FALSE(f.tool->AreRaysShown());

    // Ray drags: on a semicircle a point below the base line takes the
    // nearer end of it.
    struct Case {
        const char* name;
        bool semi;
        int start;
        float u, v;
        int expected;
    };
    // The angle follows the pointer's direction with the page's sign: straight up is -90, straight
    // down 90 on a full circle. Below the base line of a semicircle the side decides: (100, -50)
    // gives 0 and (-100, -50) gives -180. This differs from the shape switch, which sends even 170
    // to 0.
    const Case cases[] = {
        { "upper half", true, -30, 0, 100, -90 },
        { "below, right", true, -30, 100, -50, 0 },
        { "below, from the left", true, -120, -100, -50, -180 },
        { "full circle below", false, -30, 0, -100, 90 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tool is turned by 30, yet the expected angles are measured in its own frame, not the
        // page's.
        ProtractorFixture g(c.semi, 30);
        g.tool->SetRays(c.start, -150);
        g.tool->SetRaysShown(true);
        const PointF h = ProtractorHandle(c.start);
        ASSERT_FALSE(g.Press(h.X, h.Y, interaction));
        ASSERT_EQ(INTERACTION_RAYDRAG, interaction);
        g.Move(c.u, c.v);
        EXPECT_EQ(c.expected, g.tool->GetRayA());
        EXPECT_EQ(-150, g.tool->GetRayB());
        g.Release(c.u, c.v);
        EXPECT_TRUE(g.tool->AreRaysShown());
        EXPECT_FALSE(g.tool->IsDraggingRayA());
    }
}

TEST(CoAnnotationProtractorTest, HitTestsCursorsAndGestures)
{
    // body is asked with a full mask, bodyNoMask with HITTEST_BODY alone. cursor is the value that
    // SetCursor asks the resource provider for.
    struct Case {
        const char* name;
        bool semi;
        float u, v;
        long lock;
        HITTEST body, bodyNoMask, constrainable;
        unsigned gestures;
        int cursor; // -1: none asked
    };
    // With the full mask 0x200 comes back where a press switches the shape, resizes or turns; with
    // the body mask the rings answer as plain body but the shape button does not. A lock turns the
    // 0x200 into body, while the cursor of a locked ring stays the same. The rim band outside the
    // shape is no body hit but still constrainable, and a point far away still asks for cursor 16,
    // unlike one just below the strip.
    const Case cases[] = {
        { "window", true, 30, 60, 0, HITTEST_BODY, HITTEST_BODY, HITTEST_CONSTRAINABLE_BODY, 2, 14 },
        { "shape button", true, -100, 3, 0, HITTEST(0x200), HITTEST(0x200), HITTEST_CONSTRAINABLE_AREA, 0,
            0 },
        { "locked shape button", true, -100, 3, 0x10, HITTEST_BODY, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA,
            2, 0 },
        { "inner ring", true, 0, 140, 0, HITTEST(0x200), HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA, 0, 19 },
        { "inner ring locked", true, 0, 140, 4, HITTEST_BODY, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA, 0,
            19 },
        { "outer ring", true, 180, 10, 0, HITTEST(0x200), HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA, 0, 16 },
        { "outer ring locked", true, 180, 10, 8, HITTEST_BODY, HITTEST_BODY, HITTEST_CONSTRAINABLE_AREA, 0,
            16 },
        { "rim band outside", true, 0, 205, 0, HITTEST_NONE, HITTEST_NONE, HITTEST_CONSTRAINABLE_AREA, 0,
            16 },
        { "base strip", true, 150, -8, 0, HITTEST_BODY, HITTEST_BODY, HITTEST_CONSTRAINABLE_BODY, 0, 0 },
        { "below the strip", true, 150, -30, 0, HITTEST_NONE, HITTEST_NONE, HITTEST_NONE, 0, -1 },
        { "full circle's lower ring", false, 0, -180, 0, HITTEST(0x200), HITTEST_BODY,
            HITTEST_CONSTRAINABLE_AREA, 0, 16 },
        { "far outside", true, 300, 300, 0, HITTEST_NONE, HITTEST_NONE, HITTEST_NONE, 0, 16 },
    };
    const boost::shared_ptr<RecordingResource> resource(new RecordingResource);
    ProtractorProviderScope scope(resource);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtractorFixture f(c.semi);
        f.object->PutProperty(CLongProp(PROPERTYID(5), c.lock));
        const PointF p = f.Page(c.u, c.v);
        EXPECT_EQ(c.body, f.object->HitTestBody(p, 1, 0xFFFFFFFF));
        EXPECT_EQ(c.bodyNoMask, f.object->HitTestBody(p, 1, HITTEST_BODY));
        EXPECT_EQ(c.constrainable, f.object->HitTestContrainableArea(p, 1, HITTEST_CONSTRAINABLE));
        EXPECT_EQ(c.gestures, f.object->GesturesWanted(p, 1));
        resource->cursors().clear();
        // SetCursor takes whole page units, hence the rounding, and returns false here, where a
        // provider is installed.
        EXPECT_FALSE(f.tool->SetCursor(tagPOINT { LONG(std::lround(p.X)), LONG(std::lround(p.Y)) }, 1));
        if (c.cursor < 0)
            EXPECT_TRUE(resource->cursors().empty());
        else
            EXPECT_EQ(std::vector<int>({ c.cursor }), resource->cursors());
    }

    // The rays' handles and the eject arrow: offered only when shown and
    // unlocked.
    for (long lock : { 0L, 0x10L }) {
        SCOPED_TRACE(lock);
        ProtractorFixture f;
        f.tool->SetRays(-30, -120);
        f.tool->SetRaysShown(true);
        f.object->PutProperty(CLongProp(PROPERTYID(5), lock));
        // Locked, these points give no hit at all instead of a body hit, because the handle at
        // radius 208 and the arrow at v = -17 lie outside the semicircle and its strip of 16.
        const HITTEST expected = lock ? HITTEST_NONE : HITTEST(0x200);
        const PointF h = ProtractorHandle(-120);
        EXPECT_EQ(expected, f.object->HitTestBody(f.Page(h.X, h.Y), 1, 0xFFFFFFFF));
        EXPECT_EQ(expected, f.object->HitTestBody(f.Page(220, -17), 1, 0xFFFFFFFF));
        // Takes protractor units directly, unlike HitTestBody, which needs the page point.
        EXPECT_EQ(lock == 0, f.tool->HitTestEjectorArrow(PointF(220, -17)));
        EXPECT_FALSE(f.tool->HitTestEjectorArrow(PointF(260, -17)));
        resource->cursors().clear();
        const PointF e = f.Page(220, -17);
        f.tool->SetCursor(tagPOINT { LONG(std::lround(e.X)), LONG(std::lround(e.Y)) }, 1);
        // Locked, the point is just outside a semicircle: no request.
        EXPECT_EQ(lock ? std::vector<int>() : std::vector<int>({ 4 }), resource->cursors());
    }
    // Without a provider: 1.
    ProtractorProviderScope none { boost::shared_ptr<IAnnotationResource>() };
    ProtractorFixture f;
    // The point is on the window, 50 above the centre. With no provider to ask, SetCursor returns
    // true instead of false.
    EXPECT_TRUE(f.tool->SetCursor(tagPOINT { 200, 150 }, 1));
}

TEST(CoAnnotationProtractorTest, SelectionRectangleRoom)
{
    ProtractorFixture f;
    RectF r(0, 0, 400, 216);
    f.object->AdjustBoundingRectToSelectionRect(r, 1);
    EXPECT_FLOAT_EQ(216, r.Height);
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(f.Press(-100, 3, interaction));
    f.object->AdjustBoundingRectToSelectionRect(r, 1);
    // With the shape button held the height is doubled, 2 * 216 = 432, which is enough for the 400
    // of a full circle.
    EXPECT_FLOAT_EQ(432, r.Height);
    // Released away from the button, so the tool stays a semicircle.
    f.Release(-60, 3);
    f.tool->SetRaysShown(true);
    r = RectF(0, 0, 400, 216);
    f.object->AdjustBoundingRectToSelectionRect(r, 1);
    // Shown rays add 16 at the left, top and bottom, and 80 at the right (96 - 16), the side where
    // the eject arrow sits.
    EXPECT_FLOAT_EQ(-16, r.X);
    EXPECT_FLOAT_EQ(-16, r.Y);
    EXPECT_FLOAT_EQ(400 + 96, r.Width);
    EXPECT_FLOAT_EQ(216 + 32, r.Height);
}

// The arc a drawing tool gets, read back through its saved element.
struct ProtractorArc {
    CComPtr<IAnnotation4Base> arc;
    std::string saved;
    std::string Attribute(const char* name)
    {
        inktest::ParsedElements e(saved);
        return inktest::AttributeOf(e.First(), name);
    }
};

ProtractorArc ProtractorArcAt(ProtractorFixture& f, float u, float v, IAnnotation4Base* tool)
{
    ProtractorArc made;
    PointF at = f.Page(u, v);
    // Starts as a move, so that finding INTERACTION_NONE afterwards shows that CreateAnnotation
    // set it.
    tagINTERACTION_TYPE interaction = INTERACTION_MOVE;
    CURSORACTION cursor = CURSORACTION_NONE;
    made.arc = f.tool->CreateAnnotation(at, tool, interaction, cursor);
    EXPECT_EQ(INTERACTION_NONE, interaction);
    if (made.arc)
        made.saved = inktest::SavedText(made.arc);
    return made;
}

TEST(CoAnnotationProtractorTest, DrawingToolsGetAnArcAlongTheRim)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    ASSERT_TRUE(pen);
    // Colour, width and dash get recognisable values, because the arc is expected to take them
    // from the tool that asked for it.
    pen->PutProperty(CColorProp(PROPERTYID(1), 0x000000FFu));
    pen->PutProperty(CLongProp(PROPERTYID(3), 7));
    pen->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash));

    struct Case {
        const char* name;
        bool semi;
        float angle;
        bool flipped;
        float u, v;
        float diameter;
        float ellipseY;
        const char* from;
        const char* to;
    };
    // The arc follows the rim, not the pointer: radii 195, 200 and 205 give the full diameter of
    // 400. Away from the rim, or beside it below the base line, an arc is still returned but with
    // diameter 0. A semicircle's limits are 180 and 360 plus the turn: at 30 degrees 210 and 390,
    // written as 30. A flip swaps the two and moves the ellipse up by the height of 216. The full
    // circle keeps 0 to 360 although it is turned by 100.
    const Case cases[] = {
        { "rim of a semicircle", true, 0, false, 0, 205, 400, 0, "180.00", "360.00" },
        { "inside the rim band", true, 0, false, 150, 0.5f, 0, 0, "180.00", "360.00" },
        { "rim band below the base line", true, 0, false, 205, -5, 0, 0, "180.00", "360.00" },
        { "turned by 30", true, 30, false, 0, 195, 400, 0, "210.00", "30.00" },
        { "flipped vertically", true, 30, true, 0, 195, 400, -216, "30.00", "210.00" },
        { "full circle", false, 100, false, 0, -200, 400, 0, "0.00", "360.00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtractorFixture f(c.semi, c.angle);
        if (c.flipped)
            f.object->PutProperty(CBoolProp(PROPERTYID(51), true));
        ProtractorArc made = ProtractorArcAt(f, c.u, c.v, pen);
        ASSERT_TRUE(made.arc);
        CoAnnotationShape* shape = static_cast<CoAnnotationShape*>(made.arc.p);
        EXPECT_EQ(CoAnnotationShape::KindArc, shape->GetKind());
        ASSERT_TRUE(shape->GetPie());
        EXPECT_FLOAT_EQ(0, shape->GetPie()->m_EllipseRect.X);
        EXPECT_FLOAT_EQ(c.ellipseY, shape->GetPie()->m_EllipseRect.Y);
        EXPECT_FLOAT_EQ(c.diameter, shape->GetPie()->m_EllipseRect.Width);
        EXPECT_FLOAT_EQ(c.diameter, shape->GetPie()->m_EllipseRect.Height);
        EXPECT_FLOAT_EQ(180, shape->GetPie()->m_fStartAngle);
        EXPECT_EQ(c.from, made.Attribute("angleLimitFrom"));
        EXPECT_EQ(c.to, made.Attribute("angleLimitTo"));
        CColorProp colour(PROPERTYID(1), 0);
        made.arc->GetProperty(&colour);
        EXPECT_EQ(0x000000FFu, colour.m_Value);
        EXPECT_EQ(7, shape->GetLineWidth());
        EXPECT_EQ(GXDashStyleDash, shape->GetDashStyle());
        EXPECT_NE(CAtlString(), shape->GetId());
    }
    // Two arcs never share an identifier; no drawing tool gives nothing.
    ProtractorFixture f;
    // Same point, same tool: the identifiers must differ all the same.
    EXPECT_NE(static_cast<CoAnnotationShape*>(ProtractorArcAt(f, 0, 205, pen).arc.p)->GetId(),
        static_cast<CoAnnotationShape*>(ProtractorArcAt(f, 0, 205, pen).arc.p)->GetId());
    PointF at = f.Page(0, 205);
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    EXPECT_FALSE(f.tool->CreateAnnotation(at, nullptr, interaction, cursor));
}

// The arc's text is the protractor's own: under a decimal-comma locale it
// must still read back.
TEST(CoAnnotationProtractorTest, ArcUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    CComPtr<IAnnotation4Base> pen = CoAnnotationShape::CreateInstance(nullptr);
    ProtractorFixture f;
    // The fractions matter: if the arc's numbers were written with a comma, they would not read
    // back as 10.5 and 20.25.
    f.object->put_RawPosition(10.5f, 20.25f, 410.5f, 236.25f, true);
    // 205 above the centre at (210.5, 220.25), within the rim band, so the arc has the full
    // diameter.
    PointF at(210.5f, 220.25f - 205);
    tagINTERACTION_TYPE interaction;
    CURSORACTION cursor;
    CComPtr<IAnnotation4Base> arc = f.tool->CreateAnnotation(at, pen, interaction, cursor);
    ASSERT_TRUE(arc);
    const CPie* pie = inktest::ArcPie(arc);
    ASSERT_TRUE(pie);
    EXPECT_FLOAT_EQ(10.5f, pie->m_EllipseRect.X);
    EXPECT_FLOAT_EQ(20.25f, pie->m_EllipseRect.Y);
    EXPECT_FLOAT_EQ(400, pie->m_EllipseRect.Width);
}

// The ejected angle, read through the group's saved text.
struct ProtractorEjected {
    CComPtr<IAnnotation4Base> group;
    std::string saved;
    // Looks at direct children of the root alone and keeps document order, which the checks on
    // lines[0] and lines[1] rely on. The pointers belong to e and must not be used after it.
    // Without a root the list is empty.
    std::vector<TiXmlElement*> Named(inktest::ParsedElements& e, const char* name)
    {
        std::vector<TiXmlElement*> found;
        TiXmlElement* g = e.First();
        for (TiXmlElement* c = g ? g->FirstChildElement() : nullptr; c; c = c->NextSiblingElement()) {
            if (std::string(c->Value()) == name)
                found.push_back(c);
        }
        return found;
    }
};

float ProtractorNumber(TiXmlElement* e, const char* name)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    // A missing attribute gives NAN, which fails any EXPECT_NEAR, so it cannot pass for 0. strtof
    // follows the process locale: with a decimal comma it stops at a point and yields the whole
    // part.
    return v ? std::strtof(v, nullptr) : NAN;
}

TEST(CoAnnotationProtractorTest, EjectedAngle)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    struct Case {
        const char* name;
        int a, b;
        int sweep;
        const char* label;
    };
    // The sweep runs from ray B to ray A and is brought into the range of a turn: -30 - (-120) =
    // 90, while -120 - (-30) = -90 becomes 270. Swapping the rays therefore gives the outer angle,
    // not the same one.
    const Case cases[] = {
        { "a right angle", -30, -120, 90, "90\u00B0" },
        { "the other way round", -120, -30, 270, "270\u00B0" },
        { "coinciding rays", -45, -45, 0, "0\u00B0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtractorFixture f(true, 0);
        f.object->put_RawPosition(100, 50, 500, 266, true);
        f.tool->SetRays(c.a, c.b);
        inktest::RecordedContext recorded;
        ProtractorEjected ejected;
        ejected.group = f.object->GetInjectionAnnotation(recorded.gc);
        ASSERT_TRUE(ejected.group);
        EXPECT_EQ(ANNOTATION_COLLECTION, ejected.group->GetAnnotationType());
        ejected.saved = inktest::SavedText(ejected.group);
        inktest::ParsedElements e(ejected.saved);
        // The group's saved form carries its children where they lie now:
        // moved by (trunc(100 + 300), trunc(50)).
        const float dx = 400, dy = 50;
        const auto arcs = ejected.Named(e, "arc");
        // Coinciding rays have no arc to draw, but the two lines and the label are still there.
        ASSERT_EQ(c.sweep ? 1u : 0u, arcs.size()) << ejected.saved;
        if (c.sweep) {
            // The start is ray B as a positive angle: -120 + 360 = 240. The circle has radius 40
            // about the centre at (200, 200), so with the shift its left edge is at 160 + 400 =
            // 560.
            EXPECT_NEAR(c.b + 360, ProtractorNumber(arcs[0], "start-angle"), 0.5f);
            EXPECT_NEAR(c.sweep, ProtractorNumber(arcs[0], "sweep-angle"), 0.5f);
            EXPECT_NEAR(200 - 40 + dx, ProtractorNumber(arcs[0], "ellipsRectX"), 0.02f);
            EXPECT_NEAR(200 - 40 + dy, ProtractorNumber(arcs[0], "ellipsRectY"), 0.02f);
            EXPECT_NEAR(80, ProtractorNumber(arcs[0], "ellipsRectWidth"), 0.02f);
        }
        const auto lines = ejected.Named(e, "line");
        ASSERT_EQ(2u, lines.size()) << ejected.saved;
        // Ray B's line comes first, then ray A's. An end lies 200 from the centre: for -30 that is
        // (373.2, 100), shifted to (773.2, 150).
        const int ends[2] = { c.b, c.a };
        for (int i = 0; i < 2; ++i) {
            const double r = ends[i] * 3.14159265358979323846 / 180.0;
            EXPECT_NEAR(200 + dx, ProtractorNumber(lines[i], "x1"), 0.02f);
            EXPECT_NEAR(200 + dy, ProtractorNumber(lines[i], "y1"), 0.02f);
            EXPECT_NEAR(200 + 200 * std::cos(r) + dx, ProtractorNumber(lines[i], "x2"), 0.02f);
            EXPECT_NEAR(200 + 200 * std::sin(r) + dy, ProtractorNumber(lines[i], "y2"), 0.02f);
        }
        EXPECT_EQ("#0000b0", inktest::AttributeOf(lines[0], "stroke"));
        EXPECT_EQ("#3e9eff", inktest::AttributeOf(lines[1], "stroke"));
        EXPECT_NE(std::string::npos, ejected.saved.find(c.label)) << ejected.saved;
    }

    // Turned with the protractor, and each ejection is a new object.
    ProtractorFixture f(true, 30);
    f.tool->SetRays(-30, -120);
    // An empty context is enough to eject; the cases above passed a recording one.
    CComPtr<IAnnotation4Base> one = f.object->GetInjectionAnnotation(IAnnotation4Base::Context());
    CComPtr<IAnnotation4Base> two = f.object->GetInjectionAnnotation(IAnnotation4Base::Context());
    ASSERT_TRUE(one && two);
    EXPECT_NEAR(30, one->get_Rotation(), 0.01f);
    CStringProp idOne(PROPERTYID(71), CAtlString());
    CStringProp idTwo(PROPERTYID(71), CAtlString());
    ASSERT_EQ(S_OK, one->GetProperty(&idOne));
    ASSERT_EQ(S_OK, two->GetProperty(&idTwo));
    EXPECT_NE(idOne.m_Value, idTwo.m_Value);
}

// Geometry numbers are C-locale text whatever the process locale; the
// label alone follows the interface language.
TEST(CoAnnotationProtractorTest, EjectedAngleUnderACommaLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    RegisterInkAnnotations();
    ProtractorFixture f;
    // The box starts at a fraction, but the shift is truncated: trunc(0.5 + 300) = 300, so the
    // lines start at 200 + 300 = 500.
    f.object->put_RawPosition(0.5f, 0.25f, 400.5f, 216.25f, true);
    f.tool->SetRays(-30, -120);
    CComPtr<IAnnotation4Base> group = f.object->GetInjectionAnnotation(IAnnotation4Base::Context());
    ASSERT_TRUE(group);
    const std::string saved = inktest::SavedText(group);
    inktest::ParsedElements e(saved);
    ProtractorEjected ejected;
    const auto lines = ejected.Named(e, "line");
    ASSERT_EQ(2u, lines.size()) << saved;
    EXPECT_NEAR(200 + 300, ProtractorNumber(lines[0], "x1"), 0.02f);
}

TEST(CoAnnotationProtractorTest, StoredForm)
{
    RegisterInkAnnotations();
    ProtractorFixture f(false);
    f.object->put_RawPosition(10.5f, 20, 210.5f, 220, true);
    const std::string saved = inktest::SavedText(f.object);
    inktest::ParsedElements e(saved);
    ASSERT_TRUE(e.First());
    EXPECT_EQ(std::string("protractor"), e.First()->Value());
    EXPECT_EQ("10.50", inktest::AttributeOf(e.First(), "pointx"));
    EXPECT_EQ("200.00", inktest::AttributeOf(e.First(), "height"));
    EXPECT_EQ("0", inktest::AttributeOf(e.First(), "semi-circle"));
    CComPtr<IAnnotation4Base> back = inktest::ReadObject(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(ANNOTATION_PROTRACTOR, back->GetAnnotationType());
    EXPECT_EQ(saved, inktest::SavedText(back));
    CBoolProp semi(PROPERTYID(116), true);
    back->GetProperty(&semi);
    EXPECT_FALSE(semi.m_Value);

    // Without "semi-circle": a semicircle, the height as read.
    CComPtr<IAnnotation4Base> plain
        = inktest::ReadObject("<protractor pointx=\"1\" pointy=\"2\" width=\"300\" height=\"300\"/>");
    ASSERT_TRUE(plain);
    plain->GetProperty(&semi);
    EXPECT_TRUE(semi.m_Value);
    RectF r;
    plain->get_RawPosition(&r);
    // 300 and not 162, the height that goes with a semicircle of width 300 (300 * 216 / 400): a
    // stored height is taken as it is.
    EXPECT_FLOAT_EQ(300, r.Height);

    struct Case {
        const char* xml;
        HRESULT expected;
    };
    // A missing attribute or an unusable number gives E_INVALIDARG, an empty one E_FAIL. In the
    // last row each number is fine by itself, but 1e30 + 0.25 rounds back to 1e30, so the right
    // edge would fall on the left one and the box would have no width.
    const Case bad[] = {
        { "<protractor pointx=\"1\" pointy=\"2\" width=\"300\" semi-circle=\"0\"/>", E_INVALIDARG },
        { "<protractor pointy=\"2\" width=\"300\" height=\"3\" semi-circle=\"0\"/>", E_INVALIDARG },
        { "<protractor pointx=\"1\" pointy=\"2\" width=\"\" height=\"5\" semi-circle=\"0\"/>", E_FAIL },
        { "<protractor pointx=\"1\" pointy=\"2\" width=\"0\" height=\"5\" semi-circle=\"0\"/>",
            E_INVALIDARG },
        { "<protractor pointx=\"1\" pointy=\"2\" width=\"300\" height=\"-5\" semi-circle=\"0\"/>",
            E_INVALIDARG },
        { "<protractor pointx=\"1\" pointy=\"2\" width=\"nan\" height=\"5\" semi-circle=\"0\"/>",
            E_INVALIDARG },
        { "<protractor pointx=\"1\" pointy=\"2\" width=\"30\" height=\"inf\" semi-circle=\"0\"/>",
            E_INVALIDARG },
        { "<protractor pointx=\"1e30\" pointy=\"2\" width=\"0.25\" height=\"5\" semi-circle=\"0\"/>",
            E_INVALIDARG },
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.xml);
        ProtractorFixture g;
        TiXmlDocument document;
        document.Parse(c.xml);
        EXPECT_EQ(c.expected, g.object->LoadFromXML(document.RootElement()));
        // A failed load must leave the object as it was: the rows ask for a full circle and other
        // sizes, yet neither shape nor box may have changed.
        const RectF kept = g.Rect();
        EXPECT_FLOAT_EQ(0, kept.X);
        EXPECT_FLOAT_EQ(400, kept.Width);
        EXPECT_FLOAT_EQ(216, kept.Height);
        EXPECT_TRUE(g.tool->IsSemiCircle());
    }
}

// Counts what one drawing sent to the engine; lines that are not degree ticks are left out.
struct ProtractorDrawn {
    int degreeTicks = 0;
    int ellipses = 0;
    int polygons = 0;
    std::vector<QString> texts;
};

ProtractorDrawn ProtractorRecord(IAnnotation4Base* object, bool print = false)
{
    inktest::RecordedContext recorded;
    boost::shared_ptr<GXGraphicsContext> gc = recorded.gc;
    // Swaps in a printing context on the same painter, so its output ends up in the same record.
    if (print)
        gc.reset(new ProtractorPrintContext(recorded.painter));
    EXPECT_EQ(S_OK, object->DrawAnnotation(gc, RectF(0, 0, 400, 400), true, 1));
    EXPECT_TRUE(recorded.painter->worldTransform().isIdentity());
    ProtractorDrawn drawn;
    for (const mosaiq::test::PaintRecord& r : recorded.device.engine().draws()) {
        switch (r.kind) {
        case mosaiq::test::PaintRecord::Polygon:
            // Lines reach the engine as two-point polylines.
            if (r.polygonMode == QPaintEngine::PolylineMode) {
                // Ticks are recorded in the painter's own coordinates, before its transform, so
                // they look alike at any degree: they end at the rim (200, 0) and start 10 or 16
                // inside it. The exact comparison keeps other lines out of the count.
                if (r.points.size() == 2 && r.points[1] == QPointF(200, 0)
                    && (r.points[0] == QPointF(190, 0) || r.points[0] == QPointF(184, 0)))
                    ++drawn.degreeTicks;
            } else {
                ++drawn.polygons;
            }
            break;
        case mosaiq::test::PaintRecord::Ellipse:
            ++drawn.ellipses;
            break;
        case mosaiq::test::PaintRecord::Text:
            drawn.texts.push_back(r.text);
            break;
        default:
            break;
        }
    }
    return drawn;
}

TEST(CoAnnotationProtractorTest, Drawing)
{
    struct Case {
        const char* name;
        bool semi;
        bool rays;
        bool print;
        int ticks;
        int numbers;
    };
    // A semicircle has ticks at both ends, 0 to 180, hence 181; on a full circle 0 and 360
    // coincide and 360 are left. The numbers fit two at every tenth degree: 2 * 19 = 38 and 2 * 36
    // = 72. Rays and printing change neither.
    const Case cases[] = {
        { "semicircle", true, false, false, 181, 38 },
        { "full circle", false, false, false, 360, 72 },
        { "semicircle with rays", true, true, false, 181, 38 },
        { "printed with rays", true, true, true, 181, 38 },
    };
    int printedEllipses[2] = { 0, 0 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtractorFixture f(c.semi, 200);
        f.tool->SetRays(-30, -120);
        f.tool->SetRaysShown(c.rays);
        const ProtractorDrawn drawn = ProtractorRecord(f.object, c.print);
        EXPECT_EQ(c.ticks, drawn.degreeTicks);
        // One text more than the scale numbers: the readout, which for a turn of 200 is 360 - 200
        // = 160.
        ASSERT_EQ(size_t(c.numbers + 1), drawn.texts.size());
        // The readout: a turn of 200 shows as 160.
        EXPECT_TRUE(std::find(drawn.texts.begin(), drawn.texts.end(), QString::fromUtf8("160\u00B0"))
            != drawn.texts.end());
        // Rays add the eject arrow's polygons; neither they nor the shape
        // button are printed.
        const bool interactive = c.rays && !c.print;
        EXPECT_EQ(interactive, drawn.polygons > 0);
        // Later cases overwrite earlier ones, so the screen slot ends with the count of the row
        // with rays. That row has to stay the last one that is not printed, or the comparison
        // after the loop loses the handles.
        printedEllipses[c.print ? 1 : 0] = drawn.ellipses;
    }

    // The handles and the shape button are left out on paper.
    EXPECT_GT(printedEllipses[0], printedEllipses[1]);

    // While a ray is dragged the readout shows its angle.
    ProtractorFixture f;
    f.tool->SetRays(-30, -120);
    f.tool->SetRaysShown(true);
    const PointF h = ProtractorHandle(-120);
    tagINTERACTION_TYPE interaction;
    // The press is not released, so the drawing below happens in the middle of the drag. The ray
    // at -120 reads as 120, without its sign.
    ASSERT_FALSE(f.Press(h.X, h.Y, interaction));
    const ProtractorDrawn drawn = ProtractorRecord(f.object);
    EXPECT_TRUE(std::find(drawn.texts.begin(), drawn.texts.end(), QString::fromUtf8("120\u00B0"))
        != drawn.texts.end());
}

} // namespace

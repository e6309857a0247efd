#include "CAnnotationBase.h"
#include "CAnnotationClock.h"
#include "ProbeBoxes.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

void ExpectRect(IAnnotation4Base& box, float x, float y, float w, float h, float tolerance = 0.001f)
{
    RectF r;
    box.get_RawPosition(&r);
    EXPECT_NEAR(r.X, x, tolerance);
    EXPECT_NEAR(r.Y, y, tolerance);
    EXPECT_NEAR(r.Width, w, tolerance);
    EXPECT_NEAR(r.Height, h, tolerance);
}

// Sets the tick count the objects read for one test.
struct ClockScope {
    explicit ClockScope(DWORD start)
        : now(start)
    {
        CAnnotationClock::SetTickSource([this] { return now; });
    }
    ~ClockScope() { CAnnotationClock::SetTickSource({}); }
    DWORD now;
};

TEST(HandleDragTest, RotationHandle)
{
    auto box = MakeBox();
    SetRect(*box, 100, 100, 200, 100);
    // The handle stands above the centre (200, 150): dragged to the right
    // of the centre it has made a quarter turn.
    EXPECT_EQ(box->PositionHandle(HITTEST_ROTATE, 1, 300, 150, false, nullptr, nullptr), S_OK);
    EXPECT_FLOAT_EQ(box->get_Rotation(), 90);
    ExpectRect(*box, 100, 100, 200, 100);
    EXPECT_EQ(box->GetAnnotationRotationPoint(), PointF(200, 150));

    // From 90, the handle points right; dragged down-right it turns 45 more,
    // no right angle to snap to.
    EXPECT_EQ(box->PositionHandle(HITTEST_ROTATE, 1, 250, 200, false, nullptr, nullptr), S_OK);
    EXPECT_NEAR(box->get_Rotation(), 135, 0.01);
    // Close to a right angle it snaps.
    box->put_Rotation(0, nullptr);
    EXPECT_EQ(box->PositionHandle(HITTEST_ROTATE, 1, 299, 147, false, nullptr, nullptr), S_OK);
    EXPECT_FLOAT_EQ(box->get_Rotation(), 90);
}

TEST(HandleDragTest, ResizeHandle)
{
    auto box = MakeBox();
    SetRect(*box, 100, 100, 200, 100);
    PointF corner;
    float distance = -1;
    // The handle sits 3.5 beyond the corner at scale 1.
    EXPECT_EQ(box->PositionHandle(HITTEST_RESIZE, 1, 203, 153, false, &distance, &corner), S_OK);
    ExpectRect(*box, 100, 100, 99.5f, 49.5f);
    EXPECT_EQ(corner, PointF(199.5f, 149.5f));
    EXPECT_EQ(distance, 0);

    // Width 0.05 is below the minimum of 0.1: nothing changes.
    SetRect(*box, 100.45f, 100, 50, 50);
    EXPECT_EQ(box->PositionHandle(HITTEST_RESIZE, 1, 104, 180, false, nullptr, nullptr), S_OK);
    ExpectRect(*box, 100.45f, 100, 50, 50);

    // Other handles are refused.
    EXPECT_EQ(box->PositionHandle(HITTEST_BODY, 1, 104, 180, false, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(box->PositionHandle(HITTEST_NONE, 1, 104, 180, false, nullptr, nullptr), E_INVALIDARG);
}

TEST(HandleDragTest, ResizeOfATurnedBoxKeepsItsTopLeftCornerOnThePage)
{
    auto box = MakeBox();
    SetRect(*box, 100, 100, 200, 100);
    box->put_Rotation(30, nullptr);
    PointF corners[4];
    box->Transform2dRectangle(RectF(100, 100, 200, 100), corners);
    const PointF before = corners[0];

    // A drag to the page point where the handle stands widens it by 10.
    PointF target(303.5f + 10, 203.5f);
    box->TransformAroundPoint(target, PointF(200, 150));
    box->PositionHandle(
        HITTEST_RESIZE, 1, int(std::lround(target.X)), int(std::lround(target.Y)), false, nullptr, nullptr);
    RectF r;
    box->get_RawPosition(&r);
    EXPECT_NEAR(r.Width, 210, 1);
    EXPECT_NEAR(r.Height, 100, 1);
    box->Transform2dRectangle(r, corners);
    EXPECT_NEAR(corners[0].X, before.X, 0.01);
    EXPECT_NEAR(corners[0].Y, before.Y, 0.01);
}

TEST(HandleDragTest, ProportionalResize)
{
    auto box = MakeBox();
    RectF r(0, 0, 200, 100);
    EXPECT_FLOAT_EQ(box->CalculateProportionalResize(r, PointF(300, 150), false), 0);
    EXPECT_EQ(r, RectF(0, 0, 300, 150));

    r = RectF(0, 0, 200, 100);
    const float distance = box->CalculateProportionalResize(r, PointF(310, 150), false);
    EXPECT_NEAR(r.Width / r.Height, 2, 1e-5);
    EXPECT_NEAR(distance, std::sqrt(2.0f) * 10 / 3, 1e-3);

    // A negative aspect is left alone.
    r = RectF(0, 0, -10, 10);
    EXPECT_FLOAT_EQ(box->CalculateProportionalResize(r, PointF(50, 50), false), 120);
    EXPECT_EQ(r, RectF(0, 0, -10, 10));

    // A tiny rectangle does not shrink.
    r = RectF(0, 0, 1, 1);
    box->CalculateProportionalResize(r, PointF(0.5f, 0.5f), true);
    EXPECT_EQ(r, RectF(0, 0, 1, 1));

    // Through the handle the handle rectangle keeps its proportion.
    SetRect(*box, 100, 100, 200, 100);
    box->PositionHandle(HITTEST_RESIZE, 1, 450, 250, true, nullptr, nullptr);
    box->get_RawPosition(&r);
    EXPECT_EQ(r.X, 100);
    EXPECT_EQ(r.Y, 100);
    EXPECT_NEAR((r.Width + 7) / (r.Height + 7), 207.0f / 107.0f, 1e-4);
    EXPECT_GT(r.Width, 300);
}

TEST(HandleDragTest, MovingTheResizeHandleByADistance)
{
    auto box = MakeBox();
    SetRect(*box, 100, 100, 200, 100);
    PointF out;
    box->moveResizeHandleByDistance(out, PointF(10, 5), 1);
    EXPECT_EQ(out, PointF(313.5f, 208.5f));
    box->put_Rotation(90, nullptr);
    box->moveResizeHandleByDistance(out, PointF(10, 5), 1);
    EXPECT_NEAR(out.X, 141.5f, 1e-3);
    EXPECT_NEAR(out.Y, 263.5f, 1e-3);

    box->put_Rotation(0, nullptr);
    // The target lies ahead in the direction of the move: taken.
    box->moveResizeHandleByDistanceWhenNeeded(out, PointF(10, 10), PointF(400, 300), 1);
    EXPECT_EQ(out, PointF(400, 300));
    // Behind: the handle moves by the distance.
    box->moveResizeHandleByDistanceWhenNeeded(out, PointF(10, 10), PointF(200, 300), 1);
    EXPECT_EQ(out, PointF(313.5f, 213.5f));
    // No move along x and the target level with the handle: not ahead.
    box->moveResizeHandleByDistanceWhenNeeded(out, PointF(0, 10), PointF(303.5f, 300), 1);
    EXPECT_EQ(out, PointF(303.5f, 213.5f));
    // No move along x, target off to the side in x: ahead by an infinite step.
    box->moveResizeHandleByDistanceWhenNeeded(out, PointF(0, 10), PointF(350, 300), 1);
    EXPECT_EQ(out, PointF(350, 300));
}

TEST(HandleDragTest, GroupResize)
{
    // A child 20 by 10 turned a quarter: on the page 10 wide and 20 high,
    // (15, 5) to (25, 25). The group doubles its width: on the page the
    // child becomes (30, 5) to (50, 25), a 20 by 20 square still turned.
    auto child = MakeBox();
    SetRect(*child, 10, 10, 20, 10);
    child->put_Rotation(90, nullptr);
    EXPECT_EQ(child->ResizeAnnotationAsPartOfGroup(0, 0, 100, 100, 0, 0, 200, 100, 0), S_OK);
    ExpectRect(*child, 30, 5, 20, 20);
    EXPECT_FLOAT_EQ(child->get_Rotation(), 90);

    // A turned group: the child's corners are scaled in the group's frame.
    // Group (0, 0, 100, 100) turned 90 about (50, 50) is scaled to twice its
    // height. An unturned member at page (70, 40)..(90, 60) lies at
    // (40, 10)..(60, 30) in the group's frame, becomes (40, 20)..(60, 60),
    // and turned about the new centre (50, 100) stands at page
    // (90, 90)..(130, 110).
    auto member = MakeBox();
    SetRect(*member, 70, 40, 20, 20);
    member->ResizeAnnotationAsPartOfGroup(0, 0, 100, 100, 0, 0, 100, 200, 90);
    ExpectRect(*member, 90, 90, 40, 20, 0.01f);
}

TEST(HandleDragTest, GroupWithoutWidthGivesFiniteCorners)
{
    auto child = MakeBox();
    SetRect(*child, 50, 10, 0, 20);
    child->ResizeAnnotationAsPartOfGroup(50, 0, 50, 100, 40, 0, 60, 200, 0);
    RectF r;
    child->get_RawPosition(&r);
    EXPECT_TRUE(
        std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height));
    ExpectRect(*child, 40, 20, 0, 40);

    // Below 0.001 high the factor is 0: every point lands on the new top.
    SetRect(*child, 10, 50.0004f, 20, 0);
    child->ResizeAnnotationAsPartOfGroup(0, 50, 100, 50.0005f, 0, 50, 200, 60, 0);
    child->get_RawPosition(&r);
    ExpectRect(*child, 20, 50, 40, 0);
}

TEST(HandleDragTest, StampOrDrag)
{
    ClockScope clock(1000);
    auto box = MakeBox();
    SetRect(*box, 10, 10, 200, 100);
    box->RecordCreationTick();
    clock.now = 1200;
    PointF end(12, 13);
    EXPECT_EQ(box->StampAnnotationOrUpdateBoundingRect(PointF(10, 10), end, 100), S_OK);
    ExpectRect(*box, 10, 10, 100, 50);
    EXPECT_EQ(end, PointF(110, 60));
    EXPECT_EQ(box->GetAnnotationRotationPoint(), PointF(60, 35));

    // Taller than wide, and without any size.
    SetRect(*box, 10, 10, 50, 100);
    end = PointF(10, 10);
    box->StampAnnotationOrUpdateBoundingRect(PointF(10, 10), end, 100);
    ExpectRect(*box, 10, 10, 50, 100);
    SetRect(*box, 10, 10, 0, 0);
    end = PointF(10, 10);
    box->StampAnnotationOrUpdateBoundingRect(PointF(10, 10), end, 100);
    ExpectRect(*box, 10, 10, 100, 100);

    // Too late for a click: the drag spans start and end.
    clock.now = 1201;
    end = PointF(5, 12);
    box->StampAnnotationOrUpdateBoundingRect(PointF(10, 10), end, 100);
    ExpectRect(*box, 5, 10, 5, 2);
    // In time but too far.
    clock.now = 1100;
    end = PointF(14, 10);
    box->StampAnnotationOrUpdateBoundingRect(PointF(10, 10), end, 100);
    ExpectRect(*box, 10, 10, 4, 0);
}

} // namespace

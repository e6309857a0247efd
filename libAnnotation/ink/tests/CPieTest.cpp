/*
 * Checks the geometry of a slice cut from an ellipse: points on its outline, its bounding
 * rectangle, hit tests, moving and scaling. The constructor takes the ellipse, a start angle and a
 * sweep in degrees, and derives the centre, the two end points and the bounding rectangle from
 * them. Angles start at the right and grow clockwise on the screen, as y points down, and a
 * negative sweep runs the other way. The tests read those derived fields directly, some after
 * changing the slice in place.
 */
#include "CPie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

// The tolerance absorbs the rounding of sines and cosines in float, so expected values can be
// given to three decimals.
void ExpectNear(PointF expected, PointF actual, float tolerance = 0.01f)
{
    EXPECT_NEAR(expected.X, actual.X, tolerance);
    EXPECT_NEAR(expected.Y, actual.Y, tolerance);
}

void ExpectRectNear(RectF expected, RectF actual, float tolerance = 0.01f)
{
    EXPECT_NEAR(expected.X, actual.X, tolerance);
    EXPECT_NEAR(expected.Y, actual.Y, tolerance);
    EXPECT_NEAR(expected.Width, actual.Width, tolerance);
    EXPECT_NEAR(expected.Height, actual.Height, tolerance);
}

TEST(CPieTest, PointsOnTheEllipse)
{
    struct Case {
        RectF ellipse;
        float angle;
        PointF expected;
    };
    const RectF wide(0, 0, 100, 50);
    const RectF circle(0, 0, 100, 100);
    // At 45 degrees on the circle both coordinates are 50 + 50 * 0.7071 = 85.355. Angles outside
    // one turn are brought back into it: 630 - 360 = 270, the top of the ellipse.
    const Case cases[] = {
        { wide, 0, { 100, 25 } },
        { wide, 90, { 50, 50 } },
        { wide, 180, { 0, 25 } },
        { wide, 270, { 50, 0 } },
        { wide, -90, { 50, 0 } },
        { wide, 630, { 50, 0 } },
        { wide, 720, { 100, 25 } },
        { wide, -360, { 100, 25 } },
        // Below and right of the centre: y grows downwards.
        { circle, 45, { 85.355f, 85.355f } },
        { circle, 135, { 14.645f, 85.355f } },
        { circle, 225, { 14.645f, 14.645f } },
        { circle, 315, { 85.355f, 14.645f } },
        { circle, 405, { 85.355f, 85.355f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle);
        // The slice covers 0 to 90 only, but points can be asked for in any direction of the
        // ellipse.
        const CPie pie(c.ellipse, 0, 90);
        ExpectNear(c.expected, pie.getPointOnEllipse(c.angle));
    }
}

TEST(CPieTest, AnEllipseWithoutSizeHasItsPointsAtTheCentre)
{
    // Width over height would be 0 / 0 here. The aspect ratio is 1 instead, so no NaN gets into
    // the other fields.
    const CPie pie(RectF(10, 20, 0, 0), 30, 60);
    ExpectNear(PointF(10, 20), pie.getPointOnEllipse(30));
    EXPECT_TRUE(std::isfinite(pie.m_BoundingRect.Width));
    EXPECT_FLOAT_EQ(1.0f, pie.m_fAspectRatio);
}

TEST(CPieTest, BoundingRectangles)
{
    struct Case {
        const char* name;
        float start;
        float sweep;
        RectF expected;
    };
    // The centre counts as part of the slice: from 45 to 135 degrees the arc alone would begin at
    // y = 85.355, but the box begins at 50. Where the sweep passes an axis, the box reaches the
    // outline there: 300 + 120 = 420 passes 360, so the right edge is at 100, with 60 degrees
    // giving 50 +/- 43.301 for top and bottom. A sweep beyond 360 is a full turn.
    const Case cases[] = {
        { "quarter from 0", 0, 90, { 50, 50, 50, 50 } },
        { "quarter about the bottom", 45, 90, { 14.645f, 50, 70.711f, 50 } },
        { "quarter back about the right", 45, -90, { 50, 14.645f, 50, 70.711f } },
        { "half from 90", 90, 180, { 0, 0, 50, 100 } },
        { "full turn", 0, 360, { 0, 0, 100, 100 } },
        { "more than a turn", 10, 500, { 0, 0, 100, 100 } },
        { "across 360", 300, 120, { 50, 6.699f, 50, 86.603f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPie pie(RectF(0, 0, 100, 100), c.start, c.sweep);
        ExpectRectNear(c.expected, pie.m_BoundingRect);
    }
}

// Angles come from the page: even absurd ones answer at once, with the
// same points as their equivalents in one turn.
TEST(CPieTest, HugeAnglesAnswerAtOnce)
{
    // A steady clock, since the system time may be changed while the test runs.
    const auto began = std::chrono::steady_clock::now();
    // Floats near 1e10 lie 1024 apart, so subtracting 360 gives the same number again: a loop that
    // takes off one turn at a time would never end.
    const CPie huge(RectF(0, 0, 100, 50), 1e10f, 1e10f);
    const CPie hugeBack(RectF(0, 0, 100, 50), -1e10f, -1e10f);
    const CPie whole(RectF(0, 0, 100, 50), 0, 360);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    ExpectRectNear(whole.m_BoundingRect, huge.m_BoundingRect);
    ExpectRectNear(whole.m_BoundingRect, hugeBack.m_BoundingRect);
    // 1e10 is exact as a float and leaves 280 after whole turns, so the negative angle corresponds
    // to 360 - 280 = 80.
    const double equivalent = std::fmod(double(1e10f), 360.0);
    ExpectNear(huge.getPointOnEllipse(float(equivalent)), huge.getPointOnEllipse(1e10f));
    ExpectNear(huge.getPointOnEllipse(360 - float(equivalent)), huge.getPointOnEllipse(-1e10f));
    // The start comes down to 280 and the slice runs to 370, so it takes in direction 0, where the
    // point (99, 50) lies 1 inside the outline.
    const CPie farStart(RectF(0, 0, 100, 100), 1e10f, 90);
    EXPECT_TRUE(std::isfinite(farStart.m_BoundingRect.Width));
    EXPECT_EQ(HITTEST_BODY, farStart.hitTestBody(PointF(99, 50), false, 3, false));
}

TEST(CPieTest, HitTests)
{
    // A point deep inside the slice is reported as interior only when that is asked for, and as
    // body otherwise. In the radius cases the start radius lies at y = 50: 49.1 is 0.9 away and
    // within the band of 1, while 48.9 is 1.1 away and misses.
    struct Case {
        const char* name;
        float start;
        float sweep;
        PointF point;
        bool reportInterior;
        float tolerance;
        bool testRadii;
        HITTEST expected;
    };
    // A circle of width 100 about (50, 50).
    const Case cases[] = {
        { "direction 30 taken as 390", 300, 120, { 50 + 40 * 0.866f, 50 + 40 * 0.5f }, false, 3, false,
            HITTEST_BODY },
        { "outside the swept range", 0, 90, { 10, 10 }, false, 3, false, HITTEST_NONE },
        { "outside the ellipse", 0, 360, { 99, 99 }, false, 3, false, HITTEST_NONE },
        { "5 inside the outline is body", 0, 90, { 50 + 45 * 0.7071f, 50 + 45 * 0.7071f }, true, 3, false,
            HITTEST_BODY },
        { "10 inside the outline is interior", 0, 90, { 50 + 40 * 0.7071f, 50 + 40 * 0.7071f }, true, 3,
            false, HITTEST_INTERIOR },
        { "interior not asked", 0, 90, { 50 + 40 * 0.7071f, 50 + 40 * 0.7071f }, false, 3, false,
            HITTEST_BODY },
        // Radii: a tolerance of 2.9 gives a band of 1 on each side. The
        // start radius runs from (50, 50) to (100, 50), so a point beyond
        // the swept range answers only through the radius test.
        { "on the start radius", 0, 90, { 75, 49.1f }, false, 2.9f, true, HITTEST_BODY },
        { "beside the start radius", 0, 90, { 75, 48.9f }, false, 2.9f, true, HITTEST_NONE },
        { "radius not tested", 0, 90, { 75, 49.1f }, false, 2.9f, false, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPie pie(RectF(0, 0, 100, 100), c.start, c.sweep);
        EXPECT_EQ(c.expected, pie.hitTestBody(c.point, c.reportInterior, c.tolerance, c.testRadii));
    }
}

TEST(CPieTest, OffsetMovesEverything)
{
    CPie pie(RectF(0, 0, 100, 50), 0, 90);
    // offsetPie changes the slice in place, so the old values are kept for comparison.
    const CPie before = pie;
    pie.offsetPie(10, -5);
    ExpectRectNear(RectF(10, -5, 100, 50), pie.m_EllipseRect);
    ExpectNear(PointF(before.m_ptCenter.X + 10, before.m_ptCenter.Y - 5), pie.m_ptCenter);
    ExpectNear(PointF(before.m_ptStart.X + 10, before.m_ptStart.Y - 5), pie.m_ptStart);
    ExpectNear(PointF(before.m_ptEnd.X + 10, before.m_ptEnd.Y - 5), pie.m_ptEnd);
    EXPECT_FLOAT_EQ(before.m_BoundingRect.X + 10, pie.m_BoundingRect.X);
    // Only positions move; sizes and angles stay as they were.
    EXPECT_FLOAT_EQ(before.m_BoundingRect.Width, pie.m_BoundingRect.Width);
    EXPECT_FLOAT_EQ(0, pie.m_fStartAngle);
}

TEST(CPieTest, RescalingKeepsTheAspect)
{
    CPie pie(RectF(0, 0, 100, 50), 0, 90);
    // A copy, because the call below overwrites the field. The quarter has the box (50, 25, 50,
    // 25).
    const RectF box = pie.m_BoundingRect;
    // Twice as wide; the height asked for is not used.
    pie.updatePieWithConstrain(RectF(200, 300, box.Width * 2, 7));
    // The factor comes from the widths of the boxes, 100 / 50 = 2, and is applied to both sides of
    // the ellipse.
    EXPECT_FLOAT_EQ(200, pie.m_EllipseRect.Width);
    EXPECT_FLOAT_EQ(100, pie.m_EllipseRect.Height);
    // The position asked for is that of the slice's box, not of the ellipse: the box begins at the
    // centre, so the ellipse itself starts at (100, 250).
    EXPECT_FLOAT_EQ(200, pie.m_BoundingRect.X);
    EXPECT_FLOAT_EQ(300, pie.m_BoundingRect.Y);
    EXPECT_NEAR(box.Width * 2, pie.m_BoundingRect.Width, 0.01f);
    EXPECT_NEAR(box.Height * 2, pie.m_BoundingRect.Height, 0.01f);
}

// A slice without width cannot be scaled: it is only moved.
TEST(CPieTest, RescalingASliceWithoutWidthOnlyMovesIt)
{
    // With a sweep of 0 the slice is the line from (50, 50) down to (50, 100), so its box has a
    // height but no width.
    CPie pie(RectF(0, 0, 100, 100), 90, 0);
    // Not compared with 0 exactly, as the cosine of 90 degrees may come out as a tiny number in
    // float.
    ASSERT_LT(pie.m_BoundingRect.Width, 0.0001f);
    pie.updatePieWithConstrain(RectF(40, 60, 80, 80));
    // The factor would be 80 / 0, so the size is kept and only the box is placed at (40, 60).
    EXPECT_FLOAT_EQ(100, pie.m_EllipseRect.Width);
    EXPECT_FLOAT_EQ(40, pie.m_BoundingRect.X);
    EXPECT_FLOAT_EQ(60, pie.m_BoundingRect.Y);
    EXPECT_TRUE(std::isfinite(pie.m_EllipseRect.X));
}

} // namespace

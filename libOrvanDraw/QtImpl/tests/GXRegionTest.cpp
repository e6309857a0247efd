/*
 * Checks GXRegion, which can hold integer rectangles and a path side by side. Bounds come from the
 * rectangles, while a path, once present, decides hit tests alone. Rectangles are truncated to
 * whole pixels on entry, but a tested point is rounded to the nearest pixel, so the two follow
 * different rules.
 */
#include "GXRegion.h"

#include "GXGraphicsPath.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

RectF boundsOf(const GXRegion& region)
{
    // Starts with -1 so that a GetBounds that reports success without writing does not pass for an
    // empty region's zeros.
    RectF bounds(-1, -1, -1, -1);
    EXPECT_EQ(region.GetBounds(&bounds), S_OK);
    return bounds;
}

} // namespace

TEST(GXRegionTest, RectanglesAreTruncated)
{
    struct Case {
        RectF rect;
        RectF bounds;
    } cases[] = {
        { { 1.9f, 2.9f, 10.9f, 5.5f }, { 1, 2, 10, 5 } },
        { { -1.9f, -2.9f, 3.9f, 4.9f }, { -1, -2, 3, 4 } },
        // A negative or zero size holds nothing.
        { { 5, 5, -3, 4 }, { 0, 0, 0, 0 } },
        { { 5, 5, 0.9f, 4 }, { 0, 0, 0, 0 } },
        // Beyond the int range: held to it, not undefined.
        { { NAN, -1e30f, 1e30f, 1e30f }, { 0, float(INT_MIN), float(INT_MAX), float(INT_MAX) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.rect.X << "," << c.rect.Y << "," << c.rect.Width << "," << c.rect.Height);
        const GXRegion region(c.rect);
        EXPECT_EQ(boundsOf(region), c.bounds);
        // In these cases a region is empty exactly when the expected width is zero.
        EXPECT_EQ(region.IsEmpty(), c.bounds.Width == 0);
    }
}

// Halves go up, toward positive infinity, so -0.5 lands on pixel 0 and not on -1. For 0.49999997f,
// adding 0.5f in float arithmetic would already give 1.0 and miss pixel 0.
TEST(GXRegionTest, RectangleHitTestRoundsHalvesUp)
{
    const GXRegion region(RectF(1.9f, 2.9f, 10.9f, 5.5f)); // pixels 1..10 x 2..6
    const GXRegion origin(RectF(0, 0, 1, 1)); // pixel 0, 0
    struct Case {
        const GXRegion* region;
        PointF point;
        bool visible;
    } cases[] = {
        { &region, { 1.5f, 2.5f }, true }, // (2, 3)
        { &region, { 0.5f, 1.5f }, true }, // (1, 2)
        { &region, { 0.49f, 2 }, false }, // (0, 2)
        { &region, { 10.49f, 6.49f }, true }, // (10, 6)
        { &region, { 10.5f, 6 }, false }, // (11, 6)
        { &region, { 5, 6.5f }, false }, // (5, 7)
        { &origin, { -0.5f, -0.5f }, true }, // (0, 0)
        { &origin, { -0.51f, 0 }, false }, // (-1, 0)
        { &origin, { 0.49999997f, 0 }, true }, // just below a half stays
        { &origin, { NAN, 0 }, false }, // NaN is nowhere
        { &origin, { 1e30f, -1e30f }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.region->IsVisible(c.point), c.visible) << c.point.X << "," << c.point.Y;
}

TEST(GXRegionTest, PathPart)
{
    GXGraphicsPath circle;
    circle.AddEllipse(0, 0, 10, 10);

    GXRegion region(circle);
    EXPECT_FALSE(region.IsEmpty());
    // The path decides, without rounding: (0.6, 0.6) lies outside the circle.
    EXPECT_TRUE(region.IsVisible(PointF(5, 5)));
    // The point is about 6.2 from the centre (5, 5), beyond the radius of 5, though inside the
    // circle's bounding box.
    EXPECT_FALSE(region.IsVisible(PointF(0.6f, 0.6f)));
    // Bounds come from the rectangles only.
    EXPECT_EQ(boundsOf(region), RectF(0, 0, 0, 0));

    // Making a region from a path keeps its rectangles, and the path then
    // decides hits.
    GXRegion mixed(RectF(100, 100, 10, 10));
    EXPECT_EQ(mixed.MakeRegionFromPath(&circle), S_OK);
    EXPECT_EQ(boundsOf(mixed), RectF(100, 100, 10, 10));
    EXPECT_FALSE(mixed.IsVisible(PointF(105, 105)));
    EXPECT_TRUE(mixed.IsVisible(PointF(5, 5)));
    // A null path is refused and the existing path stays: the copy made next still hits (5, 5).
    EXPECT_EQ(mixed.MakeRegionFromPath(nullptr), E_INVALIDARG);

    const GXRegion copy(mixed);
    // Empties both rectangles and path. The copy must keep its own of each, so it is checked after
    // its source was cleared.
    mixed.MakeEmpty();
    EXPECT_TRUE(mixed.IsEmpty());
    EXPECT_EQ(boundsOf(mixed), RectF(0, 0, 0, 0));
    EXPECT_FALSE(copy.IsEmpty());
    EXPECT_EQ(boundsOf(copy), RectF(100, 100, 10, 10));
    EXPECT_TRUE(copy.IsVisible(PointF(5, 5)));

    mixed = copy;
    EXPECT_EQ(boundsOf(mixed), RectF(100, 100, 10, 10));
    EXPECT_TRUE(GXRegion().IsEmpty());
    EXPECT_EQ(copy.GetBounds(nullptr), E_INVALIDARG);
}

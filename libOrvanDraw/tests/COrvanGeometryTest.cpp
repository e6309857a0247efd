/*
 * Checks the static geometry helpers of COrvanGeometry against hand-worked points and, for the
 * farthest end points of a polygon, against a plain search over all pairs. Many tests walk a table
 * of cases and stream the points into the failure message, so that a failing row can be told from
 * the others. Points near a boundary often come in pairs, one just inside and one just outside, to
 * pin down which bounds count.
 */
#include "COrvanGeometry.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <random>

// Printed by GoogleTest in failure messages.
inline std::ostream& operator<<(std::ostream& out, const PointF& p)
{
    return out << '(' << p.X << ", " << p.Y << ')';
}

namespace {

typedef COrvanGeometry G;

void fill(G::PointArray& array, std::initializer_list<PointF> points)
{
    for (const PointF& point : points)
        array.Add(point);
}

// The corners run clockwise on a screen with y downward, and the edge from the last corner back to
// the first is implied, not stored as a fifth point.
const std::initializer_list<PointF> kSquare = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };

struct PointCase {
    PointF p;
    bool expected;
};

TEST(COrvanGeometryTest, PointOnLineAllowsHalfTheWidthAcrossAndExcludesUpperBounds)
{
    // Across a 45 degree segment the vertical allowance is 1 / sin 45.
    const PointCase cases[] = {
        { { 5, 6.4f }, true },
        { { 5, 6.5f }, false },
        { { 5, 3.6f }, true },
        { { 5, 3.5f }, false },
        { { 10.99f, 10.99f }, true },
        { { 11, 11 }, false },
        { { -1, -1 }, true },
        { { -1.01f, -1.01f }, false },
    };
    // Width 2 means 1 to either side. Across the diagonal that is 1 / 0.707 = 1.414 measured
    // vertically, so y = 6.4 at x = 5 is in and 6.5 is out; along it the box grows to -1 .. 11,
    // with -1 counted and 11 not.
    for (const PointCase& c : cases)
        EXPECT_EQ(G::PointOnLine(c.p, { 0, 0 }, { 10, 10 }, 2), c.expected) << c.p;

    // Axis-parallel segments are decided by the grown box alone.
    EXPECT_TRUE(G::PointOnLine({ 5, 0.99f }, { 0, 0 }, { 10, 0 }, 2));
    EXPECT_FALSE(G::PointOnLine({ 5, 1 }, { 0, 0 }, { 10, 0 }, 2));
    EXPECT_TRUE(G::PointOnLine({ 5, -1 }, { 0, 0 }, { 10, 0 }, 2));
    EXPECT_FALSE(G::PointOnLine({ 5, -1.01f }, { 0, 0 }, { 10, 0 }, 2));
    EXPECT_FALSE(G::PointOnLine({ 11, 0 }, { 0, 0 }, { 10, 0 }, 2));
}

TEST(COrvanGeometryTest, CircleTouchesAxisParallelSegments)
{
    struct Case {
        PointF s, e, c;
        float r;
        bool expected;
    } const cases[] = {
        { { 0, 0 }, { 10, 0 }, { 5, 2 }, 2, true }, // tangent from above
        { { 0, 0 }, { 10, 0 }, { 5, 2.1f }, 2, false },
        { { 0, 0 }, { 10, 0 }, { 11, 0 }, 2, true }, // near the end point
        { { 0, 0 }, { 10, 0 }, { 12, 0 }, 2, false }, // exactly r from the end
        { { 0, 0 }, { 0, 10 }, { 1, 5 }, 1, true }, { { 0, 0 }, { 0, 10 }, { 1.5f, 5 }, 1, false },
        { { 0, 10 }, { 0, 0 }, { 0, 5 }, 1, false }, // not reordered
    };
    // A distance of exactly r counts across the segment but not beyond its end, where center 12
    // with radius 2 just reaches 10. The last row gives the ends from larger to smaller and
    // expects no hit, even though the center lies on the segment.
    for (const Case& c : cases)
        EXPECT_EQ(G::DoesCircleTouchHorzOrVertLineSegment(c.s, c.e, c.c, c.r), c.expected) << c.c;
}

TEST(COrvanGeometryTest, EllipseAndCircleCountTheirBoundary)
{
    EXPECT_TRUE(G::PointInEllipse({ 10, 0 }, 20, 10));
    EXPECT_TRUE(G::PointInEllipse({ 0, 5 }, 20, 10));
    EXPECT_FALSE(G::PointInEllipse({ 0, 5.1f }, 20, 10));
    // Inside the bounding box but not the ellipse: with half axes 10 and 5, 64 / 100 + 16 / 25 =
    // 1.28, which is above 1.
    EXPECT_FALSE(G::PointInEllipse({ 8, 4 }, 20, 10));
    EXPECT_TRUE(G::PointInCircle({ 3, 4 }, { 0, 0 }, 5));
    EXPECT_FALSE(G::PointInCircle({ 3, 4.1f }, { 0, 0 }, 5));
}

TEST(COrvanGeometryTest, IsToTheLeftCountsWithYGrowingUpward)
{
    struct Case {
        PointF a, b, p;
        bool expected;
    } const cases[] = {
        { { 0, 0 }, { 0, 10 }, { -1, 5 }, true },
        { { 0, 0 }, { 0, 10 }, { 1, 5 }, false },
        { { 0, 10 }, { 0, 0 }, { 1, 5 }, true },
        { { 0, 0 }, { 10, 0 }, { 5, 1 }, true },
        { { 0, 0 }, { 10, 0 }, { 5, -1 }, false },
        { { 10, 0 }, { 0, 0 }, { 5, -1 }, true },
        { { 0, 0 }, { 10, 0 }, { 5, 0 }, true }, // on the line
        { { 0, 0 }, { 10, 10 }, { 2, 8 }, true },
        { { 0, 0 }, { 10, 10 }, { 8, 2 }, false },
        { { 10, 10 }, { 0, 0 }, { 8, 2 }, true },
        { { 0, 10 }, { 10, 0 }, { 8, 8 }, true },
        { { 0, 10 }, { 10, 0 }, { 2, 2 }, false },
        { { 10, 0 }, { 0, 10 }, { 2, 2 }, true },
    };
    // The expected values follow the sign of the cross product (b - a) x (p - a), with 0 counted
    // as left. For a = (0, 0), b = (10, 10), p = (2, 8) it is 10 * 8 - 10 * 2 = 60, so true;
    // swapping a and b flips the sign.
    for (const Case& c : cases)
        EXPECT_EQ(G::IsToTheLeft(c.a, c.b, c.p), c.expected) << c.a << c.b << c.p;
}

TEST(COrvanGeometryTest, AreColinearOnlyBeyondTheSecondPoint)
{
    struct Case {
        PointF a, b, p;
        bool expected;
    } const cases[] = {
        { { 0, 0 }, { 10, 0 }, { 15, 0 }, true },
        { { 0, 0 }, { 10, 0 }, { 10, 0 }, true },
        { { 0, 0 }, { 10, 0 }, { 5, 0 }, false }, // on a's side of b
        { { 0, 0 }, { 10, 0 }, { 15, 0.5f }, false },
        { { 0, 0 }, { 10, 0 }, { 15, 0.4f }, true },
        { { 0, 0 }, { 0, -10 }, { 0, -20 }, true }, // steep, upward
        { { 0, 0 }, { 0, -10 }, { 0, -5 }, false },
        { { 0, 0 }, { 10, 10 }, { 20, 20.49f }, true },
    };
    // The tolerance is 0.5. The point b itself passes, but (5, 0) fails although it lies exactly
    // on the line, because it has not reached b.
    for (const Case& c : cases)
        EXPECT_EQ(G::AreColinear(c.a, c.b, c.p, 0.5f), c.expected) << c.a << c.b << c.p;
    // Both tolerance bounds are strict.
    EXPECT_FALSE(G::AreColinear({ 0, 0 }, { 10, 0 }, { 15, 0.5f }, 0.5f));
}

TEST(COrvanGeometryTest, IsBetweenIsTheLensOfTheTwoPoints)
{
    EXPECT_TRUE(G::IsBetween({ 5, 0 }, { 0, 0 }, { 10, 0 }));
    EXPECT_TRUE(G::IsBetween({ 5, 3 }, { 0, 0 }, { 10, 0 }));
    EXPECT_TRUE(G::IsBetween({ 0, 0 }, { 0, 0 }, { 10, 0 }));
    EXPECT_FALSE(G::IsBetween({ 11, 0 }, { 0, 0 }, { 10, 0 }));
    // Neither distance may exceed the 10 between the two points: (5, 9) is sqrt(106) = 10.3 from
    // each, while (5, 3) above is only 5.83 away.
    EXPECT_FALSE(G::IsBetween({ 5, 9 }, { 0, 0 }, { 10, 0 }));
}

TEST(COrvanGeometryTest, LineIntersectionLeavesOutputUnchangedForParallelLines)
{
    // A value that none of the crossings has, so a write by a call that returns false would show.
    PointF out(-7, -7);
    EXPECT_TRUE(G::PointOfLineIntersection(PointF(0, 0), PointF(10, 10), PointF(0, 10), PointF(10, 0), out));
    EXPECT_EQ(out, PointF(5, 5));
    // Lines, not segments: the crossing may lie outside both.
    EXPECT_TRUE(G::PointOfLineIntersection(SizeF(1, 0), { 0, 2 }, SizeF(0, 1), { 7, 0 }, out));
    EXPECT_EQ(out, PointF(7, 2));

    out = PointF(-7, -7);
    EXPECT_FALSE(G::PointOfLineIntersection(PointF(0, 0), PointF(10, 10), PointF(0, 1), PointF(10, 11), out));
    EXPECT_FALSE(G::PointOfLineIntersection(
        PointF(0, 0), PointF(10, 0), PointF(20, 0), PointF(30, 0), out)); // collinear
    // A zero direction describes no line, so no crossing is expected even though both share the
    // point (0, 0).
    EXPECT_FALSE(G::PointOfLineIntersection(SizeF(0, 0), { 0, 0 }, SizeF(1, 1), { 0, 0 }, out));
    EXPECT_EQ(out, PointF(-7, -7));
}

TEST(COrvanGeometryTest, SegmentIntersection)
{
    struct Case {
        PointF a, b, c, d;
        bool expected;
        PointF at;
    } const cases[] = {
        { { 0, 0 }, { 10, 10 }, { 0, 10 }, { 10, 0 }, true, { 5, 5 } },
        { { 10, 10 }, { 0, 0 }, { 10, 0 }, { 0, 10 }, true, { 5, 5 } }, // either direction
        { { 0, 0 }, { 4, 4 }, { 0, 10 }, { 10, 0 }, false, {} }, // lines cross beyond a-b
        { { 5, 0 }, { 5, 10 }, { 0, 5 }, { 10, 5 }, true, { 5, 5 } }, // vertical and horizontal
        { { 0, 5 }, { 10, 5 }, { 5, 0 }, { 5, 10 }, true, { 5, 5 } },
        { { 0, 0 }, { 10, 1 }, { 5, 0 }, { 5, 10 }, true, { 5, 0.5f } },
        { { 0, 0 }, { 0, 10 }, { 1, 0 }, { 1, 10 }, false, {} }, // parallel verticals
        { { 0, 0 }, { 10, 10 }, { 0, 1 }, { 10, 11 }, false, {} }, // parallel
        { { 0, 0 }, { 10, 0 }, { 20, -5 }, { 20, 5 }, false, {} }, // boxes apart
    };
    for (const Case& c : cases) {
        PointF out;
        EXPECT_EQ(G::PointOfLineSegmentIntersection(c.a, c.b, c.c, c.d, out), c.expected) << c.a << c.b;
        if (c.expected) {
            EXPECT_NEAR(out.X, c.at.X, 1e-4);
            EXPECT_NEAR(out.Y, c.at.Y, 1e-4);
        }
    }
}

TEST(COrvanGeometryTest, ConstrainPointToLineSegment)
{
    struct Case {
        PointF p, a, b, expected;
    } const cases[] = {
        { { 4, 2 }, { 0, 0 }, { 4, 2 }, { 4, 2 } },
        { { 10, 0 }, { 0, 0 }, { 10, 0 }, { 10, 0 } },
        { { 3, 9 }, { 0, 10 }, { 0, 0 }, { 0, 9 } },
        { { 3, 20 }, { 0, 10 }, { 0, 0 }, { 0, 10 } },
        { { 3, -5 }, { 0, 10 }, { 0, 0 }, { 0, 0 } },
        { { 5, 7 }, { 10, 0 }, { 0, 0 }, { 5, 0 } },
        { { -5, 7 }, { 10, 0 }, { 0, 0 }, { 0, 0 } },
        { { 0, 10 }, { 0, 0 }, { 10, 10 }, { 5, 5 } }, // projected
        { { -10, 0 }, { 0, 0 }, { 10, 10 }, { 0, 0 } },
        { { 30, 0 }, { 10, 10 }, { 0, 0 }, { 10, 10 } },
    };
    for (const Case& c : cases) {
        // Axis-parallel segments keep their fixed coordinate and clamp the other. On a slanted
        // one, p = (0, 10) against (0, 0) to (10, 10) lies 100 / 200 = 0.5 of the way along,
        // giving (5, 5); (-10, 0) gives -0.5 and is held to the first end.
        const PointF result = G::ConstrainPointToLineSegment(c.p, c.a, c.b);
        EXPECT_NEAR(result.X, c.expected.X, 1e-4) << c.p;
        EXPECT_NEAR(result.Y, c.expected.Y, 1e-4) << c.p;
    }
}

TEST(COrvanGeometryTest, PointInPolygonByNonzeroWinding)
{
    G::PointArray square;
    fill(square, kSquare);
    struct Case {
        PointF p;
        bool withoutEdge, withEdge;
    } const cases[] = {
        { { 5, 5 }, true, true },
        { { 0, 5 }, false, true }, // left edge
        { { 10, 5 }, true, true }, // right edge
        { { 15, 5 }, false, false },
        { { 5, -0.2f }, false, true }, // within half a pixel of the top edge
        { { 5, -1 }, false, false },
    };
    // Without the edge flag the left edge is out and the right one in. The flag also takes in
    // points close to an edge, here 0.2 above the top one but not 1 above.
    for (const Case& c : cases) {
        EXPECT_EQ(G::IsPointInPolygon(&square, c.p, false), c.withoutEdge) << c.p;
        EXPECT_EQ(G::IsPointInPolygon(&square, c.p, true), c.withEdge) << c.p;
    }

    // Twice around: winding number 2, inside (an odd-even rule says out).
    G::PointArray twice;
    // This call and the loop after it append the same corners, so the outline passes round the
    // center twice in the same direction and the windings add up instead of canceling.
    fill(twice, kSquare);
    for (const PointF& point : kSquare)
        twice.Add(point);
    EXPECT_TRUE(G::IsPointInPolygon(&twice, { 5, 5 }, false));

    G::PointArray empty;
    EXPECT_FALSE(G::IsPointInPolygon(&empty, { 0, 0 }, true));
    EXPECT_FALSE(G::IsPointInPolygon(nullptr, { 0, 0 }, true));
}

TEST(COrvanGeometryTest, PointOnPolygonEdge)
{
    G::PointArray square;
    fill(square, kSquare);
    EXPECT_TRUE(G::IsPointOnPolygonEdge(&square, { 0, 5 })); // the closing edge
    EXPECT_TRUE(G::IsPointOnPolygonEdge(&square, { 5, 0 }));
    EXPECT_FALSE(G::IsPointOnPolygonEdge(&square, { 5, 5 }));
    G::PointArray single;
    fill(single, { { 3, 3 } });
    // One point forms no edge, so even the point itself is not on one.
    EXPECT_FALSE(G::IsPointOnPolygonEdge(&single, { 3, 3 }));
    EXPECT_FALSE(G::IsPointOnPolygonEdge(nullptr, { 3, 3 }));
}

TEST(COrvanGeometryTest, PolygonOrientationAndDegeneracy)
{
    G::PointArray clockwise;
    fill(clockwise, { { 0, 0 }, { 10, 0 }, { 10, 10 } });
    G::PointArray counter;
    fill(counter, { { 10, 10 }, { 10, 0 }, { 0, 0 } });
    G::PointArray two;
    fill(two, { { 0, 0 }, { 10, 0 } });
    G::PointArray line;
    fill(line, { { 0, 0 }, { 5, 5 }, { 10, 10 } });
    EXPECT_TRUE(G::IsPolygonClockwise(&clockwise));
    EXPECT_FALSE(G::IsPolygonClockwise(&counter));
    EXPECT_TRUE(G::IsPolygonClockwise(&two));
    EXPECT_FALSE(G::IsPolygonClockwise(nullptr));

    EXPECT_TRUE(G::IsPolygonInline(&line));
    EXPECT_TRUE(G::IsPolygonInline(&two));
    EXPECT_FALSE(G::IsPolygonInline(&clockwise));

    G::PointArray one;
    fill(one, { { 1, 1 } });
    G::PointArray tiny;
    fill(tiny, { { 1, 1 }, { 1.5f, 1 }, { 1, 0.5f } });
    EXPECT_FALSE(G::IsTinyPolygon(&one, 1));
    // The points span 0.5 in x and in y, and a span equal to the limit still counts as tiny.
    EXPECT_TRUE(G::IsTinyPolygon(&tiny, 0.5f));
    EXPECT_FALSE(G::IsTinyPolygon(&tiny, 0.4f));
    EXPECT_FALSE(G::IsTinyPolygon(nullptr, 1));
}

TEST(COrvanGeometryTest, IsInPolygonOfAQuadrilateral)
{
    const PointF q[] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    EXPECT_TRUE(G::IsInPolygon(q[0], q[1], q[2], q[3], { 5, 5 }, false));
    // Either orientation.
    EXPECT_TRUE(G::IsInPolygon(q[3], q[2], q[1], q[0], { 5, 5 }, false));
    EXPECT_FALSE(G::IsInPolygon(q[0], q[1], q[2], q[3], { 15, 5 }, true));
    EXPECT_FALSE(G::IsInPolygon(q[0], q[1], q[2], q[3], { 5, -0.3f }, false));
    EXPECT_TRUE(G::IsInPolygon(q[0], q[1], q[2], q[3], { 5, -0.3f }, true));
}

TEST(COrvanGeometryTest, IntersectPolygonWithASegment)
{
    const PointF q[] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    struct Case {
        PointF a, b;
        int expected;
        PointF out1, out2;
    } const cases[] = {
        { { -1, 0.5f }, { 2, 0.5f }, 4, { 0, 0.5f }, { 1, 0.5f } },
        { { 2, 0.5f }, { -1, 0.5f }, 4, { 1, 0.5f }, { 0, 0.5f } }, // ordered from a
        { { 0.5f, 0.5f }, { 2, 0.5f }, 1, { 1, 0.5f }, {} },
        { { -1, 0.5f }, { 0.5f, 0.5f }, 2, { 0, 0.5f }, {} },
        { { 0.2f, 0.5f }, { 0.8f, 0.5f }, 3, {}, {} },
        { { 2, 2 }, { 3, 3 }, 0, {}, {} },
    };
    for (const Case& c : cases) {
        PointF out1(-9, -9);
        PointF out2(-9, -9);
        // The result tells where the ends lie: 0 for no contact, 1 for a inside and b outside, 2
        // for the reverse, 3 for both inside and 4 for a segment passing right through. With 4,
        // out1 is the crossing nearer a.
        EXPECT_EQ(G::IntersectPolygon(q[0], q[1], q[2], q[3], c.a, c.b, out1, out2), c.expected)
            << c.a << c.b;
        if (c.expected == 1 || c.expected == 2 || c.expected == 4) {
            EXPECT_EQ(out1, c.out1) << c.a << c.b;
        }
        if (c.expected == 4) {
            EXPECT_EQ(out2, c.out2) << c.a << c.b;
        }
        if (c.expected == 3) {
            EXPECT_EQ(out1, PointF(-9, -9));
            EXPECT_EQ(out2, PointF(-9, -9));
        }
    }
}

TEST(COrvanGeometryTest, RotationsTurnClockwiseOnTheScreen)
{
    PointF p(10, 0);
    G::RotatePointAroundPoint(p, { 0, 0 }, 90);
    EXPECT_NEAR(p.X, 0, 1e-5);
    EXPECT_NEAR(p.Y, 10, 1e-5);

    G::PointArray points;
    fill(points, { { 2, 1 }, { 1, 2 } });
    G::RotatePointsAroundPoint(points, { 1, 1 }, 180);
    EXPECT_NEAR(points[0].X, 0, 1e-5);
    EXPECT_NEAR(points[0].Y, 1, 1e-5);
    EXPECT_NEAR(points[1].X, 1, 1e-5);
    EXPECT_NEAR(points[1].Y, 0, 1e-5);

    float c;
    float s;
    // The angle is in degrees: the sine of 30 is 0.5.
    G::CalculateCosAndSin(30, c, s);
    EXPECT_NEAR(s, 0.5f, 1e-6);
}

TEST(COrvanGeometryTest, ReplacingDegeneratePolygons)
{
    G::PointArray square;
    fill(square, kSquare);
    G::ReplacePolygonWithDot(&square);
    ASSERT_EQ(square.GetCount(), 1u);
    EXPECT_EQ(square[0], PointF(5, 5));

    G::PointArray one;
    fill(one, { { 3, 4 } });
    G::ReplacePolygonWithDot(&one);
    ASSERT_EQ(one.GetCount(), 1u);
    EXPECT_EQ(one[0], PointF(3, 4));

    // The first pair at the largest distance, in index order.
    G::PointArray line;
    fill(line, { { 5, 5 }, { 0, 0 }, { 10, 10 }, { 2, 2 } });
    // (0, 0) to (10, 10) has squared distance 200, against 50 from (5, 5) to either; the result
    // keeps the index order of the two points.
    G::ReplacePolygonWithEndPoints(&line);
    ASSERT_EQ(line.GetCount(), 2u);
    EXPECT_EQ(line[0], PointF(0, 0));
    EXPECT_EQ(line[1], PointF(10, 10));

    G::PointArray same;
    fill(same, { { 3, 3 }, { 3, 3 }, { 3, 3 } });
    // Equal points have no distance above 0, so no pair is chosen and two default points are
    // expected instead of (3, 3).
    G::ReplacePolygonWithEndPoints(&same);
    ASSERT_EQ(same.GetCount(), 2u);
    EXPECT_EQ(same[0], PointF(0, 0));
    EXPECT_EQ(same[1], PointF(0, 0));

    G::PointArray two;
    fill(two, { { 1, 1 }, { 2, 2 } });
    G::ReplacePolygonWithEndPoints(&two);
    EXPECT_EQ(two.GetCount(), 2u);
    G::ReplacePolygonWithDot(nullptr);
    G::ReplacePolygonWithEndPoints(nullptr);
}

// The plain search over all pairs the end points are defined by.
void EndPointsByAllPairs(const G::PointArray& polygon, PointF& first, PointF& second)
{
    // Starting from 0 with a strict comparison keeps the first of tied pairs and leaves both
    // outputs at the default point when no distance is above 0.
    float best = 0;
    first = PointF();
    second = PointF();
    for (size_t i = 0; i < polygon.GetCount(); ++i) {
        for (size_t j = i + 1; j < polygon.GetCount(); ++j) {
            // Must stay in float: in double, pairs that tie after float rounding could differ, and
            // another pair would win.
            const float dx = polygon[i].X - polygon[j].X;
            const float dy = polygon[i].Y - polygon[j].Y;
            // A distance involving NaN fails this test, so such points are never chosen; an
            // infinite one wins and cannot be beaten, not even by another infinity.
            if (dx * dx + dy * dy > best) {
                best = dx * dx + dy * dy;
                first = polygon[i];
                second = polygon[j];
            }
        }
    }
}

bool SameBits(PointF a, PointF b)
{
    // Compares bytes because == treats 0.0 and -0.0 as equal, and the signed zeros case needs to
    // tell them apart.
    return std::memcmp(&a.X, &b.X, sizeof(float)) == 0 && std::memcmp(&a.Y, &b.Y, sizeof(float)) == 0;
}

TEST(COrvanGeometryTest, EndPointsAgreeWithTheSearchOverAllPairs)
{
    // A fixed seed repeats the same data on each run. The random cases share this one generator,
    // so adding or resizing one changes the points of those after it.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-500, 500);
    std::uniform_int_distribution<int> small(-3, 3);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<PointF(int)> point;
        int count;
    };
    // Besides plain random data the rows force duplicates and ties, and values at the limits of
    // float. The minute points span at most 4.9e-24, whose square rounds to 0 in float, so both
    // outputs stay default; the huge ones lie 6e19 apart, whose square 3.6e39 overflows to
    // infinity, so the first such pair wins.
    const Case cases[] = {
        { "random", [&](int) { return PointF(coordinate(random), coordinate(random)); }, 2000 },
        { "collinear", [](int i) { return PointF(0.5f * float(i % 977), 2.0f + 0.25f * float(i % 977)); },
            3000 },
        { "on a grid, many ties", [&](int) { return PointF(float(small(random)), float(small(random))); },
            500 },
        { "square corners repeated",
            [](int i) { return PointF(i % 4 == 1 || i % 4 == 2 ? 10.0f : 0.0f, i % 4 >= 2 ? 10.0f : 0.0f); },
            40 },
        { "circle",
            [](int i) {
                // 2000 steps of 0.0123 radians go round almost four times, so many pairs lie close
                // to the full diameter of 200 and rounding can decide between them.
                return PointF(float(100 * std::cos(i * 0.0123)), float(100 * std::sin(i * 0.0123)));
            },
            2000 },
        { "two tight clusters",
            [&](int i) {
                // The offset within a cluster is at most 0.0005 against 1000 between clusters, so
                // a great many pairs come close to the largest distance.
                return PointF(
                    (i % 2 ? 1000.0f : 0.0f) + coordinate(random) * 1e-6f, coordinate(random) * 1e-6f);
            },
            600 },
        { "all equal", [](int) { return PointF(3, 3); }, 50 },
        { "signed zeros", [](int i) { return PointF(i % 3 ? 0.0f : -0.0f, i % 2 ? -0.0f : 1.0f); }, 30 },
        { "minute", [](int i) { return PointF(float(i) * 1e-25f, 0); }, 50 },
        { "huge", [](int i) { return PointF(i % 2 ? 3e19f : -3e19f, float(i)); }, 50 },
        { "not numbers", [&](int i) { return i % 7 ? PointF(coordinate(random), 0) : PointF(nan, 1); }, 200 },
        { "infinite", [&](int i) { return i == 50 ? PointF(inf, 0) : PointF(coordinate(random), 0); }, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::PointArray polygon;
        for (int i = 0; i < c.count; ++i)
            polygon.Add(c.point(i));
        PointF first;
        PointF second;
        // Runs first, because the next call overwrites the polygon with its result.
        EndPointsByAllPairs(polygon, first, second);
        G::ReplacePolygonWithEndPoints(&polygon);
        ASSERT_EQ(polygon.GetCount(), 2u);
        EXPECT_TRUE(SameBits(polygon[0], first)) << polygon[0] << " " << first;
        EXPECT_TRUE(SameBits(polygon[1], second)) << polygon[1] << " " << second;
    }
}

} // namespace

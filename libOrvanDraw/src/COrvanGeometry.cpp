/*
 * Answers hit-test, intersection and orientation questions in float arithmetic and rewrites points
 * or polygons in place. The line tests treat vertical and horizontal cases before they divide by a
 * slope. The polygon functions build on them: edge hits walk the closed outline through
 * PointOnLine, and the four-corner tests combine IsToTheLeft with segment intersection. No state
 * is kept between calls, so results travel through return values, reference parameters and the
 * caller's array.
 */
#include "COrvanGeometry.h"
#include "FarthestPointPair.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr float kTolerance = 0.0001f;

bool nearlyEqual(float a, float b)
{
    return std::fabs(a - b) < kTolerance;
}

// Left squared to spare the root; callers compare it with a squared radius or another squared
// distance.
float squaredDistance(PointF a, PointF b)
{
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

// The sum whose sign tells the orientation and whose size the area.
float orientationSum(const COrvanGeometry::PointArray& polygon)
{
    const size_t n = polygon.GetCount();
    float sum = 0;
    for (size_t i = 1; i <= n; ++i) {
        const PointF& previous = polygon[i - 1];
        // The modulo wraps the last step to point 0, which closes the outline.
        const PointF& current = polygon[i % n];
        // Adds up to twice the signed area. The square (0,0), (10,0), (10,10), (0,10) gains (10 +
        // 10) * (10 - 0) = 200 on its third edge and 0 on the others: area 100, positive,
        // clockwise with y down.
        sum += (previous.Y + current.Y) * (previous.X - current.X);
    }
    return sum;
}

} // namespace

bool COrvanGeometry::PointOnLine(PointF p, PointF a, PointF b, int width)
{
    const float h = static_cast<float>(width) * 0.5f;
    const float minX = std::min(a.X, b.X);
    const float maxX = std::max(a.X, b.X);
    const float minY = std::min(a.Y, b.Y);
    const float maxY = std::max(a.Y, b.Y);
    if (!(minX - h <= p.X && p.X < maxX + h && minY - h <= p.Y && p.Y < maxY + h))
        return false;
    // For an upright or level segment the grown box is already the whole answer, and leaving here
    // keeps the slope below from dividing by zero.
    if (nearlyEqual(a.X, b.X) || nearlyEqual(a.Y, b.Y))
        return true;
    const float m = (b.Y - a.Y) / (b.X - a.X);
    const float c = a.Y - a.X * m;
    const float v = p.Y - m * p.X;
    // The vertical allowance that amounts to a perpendicular distance of h.
    const float theta = static_cast<float>(std::atan((maxX - minX) / (maxY - minY)));
    // For (0,0)-(10,10) and width 2, h is 1, theta 45 degrees and d about 1.41. The point (5,6)
    // has v = 1 and is a hit, its true distance being about 0.71.
    const float d = static_cast<float>(double(h) / std::sin(double(theta)));
    return c - d <= v && v <= c + d;
}

bool COrvanGeometry::DoesCircleTouchHorzOrVertLineSegment(PointF s, PointF e, PointF c, float r)
{
    if (squaredDistance(c, s) < r * r || squaredDistance(c, e) < r * r)
        return true;
    // Differing X values mark the segment as horizontal; anything else, a zero-length one
    // included, is handled as vertical.
    if (std::fabs(s.X - e.X) >= kTolerance)
        return std::fabs(c.Y - s.Y) <= r && s.X <= c.X && c.X <= e.X;
    return std::fabs(c.X - s.X) <= r && s.Y <= c.Y && c.Y <= e.Y;
}

bool COrvanGeometry::PointInEllipse(PointF p, float w, float h)
{
    const float a = (w / 2) * (w / 2);
    const float b = (h / 2) * (h / 2);
    // The ellipse equation multiplied through by a * b, so nothing is divided. With w = 4 and h =
    // 2, the point (2,0) gives 4 * 1 + 0 - 4 = 0 and lies on the rim, which counts as inside.
    return p.X * p.X * b + p.Y * p.Y * a - a * b <= 0;
}

bool COrvanGeometry::PointInCircle(PointF p, PointF c, float r)
{
    return squaredDistance(c, p) <= r * r;
}

bool COrvanGeometry::IsToTheLeft(PointF a, PointF b, PointF p)
{
    if (nearlyEqual(a.X, b.X))
        return a.Y < b.Y ? p.X <= a.X : a.X <= p.X;
    const float m = (b.Y - a.Y) / (b.X - a.X);
    if (std::fabs(m) < kTolerance)
        return a.X < b.X ? a.Y <= p.Y : p.Y <= a.Y;
    // The X of the line at p's height; direction and slope sign then decide which side is left.
    // For (0,0) to (10,10) and p = (2,6), xl is 6 and 2 <= 6 means left. On the y-down surface
    // that side appears on the right.
    const float xl = (p.Y - (a.Y - a.X * m)) / m;
    if (a.X < b.X)
        return m >= 0 ? p.X <= xl : xl <= p.X;
    return m >= 0 ? xl <= p.X : p.X <= xl;
}

bool COrvanGeometry::AreColinear(PointF a, PointF b, PointF p, float tol)
{
    float e;
    // Working along the longer axis keeps the slope within -1 to 1. If a equals b the slope is
    // 0/0, a NaN that fails both final comparisons, so the result is false.
    if (std::fabs(a.X - b.X) <= std::fabs(a.Y - b.Y)) {
        if ((b.Y < a.Y && b.Y < p.Y) || (a.Y < b.Y && p.Y < b.Y))
            return false;
        e = p.X - ((b.X - a.X) / (b.Y - a.Y)) * (p.Y - b.Y) - b.X;
    } else {
        if ((b.X < a.X && b.X < p.X) || (a.X < b.X && p.X < b.X))
            return false;
        // The deviation is taken along Y, not across the line. For (0,0), (10,2) and p = (20,5) it
        // is 5 - 0.2 * 10 - 2 = 1.
        e = p.Y - ((b.Y - a.Y) / (b.X - a.X)) * (p.X - b.X) - b.Y;
    }
    return -tol < e && e < tol;
}

bool COrvanGeometry::IsBetween(PointF p, PointF a, PointF b)
{
    const float ab = squaredDistance(a, b);
    // Wider than the segment itself: with a = (0,0) and b = (10,0), the point (5,8) passes because
    // 89 <= 100.
    return squaredDistance(a, p) <= ab && squaredDistance(b, p) <= ab;
}

bool COrvanGeometry::PointOfLineIntersection(SizeF d1, PointF p1, SizeF d2, PointF p2, PointF& out)
{
    const float k1 = -d1.Height * p1.X + d1.Width * p1.Y;
    const float k2 = -d2.Height * p2.X + d2.Width * p2.Y;
    // The cross product of the directions, 0 when they are parallel or one has no length. For y =
    // 2 with direction (1,0) and x = 3 with direction (0,1), det is 1, k1 is 2, k2 is -3 and the
    // result is (3,2).
    const float det = d1.Width * d2.Height - d1.Height * d2.Width;
    if (std::fabs(det) < kTolerance)
        return false;
    out = PointF((d2.Width * k1 - d1.Width * k2) / det, (d2.Height * k1 - d1.Height * k2) / det);
    return true;
}

bool COrvanGeometry::PointOfLineIntersection(PointF a, PointF b, PointF c, PointF d, PointF& out)
{
    return PointOfLineIntersection(SizeF(b.X - a.X, b.Y - a.Y), a, SizeF(d.X - c.X, d.Y - c.Y), c, out);
}

bool COrvanGeometry::PointOfLineSegmentIntersection(PointF a, PointF b, PointF c, PointF d, PointF& out)
{
    // The box test next and the range test at the end both rely on each segment running from
    // smaller to larger X. The points are copies, so the caller's stay as they were.
    if (a.X > b.X)
        std::swap(a, b);
    if (c.X > d.X)
        std::swap(c, d);
    if (b.X < c.X || d.X < a.X || std::max(a.Y, b.Y) < std::min(c.Y, d.Y)
        || std::max(c.Y, d.Y) < std::min(a.Y, b.Y))
        return false;

    // A vertical segment, if any, goes first.
    const bool abVertical = nearlyEqual(a.X, b.X);
    const bool cdVertical = nearlyEqual(c.X, d.X);
    if (cdVertical && !abVertical) {
        std::swap(a, c);
        std::swap(b, d);
    } else if (cdVertical && abVertical) {
        if (!nearlyEqual(c.X, a.X))
            return false;
        std::swap(a, c);
        std::swap(b, d);
    }

    if (nearlyEqual(a.Y, b.Y)) {
        if (nearlyEqual(c.Y, a.Y)) {
            out = c;
            return true;
        }
        if (nearlyEqual(d.Y, a.Y)) {
            out = d;
            return true;
        }
    }
    if (nearlyEqual(c.X, d.X))
        return false;

    const float m2 = (d.Y - c.Y) / (d.X - c.X);
    const float k2 = c.Y - c.X * m2;
    // Exact equality, because it guards the division for m1. Only the height needs checking: the
    // box test has already placed this X between c.X and d.X.
    if (a.X == b.X) {
        out = PointF(a.X, m2 * a.X + k2);
        return std::min(a.Y, b.Y) <= out.Y && out.Y <= std::max(a.Y, b.Y);
    }
    const float m1 = (b.Y - a.Y) / (b.X - a.X);
    if (std::fabs(m1 - m2) < kTolerance)
        return false;
    const float k1 = a.Y - a.X * m1;
    // Where both line equations agree. For (0,0)-(4,4) and (0,4)-(4,0), m1 = 1, k1 = 0, m2 = -1
    // and k2 = 4 give x = 4 / 2 = 2.
    const float x = (k2 - k1) / (m1 - m2);
    if (a.X <= x && c.X <= x && x <= b.X && x <= d.X) {
        out = PointF(x, k1 + m1 * x);
        return true;
    }
    return false;
}

PointF COrvanGeometry::ConstrainPointToLineSegment(PointF p, PointF a, PointF b)
{
    if (nearlyEqual(a.X, b.X)) {
        if (a.Y > b.Y)
            std::swap(a, b);
        if (p.Y < a.Y)
            return a;
        if (p.Y > b.Y)
            return b;
        return PointF(a.X, p.Y);
    }
    if (a.X > b.X)
        std::swap(a, b);
    if (nearlyEqual(a.Y, b.Y)) {
        if (p.X < a.X)
            return a;
        if (p.X > b.X)
            return b;
        return PointF(p.X, b.Y);
    }
    const float m = (b.Y - a.Y) / (b.X - a.X);
    const float k = a.Y - m * a.X;
    // The foot of the perpendicular from p, which needs a slope other than 0, hence the separate
    // level case above. For (0,0)-(10,10) and p = (0,4), x is (4 + 0 - 0) / 2 = 2, giving (2,2). A
    // foot past either end snaps to that end.
    const float x = (p.Y + p.X / m - k) / (m + 1 / m);
    if (x < a.X)
        return a;
    if (x > b.X)
        return b;
    return PointF(x, m * x + k);
}

bool COrvanGeometry::IsPointOnPolygonEdge(PointArray* polygon, PointF p)
{
    if (!polygon || polygon->GetCount() < 2)
        return false;
    const size_t n = polygon->GetCount();
    // Starting from the last point makes the closing edge the first one tested.
    PointF start = (*polygon)[n - 1];
    for (size_t i = 0; i < n; ++i) {
        const PointF end = (*polygon)[i];
        // Width 1 lets a point count up to half a unit from the edge.
        if (PointOnLine(p, start, end, 1))
            return true;
        start = end;
    }
    return false;
}

bool COrvanGeometry::IsPointInPolygon(PointArray* polygon, PointF p, bool includeEdge)
{
    if (!polygon || polygon->GetCount() == 0)
        return false;
    const size_t n = polygon->GetCount();
    int winding = 0;
    PointF s = (*polygon)[n - 1];
    for (size_t i = 0; i < n; ++i) {
        const PointF e = (*polygon)[i];
        // The same <= on both ends gives a vertex one fixed side, so two edges meeting there are
        // not both counted for a line passing through it. Level edges never pass.
        if ((p.Y <= s.Y) != (p.Y <= e.Y)) {
            float xi = s.X;
            // The exact crossing matters only when p.X lies between the ends; otherwise both ends
            // are on the same side and s.X decides as well.
            if ((p.X <= s.X) != (p.X <= e.X))
                xi = e.X - (e.Y - p.Y) * (s.X - e.X) / (s.Y - e.Y);
            if (p.X <= xi)
                winding += p.Y <= s.Y ? -1 : 1;
        }
        s = e;
    }
    if (winding != 0)
        return true;
    // includeEdge can only add points, those within half a unit of an edge.
    return includeEdge && IsPointOnPolygonEdge(polygon, p);
}

bool COrvanGeometry::IsPolygonClockwise(PointArray* polygon)
{
    if (!polygon)
        return false;
    if (polygon->GetCount() < 3)
        return true;
    // A polygon whose sum is 0 also reports clockwise.
    return orientationSum(*polygon) >= 0;
}

bool COrvanGeometry::IsPolygonInline(PointArray* polygon)
{
    if (!polygon)
        return false;
    if (polygon->GetCount() < 3)
        return true;
    // The limit applies to twice the area, and the sum is signed, so lobes wound in opposite
    // directions cancel out.
    return std::fabs(orientationSum(*polygon)) < kTolerance;
}

bool COrvanGeometry::IsTinyPolygon(PointArray* polygon, float tol)
{
    if (!polygon || polygon->GetCount() < 2)
        return false;
    float minX = (*polygon)[0].X;
    float maxX = minX;
    float minY = (*polygon)[0].Y;
    float maxY = minY;
    for (size_t i = 1; i < polygon->GetCount(); ++i) {
        const PointF& point = (*polygon)[i];
        minX = std::min(minX, point.X);
        maxX = std::max(maxX, point.X);
        minY = std::min(minY, point.Y);
        maxY = std::max(maxY, point.Y);
    }
    // The widest pair apart decides for every pair.
    return maxX - minX <= tol && maxY - minY <= tol;
}

bool COrvanGeometry::IsInPolygon(PointF q0, PointF q1, PointF q2, PointF q3, PointF p, bool includeEdge)
{
    const bool l0 = IsToTheLeft(q0, q1, p);
    const bool l1 = IsToTheLeft(q1, q2, p);
    const bool l2 = IsToTheLeft(q2, q3, p);
    const bool l3 = IsToTheLeft(q3, q0, p);
    // Accepting all-left or all-not-left spares the caller from orienting the corners, but it
    // assumes a convex shape with its corners in order around the outline.
    if ((l0 && l1 && l2 && l3) || (!l0 && !l1 && !l2 && !l3))
        return true;
    if (!includeEdge)
        return false;
    PointArray corners;
    corners.Add(q0);
    corners.Add(q1);
    corners.Add(q2);
    corners.Add(q3);
    return IsPointOnPolygonEdge(&corners, p);
}

int COrvanGeometry::IntersectPolygon(
    PointF q0, PointF q1, PointF q2, PointF q3, PointF a, PointF b, PointF& out1, PointF& out2)
{
    const bool inA = IsInPolygon(q0, q1, q2, q3, a, false);
    const bool inB = IsInPolygon(q0, q1, q2, q3, b, false);
    if (inA && inB)
        return 3;
    const PointF edges[4][2] = { { q0, q1 }, { q1, q2 }, { q2, q3 }, { q3, q0 } };
    int hits = 0;
    for (const auto& edge : edges) {
        // The second slot is in use once one hit is stored, so later failed tests cannot overwrite
        // out1. After a single hit only out1 is meaningful, and after none neither is.
        PointF& slot = hits == 0 ? out1 : out2;
        if (!PointOfLineSegmentIntersection(edge[0], edge[1], a, b, slot))
            continue;
        if (++hits == 2) {
            // Leaving through a corner touches two edges: from (5,5) to (15,15) in a square of
            // side 10 at the origin, both hits are (10,10), and the result is still 1.
            if (inA)
                return 1;
            if (inB)
                return 2;
            // Hits arrive in edge order, not along the segment. From (-5,5) to (15,5) through that
            // square, the edge at X = 10 is found before the one at X = 0, so they are swapped.
            if (squaredDistance(a, out2) < squaredDistance(a, out1))
                std::swap(out1, out2);
            return 4;
        }
    }
    if (hits == 0)
        return 0;
    return inA ? 1 : 2;
}

void COrvanGeometry::CalculateCosAndSin(float degrees, float& cosOut, float& sinOut)
{
    // The angle is rounded to float, so 90 degrees gives a tiny cosine rather than exactly 0;
    // compare rotated points with a tolerance.
    const float radians = degrees * 3.1415927f / 180.0f;
    cosOut = static_cast<float>(std::cos(double(radians)));
    sinOut = static_cast<float>(std::sin(double(radians)));
}

void COrvanGeometry::RotatePointAroundPoint(PointF& p, PointF c, float cosA, float sinA)
{
    const float dx = p.X - c.X;
    const float dy = p.Y - c.Y;
    // A quarter turn takes (1,0) around the origin to (0,1), which is downward on the surface.
    p = PointF(c.X + dx * cosA - dy * sinA, c.Y + dx * sinA + dy * cosA);
}

void COrvanGeometry::RotatePointAroundPoint(PointF& p, PointF c, float degrees)
{
    float cosA;
    float sinA;
    CalculateCosAndSin(degrees, cosA, sinA);
    RotatePointAroundPoint(p, c, cosA, sinA);
}

void COrvanGeometry::RotatePointsAroundPoint(PointArray& points, PointF c, float degrees)
{
    float cosA;
    float sinA;
    // Computed once, so all points turn by identical factors.
    CalculateCosAndSin(degrees, cosA, sinA);
    for (size_t i = 0; i < points.GetCount(); ++i)
        RotatePointAroundPoint(points[i], c, cosA, sinA);
}

void COrvanGeometry::ReplacePolygonWithDot(PointArray* polygon)
{
    if (!polygon || polygon->GetCount() < 2)
        return;
    const size_t n = polygon->GetCount();
    float sumX = 0;
    float sumY = 0;
    for (size_t i = 0; i < n; ++i) {
        sumX += (*polygon)[i].X;
        sumY += (*polygon)[i].Y;
    }
    // The mean of the vertices, not the centre of the area: (0,0), (0,0), (6,0) gives (2,0). It
    // must be ready before RemoveAll discards the points.
    const PointF dot(sumX / static_cast<float>(n), sumY / static_cast<float>(n));
    polygon->RemoveAll();
    polygon->InsertAt(0, dot);
}

void COrvanGeometry::ReplacePolygonWithEndPoints(PointArray* polygon)
{
    if (!polygon || polygon->GetCount() < 3)
        return;
    size_t i = 0;
    size_t j = 0;
    PointF first;
    PointF second;
    if (FindFarthestPointPair(polygon->GetData(), polygon->GetCount(), i, j)) {
        // Copied out because the indices mean nothing once the array is emptied. If the search
        // reports no pair, both points keep their default of (0,0).
        first = (*polygon)[i];
        second = (*polygon)[j];
    }
    polygon->RemoveAll();
    polygon->InsertAt(0, first);
    polygon->InsertAt(1, second);
}

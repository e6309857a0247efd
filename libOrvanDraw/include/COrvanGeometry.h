#pragma once

// Plane geometry for page objects on the y-down page surface: hit tests of
// points against segments, circles, ellipses and polygons, left-of tests,
// intersections, polygon orientation and degeneracy, rotations, and the
// reduction of degenerate polygons. Values equal within 0.0001 count as
// equal; a point on a boundary counts as inside unless a function says
// otherwise.

#include "CAtlArray.h"
#include "PointF.h"
#include "SizeF.h"

class COrvanGeometry {
public:
    typedef CAtlArray<PointF, CElementTraits<PointF>> PointArray;

    // Within width / 2 of the segment a-b, measured across it. The upper
    // bounds of the segment's box (grown by width / 2) are exclusive.
    static bool PointOnLine(PointF p, PointF a, PointF b, int width);
    // For a horizontal or vertical segment given with s at its smaller
    // coordinate.
    static bool DoesCircleTouchHorzOrVertLineSegment(PointF s, PointF e, PointF c, float r);
    // p relative to the centre of a w x h ellipse.
    static bool PointInEllipse(PointF p, float w, float h);
    static bool PointInCircle(PointF p, PointF c, float r);
    // Left of the directed line a -> b with y growing upward, the line
    // included.
    static bool IsToTheLeft(PointF a, PointF b, PointF p);
    // p continues the ray a -> b at or beyond b, within tol.
    static bool AreColinear(PointF a, PointF b, PointF p, float tol);
    // p lies in the lens between a and b; no collinearity test.
    static bool IsBetween(PointF p, PointF a, PointF b);

    // False, out untouched, for parallel lines.
    static bool PointOfLineIntersection(SizeF d1, PointF p1, SizeF d2, PointF p2, PointF& out);
    static bool PointOfLineIntersection(PointF a, PointF b, PointF c, PointF d, PointF& out);
    // A failed test may leave a partial value in out.
    static bool PointOfLineSegmentIntersection(PointF a, PointF b, PointF c, PointF d, PointF& out);
    static PointF ConstrainPointToLineSegment(PointF p, PointF a, PointF b);

    // Polygons are closed; a null array gives false.
    static bool IsPointOnPolygonEdge(PointArray* polygon, PointF p);
    // Nonzero winding.
    static bool IsPointInPolygon(PointArray* polygon, PointF p, bool includeEdge);
    // Clockwise on the y-down surface; true below three points.
    static bool IsPolygonClockwise(PointArray* polygon);
    // No area; true below three points.
    static bool IsPolygonInline(PointArray* polygon);
    static bool IsTinyPolygon(PointArray* polygon, float tol);
    static bool IsInPolygon(PointF q0, PointF q1, PointF q2, PointF q3, PointF p, bool includeEdge);
    // 0 no contact, 1 a inside and the segment leaves, 2 b inside and the
    // segment leaves (or one crossing with both ends outside), 3 both ends
    // inside, 4 the segment crosses, out1 the crossing nearer to a.
    static int IntersectPolygon(
        PointF q0, PointF q1, PointF q2, PointF q3, PointF a, PointF b, PointF& out1, PointF& out2);

    static void CalculateCosAndSin(float degrees, float& cosOut, float& sinOut);
    // Positive angles turn clockwise on the y-down surface.
    static void RotatePointAroundPoint(PointF& p, PointF c, float cosA, float sinA);
    static void RotatePointAroundPoint(PointF& p, PointF c, float degrees);
    static void RotatePointsAroundPoint(PointArray& points, PointF c, float degrees);
    // Two or more points become their mean.
    static void ReplacePolygonWithDot(PointArray* polygon);
    // Three or more points become the two farthest apart.
    static void ReplacePolygonWithEndPoints(PointArray* polygon);
};

#pragma once

// Tells what one hand-drawn pen stroke is meant to be: a circle, a square,
// a triangle, another closed polygon, a straight line or one of four arcs.
// Built on the stroke's pen points, it trims the pen's overshoot at the end
// of a closed stroke, remembers the stroke's size in page units and scales
// the points into the unit square, where the shape tests look at them.
//
// A stroke without points, or with a coordinate or a size that is not a
// finite float, holds no points: it is SHAPE_NONE with raw size (0, 0, 0, 0).

#include "CAtlArray.h"
#include "PenPointF.h"
#include "PointF.h"
#include "RectF.h"

class GXGraphicsContext;

class CShapeRecognizer {
public:
    enum {
        SHAPE_NONE = 0,
        SHAPE_CIRCLE = 1,
        SHAPE_SQUARE = 2,
        SHAPE_LINE = 3,
        SHAPE_POLYGON = 4,
        SHAPE_TRIANGLE = 5,
        SHAPE_ARC_CONVEX = 7, // bulging upward, like ∩
        SHAPE_ARC_CONCAVE = 8, // bulging downward, like U
        SHAPE_ARC_RIGHT = 9, // bulging to the right, like )
        SHAPE_ARC_LEFT = 10, // bulging to the left, like (
    };

    explicit CShapeRecognizer(const CAtlArray<tagPenPointF>& stroke);
    CShapeRecognizer(const CShapeRecognizer&) = delete;
    CShapeRecognizer& operator=(const CShapeRecognizer&) = delete;
    ~CShapeRecognizer();

    // A closed stroke: too small (area 20 or less) is nothing, then circle,
    // square, triangle, else polygon. An open one: a line (also anything
    // under 20 high or wide), then the arcs, else nothing.
    int Recognize();

    // Bounds of the trimmed stroke in page units.
    RectF GetRawSize() const { return m_RawBounds; }
    // The working points: in unit coordinates once built.
    const CAtlArray<PointF>& ReturnShape() const { return m_Shape; }
    // (min x, min y, width, height) of the working points; zeros without.
    RectF CalculateSize() const;

    // Cuts the overshoot past the start of a closed stroke: among the last
    // points that stay within 17.5 % of the larger side from the end, the
    // one nearest to the start becomes the end.
    void Close();
    // Scales the points into the unit square by the raw bounds (a zero side
    // counts as 1).
    void Unitize();

    // First and last point at most 0.8 apart in unit coordinates.
    bool IsEnclosed() const;
    // Raw width x height of 20 or less.
    bool IsMinuscule() const;
    static float Distance(const PointF& a, const PointF& b);
    // Above 0 when p2 lies left of the line from p0 through p1.
    static float IsLeft(const PointF* p0, const PointF* p1, const PointF* p2);

    // Fills m_Sorted with the points ordered by x, then y (a point equal to
    // an earlier one comes first); replaces what an earlier call left.
    void Sort();
    // True when m_Sorted is in that order.
    bool ValidateSort() const;
    // The convex hull of m_Sorted into m_Hull, closed (its first vertex
    // repeated at the end); the number of entries.
    size_t ConvexHull();
    // Each hull edge in yellow, 3 wide, in unit coordinates: the caller
    // scales the context to the size it wants.
    void DrawHull(GXGraphicsContext& context) const;
    const CAtlArray<PointF*>& GetSorted() const { return m_Sorted; }
    const CAtlArray<PointF*>& GetHull() const { return m_Hull; }

    // The corners the last triangle test found, in unit coordinates; read
    // them after Recognize answered SHAPE_TRIANGLE.
    CAtlArray<PointF> m_Corners;

private:
    CAtlArray<PointF> m_Shape;
    CAtlArray<PointF*> m_Sorted;
    CAtlArray<PointF*> m_Hull;
    RectF m_RawBounds;
};

#pragma once

// Clipping done by the library before geometry reaches QPainter: segments
// with Cohen-Sutherland, polygons with Sutherland-Hodgman (one edge at a time
// or against a rectangle).
//
// The polygon functions exist twice: on PointF in float, and on QPointF in
// double (the edge direction, the differences whose signs are tested and the
// intersection parameter are rounded to float, as the float family does).
// An intersection point is kept on its segment and, for an axis-parallel
// edge, exactly on the edge line, so rounding never puts it outside.

#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <vector>

class QPointF;
class QPolygonF;

// Outcode bits of a point against [xmin, xmax] x [ymin, ymax], y downward.
enum {
    GXOutcodeBelow = 0x1, // y > ymax
    GXOutcodeAbove = 0x2, // y < ymin
    GXOutcodeLeft = 0x4, // x < xmin
    GXOutcodeRight = 0x8, // x > xmax
};

// Points on the border have code 0.
int GXComputeOutcode(float xmin, float ymin, float xmax, float ymax, float x, float y);

// False when the segment p1-p2 lies wholly outside the rectangle; otherwise
// true with out1-out2 the visible part, p1's end in out1. After false the
// outputs may hold partial values. Also false for a null argument, an empty
// rectangle (a minimum above its maximum) and a segment whose ends lie so far
// beyond a huge rectangle that float precision cannot place its visible part.
bool GXClipLine(float xmin, float ymin, float xmax, float ymax, const PointF* p1, const PointF* p2,
    PointF* out1, PointF* out2);

// Whether p lies on the inside of the directed edge e0 -> e1, points on the
// line included. With rightSide the inside is the right-hand side on the
// y-down surface (the interior of a polygon running clockwise on screen).
// A degenerate edge (e0 = e1) has no inside.
bool InsideEdge(const PointF& p, const PointF& e0, const PointF& e1, bool rightSide);

// One pass against the line through e0 -> e1. The output array holds at
// least 2 x count points; the number written is stored through outCount.
// E_INVALIDARG for a null array or outCount, or a count below 0 or above
// INT_MAX / 2 (outCount is 0 then when it can be written).
HRESULT GXPolygonClip(const PointF* in, PointF* out, int count, int* outCount, const PointF& e0,
    const PointF& e1, bool rightSide);

// The polygon clipped to the rectangle, replacing the contents of out, which
// grows as needed: a polygon crossing the rectangle many times clips to more
// points than it has. E_INVALIDARG (out emptied) for null points or a
// negative count. A rectangle with a zero or negative size clips everything
// away, except that one negative in both directions acts as its normalised
// form.
HRESULT GXPolygonClip(const PointF* in, std::vector<PointF>& out, int count, const RectF& rect);

// Where the segment s-p meets the line through e0 and e1.
QPointF FindIntersection_Qt(const QPointF& s, const QPointF& p, const QPointF& e0, const QPointF& e1);
bool InsideEdge_Qt(const QPointF& p, const QPointF& e0, const QPointF& e1, bool rightSide);
HRESULT GXPolygonClip(const QPointF* in, QPointF* out, int count, int* outCount, const QPointF& e0,
    const QPointF& e1, bool rightSide);
HRESULT GXPolygonClip(const QPointF* in, QPolygonF& out, int count, const RectF& rect);

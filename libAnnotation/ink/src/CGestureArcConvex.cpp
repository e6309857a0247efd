/*
 * Accepts a stroke whose top point comes between its left and right ones, near mid-width, with
 * both sides at Y over 0.5.
 */
#include "CGestureArcConvex.h"

#include "StrokeExtremes.h"

CGestureArcConvex::CGestureArcConvex(CShapeRecognizer* owner)
    : m_pOwner(owner)
{
}

bool CGestureArcConvex::Recognize(const CAtlArray<PointF>& p)
{
    if (p.GetCount() < 2)
        return false;
    const StrokeExtremes e(p);
    return StrictlyBetween(e.left, e.top, e.right) && Inside(p[e.top].X, 0.3f, 0.7f) && p[e.left].Y > 0.5f
        && p[e.right].Y > 0.5f;
}

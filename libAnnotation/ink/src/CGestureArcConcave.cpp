/*
 * Accepts a stroke whose bottom point comes between its left and right ones, near mid-width, with
 * both sides at Y under 0.5.
 */
#include "CGestureArcConcave.h"

#include "StrokeExtremes.h"

CGestureArcConcave::CGestureArcConcave(CShapeRecognizer* owner)
    : m_pOwner(owner)
{
}

bool CGestureArcConcave::Recognize(const CAtlArray<PointF>& p)
{
    if (p.GetCount() < 2)
        return false;
    const StrokeExtremes e(p);
    return StrictlyBetween(e.left, e.bottom, e.right) && Inside(p[e.bottom].X, 0.3f, 0.7f)
        && p[e.left].Y < 0.5f && p[e.right].Y < 0.5f;
}

/*
 * Accepts a stroke that runs from top through right to bottom, in that order only, with right near
 * mid-height.
 */
#include "CGestureArcRight.h"

#include "StrokeExtremes.h"

CGestureArcRight::CGestureArcRight(CShapeRecognizer* owner)
    : m_pOwner(owner)
{
}

bool CGestureArcRight::Recognize(const CAtlArray<PointF>& p)
{
    if (p.GetCount() < 2)
        return false;
    const StrokeExtremes e(p);
    return e.top < e.right && e.right < e.bottom && Inside(p[e.right].Y, 0.3f, 0.7f) && p[e.top].X < 0.5f
        && p[e.bottom].X < 0.5f;
}

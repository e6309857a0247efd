/*
 * Accepts a stroke that runs from top through left to bottom, in that order only, with left near
 * mid-height.
 */
#include "CGestureArcLeft.h"

#include "StrokeExtremes.h"

CGestureArcLeft::CGestureArcLeft(CShapeRecognizer* owner)
    : m_pOwner(owner)
{
}

bool CGestureArcLeft::Recognize(const CAtlArray<PointF>& p)
{
    if (p.GetCount() < 2)
        return false;
    const StrokeExtremes e(p);
    return e.top < e.left && e.left < e.bottom && Inside(p[e.left].Y, 0.3f, 0.7f) && p[e.top].X > 0.5f
        && p[e.bottom].X > 0.5f;
}

/*
 * Combines a size with a point or rectangle: points give a new point, component by component, and
 * rectangles give a shifted copy.
 */
#include "CSize.h"

#include "CPoint.h"
#include "CRect.h"

CPoint CSize::operator+(tagPOINT point) const
{
    return CPoint(cx + point.x, cy + point.y);
}

CPoint CSize::operator-(tagPOINT point) const
{
    return CPoint(cx - point.x, cy - point.y);
}

CRect CSize::operator+(const tagRECT* rect) const
{
    CRect result(rect);
    result.OffsetRect(cx, cy);
    return result;
}

CRect CSize::operator-(const tagRECT* rect) const
{
    CRect result(rect);
    result.OffsetRect(-cx, -cy);
    return result;
}

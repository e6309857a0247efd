/*
 * Shifts a rectangle by a point, forwards or backwards, returning a moved copy.
 */
#include "CPoint.h"

#include "CRect.h"

CRect CPoint::operator+(const tagRECT* rect) const
{
    CRect result(rect);
    result.OffsetRect(x, y);
    return result;
}

CRect CPoint::operator-(const tagRECT* rect) const
{
    CRect result(rect);
    result.OffsetRect(-x, -y);
    return result;
}

/*
 * Edits rectangle edges in place, except for scaling, which returns a new rectangle; moves keep
 * width and height.
 */
#include "CRect.h"

#include <utility>

void CRect::SwapLeftRight(tagRECT* rect)
{
    if (rect)
        std::swap(rect->left, rect->right);
}

void CRect::NormalizeRect()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

void CRect::MoveToX(int x)
{
    // The right edge is set first, while the old left edge still gives the width: 10..30 moved to
    // 5 becomes 5..25.
    right = x + Width();
    left = x;
}

void CRect::MoveToY(int y)
{
    bottom = y + Height();
    top = y;
}

void CRect::MoveToXY(int x, int y)
{
    MoveToX(x);
    MoveToY(y);
}

void CRect::InflateRect(int l, int t, int r, int b)
{
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void CRect::DeflateRect(int l, int t, int r, int b)
{
    left += l;
    top += t;
    right -= r;
    bottom -= b;
}

CRect CRect::MulDiv(int numerator, int denominator) const
{
    // The leading :: selects the global function; the bare name would find this member.
    return CRect(::MulDiv(left, numerator, denominator), ::MulDiv(top, numerator, denominator),
        ::MulDiv(right, numerator, denominator), ::MulDiv(bottom, numerator, denominator));
}

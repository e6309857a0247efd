/*
 * Rectangle arithmetic on half-open rectangles: left and top belong to the rectangle, right and
 * bottom do not. IsRectEmpty defines emptiness for the set operations, and SubtractRect builds on
 * IntersectRect and EqualRect. A null destination makes a function return FALSE without writing.
 * MulDiv stands apart as a scaled integer division with rounding.
 */
#include "WinGeometry.h"

#include <algorithm>
#include <cstdint>

// Null counts as empty, which lets UnionRect and SubtractRect accept null operands. Inverted edges
// count as empty too.
BOOL IsRectEmpty(const tagRECT* rect)
{
    return !rect || rect->left >= rect->right || rect->top >= rect->bottom;
}

BOOL SetRect(tagRECT* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
    return TRUE;
}

BOOL SetRectEmpty(tagRECT* rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(tagRECT* destination, const tagRECT* source)
{
    if (!destination || !source)
        return FALSE;
    *destination = *source;
    return TRUE;
}

// Compares edges, not areas: two empty rectangles with different coordinates are unequal.
BOOL EqualRect(const tagRECT* a, const tagRECT* b)
{
    if (!a || !b)
        return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL OffsetRect(tagRECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(tagRECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    // Negative amounts shrink, and the edges may cross: 0..10 with dx -6 becomes 6..4, which
    // IsRectEmpty reports as empty.
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}

BOOL PtInRect(const tagRECT* rect, tagPOINT point)
{
    if (!rect)
        return FALSE;
    // With edges 0 and 10, x = 9 is inside and x = 10 is not, so a point on a shared edge belongs
    // to one neighbour.
    return rect->left <= point.x && point.x < rect->right && rect->top <= point.y && point.y < rect->bottom;
}

// The destination may be one of the operands, so both are read first.
BOOL IntersectRect(tagRECT* destination, const tagRECT* a, const tagRECT* b)
{
    if (!destination || !a || !b)
        return FALSE;
    const tagRECT x = *a;
    const tagRECT y = *b;
    // The comparisons are strict, so 0..10 and 10..20 merely touch and do not intersect.
    if (IsRectEmpty(&x) || IsRectEmpty(&y)
        || !(x.left < y.right && y.left < x.right && x.top < y.bottom && y.top < x.bottom)) {
        SetRectEmpty(destination);
        return FALSE;
    }
    destination->left = std::max(x.left, y.left);
    destination->top = std::max(x.top, y.top);
    destination->right = std::min(x.right, y.right);
    destination->bottom = std::min(x.bottom, y.bottom);
    return TRUE;
}

BOOL UnionRect(tagRECT* destination, const tagRECT* a, const tagRECT* b)
{
    if (!destination)
        return FALSE;
    // An empty operand is left out of the union, so its stray coordinates cannot stretch the
    // result. This check also keeps null operands from being dereferenced below.
    const bool aEmpty = IsRectEmpty(a);
    const bool bEmpty = IsRectEmpty(b);
    if (aEmpty) {
        if (bEmpty) {
            SetRectEmpty(destination);
            return FALSE;
        }
        *destination = *b;
        return TRUE;
    }
    if (bEmpty) {
        *destination = *a;
        return TRUE;
    }
    const tagRECT x = *a;
    const tagRECT y = *b;
    destination->left = std::min(x.left, y.left);
    destination->top = std::min(x.top, y.top);
    destination->right = std::max(x.right, y.right);
    destination->bottom = std::max(x.bottom, y.bottom);
    return TRUE;
}

BOOL SubtractRect(tagRECT* destination, const tagRECT* a, const tagRECT* b)
{
    if (!destination)
        return FALSE;
    if (IsRectEmpty(a)) {
        SetRectEmpty(destination);
        return FALSE;
    }
    const tagRECT source = *a;
    tagRECT overlap;
    if (!b || !IntersectRect(&overlap, &source, b)) {
        *destination = source;
        return TRUE;
    }
    // Full cover must be caught before the cuts below, which would otherwise leave a zero-width
    // rectangle and still return TRUE.
    if (EqualRect(&overlap, &source)) {
        SetRectEmpty(destination);
        return FALSE;
    }
    *destination = source;
    // The remainder is cut only if it is still one rectangle, so the overlap must span a full
    // side. Taking 6..20 from 0..10 at full height leaves 0..6; taking 3..6 would leave two parts,
    // so the source stays whole.
    if (overlap.top == source.top && overlap.bottom == source.bottom) {
        if (overlap.left == source.left)
            destination->left = overlap.right;
        else if (overlap.right == source.right)
            destination->right = overlap.left;
    } else if (overlap.left == source.left && overlap.right == source.right) {
        if (overlap.top == source.top)
            destination->top = overlap.bottom;
        else if (overlap.bottom == source.bottom)
            destination->bottom = overlap.top;
    }
    return TRUE;
}

// A zero divisor and an out-of-range result both give -1, which is also a possible ordinary
// result.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t numerator = a;
    int64_t divisor = c;
    if (divisor < 0) {
        divisor = -divisor;
        numerator = -numerator;
    }
    // Two 32-bit factors give at most 2^62 in magnitude, so neither the product nor the added half
    // overflows.
    int64_t product = numerator * b;
    // Round half away from zero; the sign comes from a and b after the flip.
    const int64_t half = divisor / 2;
    // Division truncates toward zero, so half is added in the direction of the sign: 5 * 3 / 2
    // becomes 16 / 2 = 8, and -5 gives -8. A zero product stays 0, as half is smaller than the
    // divisor.
    if ((numerator < 0) != (b < 0))
        product -= half;
    else
        product += half;
    const int64_t result = product / divisor;
    if (result > 2147483647 || result < -2147483647)
        return -1;
    return static_cast<int>(result);
}

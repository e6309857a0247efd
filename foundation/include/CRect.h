/*
 * Wraps tagRECT with the rectangle operations of the Win32 API. Many members hand this object to
 * the free function of the same name; the leading :: is needed there because the member hides that
 * function. The type of the operand decides what an operator does: a point or a size moves the
 * rectangle, a tagRECT pointer supplies four margins to grow or shrink it by, and a tagRECT
 * reference with & or | intersects or unites.
 */
#pragma once

#include "CPoint.h"
#include "CSize.h"
#include "WinGeometry.h"

class CRect : public tagRECT {
public:
    CRect() { } // leaves the fields unset, as MFC does
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const tagRECT& rect)
        : tagRECT(rect)
    {
    }
    // Reads through the pointer at once, so rect must not be null.
    CRect(const tagRECT* rect)
        : tagRECT(*rect)
    {
    }
    // The size is added to the corner: (10, 20) with size (30, 40) gives the edges 10, 20, 40, 60.
    // A negative size leaves right below left.
    CRect(tagPOINT topLeft, tagSIZE size)
        : CRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy)
    {
    }
    CRect(tagPOINT topLeft, tagPOINT bottomRight)
        : CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y)
    {
    }

    // Negative when the edges are crossed; neither Width nor Height takes the absolute value.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize SizeF() const { return CSize(Width(), Height()); }
    // A live view of left and top, so writing to the result changes the rectangle, and it must not
    // outlive it. This works only while CPoint has exactly the layout of two neighbouring edges; a
    // new field or a virtual function in CPoint would break all four accessors.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the half toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than having no area: (5, 5, 5, 5) encloses nothing but is not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top belong to the rectangle, right and bottom do not: (10, 10) is outside (0, 0,
    // 10, 10).
    BOOL PtInRect(tagPOINT point) const { return ::PtInRect(this, point); }
    BOOL EqualRect(const tagRECT* rect) const { return ::EqualRect(this, rect); }
    bool operator==(const tagRECT& rect) const { return ::EqualRect(this, &rect); }
    bool operator!=(const tagRECT& rect) const { return !::EqualRect(this, &rect); }

    // Lets a CRect be passed where a tagRECT pointer is wanted; the callee then works on this
    // object, not on a copy.
    operator tagRECT*() { return this; }
    operator const tagRECT*() const { return this; }

    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRect(tagPOINT topLeft, tagPOINT bottomRight)
    {
        ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(const tagRECT* source) { ::CopyRect(this, source); }
    CRect& operator=(const tagRECT& rect)
    {
        ::CopyRect(this, &rect);
        return *this;
    }
    void SwapLeftRight() { SwapLeftRight(this); }
    static void SwapLeftRight(tagRECT* rect);
    void NormalizeRect();
    void MoveToX(int x);
    void MoveToY(int y);
    void MoveToXY(int x, int y);
    void MoveToXY(tagPOINT point) { MoveToXY(point.x, point.y); }

    // Moves both opposite edges, so the width grows by twice dx: (10, 10, 20, 20) by 2 and 3
    // becomes (8, 7, 22, 23).
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(tagSIZE size) { ::InflateRect(this, size.cx, size.cy); }
    void InflateRect(int l, int t, int r, int b);
    // The fields of rect serve as margins for the four sides, not as coordinates.
    void InflateRect(const tagRECT* rect) { InflateRect(rect->left, rect->top, rect->right, rect->bottom); }
    // Nothing stops at zero size: a width of 4 deflated by 3 ends as -2.
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(tagSIZE size) { ::InflateRect(this, -size.cx, -size.cy); }
    void DeflateRect(int l, int t, int r, int b);
    void DeflateRect(const tagRECT* rect) { DeflateRect(rect->left, rect->top, rect->right, rect->bottom); }
    CRect& operator+=(const tagRECT* rect)
    {
        InflateRect(rect);
        return *this;
    }
    CRect& operator-=(const tagRECT* rect)
    {
        DeflateRect(rect);
        return *this;
    }
    CRect operator+(const tagRECT* rect) const
    {
        CRect result(*this);
        result.InflateRect(rect);
        return result;
    }
    CRect operator-(const tagRECT* rect) const
    {
        CRect result(*this);
        result.DeflateRect(rect);
        return result;
    }

    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(tagPOINT point) { ::OffsetRect(this, point.x, point.y); }
    void OffsetRect(tagSIZE size) { ::OffsetRect(this, size.cx, size.cy); }
    CRect& operator+=(tagPOINT point)
    {
        OffsetRect(point);
        return *this;
    }
    CRect& operator-=(tagPOINT point)
    {
        OffsetRect(-point.x, -point.y);
        return *this;
    }
    CRect& operator+=(tagSIZE size)
    {
        OffsetRect(size);
        return *this;
    }
    CRect& operator-=(tagSIZE size)
    {
        OffsetRect(-size.cx, -size.cy);
        return *this;
    }
    CRect operator+(tagPOINT point) const
    {
        CRect result(*this);
        result += point;
        return result;
    }
    CRect operator-(tagPOINT point) const
    {
        CRect result(*this);
        result -= point;
        return result;
    }
    CRect operator+(tagSIZE size) const
    {
        CRect result(*this);
        result += size;
        return result;
    }
    CRect operator-(tagSIZE size) const
    {
        CRect result(*this);
        result -= size;
        return result;
    }

    BOOL IntersectRect(const tagRECT* a, const tagRECT* b) { return ::IntersectRect(this, a, b); }
    // A source without area is ignored, so the result is then the other source.
    BOOL UnionRect(const tagRECT* a, const tagRECT* b) { return ::UnionRect(this, a, b); }
    // Cuts b away only where the rest is still a rectangle: (0, 0, 10, 10) less (0, 0, 10, 4)
    // leaves (0, 4, 10, 10), but less (2, 2, 8, 8) it stays whole.
    BOOL SubtractRect(const tagRECT* a, const tagRECT* b) { return ::SubtractRect(this, a, b); }
    CRect& operator&=(const tagRECT& rect)
    {
        ::IntersectRect(this, this, &rect);
        return *this;
    }
    CRect& operator|=(const tagRECT& rect)
    {
        ::UnionRect(this, this, &rect);
        return *this;
    }
    CRect operator&(const tagRECT& rect) const
    {
        // Starts with unset fields and gets its values from the call below, which writes an empty
        // rectangle when there is no overlap.
        CRect result;
        ::IntersectRect(&result, this, &rect);
        return result;
    }
    CRect operator|(const tagRECT& rect) const
    {
        CRect result;
        ::UnionRect(&result, this, &rect);
        return result;
    }

    // Each field scaled with ::MulDiv.
    CRect MulDiv(int numerator, int denominator) const;
};

#pragma once

// Win32 integer geometry records and the rectangle functions over them.
// Rectangles exclude their right and bottom edges.

#include "WinTypes.h"

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

typedef const tagRECT* LPCRECT;

// Pointers may be null: that gives FALSE (TRUE for IsRectEmpty).
BOOL IsRectEmpty(const tagRECT* rect);
BOOL SetRect(tagRECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(tagRECT* rect);
BOOL CopyRect(tagRECT* destination, const tagRECT* source);
BOOL EqualRect(const tagRECT* a, const tagRECT* b);
BOOL OffsetRect(tagRECT* rect, int dx, int dy);
BOOL InflateRect(tagRECT* rect, int dx, int dy);
BOOL PtInRect(const tagRECT* rect, tagPOINT point);
BOOL IntersectRect(tagRECT* destination, const tagRECT* a, const tagRECT* b);
// Empty rectangles never widen a union.
BOOL UnionRect(tagRECT* destination, const tagRECT* a, const tagRECT* b);
// Only a b that covers a full side strip of a shrinks it.
BOOL SubtractRect(tagRECT* destination, const tagRECT* a, const tagRECT* b);

// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the
// result does not fit.
int MulDiv(int a, int b, int c);

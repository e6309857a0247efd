/*
 * Adds arithmetic and comparison to the plain tagPOINT. Offset does the in-place moves, and the
 * compound operators call it and return the object itself, while the binary operators on points
 * and sizes build a new point and leave both operands alone. The class adds no fields and no
 * virtual functions, and CRect relies on that when it views a pair of its edges as a CPoint.
 */
#pragma once

#include "WinGeometry.h"

class CRect;

class CPoint : public tagPOINT {
public:
    CPoint() { } // leaves the fields unset, as MFC does
    CPoint(int initX, int initY)
    {
        x = initX;
        y = initY;
    }
    CPoint(tagPOINT point)
        : tagPOINT(point)
    {
    }
    explicit CPoint(tagSIZE size)
    {
        x = size.cx;
        y = size.cy;
    }
    // x from the low 16 bits, y from the high 16 bits, each sign-extended.
    explicit CPoint(DWORD value)
    {
        // The int16_t casts carry the sign: 0xFFFE0003 gives x = 3 and y = -2, where the bare
        // shift would give y = 65534.
        x = static_cast<int16_t>(value & 0xFFFF);
        y = static_cast<int16_t>(value >> 16);
    }

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(tagPOINT point) { Offset(point.x, point.y); }
    void Offset(tagSIZE size) { Offset(size.cx, size.cy); }
    void SetPoint(int newX, int newY)
    {
        x = newX;
        y = newY;
    }

    bool operator==(tagPOINT point) const { return x == point.x && y == point.y; }
    bool operator!=(tagPOINT point) const { return !(*this == point); }

    CPoint& operator+=(tagSIZE size)
    {
        Offset(size);
        return *this;
    }
    CPoint& operator-=(tagSIZE size)
    {
        // Subtracting is an Offset by the negated size, so (5, 5) minus the size (2, 8) becomes
        // (3, -3).
        Offset(-size.cx, -size.cy);
        return *this;
    }
    CPoint& operator+=(tagPOINT point)
    {
        Offset(point);
        return *this;
    }
    CPoint& operator-=(tagPOINT point)
    {
        Offset(-point.x, -point.y);
        return *this;
    }

    CPoint operator+(tagSIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(tagSIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(tagPOINT point) const { return CPoint(x + point.x, y + point.y); }
    CPoint operator-(tagPOINT point) const { return CPoint(x - point.x, y - point.y); }
    CPoint operator-() const { return CPoint(-x, -y); }

    // The rectangle moved by this point.
    CRect operator+(const tagRECT* rect) const;
    CRect operator-(const tagRECT* rect) const;
};

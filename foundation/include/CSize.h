/*
 * Adds arithmetic and comparison to the plain tagSIZE. The compound operators change the object
 * and return it, while adding or subtracting two sizes yields a new one. Combined with a point the
 * result is a CPoint, and with a rectangle a CRect.
 */
#pragma once

#include "WinGeometry.h"

// Declarations are enough for return types here; code that calls those operators needs the full
// classes.
class CPoint;
class CRect;

class CSize : public tagSIZE {
public:
    CSize() { } // leaves the fields unset, as MFC does
    CSize(int initCX, int initCY)
    {
        cx = initCX;
        cy = initCY;
    }
    CSize(tagSIZE size)
        : tagSIZE(size)
    {
    }
    // Explicit, so a point turns into a size only where the caller asks for it.
    explicit CSize(tagPOINT point)
    {
        cx = point.x;
        cy = point.y;
    }
    // cx from the low 16 bits, cy from the high 16 bits, each sign-extended.
    explicit CSize(DWORD value)
    {
        cx = static_cast<int16_t>(value & 0xFFFF);
        cy = static_cast<int16_t>(value >> 16);
    }

    void SetSize(int newCX, int newCY)
    {
        cx = newCX;
        cy = newCY;
    }

    bool operator==(tagSIZE size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(tagSIZE size) const { return !(*this == size); }

    CSize& operator+=(tagSIZE size)
    {
        cx += size.cx;
        cy += size.cy;
        return *this;
    }
    CSize& operator-=(tagSIZE size)
    {
        cx -= size.cx;
        cy -= size.cy;
        return *this;
    }
    CSize operator+(tagSIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(tagSIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }

    CPoint operator+(tagPOINT point) const;
    CPoint operator-(tagPOINT point) const;
    // The rectangle moved by this size.
    CRect operator+(const tagRECT* rect) const;
    CRect operator-(const tagRECT* rect) const;
};

#pragma once

// A box that may be turned: its four corners, corners 0 and 3 opposite.

#include "PointF.h"

class CFloatBox {
public:
    // Turns every corner about centre; degrees clockwise on the page.
    void RotateAroundArbitraryCenter(float degrees, PointF centre);
    // Tests against the range spanned by corners 0 and 3 only, half-open on
    // the far side: exact for a box that is not turned.
    bool IsInside(PointF point) const;

    PointF m_corner[4];
};

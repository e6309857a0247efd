#pragma once

// One outline of a shape: its points in the shape's own point space.

#include "CAtlArray.h"
#include "PointF.h"

class CMyPolygon {
public:
    // One pass: a point equal to the one before it (within 0.0001 in both
    // coordinates) is removed, then a last point equal to the first.
    void RemoveDuplicates();

    CAtlArray<PointF> m_Points;
};

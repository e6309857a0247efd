#pragma once

// One shape test of the recogniser, on a stroke scaled into the unit square
// (y growing downward, so y = 0 is the top of the stroke).

#include "CAtlArray.h"
#include "PointF.h"

class IShapeGesture {
public:
    virtual ~IShapeGesture() = default;
    virtual bool Recognize(const CAtlArray<PointF>& points) = 0;
};

#pragma once

// The indexes of a stroke's extreme points, found in one pass with strict
// comparisons: of several points on the same extreme the first in stroke
// order counts, and the first point starts as every extreme.

#include "CAtlArray.h"
#include "PointF.h"

#include <cstddef>

struct StrokeExtremes {
    explicit StrokeExtremes(const CAtlArray<PointF>& points)
    {
        for (size_t i = 1; i < points.GetCount(); ++i) {
            const PointF& p = points[i];
            if (p.X < points[left].X)
                left = i;
            if (p.X > points[right].X)
                right = i;
            if (p.Y < points[top].Y)
                top = i;
            if (p.Y > points[bottom].Y)
                bottom = i;
        }
    }

    size_t left = 0;
    size_t right = 0;
    size_t top = 0;
    size_t bottom = 0;
};

// a < b < c, or the other way round.
inline bool StrictlyBetween(size_t a, size_t b, size_t c)
{
    return (a < b && b < c) || (c < b && b < a);
}

// x in the open interval (low, high).
inline bool Inside(float x, float low, float high)
{
    return low < x && x < high;
}

/*
 * Accepts a stroke that stays close to one diagonal of the unit box, chosen by its first point.
 */
#include "CGestureLine.h"

#include <cmath>

CGestureLine::CGestureLine(CShapeRecognizer* owner)
    : m_pOwner(owner)
{
}

bool CGestureLine::Recognize(const CAtlArray<PointF>& points)
{
    return LineTest(points);
}

bool CGestureLine::LineTest(const CAtlArray<PointF>& points)
{
    if (points.IsEmpty())
        return true;
    // Every point counts on both diagonals alike; none is exempt.
    const bool falling = points[0].X == points[0].Y;
    for (size_t i = 0; i < points.GetCount(); ++i) {
        const PointF& p = points[i];
        // The point (0.2, 0.4) is off by 0.2 from X = Y, but by 0.4 from X + Y = 1.
        const float off = falling ? p.X - p.Y : (1 - p.X) - p.Y;
        if (!(std::fabs(off) <= 0.3f))
            return false;
    }
    return true;
}

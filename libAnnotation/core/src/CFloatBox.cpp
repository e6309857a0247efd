/*
 * Rotates a box kept as corner points, and tests whether a point lies in the upright rectangle
 * spanned by corners 0 and 3.
 */
#include "CFloatBox.h"

#include <algorithm>
#include <cmath>

void CFloatBox::RotateAroundArbitraryCenter(float degrees, PointF centre)
{
    const float angle = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (PointF& corner : m_corner) {
        // The offsets are saved first because both new coordinates need both old ones. Turning
        // (1,0) by 90 degrees about the origin gives (0,1).
        const float dx = corner.X - centre.X;
        const float dy = corner.Y - centre.Y;
        corner.X = c * dx - s * dy + centre.X;
        corner.Y = s * dx + c * dy + centre.Y;
    }
}

bool CFloatBox::IsInside(PointF point) const
{
    const float minX = std::min(m_corner[0].X, m_corner[3].X);
    const float maxX = std::max(m_corner[0].X, m_corner[3].X);
    const float minY = std::min(m_corner[0].Y, m_corner[3].Y);
    const float maxY = std::max(m_corner[0].Y, m_corner[3].Y);
    // Half-open: with X from 0 to 10, 0 is inside and 10 is not.
    return minX <= point.X && point.X < maxX && minY <= point.Y && point.Y < maxY;
}

/*
 * Accepts a stroke as a circle when each point lies 0.35 to 0.65 away from (0.5, 0.5).
 */
#include "CGestureCircle.h"

#include <cmath>

CGestureCircle::CGestureCircle(CShapeRecognizer* owner)
    : m_pOwner(owner)
{
}

bool CGestureCircle::Recognize(const CAtlArray<PointF>& points)
{
    return RadiusTest(points);
}

bool CGestureCircle::RadiusTest(const CAtlArray<PointF>& points)
{
    for (size_t i = 0; i < points.GetCount(); ++i) {
        const float dx = points[i].X - 0.5f;
        const float dy = points[i].Y - 0.5f;
        // Negated so that a NaN coordinate fails too.
        if (!(std::fabs(std::sqrt(dx * dx + dy * dy) - 0.5f) <= 0.15f))
            return false;
    }
    return true;
}

#include "CMyPolygon.h"

#include <cmath>

namespace {

bool MyPolygonSamePoint(const PointF& a, const PointF& b)
{
    return std::fabs(a.X - b.X) < 0.0001f && std::fabs(a.Y - b.Y) < 0.0001f;
}

} // namespace

void CMyPolygon::RemoveDuplicates()
{
    if (m_Points.GetCount() <= 1)
        return;
    // The pass moves on after a removal too, so A, A, A, B keeps two A.
    for (size_t i = 0; i + 1 < m_Points.GetCount(); ++i) {
        if (MyPolygonSamePoint(m_Points[i], m_Points[i + 1]))
            m_Points.RemoveAt(i + 1);
    }
    const size_t n = m_Points.GetCount();
    if (n > 1 && MyPolygonSamePoint(m_Points[n - 1], m_Points[0]))
        m_Points.RemoveAt(n - 1);
}

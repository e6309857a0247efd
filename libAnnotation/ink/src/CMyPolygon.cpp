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
    const size_t count = m_Points.GetCount();
    if (count <= 1)
        return;
    // One compaction pass rather than a removal (and a shift of the rest)
    // per repeat. A point kept is compared with the next one only; after a
    // removal the pass moves on, so A, A, A, B keeps two A.
    size_t kept = 0;
    for (size_t i = 0; i < count;) {
        m_Points[kept++] = m_Points[i];
        i += i + 1 < count && MyPolygonSamePoint(m_Points[i], m_Points[i + 1]) ? 2 : 1;
    }
    if (kept > 1 && MyPolygonSamePoint(m_Points[kept - 1], m_Points[0]))
        --kept;
    m_Points.SetCount(kept);
}

/*
 * Grows a rectangle around points or other bounds. While m_bEmpty is set the stored limits mean
 * nothing, so the first point sets all four, and joining in an empty box changes nothing.
 */
#include "CPointBounds.h"

#include <algorithm>

void CPointBounds::AddPoint(float x, float y)
{
    if (m_bEmpty) {
        // The first point replaces the limits instead of widening them: after (5,7) alone, both X
        // limits are 5.
        m_minX = m_maxX = x;
        m_minY = m_maxY = y;
        m_bEmpty = false;
        return;
    }
    m_minX = std::min(m_minX, x);
    m_maxX = std::max(m_maxX, x);
    m_minY = std::min(m_minY, y);
    m_maxY = std::max(m_maxY, y);
}

void CPointBounds::AddPoints(const CAtlArray<PointF>& points)
{
    for (size_t i = 0; i < points.GetCount(); ++i)
        AddPoint(points[i].X, points[i].Y);
}

void CPointBounds::Union(const CPointBounds& other)
{
    if (other.m_bEmpty)
        return;
    if (m_bEmpty) {
        *this = other;
        return;
    }
    m_minX = std::min(m_minX, other.m_minX);
    m_maxX = std::max(m_maxX, other.m_maxX);
    m_minY = std::min(m_minY, other.m_minY);
    m_maxY = std::max(m_maxY, other.m_maxY);
}

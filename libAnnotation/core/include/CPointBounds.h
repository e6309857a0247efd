#pragma once

// Gathers the smallest rectangle around points given one by one.

#include "CAtlArray.h"
#include "PointF.h"
#include "RectF.h"

class CPointBounds {
public:
    void Empty() { m_bEmpty = true; }
    bool IsEmpty() const { return m_bEmpty; }
    // The first point of an empty accumulator sets both corners.
    void AddPoint(float x, float y);
    void AddPoints(const CAtlArray<PointF>& points);

    // 0 while empty.
    float GetMinX() const { return m_bEmpty ? 0 : m_minX; }
    float GetMaxX() const { return m_bEmpty ? 0 : m_maxX; }
    float GetMinY() const { return m_bEmpty ? 0 : m_minY; }
    float GetMaxY() const { return m_bEmpty ? 0 : m_maxY; }
    float GetWidth() const { return GetMaxX() - GetMinX(); }
    float GetHeight() const { return GetMaxY() - GetMinY(); }
    // (0, 0, 0, 0) while empty.
    RectF GetRectF() const { return RectF(GetMinX(), GetMinY(), GetWidth(), GetHeight()); }

private:
    bool m_bEmpty = true;
    float m_minX = 0;
    float m_maxX = 0;
    float m_minY = 0;
    float m_maxY = 0;
};

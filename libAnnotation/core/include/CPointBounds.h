#pragma once

// Gathers the smallest rectangle around points given one by one, or around
// the points of a path.

#include "CAtlArray.h"
#include "PointF.h"
#include "RectF.h"
#include "SizeF.h"
#include "WinTypes.h"

class CPointBounds {
public:
    CPointBounds() = default;
    ~CPointBounds() { }

    void Empty()
    {
        m_bEmpty = true;
        m_minX = m_maxX = m_minY = m_maxY = 0;
    }
    bool IsEmpty() const { return m_bEmpty; }
    // The first point of an empty accumulator sets both corners.
    void AddPoint(float x, float y);
    void AddPoint(const PointF& point) { AddPoint(point.X, point.Y); }
    void AddPoints(const CAtlArray<PointF>& points);

    // A path command: the point of a move ("M") or line ("L"); a close
    // ("Z") has none and adds nothing. A template so that the core needs
    // nothing of the library that defines the commands: any type with
    // GetCommand() and HRESULT GetPoint(PointF&) will do.
    template <class Command> HRESULT AddGraphicsPathCommand(const Command& command);
    // Every command in order; stops at and returns the first failure.
    template <class Command> HRESULT AddGraphicsPath(const CAtlArray<Command>& path);

    // Takes in the other's box; an empty one changes nothing.
    void Union(const CPointBounds& other);

    // 0 while empty.
    float GetMinX() const { return m_bEmpty ? 0 : m_minX; }
    float GetMaxX() const { return m_bEmpty ? 0 : m_maxX; }
    float GetMinY() const { return m_bEmpty ? 0 : m_minY; }
    float GetMaxY() const { return m_bEmpty ? 0 : m_maxY; }
    float GetWidth() const { return GetMaxX() - GetMinX(); }
    float GetHeight() const { return GetMaxY() - GetMinY(); }
    // (0, 0) while empty.
    SizeF GetSize() const { return SizeF(GetWidth(), GetHeight()); }
    // (0, 0, 0, 0) while empty.
    RectF GetRectF() const { return RectF(GetMinX(), GetMinY(), GetWidth(), GetHeight()); }

private:
    bool m_bEmpty = true;
    float m_minX = 0;
    float m_maxX = 0;
    float m_minY = 0;
    float m_maxY = 0;
};

template <class Command> HRESULT CPointBounds::AddGraphicsPathCommand(const Command& command)
{
    const char letter = command.GetCommand();
    if (letter != 'L' && letter != 'M')
        return S_OK;
    PointF point;
    const HRESULT hr = command.GetPoint(point);
    if (FAILED(hr))
        return hr;
    AddPoint(point);
    return S_OK;
}

template <class Command> HRESULT CPointBounds::AddGraphicsPath(const CAtlArray<Command>& path)
{
    for (size_t i = 0; i < path.GetCount(); ++i) {
        const HRESULT hr = AddGraphicsPathCommand(path[i]);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

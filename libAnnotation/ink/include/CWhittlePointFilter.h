#pragma once

// Simplifies a path, or a list of points, by merging every vertex at which
// the outline turns too little, while a merged segment may not reach beyond
// a tolerance box around its start. The first point of each figure is
// always kept; vertices where three points lie exactly in line are merged
// whatever the box.
//
// cosThreshold (in [-1, 1]) is the cosine of the angle at a vertex above
// which the vertex is kept (-1: three points in line). The box is
// fraction (in [0, 1]) of size on each axis; a size of (0, 0) stands for the
// path's own bounds.

#include "CAtlArray.h"
#include "CGraphicsPathCommand.h"
#include "PenPointF.h"
#include "PointF.h"
#include "SizeF.h"
#include "WinTypes.h"

class CWhittlePointFilter {
public:
    CWhittlePointFilter();
    CWhittlePointFilter(const CWhittlePointFilter&) = delete;
    CWhittlePointFilter& operator=(const CWhittlePointFilter&) = delete;
    ~CWhittlePointFilter();

    // E_INVALIDARG, with an empty result, for a threshold or fraction out of
    // range; E_INVALIDARG for a path that does not start with a move, with
    // what was produced so far in result.
    HRESULT FilterPath(const CAtlArray<CGraphicsPathCommand>& path, CAtlArray<CGraphicsPathCommand>& result,
        SizeF size, float cosThreshold, float fraction);
    // The points as one figure: a move to the first, lines to the others.
    HRESULT FilterPoints(const CAtlArray<PointF>& points, CAtlArray<PointF>& result, SizeF size,
        float cosThreshold, float fraction);
    HRESULT FilterPenPoints(const CAtlArray<tagPenPointF>& points, CAtlArray<PointF>& result, SizeF size,
        float cosThreshold, float fraction);

private:
    HRESULT AddToPoly(const CGraphicsPathCommand& command);
    HRESULT FinishPoly();
    HRESULT ClosePoly(CGraphicsPathCommand command);
    void Append(const CGraphicsPathCommand& command);
    HRESULT FilterFigure(const CAtlArray<CGraphicsPathCommand>& path, CAtlArray<PointF>& result, SizeF size,
        float cosThreshold, float fraction);

    CAtlArray<CGraphicsPathCommand>* m_pOutput = nullptr;
    float m_cosThreshold = 0;
    float m_fraction = 0;
    SizeF m_size;
    float m_xTolerance = 0;
    float m_yTolerance = 0;
    CGraphicsPathCommand m_anchor;
    CGraphicsPathCommand m_candidate;
    PointF m_u;
    float m_uLength = 0;
    long long m_count = 0;
};

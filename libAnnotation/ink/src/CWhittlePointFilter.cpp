/*
 * Thins a path of move, line and close commands by dropping points that add little to its shape.
 * The walk keeps an anchor, the last point written, and a candidate, the latest point seen but not
 * yet written. Each new point decides whether the candidate is written or replaced. FilterPath
 * sets up the tolerances and the output pointer that the other steps share, so it must come first.
 * The point-list versions wrap their input in a single figure and go through the same walk.
 */
#include "CWhittlePointFilter.h"

#include "CPointBounds.h"

#include <cmath>

namespace {

PointF PointOf(const CGraphicsPathCommand& command)
{
    PointF point;
    command.GetPoint(point);
    return point;
}

float WhittleLength(const PointF& v)
{
    return std::sqrt(v.X * v.X + v.Y * v.Y);
}

// Points, whatever the letters of their commands.
bool WhittleCoincide(const PointF& a, const PointF& b)
{
    return std::fabs(a.X - b.X) < 1e-4f && std::fabs(a.Y - b.Y) < 1e-4f;
}

} // namespace

CWhittlePointFilter::CWhittlePointFilter() = default;

CWhittlePointFilter::~CWhittlePointFilter() = default;

void CWhittlePointFilter::Append(const CGraphicsPathCommand& command)
{
    // A command that finds no room is left out; the walk goes on.
    m_pOutput->Add(command);
}

// The result is emptied before anything is checked, so it must not be the same array as the path.
// A failure can leave it partly filled. A size of 0 by 0 means the path's own bounds.
HRESULT CWhittlePointFilter::FilterPath(const CAtlArray<CGraphicsPathCommand>& path,
    CAtlArray<CGraphicsPathCommand>& result, SizeF size, float cosThreshold, float fraction)
{
    m_pOutput = &result;
    m_cosThreshold = cosThreshold;
    m_fraction = fraction;
    m_size = size;
    result.RemoveAll();

    // Written so that a NaN is out of range too.
    if (!(cosThreshold >= -1 && cosThreshold <= 1) || !(fraction >= 0 && fraction <= 1))
        return E_INVALIDARG;
    if (path.IsEmpty())
        return S_OK;
    if (path[0].GetCommand() != 'M')
        return E_INVALIDARG;

    if (m_size.Width == 0 && m_size.Height == 0) {
        CPointBounds bounds;
        const HRESULT hr = bounds.AddGraphicsPath(path);
        if (FAILED(hr))
            return hr;
        m_size = bounds.GetSize();
    }
    m_count = 0;
    // A size of 200 by 100 with a fraction of 0.01 gives tolerances of 2 and 1.
    m_xTolerance = std::fabs(m_size.Width * m_fraction);
    m_yTolerance = std::fabs(m_fraction * m_size.Height);

    for (size_t i = 0; i < path.GetCount(); ++i) {
        const CGraphicsPathCommand& command = path[i];
        HRESULT hr = S_OK;
        switch (command.GetCommand()) {
        case 'M':
            // A new figure first writes the candidate still pending from the previous one.
            hr = FinishPoly();
            if (SUCCEEDED(hr))
                hr = AddToPoly(command);
            break;
        case 'L':
            hr = AddToPoly(command);
            break;
        case 'Z':
            hr = ClosePoly(command);
            break;
        default:
            hr = E_INVALIDARG;
            break;
        }
        if (FAILED(hr))
            return hr;
    }
    return FinishPoly();
}

// The first point is written at once and the second only becomes the candidate; from the third on,
// each point decides the candidate's fate.
HRESULT CWhittlePointFilter::AddToPoly(const CGraphicsPathCommand& command)
{
    if (m_count == 0) {
        m_anchor = command;
        Append(m_anchor);
        m_count = 1;
        return S_OK;
    }
    const PointF anchor = PointOf(m_anchor);
    const PointF next = PointOf(command);
    if (m_count == 1) {
        m_candidate = command;
        // Points backwards, from the new point to the anchor, so a straight run gives a cosine of
        // -1 below.
        m_u = anchor - next;
        m_uLength = WhittleLength(m_u);
        m_count = 2;
        return S_OK;
    }

    const PointF candidate = PointOf(m_candidate);
    const PointF v = next - candidate;
    const bool candidateOnAnchor = WhittleCoincide(candidate, anchor);
    bool merge;
    // Coinciding points have no direction, and their near-zero length would spoil the division
    // below.
    if (candidateOnAnchor || WhittleCoincide(candidate, next)) {
        merge = true;
    } else {
        // Anchor (0,0), candidate (10,0) and next (20,0) give -100 / (10 * 10) = -1, so the
        // candidate is dropped. With next at (10,10) the cosine is 0, and a threshold of -0.5
        // keeps the corner. Below the threshold, it goes only if next lies within both tolerances
        // of the anchor.
        const float cosine = (m_u.X * v.X + m_u.Y * v.Y) / (m_uLength * WhittleLength(v));
        if (std::fabs(1 + cosine) < 1e-4f)
            merge = true; // exactly in line: no box applies
        else if (cosine > m_cosThreshold)
            merge = false;
        else
            merge = !(
                std::fabs(next.X - anchor.X) > m_xTolerance || std::fabs(next.Y - anchor.Y) > m_yTolerance);
    }

    if (merge) {
        m_candidate = command;
        // Later angles are measured against the first segment after the
        // anchor, unless that segment had no direction yet.
        if (candidateOnAnchor) {
            m_u = anchor - next;
            m_uLength = WhittleLength(m_u);
        }
    } else {
        Append(m_candidate);
        m_anchor = m_candidate;
        m_candidate = command;
        // The old candidate is now the anchor, so minus v is again anchor minus next.
        m_u = PointF(-v.X, -v.Y);
        m_uLength = WhittleLength(v);
    }
    ++m_count;
    return S_OK;
}

HRESULT CWhittlePointFilter::FinishPoly()
{
    // A lone point was written when it became the anchor, and a candidate on top of the anchor
    // would only repeat it.
    if (m_count > 1 && !WhittleCoincide(PointOf(m_candidate), PointOf(m_anchor)))
        Append(m_candidate);
    m_count = 0;
    return S_OK;
}

HRESULT CWhittlePointFilter::ClosePoly(CGraphicsPathCommand command)
{
    const HRESULT hr = FinishPoly();
    if (FAILED(hr))
        return hr;
    Append(command);
    return S_OK;
}

// Appends to the result without clearing it, which both callers do beforehand. Commands that yield
// no point are left out.
HRESULT CWhittlePointFilter::FilterFigure(const CAtlArray<CGraphicsPathCommand>& path,
    CAtlArray<PointF>& result, SizeF size, float cosThreshold, float fraction)
{
    CAtlArray<CGraphicsPathCommand> filtered;
    const HRESULT hr = FilterPath(path, filtered, size, cosThreshold, fraction);
    // The pointer refers to the local array and must not outlive it.
    m_pOutput = nullptr;
    if (FAILED(hr))
        return hr;
    for (size_t i = 0; i < filtered.GetCount(); ++i) {
        PointF point;
        if (SUCCEEDED(filtered[i].GetPoint(point)))
            result.Add(point);
    }
    return S_OK;
}

// Treats the points as one open figure. The result is cleared first, so it must be a different
// array from the input.
HRESULT CWhittlePointFilter::FilterPoints(const CAtlArray<PointF>& points, CAtlArray<PointF>& result,
    SizeF size, float cosThreshold, float fraction)
{
    result.RemoveAll();
    CAtlArray<CGraphicsPathCommand> path;
    for (size_t i = 0; i < points.GetCount(); ++i)
        path.Add(CGraphicsPathCommand(i == 0 ? 'M' : 'L', points[i]));
    return FilterFigure(path, result, size, cosThreshold, fraction);
}

// Same as FilterPoints, using only the x and y of each pen point.
HRESULT CWhittlePointFilter::FilterPenPoints(const CAtlArray<tagPenPointF>& points, CAtlArray<PointF>& result,
    SizeF size, float cosThreshold, float fraction)
{
    result.RemoveAll();
    CAtlArray<CGraphicsPathCommand> path;
    for (size_t i = 0; i < points.GetCount(); ++i)
        path.Add(CGraphicsPathCommand(i == 0 ? 'M' : 'L', PointF(points[i].x, points[i].y)));
    return FilterFigure(path, result, size, cosThreshold, fraction);
}

#include "CGestureTriangle.h"

#include "CShapeRecognizer.h"
#include "CWhittlePointFilter.h"

#include <cmath>

namespace {

// Corners are where the outline turns by 5 degrees or more.
const float kTurn = float(M_PI / 36);
const float kCornerSpacing = 0.2f;

} // namespace

CGestureTriangle::CGestureTriangle(CShapeRecognizer* owner)
    : m_pOwner(owner)
{
}

bool CGestureTriangle::Recognize(const CAtlArray<PointF>& points)
{
    DetectCorners(points);
    if (m_pOwner)
        m_pOwner->m_Corners.Copy(m_Corners);
    return m_Corners.GetCount() == 3;
}

float CGestureTriangle::CalculateDistance(const PointF& a, const PointF& b)
{
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return std::sqrt(dx * dx + dy * dy);
}

void CGestureTriangle::DetectCorners(const CAtlArray<PointF>& points)
{
    m_Corners.RemoveAll();
    if (points.GetCount() <= 2)
        return;

    // The points are in unit coordinates but the box is the raw size: it
    // only limits a merge along an axis on which the stroke is under 2 long.
    const RectF raw = m_pOwner ? m_pOwner->GetRawSize() : RectF();
    CAtlArray<PointF> simple;
    CWhittlePointFilter filter;
    if (FAILED(filter.FilterPoints(points, simple, SizeF(raw.Width, raw.Height), -0.4f, 0.5f))
        || simple.IsEmpty())
        return;

    m_Corners.Add(simple[0]);
    // The plain difference of the angles, not reduced to a half turn: a
    // direction just above and one just below the -x axis differ.
    float reference = 0;
    for (size_t i = 1; i + 1 < simple.GetCount(); ++i) {
        const float angle = std::atan2(simple[i + 1].Y - simple[i].Y, simple[i + 1].X - simple[i].X);
        if (!(std::fabs(angle - reference) >= kTurn))
            continue;
        bool apart = true;
        for (size_t c = 0; c < m_Corners.GetCount() && apart; ++c)
            apart = CalculateDistance(simple[i], m_Corners[c]) > kCornerSpacing;
        if (apart) {
            m_Corners.Add(simple[i]);
            reference = angle;
        }
    }
}

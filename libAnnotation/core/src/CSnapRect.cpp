/*
 * Snaps to a fixed point when the position lies anywhere in a rectangle, instead of within a
 * distance. A second form tests for an overlapping rectangle and works for the left and right
 * sides alone. The squared distance to the point is still reported, so that targets can be ranked.
 */
#include "CSnapRect.h"

#include "GXGraphicsContext.h"
#include "GXPen.h"

CSnapRect::CSnapRect(const char* hints, RectF rect, PointF point, E_POSITION side, float distance)
    : CSnapPoint(hints, point, distance)
    , m_Rect(rect)
    , m_Side(side)
{
}

namespace {
float SquaredDistance(PointF a, PointF b)
{
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}
} // namespace

bool CSnapRect::IsInSnapRadius(PointF point, float* distanceSquared, PointF& snapped)
{
    // Left and top edges count as inside, right and bottom do not, so an edge shared by two
    // adjoining rectangles belongs to one of them.
    if (!(m_Rect.X <= point.X && point.X < m_Rect.X + m_Rect.Width && m_Rect.Y <= point.Y
            && point.Y < m_Rect.Y + m_Rect.Height))
        return false;
    if (distanceSquared)
        *distanceSquared = SquaredDistance(point, m_Point);
    snapped = m_Point;
    return true;
}

bool CSnapRect::IsInSnapRadius(RectF rect, PointF point, float* distanceSquared, PointF& snapped)
{
    // Strict comparisons: rectangles that merely touch do not overlap.
    const bool overlap = m_Rect.X < rect.X + rect.Width && m_Rect.Y < rect.Y + rect.Height
        && rect.X < m_Rect.X + m_Rect.Width && rect.Y < m_Rect.Y + m_Rect.Height;
    if (!overlap || (m_Side != POSITION_LEFT && m_Side != POSITION_RIGHT))
        return false;
    if (distanceSquared)
        *distanceSquared = SquaredDistance(point, m_Point);
    snapped = m_Point;
    return true;
}

bool CSnapRect::DoesHandleSnapHint(
    const char* hint, RectF rect, PointF point, float* distanceSquared, PointF& snapped)
{
    // The outputs may be written even when the hint does not match, as in the point form in CSnap.
    return IsInSnapRadius(rect, point, distanceSquared, snapped) && AnswersTo(hint);
}

void CSnapRect::DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& gc)
{
    if (!gc)
        return;
    GXPen pen(Color(0xFFFF0000u), 3.0f, false);
    gc->DrawRectangle(&pen, m_Rect);
    DrawDebugName(gc, m_Rect.X, m_Rect.Y);
}

/*
 * Implements a horizontal table line that stores only its height; its ends are the positions of
 * two vertical lines, read anew on each call of GetPoints, so they follow when those move.
 */
#include "CHorizontalSeperator.h"

#include "CVerticalSeperator.h"

CHorizontalSeperator::CHorizontalSeperator(float y, const boost::shared_ptr<CVerticalSeperator>& start,
    const boost::shared_ptr<CVerticalSeperator>& end)
    : m_StartBound(start)
    , m_EndBound(end)
{
    m_Position = y;
}

bool CHorizontalSeperator::PointOnLine(PointF point) const
{
    return PointOnSegment(point);
}

void CHorizontalSeperator::GetPoints(PointF& first, PointF& second) const
{
    // The bounds are weak references, locked while they are read; one that is gone or unset counts
    // as 0.
    const boost::shared_ptr<CVerticalSeperator> start = m_StartBound.lock();
    const boost::shared_ptr<CVerticalSeperator> end = m_EndBound.lock();
    first = PointF(start ? start->m_Position : 0.0f, m_Position);
    second = PointF(end ? end->m_Position : 0.0f, m_Position);
}

void CHorizontalSeperator::SaveToXML(IORVANXMLWriter* writer) const
{
    PointF first;
    PointF second;
    GetPoints(first, second);
    WriteSeperator(writer, first.X, first.Y, second.X, second.Y);
}

boost::shared_ptr<CHorizontalSeperator> CHorizontalSeperator::Clone() const
{
    boost::shared_ptr<CHorizontalSeperator> copy(new CHorizontalSeperator);
    copy->m_Position = m_Position;
    // The copy is bounded by the original's vertical lines, not by copies of them.
    copy->m_StartBound = m_StartBound;
    copy->m_EndBound = m_EndBound;
    return copy;
}

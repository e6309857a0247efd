/*
 * Models a vertical table line at one x position whose ends lie on two horizontal separators.
 * Those are held weakly and asked for their positions on each GetPoints call, so the ends follow
 * when a bounding line moves.
 */
#include "CVerticalSeperator.h"

#include "CHorizontalSeperator.h"

CVerticalSeperator::CVerticalSeperator(float x, const boost::shared_ptr<CHorizontalSeperator>& start,
    const boost::shared_ptr<CHorizontalSeperator>& end)
    : m_StartBound(start)
    , m_EndBound(end)
{
    m_Position = x;
}

bool CVerticalSeperator::PointOnLine(PointF point) const
{
    return PointOnSegment(point);
}

void CVerticalSeperator::GetPoints(PointF& first, PointF& second) const
{
    // A bound that was never set or no longer exists puts that end at 0.
    const boost::shared_ptr<CHorizontalSeperator> start = m_StartBound.lock();
    const boost::shared_ptr<CHorizontalSeperator> end = m_EndBound.lock();
    first = PointF(m_Position, start ? start->m_Position : 0.0f);
    second = PointF(m_Position, end ? end->m_Position : 0.0f);
}

void CVerticalSeperator::SaveToXML(IORVANXMLWriter* writer) const
{
    PointF first;
    PointF second;
    GetPoints(first, second);
    WriteSeperator(writer, first.X, first.Y, second.X, second.Y);
}

boost::shared_ptr<CVerticalSeperator> CVerticalSeperator::Clone() const
{
    boost::shared_ptr<CVerticalSeperator> copy(new CVerticalSeperator);
    copy->m_Position = m_Position;
    // The copy is still bounded by the original's lines; CTableSnapshot::CopyGrid relinks it to
    // copied ones.
    copy->m_StartBound = m_StartBound;
    copy->m_EndBound = m_EndBound;
    return copy;
}

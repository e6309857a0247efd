/*
 * Hands out a segment's points one at a time, giving a default Point for a null or used-up
 * segment.
 */
#include "GraphDataIterator.h"

GraphDataIterator::GraphDataIterator(const boost::shared_ptr<const GraphDataSet::Segment>& segment)
    : m_segment(segment)
{
}

bool GraphDataIterator::hasNext() const
{
    return m_segment && m_position < m_segment->size();
}

IDataIterator::Point GraphDataIterator::value(const double&)
{
    if (!hasNext())
        return Point();
    return (*m_segment)[m_position++];
}

/*
 * Hands out the data iterators of a list in order, one per call, and null once they are used up.
 */
#include "SegmentIterator.h"

SegmentIterator::SegmentIterator(const std::vector<boost::shared_ptr<IDataIterator>>& iterators)
    : m_iterators(iterators)
{
}

bool SegmentIterator::hasNext() const
{
    return m_position < m_iterators.size();
}

boost::shared_ptr<IDataIterator> SegmentIterator::next()
{
    if (!hasNext())
        return boost::shared_ptr<IDataIterator>();
    return m_iterators[m_position++];
}

/*
 * Walks a point list shared with its data set, so points appended during the walk are reached too.
 * Only value moves on; tableRow, isNew and clearIsNew act on the point value would return next, so
 * call them before it.
 */
#include "TableDataIterator.h"

TableDataIterator::TableDataIterator(const boost::shared_ptr<std::vector<IMathDataSet::DataPoint>>& points)
    : m_points(points)
{
}

bool TableDataIterator::hasNext() const
{
    return m_points && m_position < m_points->size();
}

IDataIterator::Point TableDataIterator::value(const double&)
{
    Point point;
    if (!hasNext())
        return point;
    const IMathDataSet::DataPoint& p = (*m_points)[m_position++];
    point.x = p.x;
    point.y = p.y;
    point.third = p.third;
    return point;
}

int TableDataIterator::tableRow()
{
    // -1 at the end looks the same as a point without a row number.
    return hasNext() ? (*m_points)[m_position].tableRow : -1;
}

bool TableDataIterator::isNew()
{
    return hasNext() && (*m_points)[m_position].isNew;
}

void TableDataIterator::clearIsNew()
{
    if (hasNext())
        (*m_points)[m_position].isNew = false;
}

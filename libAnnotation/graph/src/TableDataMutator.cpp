/*
 * Changes a point list shared with its data set, so edits show up there at once. Insert and remove
 * look a point up by its coordinates and do nothing when it is not found.
 */
#include "TableDataMutator.h"

#include <algorithm>

namespace {

// Points are found by exact x and y.
std::vector<IMathDataSet::DataPoint>::iterator FindMatchingPoint(
    std::vector<IMathDataSet::DataPoint>& points, const IMathDataSet::DataPoint& wanted)
{
    return std::find_if(points.begin(), points.end(),
        [&wanted](const IMathDataSet::DataPoint& p) { return p.x == wanted.x && p.y == wanted.y; });
}

} // namespace

TableDataMutator::TableDataMutator(const boost::shared_ptr<std::vector<IMathDataSet::DataPoint>>& points)
    : m_points(points)
{
}

void TableDataMutator::append(const IMathDataSet::DataPoint& point)
{
    m_points->push_back(point);
}

void TableDataMutator::prepend(const IMathDataSet::DataPoint& point)
{
    m_points->insert(m_points->begin(), point);
}

void TableDataMutator::insert(const IMathDataSet::DataPoint& anchor, const IMathDataSet::DataPoint& point)
{
    const auto found = FindMatchingPoint(*m_points, anchor);
    // The new point goes in front of the first match. An anchor with a NaN coordinate matches
    // nothing.
    if (found != m_points->end())
        m_points->insert(found, point);
}

void TableDataMutator::remove(const IMathDataSet::DataPoint& point)
{
    const auto found = FindMatchingPoint(*m_points, point);
    // Only the first match is erased, so duplicates need one call each.
    if (found != m_points->end())
        m_points->erase(found);
}

/*
 * Holds table data as one list of points, with labels, precisions and row numbers. The iterators
 * and mutators it gives out share that list, so their changes are seen here and the list lives as
 * long as one of them does. Ranges are computed from the points when first asked for and then
 * kept.
 */
#include "TableDataSet.h"

#include "AnnotationHelpers.h"
#include "ISegmentIterator.h"
#include "TableDataIterator.h"
#include "TableDataMutator.h"

#include <algorithm>

// The points are copied, so the caller's list stays separate.
TableDataSet::TableDataSet(const Points& points, const CAtlString& xLabel, const CAtlString& yLabel)
    : m_points(new Points(points))
    , m_xLabel(xLabel)
    , m_yLabel(yLabel)
{
}

CAtlString TableDataSet::labelFor(Axis axis)
{
    if (axis == X)
        return m_xLabel;
    if (axis == Y)
        return m_yLabel;
    return CAtlString();
}

void TableDataSet::setLabel(Axis axis, const CAtlString& label)
{
    if (axis == X)
        m_xLabel = label;
    else if (axis == Y)
        m_yLabel = label;
}

void TableDataSet::rangeFor(Axis axis, Range& range)
{
    calcMinMax();
    range = getRange(axis);
}

boost::shared_ptr<ISegmentIterator> TableDataSet::segmentIterator()
{
    // A table has no segments; its points are read through iterator instead.
    return boost::shared_ptr<ISegmentIterator>();
}

boost::shared_ptr<IDataIterator> TableDataSet::iterator()
{
    return boost::shared_ptr<IDataIterator>(new TableDataIterator(m_points));
}

boost::shared_ptr<IDataMutator> TableDataSet::mutator()
{
    return boost::shared_ptr<IDataMutator>(new TableDataMutator(m_points));
}

void TableDataSet::setPrecision(int xPrecision, int yPrecision)
{
    m_xPrecision = xPrecision;
    m_yPrecision = yPrecision;
}

int TableDataSet::getPrecision(Axis axis)
{
    if (axis == X)
        return m_xPrecision;
    if (axis == Y)
        return m_yPrecision;
    return -1;
}

void TableDataSet::calcMinMax()
{
    if (m_rangesComputed)
        return;
    // Comparisons with NaN are false, so such coordinates change nothing.
    for (const DataPoint& p : *m_points) {
        // These are separate tests, not an else chain, so that one point can set both the maximum
        // and the minimum.
        if (p.x > m_xMax)
            m_xMax = p.x;
        if (p.x < m_xMin)
            m_xMin = p.x;
        if (p.y > m_yMax)
            m_yMax = p.y;
        if (p.y < m_yMin)
            m_yMin = p.y;
    }
    m_rangesComputed = true;
}

IMathDataSet::Range TableDataSet::getRange(Axis axis)
{
    calcMinMax();
    // An axis other than X or Y gets a default Range.
    Range range;
    if (axis == X) {
        range.minimum = m_xMin;
        range.maximum = m_xMax;
    } else if (axis == Y) {
        range.minimum = m_yMin;
        range.maximum = m_yMax;
    }
    return range;
}

void TableDataSet::sortData()
{
    // Points that are not numbers break the ordering's rules; a merge sort
    // stays within the list where an introsort may run past its ends.
    std::stable_sort(m_points->begin(), m_points->end(), MathPointLessThan);
    // The counter moves on for every point, but those marked -1 keep their mark. Rows 5, -1, 2 in
    // sorted order therefore become 1, -1, 3.
    int32_t row = 0;
    for (DataPoint& p : *m_points) {
        ++row;
        if (p.tableRow != -1)
            p.tableRow = row;
    }
}

void TableDataSet::sortDataAndRemoveDuplicate()
{
    if (m_points->size() < 2)
        return;
    // Sorting first brings equal points together, so comparing with the last kept one is enough.
    sortData();
    Points& points = *m_points;
    // Kept points are moved to the front in place, and kept is the number so far. For (1, 1), (1,
    // 1), (2, 3) the second is skipped, the third moves to index 1, and the list is cut to 2.
    size_t kept = 1;
    for (size_t i = 1; i < points.size(); ++i) {
        const DataPoint& last = points[kept - 1];
        if (points[i].x == last.x && points[i].y == last.y)
            continue;
        points[kept++] = points[i];
    }
    points.resize(kept);
}

void TableDataSet::resetDataRows()
{
    // This takes every point out of the numbering that sortData does.
    for (DataPoint& p : *m_points)
        p.tableRow = -1;
}

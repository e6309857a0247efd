/*
 * Holds graph data as a list of separate segments, with labels and ranges given by the caller and
 * not worked out from the points. Points are read through segmentIterator, which yields one point
 * iterator per segment.
 */
#include "GraphDataSet.h"

#include "GraphDataIterator.h"
#include "IDataMutator.h"
#include "SegmentIterator.h"

GraphDataSet::GraphDataSet(const Segments& segments, const CAtlString& xLabel, const CAtlString& yLabel,
    const Range& xRange, const Range& yRange)
    : m_xRange(xRange)
    , m_yRange(yRange)
    , m_xLabel(xLabel)
    , m_yLabel(yLabel)
{
    // Each segment is copied once and then shared as const, so iterators can outlive this object
    // and later changes to the caller's list have no effect.
    for (const Segment& segment : segments)
        m_segments.push_back(boost::shared_ptr<const Segment>(new Segment(segment)));
}

GraphDataSet::GraphDataSet(const Segments& segments, const Range& xRange, const Range& yRange)
    : GraphDataSet(segments, CAtlString(), CAtlString(), xRange, yRange)
{
}

CAtlString GraphDataSet::labelFor(Axis axis)
{
    if (axis == X)
        return m_xLabel;
    if (axis == Y)
        return m_yLabel;
    return CAtlString();
}

void GraphDataSet::setLabel(Axis axis, const CAtlString& label)
{
    if (axis == X)
        m_xLabel = label;
    else if (axis == Y)
        m_yLabel = label;
}

// For an axis other than X or Y the caller's range is left as it was.
void GraphDataSet::rangeFor(Axis axis, Range& range)
{
    if (axis == X)
        range = m_xRange;
    else if (axis == Y)
        range = m_yRange;
}

boost::shared_ptr<ISegmentIterator> GraphDataSet::segmentIterator()
{
    // Every call makes new iterators, so each walk begins at the first point.
    std::vector<boost::shared_ptr<IDataIterator>> iterators;
    iterators.reserve(m_segments.size());
    for (const boost::shared_ptr<const Segment>& segment : m_segments)
        iterators.push_back(boost::shared_ptr<IDataIterator>(new GraphDataIterator(segment)));
    return boost::shared_ptr<ISegmentIterator>(new SegmentIterator(iterators));
}

boost::shared_ptr<IDataIterator> GraphDataSet::iterator()
{
    // There is no single run of points to walk, so callers must check for null.
    return boost::shared_ptr<IDataIterator>();
}

boost::shared_ptr<IDataMutator> GraphDataSet::mutator()
{
    // Null tells callers such as MergeData that points cannot be added here.
    return boost::shared_ptr<IDataMutator>();
}

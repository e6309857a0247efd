#pragma once

// The curve pieces a graph engine produced, with the ranges it gave. Read
// only: no point iterator, no mutator, no precision.

#include "IDataIterator.h"
#include "IMathDataSet.h"

#include <boost/shared_ptr.hpp>
#include <list>
#include <vector>

class GraphDataSet : public IMathDataSet {
public:
    typedef std::vector<IDataIterator::Point> Segment;
    typedef std::list<Segment> Segments;

    GraphDataSet(const Segments& segments, const CAtlString& xLabel, const CAtlString& yLabel,
        const Range& xRange, const Range& yRange);
    GraphDataSet(const Segments& segments, const Range& xRange, const Range& yRange);

    CAtlString labelFor(Axis axis) override;
    void setLabel(Axis axis, const CAtlString& label) override;
    // Another axis leaves range as it was.
    void rangeFor(Axis axis, Range& range) override;
    // One point iterator per piece, in order.
    boost::shared_ptr<ISegmentIterator> segmentIterator() override;
    boost::shared_ptr<IDataIterator> iterator() override;
    boost::shared_ptr<IDataMutator> mutator() override;
    Type getType() override { return GRAPH; }
    void setPrecision(int xPrecision, int yPrecision) override { }
    int getPrecision(Axis axis) override { return -1; }

private:
    Range m_xRange;
    Range m_yRange;
    // Each piece shared with the iterators handed out.
    std::list<boost::shared_ptr<const Segment>> m_segments;
    CAtlString m_xLabel;
    CAtlString m_yLabel;
};

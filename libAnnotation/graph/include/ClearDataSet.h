#pragma once

// A data set without points, sent with the GUID of an object that no longer
// feeds a graph so that the graph drops that object's data.

#include "IMathDataSet.h"

class ClearDataSet : public IMathDataSet {
public:
    CAtlString labelFor(Axis axis) override { return CAtlString(); }
    void setLabel(Axis axis, const CAtlString& label) override { }
    // Leaves range as it was.
    void rangeFor(Axis axis, Range& range) override { }
    boost::shared_ptr<ISegmentIterator> segmentIterator() override;
    boost::shared_ptr<IDataIterator> iterator() override;
    boost::shared_ptr<IDataMutator> mutator() override;
    Type getType() override { return CLEAR; }
    void setPrecision(int xPrecision, int yPrecision) override { }
    int getPrecision(Axis axis) override { return 0; }
};

#pragma once

// Reads one curve piece of a graph data set. Its points name no table row
// and always count as new.

#include "GraphDataSet.h"
#include "IDataIterator.h"

#include <boost/shared_ptr.hpp>
#include <cstddef>

class GraphDataIterator : public IDataIterator {
public:
    explicit GraphDataIterator(const boost::shared_ptr<const GraphDataSet::Segment>& segment);

    bool hasNext() const override;
    Point value(const double& unused) override;
    int tableRow() override { return -1; }
    bool isNew() override { return true; }
    void clearIsNew() override { }

private:
    boost::shared_ptr<const GraphDataSet::Segment> m_segment;
    size_t m_position = 0;
};

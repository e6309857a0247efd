#pragma once

// Hands out the point iterators of a graph data set's pieces in order.

#include "ISegmentIterator.h"

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <vector>

class SegmentIterator : public ISegmentIterator {
public:
    explicit SegmentIterator(const std::vector<boost::shared_ptr<IDataIterator>>& iterators);

    bool hasNext() const override;
    boost::shared_ptr<IDataIterator> next() override;

private:
    std::vector<boost::shared_ptr<IDataIterator>> m_iterators;
    size_t m_position = 0;
};

#pragma once

// Hands out one point iterator per curve piece of a graph data set.

#include "IDataIterator.h"

#include <boost/shared_ptr.hpp>

class ISegmentIterator {
public:
    virtual bool hasNext() const = 0;
    // The next piece's iterator, and a step on; empty past the end.
    virtual boost::shared_ptr<IDataIterator> next() = 0;
    virtual ~ISegmentIterator() = default;
};

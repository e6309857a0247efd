#pragma once

// Edits the points of a table data set. Points are matched by exact x and
// y; the other fields are not compared. Ranges once computed stay as they
// were.

#include "IMathDataSet.h"

class IDataMutator {
public:
    virtual void append(const IMathDataSet::DataPoint& point) = 0;
    virtual void prepend(const IMathDataSet::DataPoint& point) = 0;
    // Before the first point matching anchor; nothing when none matches.
    virtual void insert(const IMathDataSet::DataPoint& anchor, const IMathDataSet::DataPoint& point) = 0;
    // The first point matching; nothing when none matches.
    virtual void remove(const IMathDataSet::DataPoint& point) = 0;
    virtual ~IDataMutator() = default;
};

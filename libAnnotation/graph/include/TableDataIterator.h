#pragma once

// Reads a table data set's points from the first on.

#include "IDataIterator.h"
#include "IMathDataSet.h"

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <vector>

class TableDataIterator : public IDataIterator {
public:
    explicit TableDataIterator(const boost::shared_ptr<std::vector<IMathDataSet::DataPoint>>& points);

    bool hasNext() const override;
    Point value(const double& unused) override;
    // -1 past the end.
    int tableRow() override;
    // False past the end.
    bool isNew() override;
    void clearIsNew() override;

private:
    boost::shared_ptr<std::vector<IMathDataSet::DataPoint>> m_points;
    size_t m_position = 0;
};

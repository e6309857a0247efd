/*
 * Changes the very vector that the table data set and its iterators share, so an edit shows in all
 * of them, and a row removed ahead of an iterator's position shifts its reading.
 */
#pragma once

// Edits a table data set's points in place.

#include "IDataMutator.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class TableDataMutator : public IDataMutator {
public:
    explicit TableDataMutator(const boost::shared_ptr<std::vector<IMathDataSet::DataPoint>>& points);

    void append(const IMathDataSet::DataPoint& point) override;
    void prepend(const IMathDataSet::DataPoint& point) override;
    void insert(const IMathDataSet::DataPoint& anchor, const IMathDataSet::DataPoint& point) override;
    void remove(const IMathDataSet::DataPoint& point) override;

private:
    boost::shared_ptr<std::vector<IMathDataSet::DataPoint>> m_points;
};

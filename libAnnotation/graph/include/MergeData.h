#pragma once

// Merges the points of one table data set into a target table data set:
// points the target lacks (same x and y) are appended without a table row,
// and the target's precisions become the largest seen. The raised
// precisions stay with the function object for a further source.

#include "IMathDataSet.h"

#include <boost/shared_ptr.hpp>

class MergeData {
public:
    MergeData(boost::shared_ptr<IMathDataSet> target, int xPrecision, int yPrecision);

    // Nothing when either is no table data set, both are the same, or the
    // target cannot be edited.
    void operator()(const boost::shared_ptr<IMathDataSet>& source);

    int xPrecision() const { return m_xPrecision; }
    int yPrecision() const { return m_yPrecision; }

    // Appends every point of source that target lacks; the precisions are
    // left alone.
    static void AppendMissingPoints(
        const boost::shared_ptr<IMathDataSet>& target, const boost::shared_ptr<IMathDataSet>& source);

private:
    boost::shared_ptr<IMathDataSet> m_target;
    int m_xPrecision;
    int m_yPrecision;
};

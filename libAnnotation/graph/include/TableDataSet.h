#pragma once

// A flat, editable list of points, each remembering the row of the table it
// came from. The 2-D graph keeps the data sets it receives in this form.

#include "IMathDataSet.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class TableDataSet : public IMathDataSet {
public:
    typedef std::vector<DataPoint> Points;

    TableDataSet(const Points& points, const CAtlString& xLabel, const CAtlString& yLabel);

    CAtlString labelFor(Axis axis) override;
    void setLabel(Axis axis, const CAtlString& label) override;
    // Another axis gets (0, 0).
    void rangeFor(Axis axis, Range& range) override;
    // Empty: a table has no curve pieces.
    boost::shared_ptr<ISegmentIterator> segmentIterator() override;
    boost::shared_ptr<IDataIterator> iterator() override;
    boost::shared_ptr<IDataMutator> mutator() override;
    Type getType() override { return TABLE; }
    void setPrecision(int xPrecision, int yPrecision) override;
    int getPrecision(Axis axis) override;

    // Widens the ranges seeded at -5 to 5 by every point, once: later edits
    // do not change them. Coordinates that are not numbers are skipped.
    void calcMinMax();
    // After calcMinMax; another axis gives (0, 0).
    Range getRange(Axis axis);
    // By x, then y; rows that name a table row become the point's 1-based
    // place in the sorted list.
    void sortData();
    // Sorts (with fewer than two points: nothing) and keeps the first point
    // of each run with equal x and y.
    void sortDataAndRemoveDuplicate();
    // No point names a table row any more.
    void resetDataRows();

    const Points& points() const { return *m_points; }

private:
    // Shared with the iterators and mutators handed out.
    boost::shared_ptr<Points> m_points;
    double m_xMax = 5.0;
    double m_xMin = -5.0;
    double m_yMax = 5.0;
    double m_yMin = -5.0;
    bool m_rangesComputed = false;
    CAtlString m_xLabel;
    CAtlString m_yLabel;
    int m_xPrecision = -1;
    int m_yPrecision = -1;
};

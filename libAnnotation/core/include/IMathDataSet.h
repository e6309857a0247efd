#pragma once

// The data set that flows along connections between tables, equations and
// graphs. The graph library implements it; connection end points pass it by
// shared pointer, and an empty pointer means no data.

#include "CAtlString.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>

class IDataIterator;
class IDataMutator;
class ISegmentIterator;

class IMathDataSet {
public:
    // 0 x, 1 y; any other value is no axis.
    enum Axis : int32_t { X = 0, Y = 1 };
    // 0 table, 1 graph, 2 clear (no points; empties a receiver).
    enum Type : int32_t { TABLE = 0, GRAPH = 1, CLEAR = 2 };

    struct Range {
        double minimum = 0;
        double maximum = 0;
    };

    // Begins with x and y.
    struct DataPoint {
        double x = 0;
        double y = 0;
        // Carried along, never interpreted.
        double third = 0;
        // The source table's row; -1 for none.
        int32_t tableRow = -1;
        // Not yet seen by the receiver.
        bool isNew = false;
    };

    virtual CAtlString labelFor(Axis axis) = 0;
    virtual void setLabel(Axis axis, const CAtlString& label) = 0;
    virtual void rangeFor(Axis axis, Range& range) = 0;
    virtual boost::shared_ptr<ISegmentIterator> segmentIterator() = 0;
    virtual boost::shared_ptr<IDataIterator> iterator() = 0;
    virtual boost::shared_ptr<IDataMutator> mutator() = 0;
    virtual Type getType() = 0;
    virtual void setPrecision(int xPrecision, int yPrecision) = 0;
    // Decimals to show; -1 when not set.
    virtual int getPrecision(Axis axis) = 0;
    // The GUID of the page object the data belongs to; routes the data.
    virtual void setConnectionGuid(const CAtlString& guid) { m_connectionGuid = guid; }
    virtual CAtlString GetConnectionGuid() { return m_connectionGuid; }
    virtual ~IMathDataSet() = default;

private:
    CAtlString m_connectionGuid;
};

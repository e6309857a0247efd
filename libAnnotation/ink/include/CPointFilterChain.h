#pragma once

// An ordered list of point filters that a stroke pushes its pen events
// through. The owner calls StartFilter, MoveFilter and EndFilter for the pen
// going down, moving and going up, takes GetOutputBuffer after each and
// then clears it.
//
// The filters link each other both ways, so a chain that simply let go of
// its ends would leave them holding each other for ever. The destructor
// unlinks every filter it reaches from the first; a filter that someone
// else still holds lives on with empty links.

#include "IPointFilter.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class CPointFilterChain {
public:
    CPointFilterChain() = default;
    CPointFilterChain(const CPointFilterChain&) = delete;
    CPointFilterChain& operator=(const CPointFilterChain&) = delete;
    ~CPointFilterChain();

    boost::shared_ptr<IPointFilter> GetStartFilter() const { return m_pStartFilter; }
    boost::shared_ptr<IPointFilter> GetEndFilter() const { return m_pEndFilter; }

    // To the first filter; nothing without filters.
    void StartFilter(float x, float y);
    void MoveFilter(float x, float y);
    void EndFilter(float x, float y);

    // The last filter's buffer; m_pEmptyBuffer without filters.
    const std::vector<PointF>& GetOutputBuffer() const;
    void ClearOutputBuffer();

    // Filters are found by walking the next links from the first. A null
    // filter, an anchor not in the chain, or a filter already in it (which
    // would close the chain into a ring) changes nothing.
    void AppendFilter(boost::shared_ptr<IPointFilter> filter);
    void InsertFilterBefore(boost::shared_ptr<IPointFilter> existing, boost::shared_ptr<IPointFilter> filter);
    void InsertFilterAfter(boost::shared_ptr<IPointFilter> existing, boost::shared_ptr<IPointFilter> filter);
    // The removed filter leaves with empty links, so it can join another
    // chain without dragging this one along.
    void RemoveFilter(boost::shared_ptr<IPointFilter> filter);

    // The output of a chain without filters.
    static const std::vector<PointF> m_pEmptyBuffer;

private:
    bool Contains(const boost::shared_ptr<IPointFilter>& filter) const;

    boost::shared_ptr<IPointFilter> m_pStartFilter;
    boost::shared_ptr<IPointFilter> m_pEndFilter;
};

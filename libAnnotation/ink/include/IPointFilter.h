#pragma once

// A stage of the pen-point pipeline of a stroke being drawn. Each pen event
// enters the first filter of a chain; a filter hands its output points to
// the next filter, or, when it is the last, collects them in its output
// buffer for the stroke to take.
//
// Neighbours hold each other through shared pointers in both directions,
// so a filter must be owned by a boost::shared_ptr before it is linked
// (linking hands out a reference to itself). Two linked filters keep each
// other alive: whoever drops a chain unlinks it first, as CPointFilterChain
// does when it is destroyed.

#include "CPointFilterParameter.h"
#include "PointF.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IPointFilter : public boost::enable_shared_from_this<IPointFilter> {
public:
    enum PointFilterOutputType : int32_t {
        POINT_FILTER_OUTPUT_START = 0,
        POINT_FILTER_OUTPUT_MOVE = 1,
        POINT_FILTER_OUTPUT_END = 2,
    };
    typedef std::map<std::string, CPointFilterParameter> ParameterMap;

    IPointFilter() = default;
    IPointFilter(const IPointFilter&) = delete;
    IPointFilter& operator=(const IPointFilter&) = delete;
    virtual ~IPointFilter();

    // To the next filter's operation of that type, or into the own output
    // buffer when there is none. Another type does nothing.
    virtual void OutputPoint(float x, float y, PointFilterOutputType type);
    // As the base: clears the own buffer and passes the point on unchanged.
    virtual void StartFilter(float x, float y);
    virtual void MoveFilter(float x, float y);
    virtual void EndFilter(float x, float y);

    boost::shared_ptr<IPointFilter> GetNextFilter() const { return m_pNextFilter; }
    boost::shared_ptr<IPointFilter> GetPreviousFilter() const { return m_pPreviousFilter; }
    // Each sets its link and the neighbour's link back to this filter, so
    // both directions stay in step; null just drops the link. The old
    // neighbour keeps its own link until it is relinked.
    void SetNextFilter(boost::shared_ptr<IPointFilter> next);
    void SetPreviousFilter(boost::shared_ptr<IPointFilter> previous);

    std::vector<PointF>& GetOutputBuffer() { return m_OutputBuffer; }
    const std::vector<PointF>& GetOutputBuffer() const { return m_OutputBuffer; }
    void ClearOutputBuffer() { m_OutputBuffer.clear(); }

    // Null for a name the filter does not hold.
    CPointFilterParameter* GetFilterParameter(const std::string& name);
    // Adds the name when new, then assigns with the parameter's operator=.
    void SetFilterParameter(const std::string& name, const CPointFilterParameter& value);
    ParameterMap& GetFilterParameterMap() { return m_Parameters; }

    // A disabled filter passes every point through unchanged.
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }

protected:
    std::vector<PointF> m_OutputBuffer;
    ParameterMap m_Parameters;
    boost::shared_ptr<IPointFilter> m_pPreviousFilter;
    boost::shared_ptr<IPointFilter> m_pNextFilter;
    bool m_bEnabled = true;
};

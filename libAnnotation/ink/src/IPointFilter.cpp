/*
 * Passes the points of a stroke along a chain of filters. The start, move and end steps hand their
 * point to OutputPoint, which calls the same step on the next filter, or stores the point in this
 * filter's own buffer when it is the last. Neighbours hold shared pointers to each other.
 */
#include "IPointFilter.h"

IPointFilter::~IPointFilter() = default;

void IPointFilter::OutputPoint(float x, float y, PointFilterOutputType type)
{
    if (!m_pNextFilter) {
        // At the end of the chain the type is dropped and just the position is kept.
        if (type == POINT_FILTER_OUTPUT_START || type == POINT_FILTER_OUTPUT_MOVE
            || type == POINT_FILTER_OUTPUT_END)
            m_OutputBuffer.push_back(PointF(x, y));
        return;
    }
    // A copy: the next filter may unlink itself while it works.
    const boost::shared_ptr<IPointFilter> next = m_pNextFilter;
    switch (type) {
    case POINT_FILTER_OUTPUT_START:
        next->StartFilter(x, y);
        break;
    case POINT_FILTER_OUTPUT_MOVE:
        next->MoveFilter(x, y);
        break;
    case POINT_FILTER_OUTPUT_END:
        next->EndFilter(x, y);
        break;
    }
}

void IPointFilter::StartFilter(float x, float y)
{
    // Without this the new stroke would be appended to the points of the last one.
    ClearOutputBuffer();
    OutputPoint(x, y, POINT_FILTER_OUTPUT_START);
}

void IPointFilter::MoveFilter(float x, float y)
{
    OutputPoint(x, y, POINT_FILTER_OUTPUT_MOVE);
}

void IPointFilter::EndFilter(float x, float y)
{
    OutputPoint(x, y, POINT_FILTER_OUTPUT_END);
}

void IPointFilter::SetNextFilter(boost::shared_ptr<IPointFilter> next)
{
    // Each setter calls the other on its neighbour; this test ends that exchange once both sides
    // agree.
    if (next == m_pNextFilter)
        return;
    m_pNextFilter = next;
    if (next)
        next->SetPreviousFilter(shared_from_this());
}

void IPointFilter::SetPreviousFilter(boost::shared_ptr<IPointFilter> previous)
{
    if (previous == m_pPreviousFilter)
        return;
    m_pPreviousFilter = previous;
    if (previous)
        previous->SetNextFilter(shared_from_this());
}

CPointFilterParameter* IPointFilter::GetFilterParameter(const std::string& name)
{
    const ParameterMap::iterator found = m_Parameters.find(name);
    // Looking up an unknown name gives null and adds no entry.
    return found == m_Parameters.end() ? nullptr : &found->second;
}

void IPointFilter::SetFilterParameter(const std::string& name, const CPointFilterParameter& value)
{
    m_Parameters[name] = value;
}

#pragma once

// A filter that records every point handed to it, with its type, and passes
// it on as the base does; placed after a filter under test it shows what
// that filter emits and as what.

#include "IPointFilter.h"

#include <boost/make_shared.hpp>
#include <ostream>
#include <vector>

struct Emitted {
    IPointFilter::PointFilterOutputType type;
    PointF point;
    bool operator==(const Emitted& other) const { return type == other.type && point == other.point; }
};

inline std::ostream& operator<<(std::ostream& out, const Emitted& e)
{
    static const char* const names[] = { "start", "move", "end" };
    return out << names[e.type] << " (" << e.point.X << ", " << e.point.Y << ")";
}

inline Emitted Start(float x, float y)
{
    return { IPointFilter::POINT_FILTER_OUTPUT_START, PointF(x, y) };
}
inline Emitted Move(float x, float y)
{
    return { IPointFilter::POINT_FILTER_OUTPUT_MOVE, PointF(x, y) };
}
inline Emitted End(float x, float y)
{
    return { IPointFilter::POINT_FILTER_OUTPUT_END, PointF(x, y) };
}

class RecordingFilter : public IPointFilter {
public:
    void StartFilter(float x, float y) override
    {
        received.push_back(Start(x, y));
        IPointFilter::StartFilter(x, y);
    }
    void MoveFilter(float x, float y) override
    {
        received.push_back(Move(x, y));
        IPointFilter::MoveFilter(x, y);
    }
    void EndFilter(float x, float y) override
    {
        received.push_back(End(x, y));
        IPointFilter::EndFilter(x, y);
    }
    std::vector<Emitted> received;
};

// The filter under test followed by a recorder.
template <class Filter> struct Recorded {
    Recorded()
        : filter(boost::make_shared<Filter>())
        , recorder(boost::make_shared<RecordingFilter>())
    {
        filter->SetNextFilter(recorder);
    }
    ~Recorded()
    {
        // They hold each other; let go so the test leaks nothing.
        filter->SetNextFilter(boost::shared_ptr<IPointFilter>());
        recorder->SetPreviousFilter(boost::shared_ptr<IPointFilter>());
    }
    boost::shared_ptr<Filter> filter;
    boost::shared_ptr<RecordingFilter> recorder;
};

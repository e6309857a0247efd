/*
 * Holds a wall-clock reading in seconds and microseconds, which Now refreshes in place, and
 * subtracts two readings.
 */
#include "Voxtal/Timepoint.h"

#include <sys/time.h>

namespace Voxtal {

Timepoint::Timepoint(int64_t seconds, int64_t microseconds)
    : m_seconds(seconds)
    , m_microseconds(microseconds)
{
}

Timepoint& Timepoint::Now()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    m_seconds = now.tv_sec;
    m_microseconds = now.tv_usec;
    return *this;
}

int64_t Timepoint::operator-(const Timepoint& other) const
{
    // The second term may be negative: 2 s 100 us minus 1 s 900 us gives 1000000 - 800 = 999200.
    return (m_seconds - other.m_seconds) * 1000000 + (m_microseconds - other.m_microseconds);
}

} // namespace Voxtal

/*
 * Answers the seconds since the previous reading, 0 for the first; each reading starts the next
 * interval.
 */
#include "CTimeUtils.h"

CTimeUtils::CTimeUtils()
    : m_clock([] { return std::chrono::steady_clock::now(); })
{
}

CTimeUtils::CTimeUtils(Clock clock)
    : m_clock(std::move(clock))
{
    // An empty clock cannot be called, so the steady clock takes its place.
    if (!m_clock)
        m_clock = [] { return std::chrono::steady_clock::now(); };
}

double CTimeUtils::QueryHighPerformanceTimer()
{
    const auto now = m_clock();
    const double elapsed = m_hasPrevious ? std::chrono::duration<double>(now - m_previous).count() : 0.0;
    m_previous = now;
    m_hasPrevious = true;
    return elapsed;
}

double CTimeUtils::CheckHighPerformanceTimer()
{
    return QueryHighPerformanceTimer();
}

#pragma once

// Seconds between readings, for the graph drawer's animation. Each instance
// keeps its own previous reading of the steady clock, so a wall-clock step
// or a second animation does not change what another one measures.

#include <chrono>
#include <functional>

class CTimeUtils {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    CTimeUtils();
    // Reads clock instead of the steady clock (tests).
    explicit CTimeUtils(Clock clock);

    // Seconds since this instance's previous reading (0 on the first), and
    // keeps now as the new reading.
    double QueryHighPerformanceTimer();
    double CheckHighPerformanceTimer();

private:
    Clock m_clock;
    std::chrono::steady_clock::time_point m_previous;
    bool m_hasPrevious = false;
};

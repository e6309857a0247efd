#pragma once

// A wall-clock moment in seconds and microseconds, for measuring intervals.

#include <cstdint>

namespace Voxtal {

class Timepoint {
public:
    Timepoint() = default;
    Timepoint(int64_t seconds, int64_t microseconds);

    // Sets the time point to now.
    Timepoint& Now();
    // This minus other, in microseconds.
    int64_t operator-(const Timepoint& other) const;

    int64_t Seconds() const { return m_seconds; }
    int64_t Microseconds() const { return m_microseconds; }

private:
    int64_t m_seconds = 0;
    int64_t m_microseconds = 0;
};

} // namespace Voxtal

#pragma once

// The peak resident size of the test program, for tests that bound the
// memory a piece of work takes (run it in a process of its own: a fork or a
// death test). Under a sanitizer the same work holds more: redzones around
// every block and the quarantine of freed ones, so bounds are scaled there.

#include "Sanitized.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace mosaiq::test {

// The peak resident size in KiB since the process started, or since the
// last resetPeakResident.
inline long peakResidentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    long peak = -1;
    if (status) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
                break;
        }
        std::fclose(status);
    }
    if (peak < 0) {
        rusage usage {};
        if (::getrusage(RUSAGE_SELF, &usage) == 0)
            peak = usage.ru_maxrss;
    }
    return peak;
}

// Sets the peak back to the size resident now (on kernels that allow it;
// elsewhere the peak since the process started is still a bound).
inline void resetPeakResident()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (::write(fd, "5", 1) != 1) { }
        ::close(fd);
    }
}

// How many times a memory bound of the normal build a sanitized build may
// take for the same work.
constexpr long kSanitizedMemoryFactor = kSanitized ? 4 : 1;

} // namespace mosaiq::test

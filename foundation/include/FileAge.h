#pragma once

#include <ctime>

// How many whole seconds ago a file was last changed, never below 0. A file
// time may run ahead of time(), which counts ticks of a coarse clock while
// the file system stamps finer: a file just written counts as new, not as
// not yet written, so a clean-up of files older than 0 s takes it too.
inline long long FileAgeSeconds(std::time_t modified, std::time_t now = std::time(nullptr))
{
    const long long age = static_cast<long long>(now) - static_cast<long long>(modified);
    return age < 0 ? 0 : age;
}

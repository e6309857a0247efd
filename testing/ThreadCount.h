#pragma once

// The threads of the test program as the kernel lists them, for tests that
// check a piece of work leaves no thread behind. A sanitizer's runtime
// starts a helper thread of its own along with the program's first thread;
// the first count makes and joins one thread, so that helper is already
// there and a count taken before a test's threads matches one taken after.

#include <chrono>
#include <dirent.h>
#include <thread>

namespace mosaiq::test {

inline int threadCount()
{
    static const bool helpersStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)helpersStarted;
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// A joined or detached thread can stay listed for a moment after it ends
// (the kernel wakes the joiner before it drops the task): the count, once it
// is at most expected or after ten seconds.
inline int threadCountSettledAt(int expected)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int count = threadCount();
    while (count > expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = threadCount();
    }
    return count;
}

} // namespace mosaiq::test

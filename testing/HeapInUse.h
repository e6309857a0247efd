#pragma once

// The bytes a test program holds on its heap now, for tests that many
// rounds of work leave nothing behind: malloc's count, or the sanitizers'
// allocator's when the program runs under one (mallinfo2 does not see it).

#include <cstddef>
#include <malloc.h>

extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace mosaiq::test {

inline size_t heapInUse()
{
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

} // namespace mosaiq::test

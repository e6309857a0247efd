#pragma once

// Fresh memory of a large block is otherwise faulted in 4 KiB at a time, and
// on virtual machines each fault is dear: receiving a body of hundreds of
// megabytes spent most of its time there. Asking for huge pages before the
// block is first written cuts the faults by a factor of 512. Only advice:
// where transparent huge pages are off, nothing changes. The range is widened
// to whole pages, which for a block of its own mapping is that mapping: a
// narrower range would split it, and realloc could then no longer move it
// with mremap but would copy it.

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

namespace Voxtal {

constexpr size_t kLargeBlock = size_t(8) << 20;

inline void AdviseLargeBlock(void* block, size_t size)
{
    constexpr uintptr_t page = 4096;
    if (!block || size < kLargeBlock)
        return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + size + page - 1) & ~(page - 1);
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace Voxtal

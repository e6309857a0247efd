/*
 * Keeps one process-wide revision counter, starting at 1; its relaxed atomics count changes but
 * order no other memory.
 */
#include "GalleryContentRevision.h"

#include <atomic>

namespace {

std::atomic<uint64_t> g_contentRevision { 1 };

} // namespace

uint64_t GalleryContentRevision::Current()
{
    return g_contentRevision.load(std::memory_order_relaxed);
}

void GalleryContentRevision::Advance()
{
    g_contentRevision.fetch_add(1, std::memory_order_relaxed);
}

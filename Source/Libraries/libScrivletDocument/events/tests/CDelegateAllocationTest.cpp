// Firing must not allocate once the signal has settled. This program counts
// every operator new made on the test's thread while counting is on; it is
// a program of its own so that the replacement touches no other test.

#include "CAtlString.h"
#include "CDelegate.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

class CountedAllocations {
public:
    CountedAllocations()
    {
        allocations = 0;
        counting = true;
    }
    ~CountedAllocations() { counting = false; }
    long count() const { return allocations; }
};

TEST(CDelegateAllocationTest, SteadyFiringAllocatesNothing)
{
    CDelegate2<int, CAtlString> delegate;
    long sum = 0;
    delegate += [&sum](int page, CAtlString text) { sum += page + text.GetLength(); };
    const int blocked = delegate.addEventListener(
        [&sum](int, CAtlString) { sum -= 1000; }, ListenerPriority::PRIORITY_DEFAULT);
    const int removed = delegate.addEventListener(
        [&sum](int, CAtlString) { sum -= 1000000; }, ListenerPriority::PRIORITY_DEFAULT);
    delegate.block(blocked);
    delegate.removeEventListener(removed);

    const CAtlString text(L"page");
    // The first firing after a removal lets the signal tidy its list.
    delegate(1, text);
    {
        CountedAllocations counted;
        for (int i = 0; i < 1000; ++i)
            delegate(i, text);
        EXPECT_EQ(0, counted.count());
    }
    EXPECT_EQ(1 + 4 + 999 * 1000 / 2 + 1000 * 4, sum);

    // The counter itself works.
    CountedAllocations counted;
    delete new int(1);
    EXPECT_EQ(1, counted.count());
}

} // namespace

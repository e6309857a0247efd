// Firing must not allocate once the signal has settled. This program counts
// every operator new made on the test's thread while counting is on
// (AllocationHook.h); it is a program of its own so that the replacement
// touches no other test.

#include "AllocationHook.h"
#include "CAtlString.h"
#include "CDelegate.h"

#include <gtest/gtest.h>

namespace {

thread_local long allocations = 0;

bool countAllocation()
{
    ++allocations;
    return true;
}

class CountedAllocations {
public:
    CountedAllocations()
    {
        allocations = 0;
        mosaiq::test::setAllocationHook(&countAllocation);
    }
    ~CountedAllocations() { mosaiq::test::setAllocationHook(nullptr); }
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

// Most of a lesson's hundreds of events are never joined: such an event
// costs no allocation to make, fire, block or destroy; its first listener
// makes the signal.
TEST(CDelegateAllocationTest, AnEventNobodyJoinedAllocatesNothing)
{
    const CAtlString text(L"page");
    {
        CountedAllocations counted;
        {
            CDelegate2<int, CAtlString> delegate;
            CDelegate0 plain;
            delegate(1, text);
            plain();
            delegate.block(0);
            delegate.blockAll();
            delegate.unblockAll();
            delegate.removeEventListener(0);
            EXPECT_EQ(-1, delegate.getLastConnection());
        }
        EXPECT_EQ(0, counted.count());
    }
    CDelegate2<int, CAtlString> delegate;
    int calls = 0;
    {
        CountedAllocations counted;
        delegate += [&calls](int, CAtlString) { ++calls; };
        EXPECT_LT(0, counted.count());
    }
    delegate(2, text);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, delegate.getLastConnection());
}

} // namespace

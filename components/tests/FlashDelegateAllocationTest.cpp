// Adding listeners and registering content when memory runs out. This
// program makes the n-th operator new on the test's thread fail while a
// countdown is armed (AllocationHook.h); it is a program of its own so that
// the replacement touches no other test.

#include "AllocationHook.h"
#include "CFlashDelegate.h"
#include "DragAndDropEventManager.h"
#include "ProbeEventManager.h"
#include "ProbeHub.h"
#include "WindowControlEventManager.h"

#include <gtest/gtest.h>
#include <new>
#include <string>

namespace {

// Holds how many more allocations this thread may make before one fails. Being thread-local, it
// stays at -1 on other threads, so their allocations go through even while the hook is set.
thread_local long countdown = -1; // -1: off

// Counts from zero: with countdown at 2 the first two calls return true and leave 1 and then 0,
// and the third returns false and leaves -1. That last decrement also switches the countdown off,
// so one arming fails a single allocation and later ones succeed again.
bool allowUnlessCountedDown()
{
    return !(countdown >= 0 && countdown-- == 0);
}

// Fails the n-th allocation from now on, for the scope's lifetime.
class FailingAllocation {
public:
    explicit FailingAllocation(long n)
    {
        countdown = n;
        mosaiq::test::setAllocationHook(&allowUnlessCountedDown);
    }
    ~FailingAllocation()
    {
        mosaiq::test::setAllocationHook(nullptr);
        countdown = -1;
    }
};

// Moves the failing allocation one further each round until the add goes through. A failed add has
// to return -1 and leave the four listeners, their order and the last id as they were.
TEST(FlashDelegateAllocation, ListenerWithoutRoomIsNotConnected)
{
    int failures = 0;
    for (long n = 0; n < 200; ++n) {
        CFlashDelegate<void(int, CAtlString)> delegate;
        std::string calls;
        for (char letter : { 'A', 'B', 'C', 'D' })
            delegate += [&calls, letter](int, CAtlString) { calls += letter; };
        int id;
        {
            // Armed for this one call only, because the firing and the checks below allocate too
            // and would use up the countdown.
            FailingAllocation failing(n);
            id = delegate.addEventListener([&calls](int, CAtlString) { calls += 'E'; });
        }
        delegate(1, CAtlString(L"text"));
        // Ids 0 to 3 went to A to D, so 4 means that the fifth listener was connected and there is
        // no failure left to provoke.
        if (id == 4) {
            EXPECT_EQ("ABCDE", calls);
            break;
        }
        ++failures;
        EXPECT_EQ(-1, id) << n;
        EXPECT_EQ("ABCD", calls) << n;
        EXPECT_EQ(3, delegate.getLastConnection()) << n;
        // The next listener takes the place the failed one did not get.
        EXPECT_EQ(4, delegate.addEventListener([](int, CAtlString) {})) << n;
    }
    // Without this an add that never met the hook would succeed at n = 0 and the test would pass
    // with no failure check run.
    EXPECT_GT(failures, 0);
}

// An event object adds listeners to the hub and to the family while it is built, so a failure
// between the two must take back what was already added. Flash id 1 is registered beforehand and
// has to go on working; flash id 2 is the one that runs out of memory.
TEST(FlashDelegateAllocation, FailedRegistrationLeavesNoListenerBehind)
{
    int failures = 0;
    for (long n = 0; n < 2000; ++n) {
        CProbeHub hub;
        CProbeEventManager manager;
        std::string pings;
        std::string answers;
        manager.getComponent()->addOnPingListener(
            [&pings](int flashId, CAtlString) { pings += std::to_string(flashId); });
        hub->addSetVariableListener(
            [&answers](int flashId, CAtlString, CAtlString) { answers += std::to_string(flashId); });
        manager.registerEvent(1, L"probe", L"out", L"");
        {
            FailingAllocation failing(n);
            manager.registerEvent(2, L"probe", L"out", L"");
        }
        const bool registered = manager.getEventCount() == 2;
        hub->FSCommand(1, L"probe", L"<Ping>a</Ping>");
        hub->FSCommand(2, L"probe", L"<Ping>b</Ping>");
        // Subscribes and ticks flash id 2 after a failed registration as well: a subscription
        // listener left behind would then put a "2" into answers.
        manager.getComponent()->OnSubscribe(2, L"tick");
        manager.getComponent()->OnTick(2, 1.0f);
        if (registered) {
            EXPECT_EQ("12", pings);
            EXPECT_EQ("2", answers);
            break;
        }
        ++failures;
        EXPECT_EQ(1u, manager.getEventCount()) << n;
        EXPECT_EQ("1", pings) << n;
        EXPECT_EQ("", answers) << n;
    }
    // Asks for at least six failing rounds, so that the failure has hit several stages of a
    // registration and not just the first.
    EXPECT_GT(failures, 5);
}

// The families whose event objects hook several listeners: a registration
// that fails part way leaves none of them behind.
TEST(FlashDelegateAllocation, FailedWindowAndDragRegistrationsLeaveNothingBehind)
{
    int failures = 0;
    for (long n = 0; n < 4000; ++n) {
        CProbeHub hub;
        CWindowControlEventManager windows;
        CDragAndDropEventManager drags;
        std::string heard;
        std::string answers;
        windows.getComponent()->addonCloseListener(
            [&heard](int flashId) { heard += "c" + std::to_string(flashId); });
        drags.getComponent()->addSupportedTypeListener(
            [&heard](int flashId, CAtlString) { heard += "t" + std::to_string(flashId); });
        hub->addSetVariableListener(
            [&answers](int flashId, CAtlString, CAtlString) { answers += std::to_string(flashId); });
        windows.registerEvent(1, L"win", L"out", L"");
        drags.registerEvent(1, L"dnd", L"out", L"");
        {
            // One countdown spans both registrations but fails only one allocation. Small values
            // of n therefore hit the window object while the drag object still gets in, and larger
            // ones the reverse, which is why the expectations below are worked out for each family
            // separately.
            FailingAllocation failing(n);
            windows.registerEvent(2, L"win", L"out", L"");
            drags.registerEvent(2, L"dnd", L"out", L"");
        }
        const bool registered = windows.getEventCount() == 2 && drags.getEventCount() == 2;
        hub->FSCommand(2, L"dnd", L"<OnSubscribe>dragDropLeave</OnSubscribe>");
        hub->FSCommand(2, L"win", L"<OnSubscribe>onEnter</OnSubscribe>");
        // A registered window object accounts for two answers, to sendZoomRatio and onEnter, and a
        // drag object for one, to DragDropLeave.
        const std::string expectedAnswers
            = std::string(windows.getEventCount() == 2 ? "22" : "") + (drags.getEventCount() == 2 ? "2" : "");
        // Drops whatever the subscription commands set off, so that only the requests and events
        // below are counted.
        answers.clear();
        heard.clear();
        for (int flashId : { 1, 2 }) {
            hub->FSCommand(flashId, L"win", L"<onClose/>");
            hub->FSCommand(flashId, L"dnd", L"<SupportedType/>");
        }
        windows.getComponent()->sendZoomRatio(2, 1.0f);
        windows.getComponent()->onEnter(2);
        drags.getComponent()->DragDropLeave(2);
        EXPECT_EQ(expectedAnswers, answers) << n;
        // Flash id 1 comes first and is complete in every round. If only the window registration
        // failed, the text is "c1t1t2"; if only the drag registration failed, it is "c1t1c2".
        EXPECT_EQ(std::string("c1t1") + (windows.getEventCount() == 2 ? "c2" : "")
                + (drags.getEventCount() == 2 ? "t2" : ""),
            heard)
            << n;
        if (registered)
            break;
        ++failures;
    }
    EXPECT_GT(failures, 10);
}

} // namespace

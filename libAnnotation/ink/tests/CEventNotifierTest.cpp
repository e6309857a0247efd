/*
 * Checks how the event members of CEventNotifier call, order, block and release their listeners,
 * and that one shared instance exists. Apart from the instance test, each test makes its own
 * notifier, so no listener stays behind in the shared one. Lambdas are added to a member, the
 * member is called like a function, and the test reads what they recorded.
 */
#include "CEventNotifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(CEventNotifierTest, OneInstanceMadeOnFirstUse)
{
    const boost::shared_ptr<CEventNotifier> first = CEventNotifier::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), CEventNotifier::Instance().get());
    EXPECT_EQ(first.get(), CEventNotifier::m_pInstance.get());
}

TEST(CEventNotifierTest, PrioritiesAndBlocking)
{
    CEventNotifier notifier;
    std::vector<int> order;
    // The listener with value 1 is added first, so the order 0, 1 can come only from the
    // priorities. The returned id is what block and unblock take.
    const int late = notifier.m_OnToolRotate.addEventListener(
        [&](IAnnotation4Base*, float) { order.push_back(1); }, ListenerPriority::PriorityValue(1));
    notifier.m_OnToolRotate.addEventListener(
        [&](IAnnotation4Base*, float) { order.push_back(0); }, ListenerPriority::PriorityValue(0));
    notifier.m_OnToolRotate(nullptr, 30);
    EXPECT_EQ((std::vector<int> { 0, 1 }), order);
    order.clear();
    notifier.m_OnToolRotate.block(late);
    notifier.m_OnToolRotate(nullptr, 30);
    EXPECT_EQ((std::vector<int> { 0 }), order);
    order.clear();
    // Blocking does not remove a listener: the id stays good, and the listener returns to its old
    // place in the order.
    notifier.m_OnToolRotate.unblock(late);
    notifier.m_OnToolRotate(nullptr, 30);
    EXPECT_EQ((std::vector<int> { 0, 1 }), order);
}

// The members no tool fires take listeners and fire like the others; the
// text of the first may be written by a listener.
TEST(CEventNotifierTest, TheFreeMembersFire)
{
    CEventNotifier notifier;
    int fired = 0;
    notifier.m_OnToolPointAndText += [&](IAnnotation4Base*, float x, float y, CAtlString& text) {
        fired += int(x + y);
        text = L"set";
    };
    notifier.m_OnToolEventA += [&](IAnnotation4Base*) { fired += 100; };
    notifier.m_OnToolEventB += [&](IAnnotation4Base*) { fired += 1000; };
    CAtlString text;
    notifier.m_OnToolPointAndText(nullptr, 1, 2, text);
    notifier.m_OnToolEventA(nullptr);
    notifier.m_OnToolEventB(nullptr);
    // 3 from the point (1 + 2), then 100 and 1000: the sum shows that each listener ran exactly
    // once.
    EXPECT_EQ(1103, fired);
    EXPECT_EQ(CAtlString(L"set"), text);
}

// A notifier that is gone lets go of every listener.
TEST(CEventNotifierTest, DestroyedNotifierReleasesItsListeners)
{
    const std::shared_ptr<int> held = std::make_shared<int>(0);
    {
        CEventNotifier notifier;
        notifier.m_OnToolResize += [held](IAnnotation4Base*, float, float) { ++*held; };
        notifier.m_OnToolResize(nullptr, 1, 2);
        // One reference is the test's own, the other belongs to the copy captured by the stored
        // lambda.
        EXPECT_EQ(2, held.use_count());
    }
    EXPECT_EQ(1, *held);
    EXPECT_EQ(1, held.use_count());
}

} // namespace

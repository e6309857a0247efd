/*
 * Checks the behaviour that CDelegate0 to CDelegate7 share, and a few cases that need a particular
 * signature. A table of scenarios is replayed against one delegate type of each arity, with every
 * listener appending its letter to a log, so that a firing is checked by comparing two strings.
 * The tests after it cover priorities, listeners that change the delegate while it fires,
 * exceptions, the passing of arguments, and the release of listeners on destruction. The order of
 * the steps matters throughout, because an index depends on how many listeners were added before.
 */
#include "CDelegate.h"

#include "CAtlArray.h"
#include "CAtlString.h"

#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

using ListenerPriority::PriorityValue;

// Fires a delegate with value-initialised arguments of its own types; a
// reference argument refers to a local.
template <class Signature> struct DefaultFirer;
// Takes the argument types out of the signature, so that one fire() serves all arities.
template <class... Args> struct DefaultFirer<void(Args...)> {
    template <class Delegate> static void fire(Delegate& delegate)
    {
        // References and const are stripped because the tuple must own plain objects. For void*,
        // float, float, CAtlString& it holds a null pointer, two zeros and an empty string.
        std::tuple<std::remove_cv_t<std::remove_reference_t<Args>>...> values {};
        // The values are handed over as lvalues; a non-const reference argument such as
        // CAtlString& could not bind to a temporary.
        std::apply([&delegate](auto&... value) { delegate(value...); }, values);
    }
};
// A delegate's Listener is a boost::function, not a bare signature. This step unwraps it and
// inherits fire() from the specialisation above.
template <class Signature> struct DefaultFirer<boost::function<Signature>> : DefaultFirer<Signature> {
};

// Finds the signature through Delegate::Listener, so the caller need not name the argument types.
template <class Delegate> void fire(Delegate& delegate)
{
    DefaultFirer<typename Delegate::Listener>::fire(delegate);
}

// One of each arity, with the argument kinds the events use: by value, with
// a top-level const, by const and by non-const reference, by pointer.
using Delegates = ::testing::Types<CDelegate0, CDelegate1<int>, CDelegate2<CAtlString, int const>,
    CDelegate3<int, float, float const>, CDelegate4<void*, float, float, CAtlString&>,
    CDelegate5<int, int, CAtlString const&, bool, int const&>,
    CDelegate6<int, int, unsigned int, bool, int const&, float*>,
    CDelegate7<int, CAtlArray<int> const&, CAtlArray<int>&, int, int, int, int const&>>;

// Add and PlusAssign are kept apart, as are Remove and MinusAssign, because the interface offers
// both forms and only addEventListener returns the index.
enum class Op { Add, PlusAssign, Remove, MinusAssign, Block, Unblock, BlockAll, UnblockAll, Fire };

// After each step getLastConnection() must be last; Add must return it;
// Fire must call exactly the listeners named in calls. Listeners are named
// A, B, C... in the order of adding.
struct Step {
    // Selects the branch of the switch in FollowsTheTableOfSteps.
    Op op;
    // Read only by Remove, MinusAssign, Block and Unblock; the other steps carry a 0 that means
    // nothing.
    int index;
    // The highest index given out so far, or -1 before the first listener. Removing does not lower
    // it: after two additions and a removal of index 1 it is still 1.
    int last;
    // Compared for Fire alone, and in calling order, so "AC" would not match "CA".
    const char* calls;
};

// A sequence that starts from a new delegate; its steps build on one another and cannot be
// reordered freely.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// In "indexes never shift or repeat", A and B take 0 and 1, A is removed, and C takes 2, so firing
// gives "BC". Removing 2 takes out C, not the second listener still present, and the next one, D,
// gets 3 rather than the freed 2. The last firing therefore gives "BD".
const Scenario scenarios[] = {
    { "new delegate",
        { { Op::Fire, 0, -1, "" }, { Op::Remove, -1, -1, "" }, { Op::Remove, 0, -1, "" },
            { Op::MinusAssign, 0, -1, "" }, { Op::Block, 0, -1, "" }, { Op::Unblock, 0, -1, "" },
            { Op::BlockAll, 0, -1, "" }, { Op::UnblockAll, 0, -1, "" }, { Op::Fire, 0, -1, "" },
            { Op::Add, 0, 0, "" }, { Op::Fire, 0, 0, "A" } } },
    { "indexes never shift or repeat",
        { { Op::Add, 0, 0, "" }, { Op::Add, 0, 1, "" }, { Op::Remove, 0, 1, "" }, { Op::Add, 0, 2, "" },
            { Op::Fire, 0, 2, "BC" }, { Op::Remove, 2, 2, "" }, { Op::Add, 0, 3, "" },
            { Op::Fire, 0, 3, "BD" } } },
    { "second removal does nothing",
        { { Op::Add, 0, 0, "" }, { Op::Add, 0, 1, "" }, { Op::Remove, 0, 1, "" }, { Op::Remove, 0, 1, "" },
            { Op::MinusAssign, 0, 1, "" }, { Op::Fire, 0, 1, "B" } } },
    { "minus-assign removes",
        { { Op::Add, 0, 0, "" }, { Op::Add, 0, 1, "" }, { Op::MinusAssign, 1, 1, "" },
            { Op::Fire, 0, 1, "A" } } },
    { "blocked listener keeps its place",
        { { Op::Add, 0, 0, "" }, { Op::Add, 0, 1, "" }, { Op::Add, 0, 2, "" }, { Op::Fire, 0, 2, "ABC" },
            { Op::Block, 1, 2, "" }, { Op::Fire, 0, 2, "AC" }, { Op::Unblock, 1, 2, "" },
            { Op::Fire, 0, 2, "ABC" } } },
    { "blocking is a flag",
        { { Op::Add, 0, 0, "" }, { Op::Add, 0, 1, "" }, { Op::Block, 0, 1, "" }, { Op::Block, 0, 1, "" },
            { Op::Fire, 0, 1, "B" }, { Op::Unblock, 0, 1, "" }, { Op::Fire, 0, 1, "AB" },
            { Op::Unblock, 0, 1, "" }, { Op::Fire, 0, 1, "AB" } } },
    { "block all spares later listeners",
        { { Op::Add, 0, 0, "" }, { Op::Add, 0, 1, "" }, { Op::BlockAll, 0, 1, "" }, { Op::Add, 0, 2, "" },
            { Op::Fire, 0, 2, "C" }, { Op::UnblockAll, 0, 2, "" }, { Op::Fire, 0, 2, "ABC" } } },
    { "removed listener stays removed",
        { { Op::Add, 0, 0, "" }, { Op::Add, 0, 1, "" }, { Op::Block, 0, 1, "" }, { Op::Remove, 0, 1, "" },
            { Op::Unblock, 0, 1, "" }, { Op::Fire, 0, 1, "B" }, { Op::Block, 0, 1, "" },
            { Op::BlockAll, 0, 1, "" }, { Op::UnblockAll, 0, 1, "" }, { Op::Fire, 0, 1, "B" } } },
    { "plus-assign then last connection",
        { { Op::PlusAssign, 0, 0, "" }, { Op::PlusAssign, 0, 1, "" }, { Op::PlusAssign, 0, 2, "" },
            { Op::Remove, 2, 2, "" }, { Op::Fire, 0, 2, "AB" } } },
    { "indexes out of range change nothing",
        { { Op::Add, 0, 0, "" }, { Op::Remove, -1, 0, "" }, { Op::Remove, 1, 0, "" },
            { Op::MinusAssign, 1, 0, "" }, { Op::Block, -1, 0, "" }, { Op::Block, 1, 0, "" },
            { Op::Unblock, 1, 0, "" }, { Op::Remove, -99, 0, "" }, { Op::Fire, 0, 0, "A" },
            { Op::Add, 0, 1, "" }, { Op::Fire, 0, 1, "AB" } } },
};

template <class Delegate> class EveryArityTest : public ::testing::Test {
};
// Instantiates the tests of the suite once for each type in Delegates.
TYPED_TEST_SUITE(EveryArityTest, Delegates);

// Runs all scenarios on one delegate type. The traces name the scenario and the step, since the
// expectations below are shared by the whole table.
TYPED_TEST(EveryArityTest, FollowsTheTableOfSteps)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A new delegate for each scenario makes indexes start at 0 again, as the table assumes.
        TypeParam delegate;
        std::string log;
        // Advances only when a listener is added, so the letter follows the index: index 0 is A,
        // index 2 is C.
        char next = 'A';
        // The inner lambda accepts any argument list and ignores it, which lets the same listener
        // join a delegate of any arity.
        auto listener = [&log](char name) { return [&log, name](auto&&...) { log += name; }; };
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (step.op) {
            case Op::Add:
                // The value 0 equals PRIORITY_DEFAULT, so listeners added here and by plus-assign
                // share one group and run in the order of adding.
                EXPECT_EQ(step.last, delegate.addEventListener(listener(next++), PriorityValue(0)));
                break;
            case Op::PlusAssign:
                delegate += listener(next++);
                break;
            case Op::Remove:
                delegate.removeEventListener(step.index);
                break;
            case Op::MinusAssign:
                delegate -= step.index;
                break;
            case Op::Block:
                delegate.block(step.index);
                break;
            case Op::Unblock:
                delegate.unblock(step.index);
                break;
            case Op::BlockAll:
                delegate.blockAll();
                break;
            case Op::UnblockAll:
                delegate.unblockAll();
                break;
            case Op::Fire:
                // Emptied first, so that calls describes this firing alone and not the ones before
                // it.
                log.clear();
                fire(delegate);
                EXPECT_EQ(step.calls, log);
                break;
            }
            // Checked after every step, not just after additions, because removing, blocking and
            // firing must leave the last index as it was.
            EXPECT_EQ(step.last, delegate.getLastConnection());
        }
    }
}

// The operations reached through the interface behave as on the class.
TEST(DelegateTest, WorksThroughItsInterface)
{
    CDelegate2<int, int> concrete;
    IDelegate2<int, int>& delegate = concrete;
    int sum = 0;
    delegate += [&sum](int a, int b) { sum += a * b; };
    const int second = delegate.addEventListener([&sum](int a, int) { sum += a; }, PriorityValue(0));
    EXPECT_EQ(1, second);
    EXPECT_EQ(1, delegate.getLastConnection());
    delegate(3, 4);
    // The first listener adds 3 * 4 = 12 and the second adds 3.
    EXPECT_EQ(15, sum);
    delegate -= 0;
    delegate(3, 4);
    // With index 0 gone only the second listener runs, adding 3 to the 15 already there.
    EXPECT_EQ(18, sum);
}

TEST(DelegateTest, CallsInAscendingPriorityThenInOrderOfAdding)
{
    CDelegate1<std::string&> delegate;
    auto append = [](char name) { return [name](std::string& log) { log += name; }; };
    // P is added first but has the highest priority value, so it must run last. The index still
    // follows the order of adding, not the group.
    EXPECT_EQ(0, delegate.addEventListener(append('P'), PriorityValue(1)));
    EXPECT_EQ(1, delegate.addEventListener(append('X'), ListenerPriority::PRIORITY_DEFAULT));
    delegate += append('Y');
    EXPECT_EQ(3, delegate.addEventListener(append('Z'), PriorityValue(-1)));
    std::string log;
    delegate(log);
    // Z has priority -1, X and Y have 0 and keep the order in which they joined, and P has 1.
    EXPECT_EQ("ZXYP", log);

    // A listener unblocked again runs in its group, not at the end.
    log.clear();
    // Index 3 is Z and index 1 is X, which leaves Y and P.
    delegate.block(3);
    delegate.block(1);
    delegate(log);
    EXPECT_EQ("YP", log);
    delegate.unblockAll();
    log.clear();
    delegate(log);
    EXPECT_EQ("ZXYP", log);
}

TEST(DelegateTest, ListenersMayChangeTheDelegateThatCallsThem)
{
    CDelegate0 delegate;
    std::string log;
    // Declared before the listener that captures it by reference. It receives the real index when
    // addEventListener returns, which is before the first firing reads it.
    int self = -1;
    self = delegate.addEventListener(
        [&] {
            log += 'A';
            // The listener removes itself while it is running; its remaining statements must still
            // work.
            delegate.removeEventListener(self);
            // Blocks index 1, the listener B, before the firing reaches it, so B must be skipped
            // in this same firing.
            delegate.block(self + 1);
        },
        PriorityValue(0));
    delegate += [&] { log += 'B'; };
    delegate += [&] {
        log += 'C';
        // Added during the firing: first called by the next one.
        if (delegate.getLastConnection() == 2)
            delegate += [&] { log += 'D'; };
    };
    delegate();
    // A ran before removing itself, B was blocked in time, and D joined too late to be called.
    EXPECT_EQ("AC", log);
    EXPECT_EQ(3, delegate.getLastConnection());

    log.clear();
    delegate();
    // A is gone and B still blocked. C sees a last index of 3 now and adds no further listener.
    EXPECT_EQ("CD", log);

    log.clear();
    delegate.unblock(1);
    delegate();
    // B was only blocked, so unblocking brings it back to its old place ahead of C.
    EXPECT_EQ("BCD", log);
}

TEST(DelegateTest, ListenerUnblockedDuringAFiringRunsInThatFiring)
{
    CDelegate0 delegate;
    std::string log;
    delegate += [&] {
        log += 'A';
        // Index 1 is still ahead in the running firing, so the block must be read when B's turn
        // comes and not when the firing starts.
        delegate.unblock(1);
    };
    delegate += [&] { log += 'B'; };
    delegate.block(1);
    delegate();
    EXPECT_EQ("AB", log);
}

TEST(DelegateTest, ThrowingListenerEndsTheFiringAndReachesTheFirer)
{
    CDelegate1<int> delegate;
    std::string log;
    bool throwing = true;
    delegate += [&](int) { log += 'A'; };
    delegate += [&](int) {
        log += 'B';
        if (throwing)
            throw std::runtime_error("listener failed");
    };
    delegate += [&](int) { log += 'C'; };
    EXPECT_THROW(delegate(1), std::runtime_error);
    // C comes after the listener that threw and must not have been called.
    EXPECT_EQ("AB", log);
    EXPECT_EQ(2, delegate.getLastConnection());

    throwing = false;
    log.clear();
    delegate(2);
    // The exception must leave the delegate usable: all three listeners are still connected and
    // run in order.
    EXPECT_EQ("ABC", log);
}

// What one listener writes into a non-const argument the next one and the
// firer see; a by-value argument is each listener's own copy.
TEST(DelegateTest, ReferenceArgumentsAreTheFirersAndValuesAreCopies)
{
    // Pairs an argument passed by value with one passed by non-const reference, so that both rules
    // are seen in one firing.
    CDelegate2<std::vector<int>, CAtlArray<int>&> delegate;
    std::vector<size_t> seen;
    delegate += [&seen](std::vector<int> copy, CAtlArray<int>& array) {
        copy.push_back(99);
        array.Add(7);
    };
    delegate += [&seen](std::vector<int> copy, CAtlArray<int>& array) {
        seen.push_back(copy.size());
        seen.push_back(array.GetCount());
        if (array.GetCount() == 1)
            seen.push_back(size_t(array[0]));
        array.Add(8);
    };
    const std::vector<int> values { 1, 2 };
    CAtlArray<int> array;
    delegate(values, array);
    // The second listener sees a vector of 2 elements, without the 99 put into the first
    // listener's copy, and an array of 1 element, the 7 added through the reference.
    EXPECT_EQ((std::vector<size_t> { 2, 1, 7 }), seen);
    ASSERT_EQ(2u, array.GetCount());
    EXPECT_EQ(7, array[0]);
    EXPECT_EQ(8, array[1]);
    // The firer's own vector did not receive the 99 either.
    EXPECT_EQ(2u, values.size());
}

// The measuring tools' event: listeners fill in the text the firer passes.
TEST(DelegateTest, NonConstStringReferenceCarriesTheListenersText)
{
    // Needs no members, as the listener recognises the tool by its address alone.
    struct Tool {
    } tool;
    CDelegate4<Tool*, float, float, CAtlString&> delegate;
    delegate += [&tool](Tool* sender, float x, float y, CAtlString& text) {
        if (sender == &tool)
            text = L"12,5 cm";
    };
    // Appends rather than assigns, so the final text also proves that this listener ran second and
    // received what the first had written.
    delegate += [](Tool*, float, float, CAtlString& text) { text += L"!"; };
    CAtlString text;
    delegate(&tool, 1.5f, 2.5f, text);
    EXPECT_TRUE(text == L"12,5 cm!");
}

struct Recorder {
    int calls = 0;
    void onEvent(int) { ++calls; }
};

// A function object that checks it is destroyed exactly once.
struct CountedCall {
    // Copies alive at the moment, including those the delegate holds inside its listeners.
    static inline int live = 0;
    explicit CountedCall(Recorder* r)
        : recorder(r)
    {
        ++live;
    }
    // Counts the copy as well. Declaring it also means that no move constructor is generated, so a
    // move ends up here and is counted too.
    CountedCall(const CountedCall& other)
        : recorder(other.recorder)
    {
        ++live;
    }
    ~CountedCall()
    {
        // The mark is checked before it is cleared, so destroying an object whose mark is already
        // gone fails the test.
        EXPECT_EQ(0x600D, alive) << "destroyed twice";
        alive = 0;
        --live;
    }
    void operator()(int value) const { recorder->onEvent(value); }
    // Not owned; the recorder must outlive each firing that can reach it.
    Recorder* recorder;
    int alive = 0x600D;
};

TEST(DelegateTest, DestructionDisconnectsAndReleasesEveryListener)
{
    // Declared before the delegate, so that they outlive the listeners pointing at them and can
    // still be read after the reset.
    Recorder bound, counted, blocked, removed;
    // Held by pointer so that the test can destroy the delegate midway and look at the counts
    // afterwards.
    auto delegate = std::make_unique<CDelegate1<int>>();
    delegate->addEventListener(
        boost::bind(&Recorder::onEvent, &bound, boost::placeholders::_1), PriorityValue(0));
    *delegate += CountedCall(&counted);
    // Gets index 2 although its priority places it ahead of the two listeners added earlier;
    // block(2) below means this one.
    delegate->addEventListener(CountedCall(&blocked), PriorityValue(-1));
    *delegate += CountedCall(&removed);
    delegate->block(2);
    delegate->removeEventListener(3);
    (*delegate)(1);
    EXPECT_EQ(1, bound.calls);
    EXPECT_EQ(1, counted.calls);
    EXPECT_EQ(0, blocked.calls);
    EXPECT_EQ(0, removed.calls);
    // The delegate holds copies of its own; the temporaries passed in are long destroyed.
    EXPECT_GT(CountedCall::live, 0);

    delegate.reset();
    // The blocked and the removed listener must be released along with the connected one.
    EXPECT_EQ(0, CountedCall::live);
    // The counts are the same as before the reset, so destroying the delegate called no listener.
    EXPECT_EQ(1, bound.calls);
    EXPECT_EQ(1, counted.calls);
    EXPECT_EQ(0, blocked.calls);
    EXPECT_EQ(0, removed.calls);
}

} // namespace

#include "CNumberedSignal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

auto append(char name)
{
    return [name](std::string& log) { log += name; };
}

TEST(CNumberedSignalTest, RunsByGroupThenInOrderOfAdding)
{
    CNumberedSignal<void(std::string&)> signal;
    EXPECT_EQ(0, signal.add(append('U'), 7));
    EXPECT_EQ(1, signal.add(append('G'), 0));
    EXPECT_EQ(2, signal.add(append('V'), 7));
    EXPECT_EQ(3, signal.add(append('H'), 5));
    EXPECT_EQ(4, signal.add(append('F'), -3));
    std::string log;
    signal(log);
    EXPECT_EQ("FGHUV", log);
}

TEST(CNumberedSignalTest, ReportsTheStateOfEachEntry)
{
    CNumberedSignal<void(std::string&)> signal;
    EXPECT_EQ(-1, signal.lastIndex());
    EXPECT_FALSE(signal.isValid(0));
    signal.add(append('A'), 0);
    signal.add(append('B'), 0);
    signal.block(0);
    signal.remove(1);
    EXPECT_TRUE(signal.isValid(1));
    EXPECT_FALSE(signal.isValid(2));
    EXPECT_FALSE(signal.isValid(-1));
    EXPECT_TRUE(signal.isConnected(0));
    EXPECT_TRUE(signal.isBlocked(0));
    EXPECT_FALSE(signal.isConnected(1));
    EXPECT_FALSE(signal.isBlocked(1));
    signal.block(1);
    EXPECT_FALSE(signal.isBlocked(1));
    signal.unblockAll();
    EXPECT_FALSE(signal.isBlocked(0));
    std::string log;
    signal(log);
    EXPECT_EQ("A", log);
}

// Routed listeners hear only the firings for their route, in their place
// among the listeners of every firing: one order of groups and adding.
TEST(CNumberedSignalTest, RoutedListenersKeepTheOneOrder)
{
    CNumberedSignal<void(std::string&)> signal;
    EXPECT_EQ(0, signal.addRouted(append('a'), 0, 7));
    EXPECT_EQ(1, signal.add(append('B'), 0));
    EXPECT_EQ(2, signal.addRouted(append('c'), 0, 7));
    EXPECT_EQ(3, signal.addRouted(append('x'), 0, 9));
    EXPECT_EQ(4, signal.add(append('D'), 0));
    EXPECT_EQ(5, signal.addRouted(append('e'), -1, 7));
    EXPECT_EQ(6, signal.addRouted(append('F'), 0, 0));

    const auto fired = [&signal](std::uint64_t route) {
        std::string log;
        signal.fireRoute(route, log);
        return log;
    };
    EXPECT_EQ("eaBcDF", fired(7));
    EXPECT_EQ("BxDF", fired(9));
    EXPECT_EQ("BDF", fired(8));
    EXPECT_EQ("BDF", fired(0));
    std::string plain;
    signal(plain);
    EXPECT_EQ("BDF", plain);

    signal.block(2);
    signal.remove(0);
    EXPECT_FALSE(signal.isConnected(0));
    EXPECT_TRUE(signal.isBlocked(2));
    EXPECT_EQ("eBDF", fired(7));
    signal.unblockAll();
    EXPECT_EQ("eBcDF", fired(7));
    signal.blockAll();
    EXPECT_EQ("", fired(7));
    signal.unblockAll();
    // The last of a route gone, the route hears nothing more of its own.
    signal.remove(3);
    EXPECT_EQ("BDF", fired(9));
    EXPECT_EQ(7, signal.addRouted(append('y'), 0, 9));
    EXPECT_EQ("BDFy", fired(9));
}

// Listeners added, removed and blocked by the listeners of the firing
// itself: what a firing took is what it calls, the rest waits for the next.
TEST(CNumberedSignalTest, RoutedChangesDuringTheirOwnFiring)
{
    CNumberedSignal<void(std::string&)> signal;
    int late = -1;
    signal.addRouted(
        [&](std::string& log) {
            log += 'a';
            if (late < 0)
                late = signal.addRouted(append('z'), 0, 5);
            signal.remove(1);
        },
        0, 5);
    signal.addRouted(append('b'), 0, 5);
    signal.add(append('C'), 0);
    std::string first;
    signal.fireRoute(5, first);
    EXPECT_EQ("aC", first);
    std::string second;
    signal.fireRoute(5, second);
    EXPECT_EQ("aCz", second);
}

// A list keeps its first listener inside itself: growing past it on either
// side, emptying it and changing it during a firing keep the one order, and
// a removed listener's function object goes at once.
TEST(CNumberedSignalTest, AListOfOneThroughChanges)
{
    using Signal = CNumberedSignal<void(std::string&)>;
    const struct {
        const char* what;
        std::function<void(Signal&)> setUp;
        const char* first;
        const char* second;
    } cases[] = {
        { "a lower group joins",
            [](Signal& s) {
                s.add(append('A'), 5);
                s.add(append('B'), 1);
            },
            "BA", "BA" },
        { "a higher group joins",
            [](Signal& s) {
                s.add(append('A'), 5);
                s.add(append('B'), 9);
            },
            "AB", "AB" },
        { "removed, another joins",
            [](Signal& s) {
                s.add(append('A'), 0);
                s.remove(0);
                s.add(append('B'), 0);
            },
            "B", "B" },
        { "removes itself while called",
            [](Signal& s) {
                s.add(
                    [&s](std::string& log) {
                        log += 'A';
                        s.remove(0);
                    },
                    0);
            },
            "A", "" },
        { "one joins before it while it is called",
            [](Signal& s) {
                s.add(
                    [&s](std::string& log) {
                        log += 'A';
                        if (s.lastIndex() == 0)
                            s.add(append('B'), -1);
                    },
                    0);
            },
            "A", "BA" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Signal signal;
        c.setUp(signal);
        std::string first;
        signal(first);
        EXPECT_EQ(c.first, first);
        std::string second;
        signal(second);
        EXPECT_EQ(c.second, second);
    }

    Signal signal;
    const std::shared_ptr<int> held = std::make_shared<int>(0);
    signal.add([held](std::string&) {}, 0);
    EXPECT_EQ(2, held.use_count());
    signal.remove(0);
    EXPECT_EQ(1, held.use_count());
}

// A firing on another thread beside the thread that changes the listeners:
// every firing calls only listeners alive for it, and a listener's captured
// state goes with the last firing that holds it (the sanitizers watch).
TEST(CNumberedSignalTest, FiringBesideChangesOnAnotherThread)
{
    CNumberedSignal<void(int)> signal;
    std::atomic<long> calls { 0 };
    std::atomic<bool> done { false };
    std::thread firer([&] {
        for (std::uint64_t route = 0; !done; route = (route + 1) % 3)
            signal.fireRoute(route, 1);
    });
    for (int round = 0; round < 2000; ++round) {
        auto state = std::make_shared<long>(round);
        const auto listener = [state, &calls](int value) { calls += value + (*state >= 0 ? 0 : 1); };
        // Every fourth waits for one route of two.
        const int index = round % 4 == 3 ? signal.addRouted(listener, round % 3, 1 + round % 2)
                                         : signal.add(listener, round % 3);
        if (round % 2)
            signal.block(index);
        if (round % 3 == 0)
            signal.unblockAll();
        if (round >= 8)
            signal.remove(index - 8);
    }
    done = true;
    firer.join();
    EXPECT_EQ(1999, signal.lastIndex());
    for (int index = 0; index < 1992; ++index)
        EXPECT_FALSE(signal.isConnected(index)) << index;
    const long before = calls;
    signal(1);
    EXPECT_LE(before + 1, calls.load());
}

} // namespace

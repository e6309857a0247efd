#include "CNumberedSignal.h"

#include <atomic>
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

// A firing on another thread beside the thread that changes the listeners:
// every firing calls only listeners alive for it, and a listener's captured
// state goes with the last firing that holds it (the sanitizers watch).
TEST(CNumberedSignalTest, FiringBesideChangesOnAnotherThread)
{
    CNumberedSignal<void(int)> signal;
    std::atomic<long> calls { 0 };
    std::atomic<bool> done { false };
    std::thread firer([&] {
        while (!done)
            signal(1);
    });
    for (int round = 0; round < 2000; ++round) {
        auto state = std::make_shared<long>(round);
        const int index
            = signal.add([state, &calls](int value) { calls += value + (*state >= 0 ? 0 : 1); }, round % 3);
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

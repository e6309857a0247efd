#include "CNumberedSignal.h"

#include <gtest/gtest.h>
#include <string>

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

} // namespace

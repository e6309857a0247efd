/*
 * Checks that time differences come out signed and in microseconds, and that launching a program
 * and finding the application directory report failure.
 */
#include "Voxtal/DaemonMarshaller.h"
#include "Voxtal/Helpers.h"
#include "Voxtal/Timepoint.h"

#include <gtest/gtest.h>

using Voxtal::Timepoint;

TEST(PlatformTest, TimepointDifferences)
{
    // One second forward and 50000 microseconds back: 1000000 - 50000 = 950000. Swapping the
    // operands only changes the sign.
    EXPECT_EQ(Timepoint(10, 900000) - Timepoint(9, 950000), 950000);
    EXPECT_EQ(Timepoint(9, 950000) - Timepoint(10, 900000), -950000);
    EXPECT_EQ(Timepoint() - Timepoint(), 0);

    Timepoint first;
    first.Now();
    Timepoint second = first;
    EXPECT_EQ(second - first, 0);
    EXPECT_GE(second.Now() - first, 0);
    EXPECT_GT(first.Seconds(), 1600000000);
}

TEST(PlatformTest, LaunchAndApplicationDirectoryAreNotSupported)
{
    EXPECT_EQ(Voxtal::Helpers::Launch(u"/bin/true", 1), -1);
    EXPECT_EQ(Voxtal::Helpers::Launch(nullptr, 0), -1);
    EXPECT_TRUE(Voxtal::Helpers::GetApplicationDirectory().isEmpty());
    EXPECT_TRUE(Voxtal::DaemonMarshaller(true).IsDirect());
    EXPECT_FALSE(Voxtal::DaemonMarshaller(false).IsDirect());
}

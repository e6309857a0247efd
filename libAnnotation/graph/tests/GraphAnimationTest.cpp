/*
 * Checks the easing curves by value and the frame timer against a hand-moved clock. The timer
 * cases inject a lambda that returns a local time point, so elapsed time depends on the test's own
 * steps and not on the machine.
 */
#include "CTimeUtils.h"
#include "GraphEasing.h"

#include <gtest/gtest.h>

namespace {

struct GraphEasingCase {
    float (*ease)(float, float, float, float);
    float t, start, end, duration, expected;
};

TEST(GraphEasingTest, CurvesMeetTheirEndsAndMiddles)
{
    // Halfway, easeOut has covered three quarters (30 of 40) and easeIn one quarter (10 of 40).
    // easeInOut covers an eighth at t = 50 and seven eighths at t = 150.
    const GraphEasingCase cases[] = {
        { easeOut, 0, 0, 50, 200, 0 },
        { easeOut, 200, 0, 50, 200, 50 },
        { easeOut, 100, 0, 40, 200, 30 },
        { easeIn, 0, 10, 50, 200, 10 },
        { easeIn, 200, 10, 50, 200, 50 },
        { easeIn, 100, 0, 40, 200, 10 },
        { easeInOut, 100, 10, 30, 200, 20 },
        { easeInOut, 0, 10, 30, 200, 10 },
        { easeInOut, 200, 10, 30, 200, 30 },
        { easeInOut, 50, 0, 40, 200, 5 },
        { easeInOut, 150, 0, 40, 200, 35 },
        // A move downwards mirrors.
        { easeOut, 200, 50, 0, 200, 0 },
    };
    for (const GraphEasingCase& c : cases)
        EXPECT_FLOAT_EQ(c.ease(c.t, c.start, c.end, c.duration), c.expected)
            << c.t << " " << c.start << " " << c.end;
}

TEST(GraphTimeUtilsTest, EachReaderMeasuresFromItsOwnPreviousReading)
{
    std::chrono::steady_clock::time_point now {};
    // Captured by reference, so moving now moves both timers.
    auto clock = [&now] { return now; };
    CTimeUtils first(clock);
    CTimeUtils second(clock);
    EXPECT_EQ(first.QueryHighPerformanceTimer(), 0.0);
    now += std::chrono::milliseconds(40);
    EXPECT_EQ(second.QueryHighPerformanceTimer(), 0.0);
    now += std::chrono::milliseconds(33);
    // Two animations side by side each see the whole time since their own
    // last frame, not half of it.
    EXPECT_NEAR(first.QueryHighPerformanceTimer(), 0.073, 1e-9);
    EXPECT_NEAR(second.CheckHighPerformanceTimer(), 0.033, 1e-9);
    now += std::chrono::milliseconds(10);
    // The query at 73 ms restarted this measurement, so 10 ms remain.
    EXPECT_NEAR(first.CheckHighPerformanceTimer(), 0.010, 1e-9);
}

TEST(GraphTimeUtilsTest, SteadyClockNeverGoesBack)
{
    CTimeUtils timer;
    EXPECT_EQ(timer.QueryHighPerformanceTimer(), 0.0);
    EXPECT_GE(timer.QueryHighPerformanceTimer(), 0.0);
}

} // namespace

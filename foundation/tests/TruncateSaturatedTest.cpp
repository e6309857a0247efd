/*
 * Checks TruncateSaturated with one table for 32-bit and one for 64-bit results: fractions are cut
 * toward zero, values past either end give that end, and NaN gives 0. The last lines pass floats
 * to the 32-bit form.
 */
#include "TruncateSaturated.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(TruncateSaturatedTest, TowardZeroWithinTheRangeAndItsEndsBeyond)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t max32 = std::numeric_limits<int32_t>::max();
    const int32_t min32 = std::numeric_limits<int32_t>::min();
    const struct {
        double value;
        int32_t expected;
    } cases32[] = {
        { 0.0, 0 },
        { -0.0, 0 },
        { 2.9, 2 },
        { -2.9, -2 },
        { nan, 0 },
        { inf, max32 },
        { -inf, min32 },
        { 2147483646.5, 2147483646 },
        { 2147483647.0, max32 },
        { 2147483648.0, max32 },
        { 1e300, max32 },
        { -2147483647.5, -2147483647 },
        { -2147483648.0, min32 },
        { -2147483649.0, min32 },
        { -1e300, min32 },
    };
    for (const auto& c : cases32)
        EXPECT_EQ(c.expected, TruncateSaturated<int32_t>(c.value)) << c.value;

    const int64_t max64 = std::numeric_limits<int64_t>::max();
    const int64_t min64 = std::numeric_limits<int64_t>::min();
    // Just below 2^63 doubles lie 1024 apart, so 9223372036854774784 is the largest one that still
    // fits. max64 itself has no double; the next one up is 2^63, which must already saturate.
    const struct {
        double value;
        int64_t expected;
    } cases64[] = {
        { -7.5, -7 },
        { nan, 0 },
        { 9223372036854774784.0, 9223372036854774784LL },
        { 9223372036854775808.0, max64 },
        { inf, max64 },
        { -9223372036854775808.0, min64 },
        { -inf, min64 },
    };
    for (const auto& c : cases64)
        EXPECT_EQ(c.expected, TruncateSaturated<int64_t>(c.value)) << c.value;

    // Floats reach it promoted exactly: the largest below 2^31 stays itself.
    EXPECT_EQ(2147483520, TruncateSaturated<int32_t>(2147483520.0f));
    // The next float after 2147483520 is 2^31, one past max32.
    EXPECT_EQ(max32, TruncateSaturated<int32_t>(2147483648.0f));
}

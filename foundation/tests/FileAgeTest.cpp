#include "FileAge.h"

#include <gtest/gtest.h>

namespace {

// A file stamped a little after the clock's last tick is new, not from the
// future: the stale-file clean-ups would otherwise spare it at 0 s.
TEST(FileAgeTest, NeverBelowZero)
{
    const struct {
        std::time_t modified;
        std::time_t now;
        long long age;
    } cases[] = {
        { 1000, 1000, 0 },
        { 1001, 1000, 0 },
        { 999, 1000, 1 },
        { 0, 86400, 86400 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.age, FileAgeSeconds(c.modified, c.now)) << c.modified << " at " << c.now;
}

} // namespace

#include "ResumeState.h"

#include <gtest/gtest.h>

using QtDownloader::ResumeState;

TEST(ResumeStateTest, ContentRangeReadsOnlyPlainByteRanges)
{
    const struct {
        const char* header;
        qint64 first, last, total;
    } cases[] = {
        {"bytes 100-199/200", 100, 199, 200},
        {"  bytes 0-0/1 ", 0, 0, 1},
        {"bytes 5-9/*", 5, 9, -1},
        {"bytes 8589934592-8589934599/8589934600", 8589934592LL, 8589934599LL, 8589934600LL},
        // A start the transport would once have taken.
        {"bytes +5-9/10", -1, -1, -1},
        {"bytes  5-9/10", -1, -1, -1},
        {"bytes 5-/10", -1, -1, -1},
        {"bytes 5-9", -1, -1, -1},
        {"bytes 9-5/10", -1, -1, -1},
        {"bytes 5-9/9", -1, -1, -1},
        {"bytes 5-9/x", -1, -1, -1},
        {"bytes 5-9/-10", -1, -1, -1},
        {"bytes */10", -1, -1, -1},
        {"items 5-9/10", -1, -1, -1},
        {"bytes 99999999999999999999-99999999999999999999/*", -1, -1, -1},
        {"", -1, -1, -1},
    };
    for (const auto& c : cases) {
        const ResumeState::ContentRange range = ResumeState::contentRange(c.header);
        EXPECT_EQ(range.first, c.first) << c.header;
        EXPECT_EQ(range.last, c.last) << c.header;
        EXPECT_EQ(range.total, c.total) << c.header;
        EXPECT_EQ(range.isValid(), c.first >= 0) << c.header;
    }
}

#include "ResumeState.h"

#include <gtest/gtest.h>

using QtDownloader::ResumeState;

TEST(ResumeStateTest, ContentRangeStartReadsOnlyPlainByteRanges)
{
    const struct {
        const char* header;
        qint64 start;
    } cases[] = {
        {"bytes 100-199/200", 100},
        {"  bytes 0-0/1 ", 0},
        {"bytes 5-9/*", 5},
        {"bytes 8589934592-8589934599/8589934600", 8589934592LL},
        // A start the transport would once have taken.
        {"bytes +5-9/10", -1},
        {"bytes  5-9/10", -1},
        {"bytes 5-/10", -1},
        {"bytes 5-9", -1},
        {"bytes 9-5/10", -1},
        {"bytes 5-9/9", -1},
        {"bytes 5-9/x", -1},
        {"bytes */10", -1},
        {"items 5-9/10", -1},
        {"bytes 99999999999999999999-99999999999999999999/*", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResumeState::contentRangeStart(c.header), c.start) << c.header;
}

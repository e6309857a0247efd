/*
 * Checks the two text formats a resumed download depends on: the Content-Range header of a reply,
 * read by a strict parser, and the saved resume state, which must come back unchanged from
 * serialize and parse.
 */
#include "ResumeState.h"

#include <gtest/gtest.h>

using QtDownloader::ResumeState;

TEST(ResumeStateTest, ContentRangeReadsOnlyPlainByteRanges)
{
    // A rejected header yields -1 in all three fields. With a valid range, a total of -1 means
    // that the server sent * for an unknown length. The last byte must lie below the total, so
    // 5-9/10 would pass while 5-9/9 does not.
    const struct {
        const char* header;
        qint64 first, last, total;
    } cases[] = {
        { "bytes 100-199/200", 100, 199, 200 },
        { "  bytes 0-0/1 ", 0, 0, 1 },
        { "bytes 5-9/*", 5, 9, -1 },
        { "bytes 8589934592-8589934599/8589934600", 8589934592LL, 8589934599LL, 8589934600LL },
        // A start the transport would once have taken.
        { "bytes +5-9/10", -1, -1, -1 },
        { "bytes  5-9/10", -1, -1, -1 },
        { "bytes 5-/10", -1, -1, -1 },
        { "bytes 5-9", -1, -1, -1 },
        { "bytes 9-5/10", -1, -1, -1 },
        { "bytes 5-9/9", -1, -1, -1 },
        { "bytes 5-9/x", -1, -1, -1 },
        { "bytes 5-9/-10", -1, -1, -1 },
        { "bytes */10", -1, -1, -1 },
        { "items 5-9/10", -1, -1, -1 },
        { "bytes 99999999999999999999-99999999999999999999/*", -1, -1, -1 },
        { "", -1, -1, -1 },
    };
    for (const auto& c : cases) {
        const ResumeState::ContentRange range = ResumeState::contentRange(c.header);
        EXPECT_EQ(range.first, c.first) << c.header;
        EXPECT_EQ(range.last, c.last) << c.header;
        EXPECT_EQ(range.total, c.total) << c.header;
        EXPECT_EQ(range.isValid(), c.first >= 0) << c.header;
    }
}

// Lengths past 2^32 (a resumed file over 4 GiB) are written and read back whole.
TEST(ResumeStateTest, LengthsBeyondThirtyTwoBitsSurviveAWriteAndARead)
{
    ResumeState state;
    state.etag = "\"big\"";
    state.url = "http://127.0.0.1/big.bin";
    // This is 3222274048, above the signed 32-bit maximum of 2147483647, so a length passed
    // through an int would come back changed.
    state.length = (3LL << 30) + (1 << 20);
    state.lastModified = "Wed, 01 Jan 2020 00:00:00 GMT";
    ResumeState back;
    ASSERT_TRUE(ResumeState::parse(state.serialize(), back));
    EXPECT_EQ(back.length, state.length);
    EXPECT_EQ(back.etag, state.etag);
    EXPECT_EQ(back.url, state.url);
    EXPECT_EQ(back.lastModified, state.lastModified);
}

/*
 * Checks ids made of a prefix and 25 characters from 0-9 and A-V, each standing for five bits.
 * IdFromBytes is given chosen bytes so that the cutting can be checked exactly, while NewId is
 * checked for form, uniqueness and its behaviour across a fork. The 25 groups cover 125 of the 128
 * bits, so the last three do not show in the text.
 */
#include "GenUUID.h"

#include "PathNameFunctions.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(GenUUIDTest, PrefixFollowedByTwentyFiveExtendedHexCharacters)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 100; ++i) {
        const CAtlString id = GenUUID::NewId(CAtlString(L"page."));
        // Five characters of prefix plus 25 of id.
        ASSERT_EQ(id.GetLength(), 30);
        const std::wstring text(id.GetString());
        EXPECT_EQ(text.substr(0, 5), L"page.");
        EXPECT_EQ(text.find_first_not_of(L"0123456789ABCDEFGHIJKLMNOPQRSTUV", 5), std::wstring::npos)
            << id.GetString();
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(GenUUIDTest, BitsAreCutIntoFiveBitGroupsFromTheFront)
{
    const unsigned char zeros[16] = {};
    EXPECT_STREQ(GenUUID::IdFromBytes(CAtlString(), zeros).GetString(), L"0000000000000000000000000");
    unsigned char ones[16];
    for (unsigned char& b : ones)
        b = 0xFF;
    EXPECT_STREQ(GenUUID::IdFromBytes(CAtlString(L"x"), ones).GetString(), L"xVVVVVVVVVVVVVVVVVVVVVVVVV");
    // 00001 00010 00011 ... : the groups 1, 2, 3 from the first two bytes.
    unsigned char counting[16] = { 0x08, 0x86 };
    EXPECT_EQ(std::wstring(GenUUID::IdFromBytes(CAtlString(), counting).GetString()).substr(0, 4), L"1230");
}

TEST(GenUUIDTest, GroupsAcrossTheMiddleOfTheBits)
{
    // Bit 60 to 64 form the 13th character: the last four bits of byte 7
    // and the first bit of byte 8.
    unsigned char bytes[16] = {};
    bytes[7] = 0x0A;
    bytes[8] = 0x80;
    // The value 21 is L, because A stands for 10.
    EXPECT_EQ(GenUUID::IdFromBytes(CAtlString(), bytes)[12], L'L'); // 10101
    bytes[8] = 0x7F;
    EXPECT_EQ(GenUUID::IdFromBytes(CAtlString(), bytes)[12], L'K'); // 10100
    EXPECT_EQ(GenUUID::IdFromBytes(CAtlString(), bytes)[13], L'V'); // 11111
}

TEST(GenUUIDTest, AForkedChildDoesNotRepeatItsParentsIds)
{
    // Makes an id before the fork, so that any generator state already exists and is inherited by
    // the child.
    GenUUID::NewId(CAtlString(L"x."));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string id = MakeUTF8StringFromUnicodeString(GenUUID::NewId(CAtlString(L"x."))).GetString();
        const ssize_t written = write(pipeEnds[1], id.data(), id.size());
        // _exit keeps the child from running the test program's exit handlers or further tests.
        _exit(written == ssize_t(id.size()) ? 0 : 1);
    }
    // With its own write end closed, the parent's read ends even if the child writes nothing.
    close(pipeEnds[1]);
    const std::string mine = MakeUTF8StringFromUnicodeString(GenUUID::NewId(CAtlString(L"x."))).GetString();
    char buffer[64] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, ssize_t(mine.size()));
    EXPECT_NE(std::string(buffer), mine);
}

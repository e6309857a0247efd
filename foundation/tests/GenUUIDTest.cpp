#include "GenUUID.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

TEST(GenUUIDTest, PrefixFollowedByTwentyFiveExtendedHexCharacters)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 100; ++i) {
        const CAtlString id = GenUUID::NewId(CAtlString(L"page."));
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

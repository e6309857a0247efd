/*
 * Checks the BSTR functions on a platform where wchar_t takes four bytes. The tests cover the
 * length prefix and terminator around the text, null arguments, reallocation from the string's own
 * text and conversion from UTF-8. Strings are released with SysFreeString unless a reallocation
 * has already left the pointer null.
 */
#include "Bstr.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(BstrTest, PrefixHoldsTheByteLengthAndTextEndsInZero)
{
    BSTR text = SysAllocString(L"abc");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(3u, SysStringLen(text));
    EXPECT_EQ(12u, SysStringByteLen(text));
    uint32_t prefix;
    // The prefix sits in the four bytes before the pointer and counts bytes without the
    // terminator: 3 characters * 4 = 12.
    std::memcpy(&prefix, reinterpret_cast<char*>(text) - 4, 4);
    EXPECT_EQ(12u, prefix);
    EXPECT_EQ(std::wstring(L"abc"), std::wstring(text));
    SysFreeString(text);
}

TEST(BstrTest, NullInputs)
{
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
    EXPECT_EQ(0u, SysStringLen(nullptr));
    EXPECT_EQ(0u, SysStringByteLen(nullptr));
    EXPECT_EQ(0, SysReAllocString(nullptr, L"x"));
    EXPECT_EQ(0, SysReAllocStringLen(nullptr, L"x", 1));
    SysFreeString(nullptr);

    // A null source with a length still allocates: the two characters read as zero, and index 2 is
    // the terminator.
    BSTR blank = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(2u, SysStringLen(blank));
    EXPECT_EQ(0, blank[0]);
    EXPECT_EQ(0, blank[2]);
    SysFreeString(blank);
}

TEST(BstrTest, ByteLengthStringsKeepTheirByteCount)
{
    BSTR bytes = SysAllocStringByteLen("abcde", 5);
    EXPECT_EQ(5u, SysStringByteLen(bytes));
    // The character count rounds down: 5 / 4 = 1. The terminator is a full four zero bytes that
    // start right after the fifth byte, not at the next wchar_t boundary.
    EXPECT_EQ(1u, SysStringLen(bytes));
    EXPECT_EQ(0, std::memcmp(bytes, "abcde", 5));
    const char zeros[4] = {};
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<char*>(bytes) + 5, zeros, 4));
    SysFreeString(bytes);
}

TEST(BstrTest, ReallocationMayTakeTextFromTheOldString)
{
    BSTR text = SysAllocString(L"hello world");
    // The source lies inside the block being replaced, so the old text must stay readable until it
    // has been copied.
    EXPECT_EQ(1, SysReAllocStringLen(&text, text + 6, 5));
    EXPECT_EQ(std::wstring(L"world"), std::wstring(text));
    EXPECT_EQ(1, SysReAllocString(&text, text + 2));
    EXPECT_EQ(std::wstring(L"rld"), std::wstring(text));
    // A null source leaves the variable null, so nothing remains to free at the end.
    EXPECT_EQ(1, SysReAllocString(&text, nullptr));
    EXPECT_EQ(nullptr, text);
}

TEST(BstrTest, NarrowTextIsDecodedAsUtf8)
{
    const struct {
        const char* text;
        int bytes; // -1: the whole text
        const wchar_t* expected;
    } cases[] = {
        { "plain", -1, L"plain" },
        { "caf\xC3\xA9 \xE2\x82\xAC", -1, L"caf\u00E9 \u20AC" },
        { "abcdef", 3, L"abc" },
        { "", -1, L"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A negative count selects A2BSTR, which takes the text up to its terminator; otherwise
        // A2WBSTR stops after that many bytes. Empty text must give an empty string, not null;
        // only a null pointer gives null.
        BSTR text = c.bytes < 0 ? A2BSTR(c.text) : A2WBSTR(c.text, c.bytes);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(std::wstring(c.expected), std::wstring(text, SysStringLen(text)));
        EXPECT_EQ(0, text[SysStringLen(text)]);
        SysFreeString(text);
    }
    EXPECT_EQ(nullptr, A2BSTR(nullptr));
}

} // namespace

/*
 * Checks the AfxSupport helpers: how AfxLoadString cuts and counts the texts it copies, and which
 * addresses the two validity checks accept.
 */
#include "AfxSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(AfxSupportTest, LoadStringCopiesWhatFits)
{
    // size includes the closing zero: 4 leaves room for the three letters of Out, and 1 for the
    // zero alone.
    const struct {
        unsigned int id;
        unsigned int size;
        const wchar_t* expected;
    } cases[] = {
        { 61475, 4, L"Out" },
        { 61475, 100, L"Out of memory" },
        { 61473, 100, L"Operation not supported" },
        { 61474, 100, L"Resource not found" },
        { 61476, 100, L"User cannot perform operation" },
        { 61477, 100, L"Invalid argument" },
        { 1, 100, L"Unknown error" },
        { 61477, 1, L"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " into " << c.size);
        wchar_t buffer[100];
        // The filling makes sure that both text and closing zero come from the call itself.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        const int copied = AfxLoadString(c.id, buffer, c.size);
        EXPECT_EQ(std::wstring(c.expected), std::wstring(buffer));
        EXPECT_EQ(static_cast<int>(std::wstring(c.expected).size()), copied);
    }

    // With size 0 not even the closing zero may be written.
    wchar_t untouched = L'#';
    EXPECT_EQ(0, AfxLoadString(61475, &untouched, 0));
    EXPECT_EQ(L'#', untouched);
}

TEST(AfxSupportTest, OnlyNullIsAnInvalidAddress)
{
    int value = 0;
    EXPECT_TRUE(AfxIsValidAddress(&value, sizeof value, true));
    EXPECT_TRUE(AtlIsValidAddress(&value, sizeof value, false));
    EXPECT_FALSE(AfxIsValidAddress(nullptr, 1, true));
    EXPECT_FALSE(AtlIsValidAddress(nullptr, 0, false));
}

} // namespace

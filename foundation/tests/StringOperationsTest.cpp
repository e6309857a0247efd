/*
 * Exercises CAtlString's editing, trimming, searching, slicing, tokenizing and formatting, mostly
 * through tables whose rows pair an input with a lambda and the expected outcome. The loops run
 * one row at a time under SCOPED_TRACE, so a failure names its row, and text() turns the result
 * into a std::wstring for comparison. Some tests keep a second string or compare GetString()
 * pointers, because strings can share one block and an edit must not reach the other holder. Two
 * of the formatting tests depend on the process-wide locale, so a locale set there must not
 * outlive its test.
 */
#include "CAtlString.h"
#include "CommaLocale.h"
#include "StringTestPrinters.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Passes the stored length instead of stopping at a NUL, so a comparison also catches a wrong
// length or characters kept behind an embedded NUL.
std::wstring text(const CAtlString& s)
{
    return std::wstring(s.GetString(), s.GetLength());
}

// A lambda that captures nothing converts to the plain function pointer, so rows cannot depend on
// state outside the string they receive.
struct EditCase {
    const char* name;
    const wchar_t* initial;
    int (*edit)(CAtlString&);
    int result;
    const wchar_t* expected;
};

TEST(StringOperationsTest, Editing)
{
    // The meaning of result depends on the operation. Delete gives the length before the edit (5
    // for "abcde" cut to "ade"), Insert the new length, Replace and Remove the number of changes.
    // Out-of-range positions are clamped: Delete(-2, 1) removes one character at index 0, and
    // Insert(99, ...) appends. Matches do not overlap, so "aaaa" holds "aa" twice, and replacing
    // text by itself counts as 0.
    const EditCase cases[] = {
        { "delete inside", L"abcde", [](CAtlString& s) { return s.Delete(1, 2); }, 5, L"ade" },
        { "delete past the end", L"abcde", [](CAtlString& s) { return s.Delete(3, 10); }, 5, L"abc" },
        { "delete negative index", L"abcde", [](CAtlString& s) { return s.Delete(-2, 1); }, 5, L"bcde" },
        { "delete beyond the length", L"abc", [](CAtlString& s) { return s.Delete(3, 1); }, 3, L"abc" },
        { "delete nothing", L"abc", [](CAtlString& s) { return s.Delete(0, 0); }, 3, L"abc" },
        { "insert before the start", L"abc", [](CAtlString& s) { return s.Insert(-5, L'x'); }, 4, L"xabc" },
        { "insert past the end", L"abc", [](CAtlString& s) { return s.Insert(99, L'x'); }, 4, L"abcx" },
        { "insert text", L"abc", [](CAtlString& s) { return s.Insert(1, L"--"); }, 5, L"a--bc" },
        { "insert empty text", L"abc", [](CAtlString& s) { return s.Insert(1, L""); }, 3, L"abc" },
        { "insert into empty", L"", [](CAtlString& s) { return s.Insert(0, L"ab"); }, 2, L"ab" },
        { "replace text", L"aaaa", [](CAtlString& s) { return s.Replace(L"aa", L"b"); }, 2, L"bb" },
        { "replace by longer text", L"a.b.c", [](CAtlString& s) { return s.Replace(L".", L"::"); }, 2,
            L"a::b::c" },
        { "replace by nothing", L"a.b.c", [](CAtlString& s) { return s.Replace(L".", nullptr); }, 2, L"abc" },
        { "replace empty text", L"abc", [](CAtlString& s) { return s.Replace(L"", L"x"); }, 0, L"abc" },
        { "replace text by itself", L"abc", [](CAtlString& s) { return s.Replace(L"b", L"b"); }, 0, L"abc" },
        { "replace character", L"a-b-c", [](CAtlString& s) { return s.Replace(L'-', L'+'); }, 2, L"a+b+c" },
        { "remove", L"a-b-c-", [](CAtlString& s) { return s.Remove(L'-'); }, 3, L"abc" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAtlString s(c.initial);
        // Copied before the edit runs, so the edit has to separate s from any block the two share.
        const CAtlString before(s);
        EXPECT_EQ(c.edit(s), c.result);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(text(before), c.initial); // a sharer never sees the edit
    }
}

TEST(StringOperationsTest, CaseAndReverse)
{
    // Where wchar_t has 32 bits the emoji is a single element, so reversing element by element
    // keeps it whole.
    CAtlString s(L"a\u00e9\u4e2d\U0001F600z");
    s.MakeReverse();
    EXPECT_EQ(text(s), L"z\U0001F600\u4e2d\u00e9a");
    // Only the letters have another case: U+00E9 becomes U+00C9, while the Chinese character and
    // the emoji must come through unchanged.
    s.MakeUpper();
    EXPECT_EQ(text(s), L"Z\U0001F600\u4e2d\u00c9A");
    s.MakeLower();
    EXPECT_EQ(text(s), L"z\U0001F600\u4e2d\u00e9a");
}

// The trims work in place and can be chained; their return value is dropped and only the remaining
// text is compared.
struct TrimCase {
    const char* name;
    const wchar_t* initial;
    void (*trim)(CAtlString&);
    const wchar_t* expected;
};

TEST(StringOperationsTest, Trimming)
{
    // 8-bit arguments follow two rules. A set is decoded as UTF-8, so "\xc3\xa9" trims U+00E9, but
    // the single char '\xe9' is no complete UTF-8 sequence and must not match U+00E9. An empty set
    // removes nothing instead of falling back to white space.
    const TrimCase cases[] = {
        { "white space", L" \t\n ab c \r\n", [](CAtlString& s) { s.Trim(); }, L"ab c" },
        { "wide white space", L"\u3000ab\u2003", [](CAtlString& s) { s.Trim(); }, L"ab" },
        { "left only", L"  ab  ", [](CAtlString& s) { s.TrimLeft(); }, L"ab  " },
        { "right only", L"  ab  ", [](CAtlString& s) { s.TrimRight(); }, L"  ab" },
        { "character", L"xxabxx", [](CAtlString& s) { s.TrimLeft(L'x').TrimRight(L'x'); }, L"ab" },
        { "8-bit character", L"..ab..", [](CAtlString& s) { s.TrimLeft('.').TrimRight('.'); }, L"ab" },
        { "8-bit character above 0x7F", L"\u00e9ab", [](CAtlString& s) { s.TrimLeft('\xe9'); }, L"\u00e9ab" },
        { "set", L"-+ab+-", [](CAtlString& s) { s.TrimLeft(L"+-").TrimRight(L"+-"); }, L"ab" },
        { "8-bit set decoded", L"\u00e9ab\u00e9",
            [](CAtlString& s) { s.TrimLeft("\xc3\xa9").TrimRight("\xc3\xa9"); }, L"ab" },
        { "empty set", L"--", [](CAtlString& s) { s.TrimLeft(L"").TrimRight(L""); }, L"--" },
        { "everything", L"----", [](CAtlString& s) { s.TrimRight(L"-"); }, L"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAtlString s(c.initial);
        c.trim(s);
        EXPECT_EQ(text(s), c.expected);
    }

    // A trim by set that removes nothing leaves the block shared.
    CAtlString shared(L"abc");
    // The pointer check below relies on this copy sharing the block; a constructor that duplicated
    // the text would fail it whatever the trim did.
    CAtlString copy(shared);
    copy.TrimLeft(L"x");
    EXPECT_EQ(copy.GetString(), shared.GetString());

    // Trimming from the right looks only at the text before the first NUL.
    const wchar_t withNul[] = { L'a', L' ', 0, L'b', L' ' };
    CAtlString nul(withNul, 5);
    nul.TrimRight();
    // The text before the NUL is "a ". Dropping its space sets the length to 1, which also
    // discards the NUL and the two characters behind it.
    EXPECT_EQ(nul.GetLength(), 1);
}

// Positions are zero-based and counted in wide characters, with -1 for no match.
struct FindCase {
    const char* name;
    const wchar_t* text;
    int (*find)(const CAtlString&);
    int expected;
};

TEST(StringOperationsTest, Searching)
{
    // A start offset does not shift the result: Find(L'c', 3) in "abcabc" gives 5, not 2. A
    // negative start finds nothing rather than being clamped, and empty text is not found either.
    // For 8-bit needles the position is that of the decoded text, so the second U+00E9 is at 2,
    // although it would begin at byte 3 in UTF-8.
    const FindCase cases[] = {
        { "char", L"abcabc", [](const CAtlString& s) { return s.Find(L'c'); }, 2 },
        { "char from start", L"abcabc", [](const CAtlString& s) { return s.Find(L'c', 3); }, 5 },
        { "char start past the end", L"abc", [](const CAtlString& s) { return s.Find(L'c', 10); }, -1 },
        { "char negative start", L"abc", [](const CAtlString& s) { return s.Find(L'a', -1); }, -1 },
        { "8-bit char", L"abc", [](const CAtlString& s) { return s.Find('b'); }, 1 },
        { "empty text", L"abc", [](const CAtlString& s) { return s.Find(L""); }, -1 },
        { "text", L"abcabc", [](const CAtlString& s) { return s.Find(L"ca"); }, 2 },
        { "text from start", L"abcabc", [](const CAtlString& s) { return s.Find(L"bc", 2); }, 4 },
        { "text negative start", L"abc", [](const CAtlString& s) { return s.Find(L"a", -1); }, -1 },
        { "string", L"abcabc", [](const CAtlString& s) { return s.Find(CAtlString(L"cab")); }, 2 },
        { "8-bit text decoded", L"x\u00e9y", [](const CAtlString& s) { return s.Find("\xc3\xa9"); }, 1 },
        { "8-bit text from start", L"\u00e9x\u00e9",
            [](const CAtlString& s) { return s.Find("\xc3\xa9", 1); }, 2 },
        { "reverse", L"abcabc", [](const CAtlString& s) { return s.ReverseFind(L'a'); }, 3 },
        { "reverse 8-bit", L"abcabc", [](const CAtlString& s) { return s.ReverseFind('z'); }, -1 },
        { "one of", L"hello", [](const CAtlString& s) { return s.FindOneOf(L"lo"); }, 2 },
        { "one of 8-bit set", L"h\u00e9llo", [](const CAtlString& s) { return s.FindOneOf("\xc3\xa9"); }, 1 },
        { "one of none", L"hello", [](const CAtlString& s) { return s.FindOneOf(CAtlString(L"xyz")); }, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.find(CAtlString(c.text)), c.expected);
    }

    // Searches stop at the first NUL.
    const wchar_t withNul[] = { L'a', 0, L'x' };
    // The explicit length keeps the x in the string at index 2, so -1 shows that the search
    // stopped early and not that the x was lost.
    EXPECT_EQ(CAtlString(withNul, 3).Find(L'x'), -1);
}

// shares tells whether the part must use the source's own block, which the rows expect exactly
// when the part is the whole string.
struct PartCase {
    const char* name;
    CAtlString (*part)(const CAtlString&);
    const wchar_t* expected;
    bool shares;
};

TEST(StringOperationsTest, PartsClamp)
{
    // A negative first index becomes 0 without shortening the count, so Mid(-1, 2) is "ab" and not
    // "a". Mid(1, 2147483647) guards the clamping itself, since first + count would overflow an
    // int. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus sign applies.
    const PartCase cases[] = {
        { "mid negative first", [](const CAtlString& s) { return s.Mid(-1, 2); }, L"ab", false },
        { "mid from 2", [](const CAtlString& s) { return s.Mid(2); }, L"cdef", false },
        { "mid beyond the end", [](const CAtlString& s) { return s.Mid(7, 1); }, L"", false },
        { "mid count past the end", [](const CAtlString& s) { return s.Mid(4, 100); }, L"ef", false },
        { "mid negative count", [](const CAtlString& s) { return s.Mid(1, -3); }, L"", false },
        { "mid whole", [](const CAtlString& s) { return s.Mid(0); }, L"abcdef", true },
        { "mid whole from negative", [](const CAtlString& s) { return s.Mid(-4); }, L"abcdef", true },
        { "mid whole from the lowest int", [](const CAtlString& s) { return s.Mid(-2147483647 - 1); },
            L"abcdef", true },
        { "mid huge count", [](const CAtlString& s) { return s.Mid(1, 2147483647); }, L"bcdef", false },
        { "left", [](const CAtlString& s) { return s.Left(2); }, L"ab", false },
        { "left beyond", [](const CAtlString& s) { return s.Left(10); }, L"abcdef", true },
        { "left negative", [](const CAtlString& s) { return s.Left(-1); }, L"", false },
        { "right", [](const CAtlString& s) { return s.Right(2); }, L"ef", false },
        { "right beyond", [](const CAtlString& s) { return s.Right(6); }, L"abcdef", true },
        { "right negative", [](const CAtlString& s) { return s.Right(-1); }, L"", false },
    };
    const CAtlString source(L"abcdef");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CAtlString part = c.part(source);
        EXPECT_EQ(text(part), c.expected);
        EXPECT_EQ(part.GetString() == source.GetString(), c.shares);
        EXPECT_EQ(part.GetAllocLength(), part.GetLength()); // new blocks are exact
    }
}

// start is the value Tokenize must leave behind for the next call, with -1 once no further token
// follows.
struct Token {
    const wchar_t* text;
    int start;
};

TEST(StringOperationsTest, TokenizeLoop)
{
    // Both comma and space delimit. "a" ends at index 3 and the delimiters at 3 and 4 are skipped,
    // leaving 5; "b" ends at 6 and the empty field is skipped too, leaving 8. Behind "c" only a
    // space remains, so start becomes -1 together with the last token and the loop ends without an
    // empty one.
    const CAtlString list(L"  a, b,,c ");
    const Token expected[] = { { L"a", 5 }, { L"b", 8 }, { L"c", -1 } };
    int start = 0;
    int count = 0;
    while (start != -1) {
        // Keeps the index inside expected and ends the loop if start never reaches -1.
        ASSERT_LT(count, 3);
        const CAtlString token = list.Tokenize(L", ", start);
        EXPECT_EQ(text(token), expected[count].text);
        EXPECT_EQ(start, expected[count].start);
        ++count;
    }
    EXPECT_EQ(count, 3);

    start = 0;
    EXPECT_EQ(text(CAtlString(L"a").Tokenize(L",", start)), L"a");
    EXPECT_EQ(start, -1);

    start = 0;
    EXPECT_EQ(text(CAtlString(L",,,").Tokenize(L",", start)), L"");
    EXPECT_EQ(start, -1);

    // Starting exactly at the length is allowed and yields an empty token, just like a string made
    // of delimiters only.
    start = 3;
    EXPECT_TRUE(CAtlString(L"abc").Tokenize(L",", start).IsEmpty());
    EXPECT_EQ(start, -1);
}

TEST(StringOperationsTest, FormatTakesWideStringsForPlainS)
{
    CAtlString s;
    // Standard wide formatting reads the argument of a plain %s as a char string. The format is
    // rewritten to %ls first, which is why a wide argument is right here.
    s.Format(L"%s=%d", L"x", 5);
    EXPECT_EQ(text(s), L"x=5");
    // %S also takes a wide string, while %hs takes UTF-8 bytes. The width counts decoded
    // characters: two bytes become one character, padded with four spaces to reach 5.
    s.Format(L"%ls|%S|%5hs|%c", L"\u00e9", L"\U0001F600", "\xc3\xa9", 'z');
    EXPECT_EQ(text(s), L"\u00e9|\U0001F600|    \u00e9|z");
    // The rewrite is textual: "%%s" turns into "%%ls".
    s.Format(L"100%%s");
    EXPECT_EQ(text(s), L"100%ls");
}

TEST(StringOperationsTest, FormattedNumbersKeepTheDotUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    // With a decimal comma strtod stops at the dot and returns 1.0. Without this check the test
    // could pass under a locale that uses a dot and prove nothing.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0); // the locale really is active
    CAtlString s;
    s.Format(L"%.2f", 1.25);
    s.AppendFormat(L"|%g", 0.5);
    EXPECT_EQ(text(s), L"1.25|0.5");
}

TEST(StringOperationsTest, FormatResultsLongerThanTheFirstBuffer)
{
    const std::wstring part(300, L'w');
    CAtlString s(L"old");
    s.Format(L"[%s]%d", part.c_str(), 42);
    EXPECT_EQ(text(s), L"[" + part + L"]42");

    // The text grows from 5 to 305 to 905 characters, and what was there before each append has to
    // survive the move to a larger buffer.
    CAtlString appended(L"head:");
    appended.AppendFormat(L"%s", part.c_str());
    appended.AppendFormat(L"%s%s", part.c_str(), part.c_str());
    EXPECT_EQ(text(appended), L"head:" + part + part + part);

    const std::wstring huge(100000, L'h');
    s.Format(L"%s", huge.c_str());
    EXPECT_EQ(s.GetLength(), 100000);
}

TEST(StringOperationsTest, FormatIgnoresTheProcessLocale)
{
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string saved = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "C");
    CAtlString s;
    // The "C" locale does not treat these two bytes as one UTF-8 character, so the expected two
    // spaces plus one character require decoding that does not depend on it.
    s.Format(L"%3hs", "\xc3\xa9");
    EXPECT_EQ(text(s), L"  \u00e9");
    // The check above is an EXPECT, not an ASSERT, so a failure still gets here and the locale is
    // restored for later tests.
    setlocale(LC_ALL, saved.c_str());
}

// Format replaces and AppendFormat extends, so both are tried on existing text: a partial or
// emptied result would show in either.
TEST(StringOperationsTest, FailedFormatLeavesTheStringUnchanged)
{
    CAtlString s(L"kept");
    s.Format(L"%5hs", "\xff\xfe"); // not UTF-8: the C library refuses it
    EXPECT_EQ(text(s), L"kept");
    s.AppendFormat(L"%5hs", "\xff");
    EXPECT_EQ(text(s), L"kept");
}

} // namespace

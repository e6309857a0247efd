/*
 * Pins down the observable behaviour of the narrow string CAtlStringA: which conversion rule
 * applies to wide text, when copies share a block, and what searching, editing, comparing and
 * formatting return. Expectations mostly go through bytes(), which reads by length and so sees
 * embedded NULs, while refCount() uses header() to look at the block in front of the text. Two
 * globals are constructed before main so that the first test can check static initialisation. The
 * larger tables hold lambdas that a loop runs one by one, under a trace naming the case.
 */
#include "CAtlString.h"
#include "CommaLocale.h"
#include "StringTestPrinters.h"

#include <QString>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

CAtlStringA g_staticEmptyA;
const CAtlStringA g_staticTextA("built before main");

// Steps back one CAtlStringAData from the text pointer, so it holds only while the header sits
// directly before the first character.
const CAtlStringAData* header(const CAtlStringA& s)
{
    return reinterpret_cast<const CAtlStringAData*>(s.GetString()) - 1;
}
// Reads 1 for a single owner and one more for each sharing copy; the empty block reads -1.
int refCount(const CAtlStringA& s)
{
    return header(s)->refCount.load();
}

// Takes the length from the string instead of looking for a terminator, so "A\0b" comes back as
// three bytes.
std::string bytes(const CAtlStringA& s)
{
    return std::string(s.GetString(), s.GetLength());
}

TEST(CAtlStringATest, EmptyBlockAndStaticInitialisers)
{
    EXPECT_EQ(g_staticEmptyA.GetString(), _afxPchANil);
    EXPECT_EQ(AfxGetEmptyStringA().GetString(), _afxPchANil);
    EXPECT_EQ(bytes(g_staticTextA), "built before main");
    CAtlStringA s("abc");
    s.Empty();
    EXPECT_EQ(s.GetString(), _afxPchANil);
    // Still -1 although strings above use the block and s went back to it: the empty block is not
    // counted like an ordinary one.
    EXPECT_EQ(_afxInitDataA.header.refCount.load(), -1);
}

// make is a plain function pointer, so the lambdas cannot capture. expected is a std::string so
// that it can hold a NUL when built with a count.
struct NarrowingCase {
    const char* name;
    CAtlStringA (*make)();
    std::string expected;
};

// Each operation keeps its own rule: UTF-8 for the constructor from wide
// text and for QString, the low byte for the rest.
TEST(CAtlStringATest, NarrowingRules)
{
    // U+00E9 tells the two rules apart: UTF-8 gives C3 A9, the low byte gives E9. Some expected
    // literals are split in two because a hex escape would take a following a or b as one more
    // digit.
    const NarrowingCase cases[] = {
        { "constructor from wide text encodes UTF-8", [] { return CAtlStringA(L"\u00e9"); }, "\xc3\xa9" },
        { "constructor from four-byte character", [] { return CAtlStringA(L"\U0001F600"); },
            "\xf0\x9f\x98\x80" },
        { "assignment keeps the low byte",
            [] {
                CAtlStringA s("old");
                s = L"\u00e9";
                return s;
            },
            "\xe9" },
        { "assignment from CAtlString stops at the first NUL",
            [] {
                const wchar_t text[] = { L'a', 0, L'b' };
                CAtlStringA s;
                s = CAtlString(text, 3);
                return s;
            },
            "a" },
        { "constructor from CAtlString keeps every character",
            [] {
                // The low byte of 0x141 is 0x41, 'A'. The NUL and the 'b' survive because this
                // constructor goes by length, unlike the assignment above.
                const wchar_t text[] = { 0x141, 0, L'b' };
                return CAtlStringA(CAtlString(text, 3));
            },
            std::string("A\0b", 3) },
        { "counted wide text", [] { return CAtlStringA(L"\u00e9\u00e8x", 2); }, "\xe9\xe8" },
        { "repeated wide character", [] { return CAtlStringA(L'\u00e9', 2); }, "\xe9\xe9" },
        { "appended wide text and character",
            [] {
                CAtlStringA s("a");
                s += L"\u00e9";
                s += L'\u00e8';
                return s;
            },
            "a\xe9\xe8" },
        { "operator+ with wide text", [] { return CAtlStringA("a") + L"\u00e9"; }, "a\xe9" },
        { "wide text plus narrow", [] { return L"\u00e9" + CAtlStringA("a"); },
            "\xe9"
            "a" },
        { "QString becomes UTF-8", [] { return CAtlStringA(QStringLiteral("\u00e9")); }, "\xc3\xa9" },
        { "surrogate in wide text takes the three-byte form",
            [] {
                const wchar_t text[] = { L'a', 0xD800, L'b', 0 };
                return CAtlStringA(text);
            },
            "a\xed\xa0\x80"
            "b" },
        { "CAtlString and CAtlStringA", [] { return CAtlString(L"ab") + CAtlStringA("c"); }, "abc" },
        { "CAtlStringA and CAtlString", [] { return CAtlStringA("c") + CAtlString(L"ab"); }, "cab" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytes(c.make()), c.expected);
    }
}

TEST(CAtlStringATest, WideTextWithSurrogatesRoundTrips)
{
    // Surrogates are encoded singly: even D800 followed by DC00 is not joined into one four-byte
    // character. The final 0 only ends the text, and the other seven values take 19 bytes.
    const wchar_t text[] = { 0xDFFF, L'a', 0xD800, 0xDC00, L'\u00e9', 0x10FFFF, 0xD83D, 0 };
    const CAtlStringA utf8(text);
    EXPECT_EQ(utf8.GetLength(), 3 + 1 + 3 + 3 + 2 + 4 + 3);
    // Decoding has to accept the three-byte surrogate forms written above, or the text would
    // already end at its first character.
    const CAtlString back(utf8);
    EXPECT_EQ(std::wstring(back.GetString(), static_cast<size_t>(back.GetLength())), std::wstring(text));
}

TEST(CAtlStringATest, WideningDecodesUtf8)
{
    CAtlStringA utf8(L"\u00e9");
    CAtlString wide = utf8;
    EXPECT_EQ(wide.GetLength(), 1);
    EXPECT_EQ(wide.GetAt(0), L'\u00e9');
    EXPECT_EQ(QString(utf8), QStringLiteral("\u00e9"));
    const CAtlStringA withNul("a\0b", 3);
    EXPECT_EQ(static_cast<QString>(CAtlString(withNul)), QStringLiteral("a"));
}

TEST(CAtlStringATest, SharingAndLocking)
{
    CAtlStringA a("abc");
    CAtlStringA b(a);
    EXPECT_EQ(a.GetString(), b.GetString());
    EXPECT_EQ(refCount(a), 2);
    // The write gives b a block of its own first; without that, a would read "xbc" too.
    b.SetAt(0, 'x');
    EXPECT_EQ(bytes(a), "abc");
    EXPECT_EQ(bytes(b), "xbc");

    char* locked = a.LockBuffer();
    CAtlStringA copy(a);
    EXPECT_NE(copy.GetString(), locked);
    // The new text fits the three characters of room, and a locked string takes it into its own
    // block, so the pointer from LockBuffer stays valid.
    a = "xyz";
    EXPECT_EQ(a.GetString(), locked);
    a.UnlockBuffer();
    CAtlStringA shared(a);
    EXPECT_EQ(shared.GetString(), a.GetString());

    CAtlStringA big("0123456789");
    // A shorter assignment reuses the block and leaves its capacity at 10; FreeExtra is what
    // brings it down to the length.
    big = "ab";
    EXPECT_EQ(big.GetAllocLength(), 10);
    big.FreeExtra();
    EXPECT_EQ(big.GetAllocLength(), 2);
}

// Without a count, or with -1, the old length stays and no terminator is looked for: the empty
// string remains at 0 after "written", and "xyz" remains at 3, so "abcdef" reads as "abc". A
// caller that wrote another length must pass it.
TEST(CAtlStringATest, ReleaseBufferNeverMeasures)
{
    CAtlStringA s;
    char* buffer = s.GetBuffer(50);
    strcpy(buffer, "written");
    s.ReleaseBuffer(-1);
    EXPECT_EQ(s.GetLength(), 0);
    buffer = s.GetBuffer(50);
    strcpy(buffer, "written");
    s.ReleaseBuffer(3);
    EXPECT_EQ(bytes(s), "wri");
    CAtlStringA t("xyz");
    strcpy(t.GetBuffer(10), "abcdef");
    t.ReleaseBuffer();
    EXPECT_EQ(bytes(t), "abc");
    EXPECT_EQ(bytes(CAtlStringA("ab").GetBufferSetLength(1)), "a");
}

struct FindCase {
    const char* name;
    std::string text;
    int (*find)(const CAtlStringA&);
    int expected;
};

TEST(CAtlStringATest, Searching)
{
    // An empty search text matches at the start position only while that lies inside the text: 2
    // is found, 4 is not. Character searches go by length, so 'x' is found behind a NUL. FindOneOf
    // returns the earliest hit in the text: the 'l' at 2, not the 'o' at 4.
    const FindCase cases[] = {
        { "empty text from 2", "abcd", [](const CAtlStringA& s) { return s.Find("", 2); }, 2 },
        { "empty text from the length", "abcd", [](const CAtlStringA& s) { return s.Find("", 4); }, -1 },
        { "text from a start", "abcabc", [](const CAtlStringA& s) { return s.Find("bc", 2); }, 4 },
        { "negative start", "abc", [](const CAtlStringA& s) { return s.Find("a", -1); }, -1 },
        { "char after an embedded NUL", std::string("ab\0x", 4),
            [](const CAtlStringA& s) { return s.Find('x'); }, 3 },
        { "char from a start", "abca", [](const CAtlStringA& s) { return s.Find('a', 1); }, 3 },
        { "char start at the length", "abc", [](const CAtlStringA& s) { return s.Find('c', 3); }, -1 },
        { "reverse find past NUL", std::string("x\0x", 3),
            [](const CAtlStringA& s) { return s.ReverseFind('x'); }, 2 },
        { "one of", "hello", [](const CAtlStringA& s) { return s.FindOneOf("ol"); }, 2 },
        { "one of in the empty string", "", [](const CAtlStringA& s) { return s.FindOneOf("a"); }, -1 },
        { "absent", "hello", [](const CAtlStringA& s) { return s.Find("z"); }, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.find(CAtlStringA(c.text.data(), static_cast<int>(c.text.size()))), c.expected);
    }
}

TEST(CAtlStringATest, PartsAndSpans)
{
    const CAtlStringA s("123abc");
    EXPECT_EQ(bytes(s.SpanIncluding("0123456789")), "123");
    EXPECT_EQ(bytes(s.SpanExcluding("cba")), "123");
    EXPECT_EQ(bytes(s.Mid(2, 2)), "3a");
    // A negative first is taken as 0 while the count stays 2, so the result is "12" and not one
    // character.
    EXPECT_EQ(bytes(s.Mid(-1, 2)), "12");
    EXPECT_EQ(s.Mid(-2147483647 - 1).GetString(), s.GetString()); // no overflow of length - first
    EXPECT_EQ(s.Left(10).GetString(), s.GetString());
    EXPECT_EQ(bytes(s.Right(2)), "bc");

    struct Token {
        std::string text;
        int start;
    };
    // A call moves start past the whole run of delimiters after its token. "a" is at 2, the comma
    // and blank at 3 and 4 are skipped, so start becomes 5; the double comma after "b" gives 8 and
    // no empty token. Behind "c" only a blank is left, so start becomes -1.
    const CAtlStringA list("  a, b,,c ");
    const Token expected[] = { { "a", 5 }, { "b", 8 }, { "c", -1 } };
    int start = 0;
    for (const auto& token : expected) {
        EXPECT_EQ(bytes(list.Tokenize(", ", start)), token.text);
        EXPECT_EQ(start, token.start);
    }
    start = 0;
    EXPECT_EQ(bytes(list.Tokenize(L", ", start)), "a");
    start = -3;
    EXPECT_TRUE(list.Tokenize(",", start).IsEmpty());
    EXPECT_EQ(start, -1);
}

TEST(CAtlStringATest, Editing)
{
    CAtlStringA s("  a\xc3\xa9z  ");
    s.Trim();
    EXPECT_EQ(bytes(s), "a\xc3\xa9z");
    s.MakeUpper();
    EXPECT_EQ(bytes(s), "A\xc3\xa9Z"); // the UTF-8 sequence is left alone
    // Reversal goes byte by byte, so C3 A9 turns into A9 C3 and the result is no longer UTF-8.
    s.MakeReverse();
    EXPECT_EQ(bytes(s),
        "Z\xa9\xc3"
        "A");
    CAtlStringA t("xxabxx");
    t.TrimLeft('x').TrimRight("x");
    EXPECT_EQ(bytes(t), "ab");
    t.TrimLeft("");
    EXPECT_EQ(bytes(t), "ab");
    CAtlStringA r("aaaa");
    // Matches do not overlap: "aaaa" holds "aa" at 0 and 2, so the count is 2.
    EXPECT_EQ(r.Replace("aa", "b"), 2);
    EXPECT_EQ(bytes(r), "bb");
    EXPECT_EQ(r.Replace("", "x"), 0);
    EXPECT_EQ(r.Insert(1, "--"), 4);
    EXPECT_EQ(bytes(r), "b--b");
    // Insert returned the new length, 4, but Delete returns the length before the deletion, also
    // 4, although "bb" is left. Remove returns how many characters it took out.
    EXPECT_EQ(r.Delete(1, 2), 4);
    EXPECT_EQ(r.Remove('b'), 2);
    EXPECT_TRUE(r.IsEmpty());
}

TEST(CAtlStringATest, Comparison)
{
    const CAtlStringA abc("abc");
    EXPECT_EQ(abc.CompareNoCase(L"ABC"), 0);
    EXPECT_EQ(abc.CompareNoCase("ABC"), 0);
    EXPECT_NE(abc.Compare(L"ABC"), 0);
    // Comparison does not follow the low-byte rule of assignment: that would make the wide side
    // E9, which differs from C3 A9.
    EXPECT_EQ(CAtlStringA("\xc3\xa9").Compare(L"\u00e9"), 0); // wide side encoded as UTF-8
    EXPECT_TRUE(abc == L"abc");
    EXPECT_TRUE(L"abc" == abc);
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE("abb" < abc);
    EXPECT_TRUE(abc > L"abb");
    EXPECT_TRUE(abc > "abb");
    EXPECT_FALSE(abc > "abd");
    EXPECT_TRUE(abc <= CAtlStringA("abc"));
    EXPECT_TRUE("abd" >= abc);
}

TEST(CAtlStringATest, FormattingGrowsTheBuffer)
{
    const std::string long300(300, 'q');
    CAtlStringA s;
    s.Format("%s|%d", long300.c_str(), 7);
    EXPECT_EQ(bytes(s), long300 + "|7");
    s.AppendFormat("%s", long300.c_str());
    EXPECT_EQ(bytes(s), long300 + "|7" + long300);
}

TEST(CAtlStringATest, FormattedNumbersKeepTheDotUnderADecimalCommaLocale)
{
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    // strtod stops at the dot when the comma is the decimal sign. Without this check the test
    // could pass under an ordinary locale and prove nothing.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0); // the locale really is active
    CAtlStringA number;
    number.Format("%.1f", 2.5);
    number.AppendFormat("|%g", 0.25);
    EXPECT_EQ(bytes(number), "2.5|0.25");
}

} // namespace

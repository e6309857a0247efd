/*
 * Checks the CGallery text helpers: conversion between UTF-8 and wide strings, XML escaping, file
 * addresses, comparison, splitting, trimming, names, hashes and language codes, along with Unicode
 * normalisation and paths through TinyXML elements. Many tests run a table of inputs and expected
 * outputs row by row. W and B turn the string classes into standard strings for the comparisons.
 * Conversion in both directions composes the text, whereas escaping for XML leaves it as it is.
 * The locale and edition tests change process-wide settings before the calls they check, so their
 * statements cannot be reordered.
 */
#include "BuiltLocale.h"
#include "CGallery.h"
#include "CORVANLanguageSettingsCache.h"
#include "CScrivletEditionHelper.h"
#include "NormalizeUnicodeString.h"
#include "TiXmlHelper.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <vector>

namespace {

std::wstring W(const CAtlString& s)
{
    // The explicit length keeps characters after an embedded zero, which the constructor from a
    // bare pointer would cut off.
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

std::string B(const CAtlStringA& s)
{
    return std::string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

std::vector<std::wstring> splitToVector(const wchar_t* text, const wchar_t* separators, int limit)
{
    CAtlArray<CAtlString> parts;
    CGallery::Split(text, parts, separators, limit);
    std::vector<std::wstring> out;
    for (size_t i = 0; i < parts.GetCount(); ++i)
        out.push_back(W(parts[i]));
    return out;
}

int sign(int value)
{
    // Reduces a comparison result to -1, 0 or 1, since the tables state only its direction: 7
    // gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
    return (value > 0) - (value < 0);
}

// UTF-8 codec.

struct DecodeCase {
    // Some literals are split in two because a hex escape swallows every hex digit that follows.
    // "\x80" directly followed by b would be read as the single escape \x80b.
    const char* bytes;
    std::wstring expected;
};

TEST(GalleryUtf8, DecodesAndDropsBadBytes)
{
    // A broken sequence loses only its own bytes: in "\xC3(" the lead byte goes and "(" stays. A
    // whole one is put together from its payload bits: E2 82 AC gives 2, 02 and 2C, so 0x2000 +
    // 0x80 + 0x2C = U+20AC.
    const DecodeCase cases[] = {
        { "a\xFF\x80"
          "b",
            L"ab" },
        { "\xC3\xA9", L"\u00E9" },
        { "\xC3(", L"(" },
        { "\xE2\x82", L"" },
        { "\xE2\x82"
          "A",
            L"A" },
        { "\x80\xBF"
          "A",
            L"A" },
        { "\xE2\x82\xAC", L"\u20AC" },
        { "\xEF\xBF\xBF", L"\uFFFF" },
        { "\xF0\x9F\x98\x80", L"\U0001F600" },
        { "\xF4\x8F\xBF\xBF", L"\U0010FFFF" },
        // Four-byte forms that are too long or too large, and leads that
        // never start a character, go with their continuation bytes.
        { "\xF0\x80\x80\x80"
          "A",
            L"A" },
        { "\xF4\x90\x80\x80"
          "A",
            L"A" },
        { "\xF8\x88\x80\x80\x80"
          "A",
            L"A" },
        { "\xF0\x9F\x98"
          "A",
            L"A" },
        // "e" and a combining acute accent come back composed.
        { "e\xCC\x81", L"\u00E9" },
        { "", L"" },
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(W(CGallery::ConvertUTF8(c.bytes)), c.expected);
        EXPECT_EQ(W(CGallery::ConvertUTF8(CAtlStringA(c.bytes))), c.expected);
    }
    // The cast picks the overload, as a bare nullptr would fit the char and the wchar_t version
    // alike.
    EXPECT_EQ(W(CGallery::ConvertUTF8(static_cast<const char*>(nullptr))), L"");
}

struct EncodeCase {
    std::wstring text;
    std::string expected;
};

TEST(GalleryUtf8, EncodesEveryPlane)
{
    // The rows sit at the edges of the encoded lengths: U+07FF is the last code point with two
    // bytes and U+0800 the first with three. 0x110000 is beyond Unicode and comes out as EF BF BD,
    // the replacement character U+FFFD. It needs a wchar_t wider than 16 bits.
    const EncodeCase cases[] = {
        { L"abc", "abc" },
        { L"\u00E9", "\xC3\xA9" },
        { L"e\u0301", "\xC3\xA9" },
        { L"\u07FF", "\xDF\xBF" },
        { L"\u0800", "\xE0\xA0\x80" },
        { L"\uFFFF", "\xEF\xBF\xBF" },
        { L"\U0001F600", "\xF0\x9F\x98\x80" },
        { L"\U0010FFFF", "\xF4\x8F\xBF\xBF" },
        { std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD" },
        { L"", "" },
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(B(CGallery::ConvertUTF8(c.text.c_str())), c.expected);
        EXPECT_EQ(B(CGallery::ConvertUTF8(CAtlString(c.text.c_str()))), c.expected);
    }
    EXPECT_EQ(B(CGallery::ConvertUTF8(static_cast<const wchar_t*>(nullptr))), "");
}

TEST(GalleryUtf8, EveryScalarValueSurvivesARoundTripInNormalForm)
{
    // Runs of consecutive code points over the whole range; surrogates are
    // no scalar values.
    for (uint32_t first = 1; first <= 0x10FFFF; first += 64) {
        std::wstring text;
        // Code points start at 1 because a zero would end the string early. The second bound trims
        // the last run, which starts at 1114049 and has room for only 63 code points up to
        // 0x10FFFF.
        for (uint32_t c = first; c < first + 64 && c <= 0x10FFFF; ++c) {
            if (c < 0xD800 || c > 0xDFFF)
                text.push_back(static_cast<wchar_t>(c));
        }
        // Runs that lie wholly among the surrogates have nothing to convert.
        if (text.empty())
            continue;
        // The expected text is the normalised one, because conversion composes: a run may contain
        // characters whose normal form differs from themselves.
        const CAtlString normalized = NormalizeUnicodeString(CAtlString(text.c_str()));
        const CAtlString back = CGallery::ConvertUTF8(CGallery::ConvertUTF8(text.c_str()));
        ASSERT_EQ(W(back), W(normalized)) << "run from U+" << std::hex << first;
    }
}

TEST(NormalizeUnicode, ComposesAndLeavesOtherTextAsItIs)
{
    EXPECT_EQ(W(NormalizeUnicodeString(CAtlString(L"e\u0301"))), L"\u00E9");
    // U+212B, the angstrom sign, has the letter U+00C5 as its normal form, so even a single
    // character can change.
    EXPECT_EQ(W(NormalizeUnicodeString(CAtlString(L"\u212B"))), L"\u00C5");
    EXPECT_EQ(W(NormalizeUnicodeString(CAtlString(L"\u1100\u1161"))), L"\uAC00");
    // The normal form can also be longer: U+1D15E is excluded from composition, so it is taken
    // apart and stays as two characters.
    EXPECT_EQ(W(NormalizeUnicodeString(CAtlString(L"x\U0001D15E"))), L"x\U0001D157\U0001D165");

    // Text in normal form, and text the normaliser cannot take, is the
    // caller's own buffer.
    for (const wchar_t* text : { L"Plain title 42", L"caf\u00E9 \u6570\u5B66", L"\xD800\x0301", L"" }) {
        const CAtlString original(text);
        // Compares addresses, not texts: equal pointers show that no new string was built.
        EXPECT_EQ(NormalizeUnicodeString(original).GetString(), original.GetString());
    }
    // Written as an array because 0x110000 cannot be spelled as a \U escape. The "e" and the
    // accent before it must stay uncomposed, since the whole text is returned unchanged.
    const wchar_t beyond[] = { L'e', 0x0301, static_cast<wchar_t>(0x110000), 0 };
    EXPECT_EQ(W(NormalizeUnicodeString(CAtlString(beyond))), std::wstring(beyond));
}

TEST(NormalizeUnicode, TextBelowTheCombiningMarksIsAlreadyNormal)
{
    // The normaliser is skipped for text made only of these code points.
    for (UChar32 c = 0; c < 0x300; ++c) {
        // Both properties are needed for the shortcut: the quick check says that the character is
        // allowed in composed text, and combining class 0 that it never has to be reordered.
        ASSERT_EQ(u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK), UNORM_YES) << c;
        ASSERT_EQ(u_getCombiningClass(c), 0) << c;
    }
}

// XML text and file addresses.

TEST(GalleryXmlText, EscapesWithoutNormalising)
{
    // "e" and U+0301 stay two characters, written as 65 CC 81. The plain conversion would compose
    // them to C3 A9.
    const EncodeCase cases[] = {
        { L"\uFEFF", "" },
        { L"", "" },
        { L"Tom & Jerry <3>", "Tom &amp; Jerry &lt;3&gt;" },
        { L"it's \"\u00E9\"", "it&apos;s &quot;\xC3\xA9&quot;" },
        { L"e\u0301&", "e\xCC\x81&amp;" },
        { L"\U0001F600>", "\xF0\x9F\x98\x80&gt;" },
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(B(CGallery::UTF8XML(c.text.c_str())), c.expected);
        EXPECT_EQ(B(CGallery::UTF8XML(CAtlString(c.text.c_str()))), c.expected);
    }
    EXPECT_EQ(B(CGallery::UTF8XML(static_cast<const wchar_t*>(nullptr))), "");
}

TEST(GalleryXmlText, UnescapesOneEntityAtATimeAndNormalises)
{
    // Text produced by one replacement is not scanned again, so "&amp;amp;" becomes "&amp;" and
    // not "&". Unknown names, bare ampersands and names in the wrong case are kept as written.
    const DecodeCase cases[] = {
        { "&amp;&lt;", L"&<" },
        { "&amp;amp;", L"&amp;" },
        { "a & b &unknown; &", L"a & b &unknown; &" },
        { "&quot;e\xCC\x81&apos;&gt;", L"\"\u00E9'>" },
        { "&AMP;", L"&AMP;" },
        { "plain", L"plain" },
        { "", L"" },
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(W(CGallery::UTF8XML(c.bytes)), c.expected);
    }
    EXPECT_EQ(W(CGallery::UTF8XML(static_cast<const char*>(nullptr))), L"");
}

struct UriCase {
    const wchar_t* path;
    const wchar_t* prefix;
    // '+' writes a space as "+" and ' ' keeps it; the other values in the table, '%' and '_', give
    // "%20".
    wchar_t spaceMode;
    std::wstring expected;
};

TEST(GalleryFileUri, EncodesBytesOutsideTheSafeSet)
{
    // The path is composed before its bytes are encoded, so U+00FC and "u" with U+0308 both end as
    // %C3%BC. Backslashes turn into slashes, and a percent sign becomes %25 so that it cannot be
    // taken for an escape.
    const UriCase cases[] = {
        { L"/a b/\u00FC.png", nullptr, L'%', L"file:///a%20b/%C3%BC.png" },
        { L"/a b/u\u0308.png", nullptr, L'%', L"file:///a%20b/%C3%BC.png" },
        { L"/a b", nullptr, L'+', L"file:///a+b" },
        { L"/a b", nullptr, L' ', L"file:///a b" },
        { L"/a b", nullptr, L'_', L"file:///a%20b" },
        { L"C:\\dir\\100%.png", L"", L'%', L"C:/dir/100%25.png" },
        { L"/x?y#z&w=v", L"gallery:", L'%', L"gallery:/x%3Fy%23z%26w%3Dv" },
        { L"/-_.!~*'():", nullptr, L'%', L"file:///-_.!~*'():" },
        { L"/\U0001F600", nullptr, L'%', L"file:///%F0%9F%98%80" },
        { nullptr, nullptr, L'%', L"file://" },
    };
    for (const UriCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(W(CGallery::EncodeFileURI(c.path, c.prefix, c.spaceMode)), c.expected);
    }
}

// Comparing and matching.

struct CompareCase {
    const wchar_t* a;
    const wchar_t* b;
    // In the MatchLanguages table this holds the match level from 0 to 3 instead of a sign.
    int expected; // sign
};

TEST(GalleryCompare, EmptyLastCaseInsensitiveThenExact)
{
    // "abc" against "ABD" is settled without case, as c comes before d. "a" and "A" tie there, so
    // the code points decide: 0x61 is greater than 0x41, which gives 1. Empty texts go behind all
    // others and equal each other, whether null, "" or U+FEFF.
    const CompareCase cases[] = {
        { L"apple", L"Banana", -1 },
        { L"Apple", L"banana", -1 },
        { L"abc", L"abc", 0 },
        { L"abc", L"ABD", -1 },
        // Equal without case: the exact texts decide, so no two different
        // texts compare equal.
        { L"a", L"A", 1 },
        { L"A", L"a", -1 },
        { L"", L"x", 1 },
        { L"x", L"", -1 },
        { nullptr, L"", 0 },
        { L"\uFEFF", L"x", 1 },
        { L"\uFEFF", nullptr, 0 },
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? c.a : L"(null)") << " / " << (c.b ? c.b : L"(null)"));
        EXPECT_EQ(sign(CGallery::CompareStrings(c.a, c.b)), c.expected);
    }

    // Longer than any inline buffer.
    const std::wstring longA(500, L'q');
    const std::wstring longB = longA + L"R";
    EXPECT_LT(CGallery::CompareStrings(longA.c_str(), longB.c_str()), 0);

    std::vector<const wchar_t*> titles = { L"", L"beta", L"Alpha", L"alpha", L"\uFEFF", L"Gamma" };
    std::sort(titles.begin(), titles.end(),
        [](const wchar_t* x, const wchar_t* y) { return CGallery::CompareStrings(x, y) < 0; });
    EXPECT_EQ(std::wstring(titles[0]), L"Alpha");
    EXPECT_EQ(std::wstring(titles[1]), L"alpha");
    EXPECT_EQ(std::wstring(titles[2]), L"beta");
    EXPECT_EQ(std::wstring(titles[3]), L"Gamma");
    // The two empty titles compare equal and std::sort does not keep the order of equals, so
    // either may come first. Only their emptiness can be checked.
    EXPECT_TRUE(CGallery::IsEmptyString(titles[4]));
    EXPECT_TRUE(CGallery::IsEmptyString(titles[5]));
}

TEST(GalleryCompare, CollatesByTheLocale)
{
    // By code point an accented letter sorts after every ASCII one.
    EXPECT_GT(CGallery::CompareStrings(L"\u00E9clair", L"zebra"), 0);
    // The comparisons from here on use English collation; the one above had to run before it.
    BuiltLocale english(LC_COLLATE, "en_US");
    if (!english.available())
        GTEST_SKIP() << "no English locale";
    EXPECT_LT(CGallery::CompareStrings(L"\u00E9clair", L"Zebra"), 0);
    EXPECT_LT(CGallery::CompareStrings(L"apple", L"Banana"), 0);
    EXPECT_GT(CGallery::CompareStrings(L"a", L"A"), 0);
    EXPECT_EQ(CGallery::CompareStrings(L"Same", L"Same"), 0);
    // The first 300 characters differ only in case, so the last one decides. English collation
    // puts the accented e before f, although by code point 0xE9 is greater than 0x66.
    const std::wstring longA = std::wstring(300, L'x') + L"\u00E9";
    const std::wstring longB = std::wstring(300, L'X') + L"f";
    EXPECT_LT(CGallery::CompareStrings(longA.c_str(), longB.c_str()), 0);
    EXPECT_EQ(CGallery::CompareStrings(L"", L"x"), 1);
}

TEST(GalleryCompare, MatchStringsIsACaseInsensitivePrefixTest)
{
    // Either side may be the prefix of the other. An empty text is not treated as a prefix of
    // everything: it matches only another empty one.
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        bool expected;
    } const cases[] = {
        { L"Sci", L"science", true },
        { L"SCIENCE", L"sci", true },
        { L"sca", L"science", false },
        { L"", nullptr, true },
        { L"\uFEFF", L"", true },
        { L"a", L"", false },
        { nullptr, L"a", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGallery::MatchStrings(c.a, c.b), c.expected) << (c.a ? c.a : L"(null)");
}

TEST(GalleryCompare, MatchLanguages)
{
    // Level 3 does not need equal texts: case, "-" or "_", and a script part in the middle make no
    // difference, as "zh-Hant-TW" and "zh_TW" show. An empty or null tag matches nothing.
    const CompareCase cases[] = {
        { L"en-US", L"en_us", 3 },
        { L"en", L"en-GB", 2 },
        { L"en-GB", L"en", 2 },
        { L"en-US", L"en-GB", 1 },
        { L"fr", L"de", 0 },
        { L"e", L"en", 3 },
        { L"en", L"eng", 3 },
        { L"zh-Hant-TW", L"zh_TW", 3 },
        { L"EN", L"en", 3 },
        { L"", L"en", 0 },
        { L"en", nullptr, 0 },
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(CGallery::MatchLanguages(c.a, c.b), c.expected) << c.a << " / " << (c.b ? c.b : L"(null)");
}

TEST(GalleryCompare, TitlesFollowTheLocalesCaseRulesLanguageTagsDoNot)
{
    EXPECT_LT(CGallery::CompareStrings(L"I", L"i"), 0);
    BuiltLocale turkish(LC_CTYPE, "tr_TR");
    if (!turkish.available())
        GTEST_SKIP() << "no Turkish locale";
    // Under Turkish rules "I" lowers to a dotless i, which sorts after "i"
    // by code point.
    EXPECT_GT(CGallery::CompareStrings(L"I", L"i"), 0);
    // Both lower to the dotless i, so the exact texts decide: 0x49 is less than 0x131.
    EXPECT_LT(CGallery::CompareStrings(L"I", L"\u0131"), 0);
    // Language tags must ignore the locale. Under the Turkish rules "IT" would lower to a dotless
    // i and a t, and would no longer match "it".
    EXPECT_EQ(CGallery::MatchLanguages(L"IT", L"it"), 3);
    EXPECT_EQ(CGallery::DecodeGalleryLanguageId(L"IT"), 1040u);
    EXPECT_EQ(CGallery::DecodeGalleryLanguageId(L"fi-FI"), 1035u);
}

TEST(GalleryCompare, ProgramVersionAgainstRequirement)
{
    // The left side is the program's version, the right side the requirement. Parts compare as
    // numbers, so 1.10 is above 1.9 and 1.08 equals 1.8. Parts the requirement leaves out do not
    // count, but parts the program lacks make it lower: 1.2.3 meets 1.2, while 1.2 is below 1.2.1.
    // In a list by platform the "unix" entry is used: 1.3 is below its 1.4. Without a usable entry
    // the result is 0.
    const CompareCase cases[] = {
        { L"1.2.3", L"1.2", 0 },
        { L"1.2", L"1.2.1", -1 },
        { L"2.0", L"1.*", 1 },
        { L"1.5", L"win:2.0;unix:1.4", 1 },
        { L"1.3", L"win:2.0;unix:1.4", -1 },
        { L"1.5", L"win:2.0;macos:9", 0 },
        { L"1.5", L"win:2.0;unix", 0 },
        { L"1.2", L"1.2.*", 0 },
        { L"*.1", L"3.1", 0 },
        { L"1", L"1.0", -1 },
        { L"1.08", L"1.8", 0 },
        { L"1.10", L"1.9", 1 },
        { L"10_4-2", L"10,4/3", -1 },
        { L"1.2a", L"1.2", 0 },
        { L"99999999999", L"1", 1 },
        { L"", L"1.0", 0 },
        { L"1.0", nullptr, 0 },
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << (c.b ? c.b : L"(null)"));
        EXPECT_EQ(sign(CGallery::CompareProgramVersion(c.a, c.b)), c.expected);
    }
}

// Splitting, joining, trimming and searching.

TEST(GallerySplit, TokensBetweenRunsOfSeparators)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* separators;
        // Zero means no limit. Otherwise this many tokens are cut off and the rest is added as one
        // more, without its trailing separators: limit 2 turns "a b  c d " into a, b and "c d".
        int limit;
        std::vector<std::wstring> expected;
    } const cases[] = {
        { L"a b  c d ", nullptr, 2, { L"a", L"b", L"c d" } },
        { L"a b  c d ", nullptr, 0, { L"a", L"b", L"c", L"d" } },
        { L"a b", nullptr, 0, { L"a", L"b" } },
        { L"a b c", nullptr, 1, { L"a", L"b c" } },
        { L"a b c  ", nullptr, 5, { L"a", L"b", L"c" } },
        { L" \t\r\n\u00A0\u3000\uFEFF", nullptr, 0, {} },
        { L"x\u2003y\u00A5z\u200Bw", nullptr, 0, { L"x", L"y", L"z", L"w" } },
        { L"a\u0085b", nullptr, 0, { L"a\u0085b" } },
        { L"a,,b;c;", L",;", 0, { L"a", L"b", L"c" } },
        { L"a b", L",", 0, { L"a b" } },
        { L"", nullptr, 0, {} },
        { nullptr, nullptr, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"(null)");
        EXPECT_EQ(splitToVector(c.text, c.separators, c.limit), c.expected);
    }

    // Tokens are appended; the limit counts this call's tokens only.
    CAtlArray<CAtlString> parts;
    parts.Add(CAtlString(L"kept"));
    // "kept" does not use up the limit of 1: "a" is still split off, and the rest makes the third
    // element.
    CGallery::Split(L"a b c", parts, nullptr, 1);
    ASSERT_EQ(parts.GetCount(), 3u);
    EXPECT_EQ(W(parts[0]), L"kept");
    EXPECT_EQ(W(parts[2]), L"b c");
}

TEST(GallerySplit, Join)
{
    CAtlArray<CAtlString> parts;
    EXPECT_EQ(W(CGallery::Join(parts, L", ")), L"");
    parts.Add(CAtlString(L"a"));
    EXPECT_EQ(W(CGallery::Join(parts, L", ")), L"a");
    parts.Add(CAtlString(L""));
    parts.Add(CAtlString(L"\u00E9"));
    EXPECT_EQ(W(CGallery::Join(parts, L", ")), L"a, , \u00E9");
    EXPECT_EQ(W(CGallery::Join(parts, L"")), L"a\u00E9");
}

TEST(GalleryTrim, LeadingWhiteSpaceOnly)
{
    struct Case {
        const wchar_t* text;
        // S_FALSE reports that nothing was left. The output is then an empty string and not null,
        // so it can be read and has to be freed like the others.
        HRESULT result;
        std::wstring expected;
    } const cases[] = {
        { L"  ab ", S_OK, L"ab " },
        { L"\t\u3000x", S_OK, L"x" },
        { L" a", S_OK, L"a" },
        { L"\u732B", S_OK, L"\u732B" },
        { L" \n ", S_FALSE, L"" },
        { L"", S_FALSE, L"" },
        { nullptr, S_FALSE, L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"(null)");
        // The output holds a string already: it is replaced, not leaked.
        wchar_t* out = nullptr;
        ASSERT_EQ(CGallery::AllocateString(L"old", &out), S_OK);
        EXPECT_EQ(CGallery::Trim(c.text, &out), c.result);
        EXPECT_EQ(std::wstring(out), c.expected);
        CGallery::FreeString(&out);
        EXPECT_EQ(W(CGallery::Trim(c.text)), c.expected);
    }

    wchar_t* same = nullptr;
    ASSERT_EQ(CGallery::AllocateString(L"   both", &same), S_OK);
    // Source and output are the same buffer, so the new string has to be built before the old one
    // is freed.
    EXPECT_EQ(CGallery::Trim(same, &same), S_OK);
    EXPECT_EQ(std::wstring(same), L"both");
    CGallery::FreeString(&same);

    EXPECT_EQ(CGallery::Trim(L"x", nullptr), E_INVALIDARG);
}

TEST(GallerySearch, FindFirstCharAndSanity)
{
    const wchar_t* text = L"a/b/c";
    EXPECT_EQ(CGallery::FindFirstChar(text, L'/'), text + 1);
    // A miss returns the address of the terminating zero, here text + 5, and not null. A caller
    // has to test the character found, not the pointer.
    EXPECT_EQ(CGallery::FindFirstChar(text, L'z'), text + 5);
    EXPECT_EQ(CGallery::FindFirstChar(text, 0), text + 5);
    EXPECT_FALSE(CGallery::CheckStringSanity(nullptr));
    EXPECT_TRUE(CGallery::CheckStringSanity(L""));
    EXPECT_TRUE(CGallery::CheckStringSanity(text));
}

// Names and hashes.

TEST(GalleryNames, FileNameFromTitle)
{
    // ASCII letters become capitals, digits stay, and a run of white space gives one underscore
    // even when a dropped character interrupts it: "a ! \t b" becomes "A_B". Only an empty title
    // is called UNTITLED; "!!!" loses all its characters and gives "". Dropped characters do not
    // count towards the limit of 30, so the ten dots cost no letters.
    struct Case {
        const wchar_t* title;
        std::wstring expected;
    } const cases[] = {
        { L"My photo 2!", L"MY_PHOTO_2" },
        { L" x", L"_X" },
        { L"!!!", L"" },
        { L"a ! \t b", L"A_B" },
        { L"\u00DCn\u00EFc\u00F6d\u00E9", L"NCD" },
        { L"", L"UNTITLED" },
        { L"\uFEFF", L"UNTITLED" },
        { nullptr, L"UNTITLED" },
        { L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", L"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD" },
        { L"abcdefghijklmnopqrstuvwxyz1234", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234" },
        // At most as many characters as the title has, and never more than 30.
        { L"..........abcdefghijklmnopqrstuvwxyz", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title ? c.title : L"(null)");
        EXPECT_EQ(W(CGallery::GetFileNameFromTitle(c.title)), c.expected);
    }
}

TEST(GalleryNames, HashFromString)
{
    EXPECT_EQ(CGallery::GetHashFromString(L""), 5381u);
    // Each step is hash * 33 + character, starting from 5381: 5381 * 33 = 177573, and 97 for "a"
    // makes 177670.
    EXPECT_EQ(CGallery::GetHashFromString(L"a"), 177670u);
    EXPECT_EQ(CGallery::GetHashFromString(L"ab"), 177670u * 33 + 98);
    // A negative character is widened with its sign, so it takes one off the product. Widening it
    // as an unsigned 32-bit value would add 4294967295 instead.
    const wchar_t negative[] = { static_cast<wchar_t>(-1), 0 };
    EXPECT_EQ(CGallery::GetHashFromString(negative), 5381u * 33 - 1);
    // Wraps around in 64 bits.
    const std::wstring longText(100, L'z');
    uint64_t expected = 5381;
    for (wchar_t c : longText)
        expected = expected * 33 + static_cast<uint64_t>(c);
    EXPECT_EQ(CGallery::GetHashFromString(longText.c_str()), expected);
}

// TinyXML paths.

TEST(GalleryXmlPath, FollowsAndCreatesChildren)
{
    auto document = boost::make_shared<TiXmlDocument>();
    ASSERT_EQ(TiXmlHelper::InitializeTiXmlDocumentFromText(document, "<a><b><c/></b><b><d/></b></a>"), S_OK);
    TiXmlElement* root = document->RootElement();
    ASSERT_NE(root, nullptr);

    // The names form a path ended by nullptr; without that mark the call could not tell where its
    // arguments stop. An empty path returns the starting element itself.
    TiXmlElement* c = CGallery::GetTiXmlChildElement(root, "b", "c", nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(c->Value()), "c");
    EXPECT_EQ(CGallery::GetTiXmlChildElement(root, nullptr), root);
    // Only the first "b" is followed.
    EXPECT_EQ(CGallery::GetTiXmlChildElement(root, "b", "d", nullptr), nullptr);
    EXPECT_EQ(CGallery::GetTiXmlChildElement(nullptr, "b", nullptr), nullptr);
    EXPECT_EQ(CGallery::GetTiXmlChildElementCreate(nullptr, "b", nullptr), nullptr);

    // Only the missing part of the path is made: "b" exists, so "x" is added to it and "y" to "x".
    // The same call again finds that "y" and adds no second one.
    TiXmlElement* made = CGallery::GetTiXmlChildElementCreate(root, "b", "x", "y", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->Value()), "y");
    EXPECT_EQ(CGallery::GetTiXmlChildElement(root, "b", "x", "y", nullptr), made);
    EXPECT_EQ(CGallery::GetTiXmlChildElementCreate(root, "b", "x", "y", nullptr), made);
    // Appended as the last child of the first "b".
    EXPECT_EQ(root->FirstChildElement("b")->LastChild()->ToElement()->Value(), std::string("x"));
}

// Languages.

TEST(GalleryLanguages, DecodeLanguageTags)
{
    // Unknown, malformed, empty and null tags fall back to 2057, the code that "en" has as well. A
    // region without a row of its own still finds its language, as de-AT gives 1031, and
    // separators around a tag are ignored.
    struct Case {
        const wchar_t* tag;
        uint32_t code;
    } const cases[] = {
        { L"en", 2057 },
        { L"en-US", 1033 },
        { L"en_GB", 2057 },
        { L"zh-TW", 1028 },
        { L"zh-CN", 2052 },
        { L"zh-Hant-TW", 1028 },
        { L"pt-BR", 1046 },
        { L"pt_PT", 2070 },
        { L"es-MX", 2058 },
        { L"es-ES", 3082 },
        { L"EN-us", 1033 },
        { L"de-AT", 1031 },
        { L"pl", 1045 },
        { L"-fr-", 1036 },
        { L"sw", 2057 },
        { L"english", 2057 },
        { L"--", 2057 },
        { L"\uFEFF", 2057 },
        { L"", 2057 },
        { nullptr, 2057 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGallery::DecodeGalleryLanguageId(c.tag), c.code) << (c.tag ? c.tag : L"(null)");
    EXPECT_EQ(W(CGallery::GetGalleryLanguageId(1036)), L"en");
}

TEST(GalleryLanguages, BoardLanguageOfTheEdition)
{
    // A cache replaced by another product's stays alive by design; keep
    // each reachable for the leak checker of the sanitizer build.
    static auto* const caches = new std::vector<CORVANLanguageSettingsCache*>;
    for (const bool student : { false, true }) {
        // Has to come before GetBoardLanguage, whose cache is expected to carry the product name
        // of the edition set at that moment.
        CScrivletEditionHelper::SetScrivletStudentMode(student);
        const CAtlString language = CGallery::GetBoardLanguage();
        CORVANLanguageSettingsCache* cache = CORVANLanguageSettingsCache::GetInstance(CAtlString());
        ASSERT_NE(cache, nullptr);
        caches->push_back(cache);
        EXPECT_EQ(W(cache->GetProductName()), student ? L"Orvan Scrivlet SE" : L"Scrivlet");
        EXPECT_EQ(W(language), W(cache->GetCurrentUserLanguageLocaleCode()));
    }
    // The mode outlives the test, so it is put back for the tests that run afterwards.
    CScrivletEditionHelper::SetScrivletStudentMode(false);
}

} // namespace

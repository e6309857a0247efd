/*
 * Checks that GalleryTitleCollator::Compare orders titles as CompareWithCollator does on the same
 * object, for a range of locales. Nested loops build string pairs from sample titles, ASCII
 * characters and wider characters, send each pair down both paths and compare the signs. Further
 * tests check that English and German have a table at all, that the table itself decides common
 * titles, and that CGallery::CompareStrings sorts a German list as expected.
 */
#include "GalleryTitleCollator.h"
#include "BuiltLocale.h"
#include "CGallery.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Reduces a result to -1, 0 or 1, as the two paths need to agree on the order but not on the size
// of the number: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int titleSign(int value)
{
    return (value > 0) - (value < 0);
}

// Titles that differ in case, accents, digits, punctuation, ignorable
// characters, contractions and length, mostly ASCII.
const std::vector<std::wstring>& titleCollatorSamples()
{
    static const std::vector<std::wstring> samples = {
        L"apple",
        L"Apple",
        L"APPLE",
        L"apples",
        L"app",
        L"resume",
        L"r\u00E9sum\u00E9",
        L"Resume",
        L"file9",
        L"file10",
        L"file 10",
        L"File10",
        L"x1",
        L"x!",
        L"x-1",
        L"x_1",
        L"x.1",
        L"x,1",
        L"a b",
        L"ab",
        L"a-b",
        L"a\tb",
        L"a\u0001b",
        L"a\u00ADb",
        L"Zebra",
        L"zebra",
        L"\u00E9clair",
        L"Stra\u00DFe",
        L"Strasse",
        L"M\u00FCller",
        L"Muller",
        L"Mueller",
        L"Mu\u0308ller",
        L"ll",
        L"l\u00B7l",
        L"L\u00B7",
        L"Lz",
        L"col",
        L"coL",
        L"ID",
        L"id",
        L"I",
        L"\u00C4pfel",
        L"Apfel",
        L"ch",
        L"cz",
        L"hat",
        L"d",
        L"~",
        L"@home",
        L"#1",
        L"$5",
        L"{x}",
        L"[x]",
        L"\u00E5",
        L"aa",
        L"a\u030A",
        L"z",
        L"\u0424\u0438\u0437",
        L"\U0001F30D",
        L"a\U0001F30D",
        L"1",
        L"01",
        L"",
    };
    return samples;
}

// The parameter is a locale name; each TEST_P of this suite runs once for each name in the list
// below.
class GalleryTitleCollatorLocales : public testing::TestWithParam<const char*> { };

TEST_P(GalleryTitleCollatorLocales, TableGivesTheCollatorsAnswer)
{
    const GalleryTitleCollator collator(GetParam());
    ASSERT_TRUE(collator.IsOpen());
    const std::vector<std::wstring>& samples = titleCollatorSamples();
    for (const std::wstring& a : samples) {
        // Takes both orders of a pair and each title against itself, so swapped arguments and
        // equal strings are covered too.
        for (const std::wstring& b : samples) {
            SCOPED_TRACE(testing::Message() << GetParam() << ": " << a << " / " << b);
            EXPECT_EQ(titleSign(collator.Compare(a.c_str(), b.c_str())),
                titleSign(collator.CompareWithCollator(a.c_str(), b.c_str())));
        }
    }
    // Every pair of ASCII characters, alone, between letters and before a
    // character that may join a contraction.
    for (wchar_t x = 1; x < 0x80; ++x) {
        // Starts at 1 because a zero would end the C string. 127 x 127 character pairs in four
        // forms make 64516 comparisons per locale.
        for (wchar_t y = 1; y < 0x80; ++y) {
            const std::wstring pairs[][2] = {
                { { x }, { y } },
                { { L'a', x, L'z' }, { L'a', y, L'b' } },
                { { L'c', x }, { L'c', y, L'\u00B7' } },
                { { x, L'\u0308' }, { y, L'\u0301' } },
            };
            for (const auto& pair : pairs) {
                const int byTable = titleSign(collator.Compare(pair[0].c_str(), pair[1].c_str()));
                const int byCollator
                    = titleSign(collator.CompareWithCollator(pair[0].c_str(), pair[1].c_str()));
                if (byTable != byCollator)
                    ADD_FAILURE() << GetParam() << ": U+" << std::hex << int(x) << " / U+" << int(y);
            }
        }
    }
}

// Locales with contractions (cs, es, hu, da, ca, sk, vi, th, ja, ko),
// prefix rules (ja), expansions (de), reordered scripts (ru, el), French
// accents (fr_CA), tailored Han (ja, zh), the Turkish i and alternate
// handling.
const char* const kGalleryTitleCollatorLocales[] = { "en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8@euro",
    "sv_SE.UTF-8", "cs_CZ.UTF-8", "es_ES.UTF-8", "da_DK.UTF-8", "tr_TR.UTF-8", "ja_JP.UTF-8", "hu_HU.UTF-8",
    "ca_ES.UTF-8", "sk_SK.UTF-8", "vi_VN.UTF-8", "th_TH.UTF-8", "ko_KR.UTF-8", "zh_CN.UTF-8", "ru_RU.UTF-8",
    "el_GR.UTF-8", "fr_CA.UTF-8", "ln_CD.UTF-8" };

// Also serves the TEST_P further down, as gtest joins tests and parameters at run time, not in
// source order. Twenty locales and two tests make 40 runs.
INSTANTIATE_TEST_SUITE_P(
    GalleryTitleCollator, GalleryTitleCollatorLocales, testing::ValuesIn(kGalleryTitleCollatorLocales));

// Characters beyond ASCII: Latin-1 and Latin Extended (precomposed and
// expanding), combining marks, Greek, Cyrillic (with the letters some
// locales contract), CJK, kana with their prefix rules, Hangul syllables
// and jamo, Thai, Tibetan marks with primary weights, ignorables and format characters, characters beyond the
// Basic Multilingual Plane and values that are no characters at all.
const std::vector<wchar_t>& titleCollatorWideCharacters()
{
    static const std::vector<wchar_t> characters = [] {
        std::vector<wchar_t> out = { L'a', L'A', L'b', L'c', L'C', L'd', L'e', L'h', L'i', L'I', L'l', L'L',
            L'o', L's', L'z', L'Z', L'0', L'9', L' ', L'-', L'.', L'\u0001' };
        // These two loops take samples, not whole ranges: 112 characters here and 30 in the next.
        // The test below pairs each character with each other one, so its cost grows with the
        // square of this list.
        for (wchar_t c = 0xA0; c < 0x180; c += 2)
            out.push_back(c);
        for (wchar_t c = 0x180; c < 0x250; c += 7)
            out.push_back(c);
        // Includes lone surrogates (0xD800, 0xDC00) and 0x110000, one past the last code point,
        // which must also get the collator's answer. Values above 0xFFFF need a 32-bit wchar_t.
        const wchar_t more[] = { 0x01C4, 0x01C5, 0x01C6, 0x01F0, 0x0218, 0x0300, 0x0301, 0x0302, 0x0303,
            0x0306, 0x0308, 0x030A, 0x030C, 0x0323, 0x0327, 0x0328, 0x034F, 0x0345, 0x0386, 0x0390, 0x0391,
            0x0395, 0x03A9, 0x03AC, 0x03B1, 0x03B5, 0x03C2, 0x03C3, 0x03C9, 0x03CA, 0x0401, 0x0406, 0x0407,
            0x0410, 0x0415, 0x0418, 0x0419, 0x0424, 0x0428, 0x0430, 0x0435, 0x0438, 0x0439, 0x0444, 0x0451,
            0x0456, 0x0457, 0x04D0, 0x0F40, 0x0F71, 0x0F72, 0x0F73, 0x0F80, 0x0F81, 0x0FB2, 0x0E01, 0x0E40,
            0x0E48, 0x1100, 0x1161, 0x11A8, 0x1E9E, 0x1EA0, 0x1EA1, 0x1EC7, 0x2010, 0x200B, 0x200D, 0x2126,
            0x212A, 0x212B, 0x3005, 0x3042, 0x304B, 0x304C, 0x3099, 0x309D, 0x309E, 0x30A2, 0x30AB, 0x30FC,
            0x4E00, 0x4E01, 0x5B66, 0x6570, 0x9F8D, 0xAC00, 0xAC01, 0xD7A3, 0xD800, 0xDC00, 0xFB01, 0xFEFF,
            0xFF21, 0xFFFD, 0xFFFE, 0xFFFF, 0x1D49C, 0x1F30D, 0x10FFFF, 0x110000 };
        out.insert(out.end(), std::begin(more), std::end(more));
        return out;
    }();
    return characters;
}

// Every pair of them, alone and in the places where contractions, prefix
// rules, combining marks and ties at the first primary weight come in.
TEST_P(GalleryTitleCollatorLocales, TableGivesTheCollatorsAnswerBeyondAscii)
{
    const GalleryTitleCollator collator(GetParam());
    ASSERT_TRUE(collator.IsOpen());
    const std::vector<wchar_t>& characters = titleCollatorWideCharacters();
    // The leading 0 stands for "no follower" and never goes into a string, where it would cut the
    // text short at c_str().
    const wchar_t followers[] = { 0, L'a', L'h', L'l', 0x0308, 0x030A, 0x00B7, 0x3099, 0x0E01, 0x0F71 };
    const wchar_t leaders[] = { L'c', L'l', L'd', L'a', 0x0418, 0x30AB, 0x0E40, 0x1100 };
    size_t failures = 0;
    for (const wchar_t x : characters) {
        for (const wchar_t y : characters) {
            // Each pair of characters yields 34 string pairs: 4 here, 2 for each of the 10
            // followers, 2 with a mark in between and 8 with a leader.
            std::vector<std::pair<std::wstring, std::wstring>> pairs = {
                { { x }, { y } },
                { { L'a', x, L'z' }, { L'a', y, L'b' } },
                { { x, L'b' }, { y, L'a' } },
                { { x, L'a', x }, { y, L'a', y } },
            };
            for (const wchar_t f : followers) {
                // For f = 0x0308 this adds x 0308 a / y b, and the next line x 0308 / y z. For f =
                // 0 they add x / y b and x z / y z.
                pairs.push_back({ f ? std::wstring { x, f, L'a' } : std::wstring { x }, { y, L'b' } });
                pairs.push_back({ { x, f ? f : L'z' }, { y, L'z' } });
            }
            // A mark between a contraction's start and its end.
            pairs.push_back({ { x, 0x0323, 0x030A }, { y, L'z' } });
            pairs.push_back({ { x, 0x0327, 0x0308, L'a' }, { y, L'a' } });
            // The same leader stands on both sides, so a contraction may form on one side only:
            // with l = 'c', x = 'h' and y = 'z' this compares "ch" with "cz".
            for (const wchar_t l : leaders)
                pairs.push_back({ { l, x }, { l, y } });
            for (const auto& pair : pairs) {
                const int byTable = titleSign(collator.Compare(pair.first.c_str(), pair.second.c_str()));
                const int byCollator
                    = titleSign(collator.CompareWithCollator(pair.first.c_str(), pair.second.c_str()));
                // The count rises on mismatches only, and goes on past 20 while the messages stop,
                // so a broken table does not flood the log.
                if (byTable != byCollator && ++failures <= 20) {
                    ADD_FAILURE() << GetParam() << ": " << std::hex << "U+" << int(x) << " / U+" << int(y)
                                  << " in " << pair.first << " / " << pair.second;
                }
            }
        }
    }
    // Reports the full number of mismatches, including those past the twentieth that printed
    // nothing.
    EXPECT_EQ(failures, 0u);
}

TEST(GalleryTitleCollator, EnglishAndGermanUseTheTable)
{
    // Otherwise the agreement above would prove nothing for them.
    EXPECT_TRUE(GalleryTitleCollator("en_US.UTF-8").HasTable());
    EXPECT_TRUE(GalleryTitleCollator("de_DE.UTF-8").HasTable());
}

TEST(GalleryTitleCollator, TableDecidesMostTitlesBeyondAscii)
{
    const GalleryTitleCollator collator("en_US.UTF-8");
    const wchar_t* const titles[] = { L"\u00C9lectricit\u00E9", L"Cafe\u0301 cre\u0300me", L"Fractions",
        L"\u0424\u0438\u0437\u0438\u043A\u0430", L"\u0393\u03B5\u03C9\u03BC\u03B5\u03C4\u03C1\u03AF\u03B1",
        L"\u6570\u5B66", L"Stra\u00DFe", L"\u00C4pfel", L"Map" };
    for (const wchar_t* a : titles) {
        for (const wchar_t* b : titles) {
            // Compares pointers, which is enough to skip a title against itself: the nine texts
            // differ, leaving 72 ordered pairs.
            if (a == b)
                continue;
            bool decided = false;
            // The returned order is dropped here. What counts is that the table reaches an answer,
            // reported through the flag, which is reset to false for each pair.
            collator.CompareByTable(a, b, decided);
            EXPECT_TRUE(decided) << a << " / " << b;
        }
    }
}

TEST(GalleryTitleCollator, GermanTitlesInOrder)
{
    BuiltLocale german(LC_COLLATE, "de_DE");
    if (!german.available())
        GTEST_SKIP() << "no German locale";
    std::vector<const wchar_t*> titles = { L"Zucker", L"\u00D6l", L"apfel", L"Birne", L"\u00C4pfel", L"Apfel",
        L"ol", L"", L"Stra\u00DFe", L"Strasse" };
    // std::sort needs a strict order, so titles that compare equal must give false; "< 0" does
    // that.
    std::sort(titles.begin(), titles.end(),
        [](const wchar_t* x, const wchar_t* y) { return CGallery::CompareStrings(x, y) < 0; });
    const std::vector<std::wstring> expected = { L"Apfel", L"apfel", L"\u00C4pfel", L"Birne", L"ol",
        L"\u00D6l", L"Strasse", L"Stra\u00DFe", L"Zucker", L"" };
    // Turned into strings first, because comparing the pointers would compare addresses, not text.
    EXPECT_EQ(std::vector<std::wstring>(titles.begin(), titles.end()), expected);
}

} // namespace

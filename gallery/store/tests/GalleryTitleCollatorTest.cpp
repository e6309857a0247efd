#include "BuiltLocale.h"
#include "CGallery.h"
#include "GalleryTitleCollator.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

int titleSign(int value)
{
    return (value > 0) - (value < 0);
}

// Titles that differ in case, accents, digits, punctuation, ignorable
// characters, contractions and length, mostly ASCII.
const std::vector<std::wstring>& titleCollatorSamples()
{
    static const std::vector<std::wstring> samples = {
        L"apple", L"Apple", L"APPLE", L"apples", L"app", L"resume", L"r\u00E9sum\u00E9", L"Resume",
        L"file9", L"file10", L"file 10", L"File10", L"x1", L"x!", L"x-1", L"x_1", L"x.1", L"x,1",
        L"a b", L"ab", L"a-b", L"a\tb", L"a\u0001b", L"a\u00ADb", L"Zebra", L"zebra", L"\u00E9clair",
        L"Stra\u00DFe", L"Strasse", L"M\u00FCller", L"Muller", L"Mueller", L"Mu\u0308ller", L"ll",
        L"l\u00B7l", L"L\u00B7", L"Lz", L"col", L"coL", L"ID", L"id", L"I", L"\u00C4pfel", L"Apfel",
        L"ch", L"cz", L"hat", L"d", L"~", L"@home", L"#1", L"$5", L"{x}", L"[x]", L"\u00E5", L"aa",
        L"a\u030A", L"z", L"\u0424\u0438\u0437", L"\U0001F30D", L"a\U0001F30D", L"1", L"01", L"",
    };
    return samples;
}

class GalleryTitleCollatorLocales : public testing::TestWithParam<const char*> { };

TEST_P(GalleryTitleCollatorLocales, TableGivesTheCollatorsAnswer)
{
    const GalleryTitleCollator collator(GetParam());
    ASSERT_TRUE(collator.IsOpen());
    const std::vector<std::wstring>& samples = titleCollatorSamples();
    for (const std::wstring& a : samples) {
        for (const std::wstring& b : samples) {
            SCOPED_TRACE(testing::Message() << GetParam() << ": " << a << " / " << b);
            EXPECT_EQ(titleSign(collator.Compare(a.c_str(), b.c_str())),
                titleSign(collator.CompareWithCollator(a.c_str(), b.c_str())));
        }
    }
    // Every pair of ASCII characters, alone, between letters and before a
    // character that may join a contraction.
    for (wchar_t x = 1; x < 0x80; ++x) {
        for (wchar_t y = 1; y < 0x80; ++y) {
            const std::wstring pairs[][2] = {
                { { x }, { y } },
                { { L'a', x, L'z' }, { L'a', y, L'b' } },
                { { L'c', x }, { L'c', y, L'\u00B7' } },
                { { x, L'\u0308' }, { y, L'\u0301' } },
            };
            for (const auto& pair : pairs) {
                const int byTable = titleSign(collator.Compare(pair[0].c_str(), pair[1].c_str()));
                const int byCollator = titleSign(collator.CompareWithCollator(pair[0].c_str(), pair[1].c_str()));
                if (byTable != byCollator)
                    ADD_FAILURE() << GetParam() << ": U+" << std::hex << int(x) << " / U+" << int(y);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GalleryTitleCollator, GalleryTitleCollatorLocales,
    testing::Values("en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8@euro", "sv_SE.UTF-8", "cs_CZ.UTF-8",
        "es_ES.UTF-8", "da_DK.UTF-8", "tr_TR.UTF-8", "ja_JP.UTF-8"));

TEST(GalleryTitleCollator, EnglishAndGermanUseTheTable)
{
    // Otherwise the agreement above would prove nothing for them.
    EXPECT_TRUE(GalleryTitleCollator("en_US.UTF-8").HasTable());
    EXPECT_TRUE(GalleryTitleCollator("de_DE.UTF-8").HasTable());
}

TEST(GalleryTitleCollator, GermanTitlesInOrder)
{
    BuiltLocale german(LC_COLLATE, "de_DE");
    if (!german.available())
        GTEST_SKIP() << "no German locale";
    std::vector<const wchar_t*> titles
        = { L"Zucker", L"\u00D6l", L"apfel", L"Birne", L"\u00C4pfel", L"Apfel", L"ol", L"", L"Stra\u00DFe", L"Strasse" };
    std::sort(titles.begin(), titles.end(),
        [](const wchar_t* x, const wchar_t* y) { return CGallery::CompareStrings(x, y) < 0; });
    const std::vector<std::wstring> expected
        = { L"Apfel", L"apfel", L"\u00C4pfel", L"Birne", L"ol", L"\u00D6l", L"Strasse", L"Stra\u00DFe", L"Zucker", L"" };
    EXPECT_EQ(std::vector<std::wstring>(titles.begin(), titles.end()), expected);
}

} // namespace

/*
 * Checks number parsing, formatting and rounding in CMathUtilities, together with the
 * CBasicLayoutManager binding that supplies the interface language. Three sources of notation are
 * kept apart: the bound language for separators and number checks, the C process locale for
 * NumberToString, and an ICU locale name for the locale-based formatting. The fixture binds an
 * English language before each of its tests and restores the former one afterwards; tests change
 * the static pointer in between to switch notation. The closing tests cover what happens when
 * nothing is bound, also from two threads at once.
 */
#include "CMathUtilities.h"

#include "CBasicLayoutManager.h"
#include "CLinuxGUILangSettings.h"
#include "CommaLocale.h"
#include "StringTestPrinters.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unicode/locid.h>

namespace {

// An interface language with a chosen ICU locale and direction.
class PinnedGUILang : public IGUILang {
public:
    PinnedGUILang(const wchar_t* locale, bool rightToLeft = false)
        : m_locale(locale)
        , m_rightToLeft(rightToLeft)
    {
    }
    bool IsUIRightToLeft() const override { return m_rightToLeft; }
    // Locale and direction are fixed at construction, so there is nothing to refresh.
    void RefreshCurrentUILanguageCache() override { }
    bool IsCJKLanguage() const override { return false; }
    int GetCurrentUserLanguageID() override { return 0x0409; }
    CAtlString GetCurrentUserLanguageLocaleCode() override { return m_locale; }
    CAtlString GetCurrentUserLanguageLocaleID4ICU() const override { return m_locale; }

private:
    CAtlString m_locale;
    bool m_rightToLeft;
};

// Binds a pinned language for the test and restores the binding afterwards.
class CMathUtilitiesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The binding is a static pointer shared by the whole process, so the former value has to
        // be kept for TearDown.
        m_saved = CBasicLayoutManager::m_pGUILang;
        CBasicLayoutManager::m_pGUILang = &m_english;
    }
    // Runs before the fixture's members are destroyed and also after a failed assertion, so later
    // tests do not inherit a pointer to m_english or m_german.
    void TearDown() override { CBasicLayoutManager::m_pGUILang = m_saved; }

    PinnedGUILang m_english { L"en_US" };
    PinnedGUILang m_german { L"de_DE" };
    IGUILang* m_saved = nullptr;
};

} // namespace

TEST_F(CMathUtilitiesTest, IsNumericalStringFollowsTheLocaleNotation)
{
    struct Case {
        const wchar_t* text;
        bool numerical;
    };
    // Each grouping separator must be followed by exactly three digits, so "1,234" style groups
    // pass while "1,23" and "12,3456" fail. Unfinished input such as "-", "5." or an empty text
    // passes too, so true does not mean that the text holds a complete number.
    const Case cases[] = {
        { L"1,234.56", true },
        { L"-1,234", true },
        { L"12", true },
        { L"0.5", true },
        { L"0", true },
        { L"12,345,678", true },
        { L".5", true },
        { L"5.", true },
        { L"1 234", true }, // spaces are removed first
        { L"-", true },
        { L"", true },
        { L"01", false }, // no leading zero before another digit
        { L"0,5", false },
        { L"1,23", false },
        { L"12,3456", false },
        { L"1,2345", false },
        { L"-123,456", false }, // the first separator at index 4
        { L"1.2.3", false },
        { L"1-2", false },
        { L",123", false },
        { L"1.234,5", false }, // no grouping after the decimal separator
        { L"12a", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << CAtlStringA(c.text).GetString() << "'");
        EXPECT_EQ(CMathUtilities::IsNumericalString(c.text), c.numerical);
    }

    // Rebinding takes effect on the next call. Comma and point swap their roles, so the text
    // accepted first in the table above is now refused.
    CBasicLayoutManager::m_pGUILang = &m_german;
    EXPECT_TRUE(CMathUtilities::IsNumericalString(L"1.234,56"));
    EXPECT_TRUE(CMathUtilities::IsNumericalString(L"0,5"));
    EXPECT_FALSE(CMathUtilities::IsNumericalString(L"1,234.56"));
}

TEST_F(CMathUtilitiesTest, SeparatorsAndPrecisionComeFromTheGUILocale)
{
    EXPECT_EQ(CMathUtilities::GetCurrentDecimalSeparatorSymbol(), L".");
    EXPECT_EQ(CMathUtilities::GetCurrentGroupingSeparatorSymbol(), L",");

    struct Case {
        const wchar_t* text;
        int precision;
    };
    // Precision is the number of digits after the decimal separator, with outer spaces ignored. A
    // number without decimals gives 0, and a text without any digit gives -1. In "1,234.5" the
    // comma only groups, so the result is 1.
    const Case cases[] = {
        { L"  3.25 ", 2 },
        { L"3", 0 },
        { L"3.", 0 },
        { L".", -1 },
        { L"word", -1 },
        { L"1,234.5", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << CAtlStringA(c.text).GetString() << "'");
        EXPECT_EQ(CMathUtilities::GetPrecision(c.text), c.precision);
    }

    CBasicLayoutManager::m_pGUILang = &m_german;
    EXPECT_EQ(CMathUtilities::GetCurrentDecimalSeparatorSymbol(), L",");
    EXPECT_EQ(CMathUtilities::GetCurrentGroupingSeparatorSymbol(), L".");
    // The comma is the decimal separator now, so the three digits after it count as decimals.
    EXPECT_EQ(CMathUtilities::GetPrecision(L"3,125"), 3);
}

TEST_F(CMathUtilitiesTest, NumberToStringUsesPrintfAndTrims)
{
    struct Case {
        double value;
        int precision;
        bool trim;
        const wchar_t* text;
    };
    // Trimming removes trailing zeros after the decimal mark, and the mark itself when nothing is
    // left behind it: 2.00 becomes 2. Precision 0 rounds halves away from zero, so 2.5 gives 3
    // where printf alone would give 2 by rounding to even. A negative precision acts like 0.
    const Case cases[] = {
        { 1.5, 2, true, L"1.5" },
        { 2.0, 2, true, L"2" },
        { 2.0, 2, false, L"2.00" },
        { 100, 0, true, L"100" }, // no decimal mark: the zeros stay
        { 2.5, 0, false, L"3" },
        { -2.5, 0, false, L"-3" },
        { -2.4, -1, false, L"-2" },
        { 1.23456, 3, false, L"1.235" },
        { 0.0001, 2, true, L"0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.precision << " / " << c.trim);
        EXPECT_EQ(CMathUtilities::NumberToString(c.value, c.precision, c.trim), c.text);
    }
    // Huge values neither overflow the buffer nor the integer conversion.
    EXPECT_EQ(CMathUtilities::NumberToString(1e300, 0, false), L"2147483647");
    // Written out in full, 1e300 has 301 digits before the mark, far more than a small fixed
    // buffer would take.
    EXPECT_LT(CMathUtilities::NumberToString(1e300, 2, false).GetLength(), 1000);
}

TEST_F(CMathUtilitiesTest, RoundsHalfAwayFromZero)
{
    struct Case {
        double value;
        double rounded;
    };
    // Halves move away from zero on both sides: 2.5 gives 3 and -0.5 gives -1. Adding 0.5 and
    // rounding down would give -2 for -2.5.
    const Case cases[] = { { 2.5, 3 }, { -2.5, -3 }, { -2.4, -2 }, { 2.4, 2 }, { 0.0, 0 }, { -0.5, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CMathUtilities::Round(c.value), c.rounded);
        // The same inputs as float must agree; the expected whole numbers are exact in that type.
        EXPECT_EQ(CMathUtilities::Round(static_cast<float>(c.value)), static_cast<float>(c.rounded));
    }
}

TEST_F(CMathUtilitiesTest, NumericalCharsAndZeroSigns)
{
    for (unsigned int ch : { unsigned('0'), unsigned('9'), unsigned('.'), unsigned(','), unsigned('-'),
             unsigned(' '), unsigned('\t'), 0x012Eu /* low byte "." */ })
        EXPECT_TRUE(CMathUtilities::IsNumericalChar(ch)) << ch;
    // Plus sign and exponent letter are refused, so scientific notation does not count as
    // numerical characters.
    for (unsigned int ch : { unsigned('a'), unsigned('+'), unsigned('e') })
        EXPECT_FALSE(CMathUtilities::IsNumericalChar(ch)) << ch;

    struct Case {
        const wchar_t* text;
        const wchar_t* result;
    };
    // A text that reads as zero is replaced by a bare "0", losing its decimals along with the
    // sign. "abc" has no number to read and ends up the same way; other values stay as written.
    const Case cases[] = { { L"-0.00", L"0" }, { L"abc", L"0" }, { L"-1.5", L"-1.5" }, { L"0.01", L"0.01" } };
    for (const Case& c : cases) {
        CAtlString text(c.text);
        CMathUtilities::RemoveSignForZero(text);
        EXPECT_EQ(text, c.result);
    }
}

// NumberToString follows the process locale; RemoveSignForZero must read
// what it wrote, and change only a negative zero.
TEST_F(CMathUtilitiesTest, ZeroSignsUnderADecimalCommaLocale)
{
    CommaLocale comma;
    // Without such a locale NumberToString would write a point and the expected texts below could
    // not match.
    if (!comma.available())
        GTEST_SKIP() << "no locale with a decimal comma";
    struct Case {
        double value;
        const wchar_t* written;
        const wchar_t* result;
    };
    // If "-0,50" were read with a point as decimal mark, reading would stop at the comma, see zero
    // and wipe out a real value. An unsigned zero is shortened as well: 0.001 is written as "0,00"
    // and becomes "0".
    const Case cases[] = {
        { 0.5, L"0,50", L"0,50" },
        { -0.5, L"-0,50", L"-0,50" },
        { 0.001, L"0,00", L"0" },
        { -0.001, L"-0,00", L"0" },
        { -3.0, L"-3,00", L"-3,00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CAtlString text = CMathUtilities::NumberToString(c.value, 2, false);
        EXPECT_EQ(text, c.written);
        CMathUtilities::RemoveSignForZero(text);
        EXPECT_EQ(text, c.result);
    }
}

TEST_F(CMathUtilitiesTest, FormatsNumbersWithICU)
{
    // The ICU format groups the digits and keeps at most three decimals, so 1234.56789 is rounded
    // to 1,234.568.
    EXPECT_EQ(CMathUtilities::NumberToStringBasedOnLocale(-1234.5, L"en_US"), L"-1,234.5");
    EXPECT_EQ(CMathUtilities::NumberToStringBasedOnLocale(1234.56789, L"en_US"), L"1,234.568");
    EXPECT_EQ(CMathUtilities::NumberToStringBasedOnLocale(-1234.5, L"de_DE"), L"-1.234,5");
    // Swedish writes U+2212 MINUS SIGN; it becomes a hyphen-minus.
    const CAtlString swedish = CMathUtilities::NumberToStringBasedOnLocale(-1234.5, L"sv_SE");
    EXPECT_EQ(swedish[0], L'-');
    EXPECT_LT(swedish.Find(L','), swedish.GetLength());
    EXPECT_EQ(swedish.Find(static_cast<wchar_t>(0x2212)), -1);

    // Without a locale argument the bound interface language decides.
    CBasicLayoutManager::m_pGUILang = &m_german;
    EXPECT_EQ(CMathUtilities::NumberToStringBasedOnLocale(0.5), L"0,5");

    // Any value that neither text could produce will do; it must still be there after both refused
    // calls.
    double value = 7;
    EXPECT_FALSE(CMathUtilities::StringToNumberBasedOnLocale(L"1,5", value));
    EXPECT_FALSE(CMathUtilities::StringToNumberBasedOnLocale(L"1.5", value, L"en_US"));
    EXPECT_EQ(value, 7);
}

// The C locale (Qt's name for the system locale under LC_ALL=C.UTF-8) writes
// a decimal point whatever ICU's own default locale is.
TEST_F(CMathUtilitiesTest, TheCLocaleWritesADecimalPoint)
{
    // ICU's default locale belongs to the whole process, so it is saved here and put back at the
    // end. German is chosen because a fallback to the default would then show up as "4,5".
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de_DE"), status);
    for (const wchar_t* name : { L"C", L"C.UTF-8", L"POSIX" }) {
        SCOPED_TRACE(CAtlStringA(name).GetString());
        EXPECT_EQ(CMathUtilities::NumberToStringBasedOnLocale(4.5, name), L"4.5");
    }
    PinnedGUILang c { L"C" };
    CBasicLayoutManager::m_pGUILang = &c;
    EXPECT_EQ(CMathUtilities::NumberToStringBasedOnLocale(-12.25), L"-12.25");
    EXPECT_EQ(CMathUtilities::GetCurrentDecimalSeparatorSymbol(), L".");
    // Other names keep their own form.
    EXPECT_EQ(CMathUtilities::NumberToStringBasedOnLocale(4.5, L"de_DE"), L"4,5");
    // ICU calls do nothing when handed a status that already holds a failure, so it is cleared to
    // make sure the restore takes place.
    status = U_ZERO_ERROR;
    icu::Locale::setDefault(saved, status);
}

// The texts are data: '.' is their decimal mark whatever the process locale,
// so the cases run under a decimal-comma locale where one is to be had.
TEST_F(CMathUtilitiesTest, StringToFloatsReadsCommaSeparatedValues)
{
    CommaLocale comma;
    struct Case {
        const char* text;
        unsigned int count;
        bool result;
        std::vector<float> stored;
    };
    // The count is the number of values wanted, and extra values in the text are ignored. A text
    // with too few fails but may have stored some already: "1,2" with a count of 3 leaves only the
    // 1 in the array. A count of 0 fails and stores nothing.
    const Case cases[] = {
        { "1,2,3", 3, true, { 1, 2, 3 } },
        { "1,2", 3, false, { 1 } },
        { "1,2,3,4", 3, true, { 1, 2, 3 } },
        { "0.5, -2.25,1e2", 3, true, { 0.5f, -2.25f, 100 } },
        { "4", 1, true, { 4 } },
        { "1,2", 0, false, {} },
        { "1.5,2.25,3", 3, true, { 1.5f, 2.25f, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.count);
        // The array is longer than the largest count and filled with a value no case uses, so a
        // write past the expected values is noticed.
        float values[5] = { -9, -9, -9, -9, -9 };
        EXPECT_EQ(CMathUtilities::StringToFloats(c.text, values, c.count), c.result);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(values[i], i < c.stored.size() ? c.stored[i] : -9) << i;
    }
    EXPECT_FALSE(CMathUtilities::StringToFloats("1,2,3", nullptr, 3));
}

TEST_F(CMathUtilitiesTest, LayoutStylesFollowTheDirection)
{
    // Some bit already set by the caller; it must survive, since a right-to-left language only
    // adds further bits.
    const unsigned int style = 0x40;
    EXPECT_EQ(CBasicLayoutManager::ReturnDialogStyleAccordingtoCurrentGUILang(style), style);
    EXPECT_EQ(CBasicLayoutManager::ReturnMessageBoxStyleAccordingtoCurrentGUILang(style), style);

    PinnedGUILang hebrew(L"he_IL", true);
    CBasicLayoutManager::m_pGUILang = &hebrew;
    EXPECT_EQ(CBasicLayoutManager::ReturnDialogStyleAccordingtoCurrentGUILang(style), style | 0x400000u);
    EXPECT_EQ(CBasicLayoutManager::ReturnMessageBoxStyleAccordingtoCurrentGUILang(style), style | 0x180000u);

    // Unbound, the first use binds the process-wide settings, which are never right to left.
    CBasicLayoutManager::m_pGUILang = nullptr;
    EXPECT_EQ(CBasicLayoutManager::ReturnDialogStyleAccordingtoCurrentGUILang(style), style);
    EXPECT_EQ(CBasicLayoutManager::m_pGUILang, CLinuxGUILangSettings::GetInstance());
    CBasicLayoutManager::InitLayoutManager(&hebrew); // the argument is not used
    EXPECT_EQ(CBasicLayoutManager::m_pGUILang, CLinuxGUILangSettings::GetInstance());
}

// Pages are drawn and saved on threads of their own: the first use on two
// threads at once binds the one process-wide language for both.
TEST_F(CMathUtilitiesTest, FirstUseOnTwoThreadsBindsOneLanguage)
{
    // SetUp has bound the English language, so the pointer is cleared before the threads start to
    // make their calls a first use.
    CBasicLayoutManager::m_pGUILang = nullptr;
    std::promise<void> go;
    // Both threads wait on this one signal, which brings their first calls as close together as
    // possible.
    const std::shared_future<void> start = go.get_future().share();
    IGUILang* seen[2] = {};
    const auto use = [&start](IGUILang*& out) {
        start.wait();
        out = CBasicLayoutManager::GUILang();
    };
    // std::thread copies its arguments, so std::ref is needed for each thread to write into its
    // own slot of seen.
    std::thread one(use, std::ref(seen[0]));
    std::thread two(use, std::ref(seen[1]));
    go.set_value();
    // Both joins must come before the slots are read: they guarantee that the threads have
    // finished writing, and that the lambda's reference to start is no longer used.
    one.join();
    two.join();
    EXPECT_EQ(seen[0], CLinuxGUILangSettings::GetInstance());
    EXPECT_EQ(seen[1], CLinuxGUILangSettings::GetInstance());
    EXPECT_EQ(CBasicLayoutManager::m_pGUILang, CLinuxGUILangSettings::GetInstance());
}

TEST(CGenericGUILangTest, GivesTheBuiltInAnswers)
{
    // The built-in language is read directly through its interface, so the binding plays no part.
    // Its answers differ from the process-wide settings: it reports CJK, id 0 and en_CA for both
    // locale names.
    IGUILang& lang = CBasicLayoutManager::m_BuildInGUILang;
    EXPECT_FALSE(lang.IsUIRightToLeft());
    EXPECT_TRUE(lang.IsCJKLanguage());
    EXPECT_EQ(lang.GetCurrentUserLanguageID(), 0);
    EXPECT_EQ(lang.GetCurrentUserLanguageLocaleCode(), L"en_CA");
    EXPECT_EQ(lang.GetCurrentUserLanguageLocaleID4ICU(), L"en_CA");
}

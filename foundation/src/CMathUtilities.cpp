/*
 * Rounds numbers, turns them into text and examines numeric text. There are two ways to text:
 * NumberToString uses printf formatting and follows the process locale, while
 * NumberToStringBasedOnLocale uses ICU with a named locale or the one of the user interface.
 * IsNumericalString and GetPrecision judge text by the ICU separators of the user interface
 * locale, fetched anew at each call. StringToFloats stands apart and reads with the C locale
 * whatever the user has set.
 */
#include "CMathUtilities.h"

#include "CBasicLayoutManager.h"
#include "CCLocaleScope.h"
#include "UnicodeConversion.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <memory>
#include <string>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace {

CAtlString guiLocale()
{
    return CBasicLayoutManager::GUILang()->GetCurrentUserLanguageLocaleID4ICU();
}

icu::Locale icuLocale(const CAtlString& name)
{
    const CAtlStringA utf8(name.GetString());
    // ICU knows no language "C": it would fall back to its default locale,
    // whatever that is, and might write "4,5". The C locale writes "4.5".
    const std::string text(utf8.GetString());
    // The name may carry an encoding or a modifier: "C.UTF-8" is cut to "C" and recognised. The
    // cut form is only for this test; other names go to ICU whole.
    const std::string base = text.substr(0, text.find_first_of(".@"));
    if (base == "C" || base == "c" || base == "POSIX")
        return icu::Locale("en_US_POSIX");
    return icu::Locale(utf8.GetString());
}

// ICU holds UTF-16 while wchar_t is 32 bits wide here, so the text is converted into a temporary
// buffer that must be given back with free. The argument is not const because getTerminatedBuffer
// may have to write the terminator.
CAtlString fromUnicodeString(icu::UnicodeString& text)
{
    wchar_t* wide = makeWCA32fromUTF16(reinterpret_cast<const unsigned short*>(text.getTerminatedBuffer()));
    if (!wide)
        return CAtlString();
    CAtlString result(wide);
    free(wide);
    return result;
}

CAtlString separatorSymbol(icu::DecimalFormatSymbols::ENumberFormatSymbol which)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icuLocale(guiLocale()), status);
    icu::UnicodeString symbol = symbols.getSymbol(which);
    return fromUnicodeString(symbol);
}

} // namespace

// Halves go away from zero: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3.
float CMathUtilities::Round(float x)
{
    return x >= 0 ? std::floor(x + 0.5f) : std::ceil(x - 0.5f);
}

double CMathUtilities::Round(double x)
{
    return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

bool CMathUtilities::IsNumericalChar(unsigned int ch)
{
    if (ch >= '0' && ch <= '9')
        return true;
    const unsigned int low = ch & 0xFF;
    return low == '.' || low == ',' || low == '-' || std::iswspace(static_cast<wint_t>(ch));
}

// A precision of 0 or less writes a rounded whole number, held to int's range, with NaN written as
// 0. With trimZeros, "1.50" becomes "1.5" and "2.00" becomes "2".
CAtlString CMathUtilities::NumberToString(double x, int precision, bool trimZeros)
{
    char buffer[1000];
    if (precision <= 0) {
        // Clamped: converting a float outside int's range is undefined.
        const float rounded = Round(static_cast<float>(x));
        int value = 0;
        // INT_MAX itself has no exact float, so the test uses the next value up, which has one.
        if (rounded >= 2147483648.0f)
            value = INT_MAX;
        else if (rounded <= -2147483648.0f)
            value = INT_MIN;
        else if (!std::isnan(rounded))
            value = static_cast<int>(rounded);
        std::snprintf(buffer, sizeof(buffer), "%d", value);
    } else {
        std::snprintf(buffer, sizeof(buffer), "%.*f", precision, x);
    }

    CAtlString text(buffer);
    // Zeros are trimmed only behind a decimal mark; without this test "100" would become "1".
    if (trimZeros && (text.Find(L'.') >= 0 || text.Find(L',') >= 0)) {
        text.TrimRight(L'0');
        const int length = text.GetLength();
        // Trimming "2.00" leaves "2.", so the bare mark goes too.
        if (length > 0 && (text[length - 1] == L'.' || text[length - 1] == L','))
            text.Truncate(length - 1);
    }
    return text;
}

// Turns a written zero such as "-0.00" into "0", while "-0,50" reads as -0.5 and stays as it was,
// comma included.
void CMathUtilities::RemoveSignForZero(CAtlString& text)
{
    // NumberToString writes the process locale's decimal mark, which may be
    // a comma; _wcstof reads only '.', and would stop at the comma of "0,50".
    CAtlString number(text);
    number.Replace(L',', L'.');
    if (_wcstof(number.GetString()) == 0.0f)
        text = L"0";
}

CAtlString CMathUtilities::NumberToStringBasedOnLocale(double x, CAtlString locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icuLocale(locale), status));
    if (!format)
        return CAtlString();
    icu::UnicodeString text;
    format->format(x, text);
    // ICU writes U+2212 as the minus sign in some locales; IsNumericalString accepts just the
    // plain hyphen.
    text.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x2212)), icu::UnicodeString(u'-'));
    return fromUnicodeString(text);
}

CAtlString CMathUtilities::NumberToStringBasedOnLocale(double x)
{
    return NumberToStringBasedOnLocale(x, guiLocale());
}

bool CMathUtilities::StringToNumberBasedOnLocale(CAtlString, double&, CAtlString)
{
    return false;
}

bool CMathUtilities::StringToNumberBasedOnLocale(CAtlString text, double& x)
{
    return StringToNumberBasedOnLocale(text, x, guiLocale());
}

// Splits at commas and stores at most count numbers. True means there were at least count pieces:
// "1,2,3,4" with a count of 3 stores 1, 2 and 3 and succeeds. With too few pieces the result is
// false, though the leading values may already be overwritten.
bool CMathUtilities::StringToFloats(const CAtlStringA& text, float* values, unsigned int count)
{
    if (!values || count == 0)
        return false;

    // Data, not user input: always '.' as the decimal mark.
    const locale_t c = CCLocaleScope::CLocale();
    const char* data = text.GetString();
    const int length = text.GetLength();
    unsigned int stored = 0;
    unsigned int commas = 0;
    int pieceStart = 0;
    for (int i = 0; i < length; ++i) {
        if (data[i] != ',')
            continue;
        ++commas;
        // strtod_l stops at the comma by itself, so the piece needs no copy or terminator.
        if (stored < count)
            values[stored++] = static_cast<float>(strtod_l(data + pieceStart, nullptr, c));
        pieceStart = i + 1;
    }
    // The last piece has no comma behind it. It is read only if it is the one value still wanted;
    // extra pieces and short lists skip this.
    if (stored == count - 1)
        values[stored++] = static_cast<float>(strtod_l(data + pieceStart, nullptr, c));
    return commas >= count - 1;
}

CAtlString CMathUtilities::GetCurrentDecimalSeparatorSymbol()
{
    return separatorSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
}

CAtlString CMathUtilities::GetCurrentGroupingSeparatorSymbol()
{
    return separatorSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
}

// Checks the form of a number without converting it: a minus may stand only at the front, one
// decimal mark is allowed, and grouping marks must split the whole part into threes. Spaces are
// dropped first.
bool CMathUtilities::IsNumericalString(const CAtlString& input)
{
    const CAtlString decimal = GetCurrentDecimalSeparatorSymbol();
    const CAtlString grouping = GetCurrentGroupingSeparatorSymbol();
    // An empty symbol matches no character.
    const wchar_t d = decimal.IsEmpty() ? L'\0' : decimal[0];
    const wchar_t g = grouping.IsEmpty() ? L'\0' : grouping[0];

    CAtlString text(input);
    text.Remove(L' ');
    const int length = text.GetLength();
    // A leading zero must stand alone or before the decimal mark: "0" and "0.5" pass, "05" does
    // not.
    if (length > 1 && text[0] == L'0' && text[1] != d)
        return false;

    int lastGroup = -1;
    bool decimalSeen = false;
    for (int i = 0; i < length; ++i) {
        const wchar_t ch = text[i];
        if (ch >= L'0' && ch <= L'9')
            continue;
        if (ch == L'-') {
            if (i != 0)
                return false;
        } else if (ch == d) {
            // The last group before the decimal mark needs three digits: in "1,234.5" the marks
            // are at 1 and 5, and 5 - 1 - 1 = 3.
            if (decimalSeen || (lastGroup >= 0 && i - lastGroup - 1 != 3))
                return false;
            decimalSeen = true;
        } else if (ch == g) {
            if (i == 0 || decimalSeen)
                return false;
            // The first grouping mark may follow at most three characters; each later one stands
            // four places after the one before, as at 1 and 5 in "1,234,567".
            if (lastGroup < 0 ? i > 3 : i - lastGroup != 4)
                return false;
            lastGroup = i;
        } else {
            return false;
        }
    }
    // Without a decimal mark the last group is closed by the end of the text, so it is measured
    // here.
    return lastGroup < 0 || decimalSeen || length - lastGroup - 1 == 3;
}

// Counts the characters behind the decimal mark: "1.25" gives 4 - 1 - 1 = 2, and a text without a
// mark gives 0. -1 means the text is no number.
int CMathUtilities::GetPrecision(const CAtlString& input)
{
    CAtlString text(input);
    text.Trim();
    if (!IsNumericalString(text))
        return -1;
    const CAtlString decimal = GetCurrentDecimalSeparatorSymbol();
    const int position = decimal.IsEmpty() ? -1 : text.Find(decimal);
    if (position < 0)
        return 0;
    if (text == decimal)
        return -1;
    return text.GetLength() - position - decimal.GetLength();
}

/*
 * Converts numbers to and from text under the C locale, so that the decimal point stays a dot
 * whatever locale the user has. Printf-style formatting runs inside a CCLocaleScope, while parsing
 * hands the C locale to strtod_l directly.
 */
#include "CInkNumberText.h"

#include "CCLocaleScope.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <system_error>

void CInkNumberText::Format(CAtlStringA& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(text, format, args);
    va_end(args);
}

void CInkNumberText::AppendFormat(CAtlStringA& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Must be alive while the text is formatted, so it is created before the call and lasts to the
    // end of the method.
    CCLocaleScope cLocale;
    text.AppendFormatV(format, args);
    va_end(args);
}

void CInkNumberText::FormatV(CAtlStringA& text, const char* format, va_list args)
{
    CCLocaleScope cLocale;
    text.FormatV(format, args);
}

void CInkNumberText::AppendFixed(CAtlStringA& text, double value, int decimals)
{
    // The longest: a sign, 309 digits of the largest double, the point and
    // the decimals.
    char digits[400];
    // With 60 decimals the longest text is 1 + 309 + 1 + 60 = 371 characters, which fits. Other
    // counts go to printf, which treats a negative precision as if none were given.
    if (decimals < 0 || decimals > 60) {
        AppendFormat(text, "%.*f", decimals, value);
        return;
    }
    // to_chars ignores the locale and writes no terminating zero, so Append gets the length.
    const std::to_chars_result written
        = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    if (written.ec != std::errc()) {
        AppendFormat(text, "%.*f", decimals, value);
        return;
    }
    text.Append(digits, int(written.ptr - digits));
}

double CInkNumberText::ToDouble(const char* text, const char** end)
{
    // If no number starts at text, end comes back equal to text, which is how callers detect it.
    // Null text gives 0.
    char* stop = const_cast<char*>(text);
    const double value = text ? strtod_l(text, &stop, CCLocaleScope::CLocale()) : 0.0;
    if (end)
        *end = stop;
    return value;
}

float CInkNumberText::ToFloat(const char* text, const char** end)
{
    // 1e39 fits a double but not a float, and comes back as infinity.
    const double value = ToDouble(text, end);
    // Spelt out: a double beyond the float range has no defined conversion.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

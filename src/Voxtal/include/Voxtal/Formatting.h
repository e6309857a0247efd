#pragma once

// The text forms in which the library writes numbers, flags and moments into
// XML, RDF and HTTP headers, and reads them back. Numbers are always in ICU's
// POSIX form (ASCII digits, "." as the decimal mark, no grouping), whatever
// the process or ICU locale; only the localised timestamp forms follow ICU's
// default locale and time zone. Nothing here throws for bad text: parsers
// give 0, false or NaN.

#include "Voxtal/StringBuffer.h"

U_NAMESPACE_BEGIN
class Formattable;
U_NAMESPACE_END

namespace Voxtal {

namespace FormattingStyles {
// Integers: Alternate is "#" and hexadecimal. Booleans: Alternate is yes/no,
// Numeric 1/0, anything else true/false.
enum Enumeration { Standard = 0, Alternate = 1, Numeric = 2 };
} // namespace FormattingStyles

namespace DateTimeConversions {
// How ParseTimestamp reads the fields: UseTextOffset honours the written
// zone offset; LocalFields and UniversalFields ignore it.
enum Enumeration { UseTextOffset = 0, LocalFields = 1, UniversalFields = 2 };
} // namespace DateTimeConversions

namespace TimestampFlags {
// Bits of FormatTimestamp's flags. TimeOnly acts on the localised forms
// only; MonthDay (LocalTime | DateOnly | 64) is the localised "MMM d" form.
enum Enumeration {
    Iso8601 = 0,
    Rfc1123 = 1,
    DateOnly = 2,
    LocalTime = 4,
    TimeOnly = 8,
    ShortLocalized = 16,
    LongLocalized = 32,
    MonthDay = 70
};
} // namespace TimestampFlags

// Day names from Sunday (the C library's weekday numbers) and month names
// from January, as timestamps write them.
inline constexpr const char16_t* DAYS_OF_THE_WEEK[7]
    = { u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat" };
inline constexpr const char16_t* MONTHS_OF_THE_YEAR[12]
    = { u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec" };

StringBuffer FormatInteger(int value, FormattingStyles::Enumeration style);
StringBuffer FormatInteger64(long value, FormattingStyles::Enumeration style);
// A constant text that lives for the whole process.
const char16_t* FormatBoolean(bool value, FormattingStyles::Enumeration style);
// The shortest faithful decimal form: whole numbers without a point, up to
// five decimals as they are, else up to fifteen.
StringBuffer FormatDouble(double value);
// Rounded to digits decimals (clamped to 0..15), halves toward zero.
double RoundDouble(double value, int digits);

// Time values are microseconds since 1970-01-01 00:00:00 UTC.
StringBuffer FormatTimestamp(unsigned long microseconds, int flags);
// Now plus the offset (a non-finite offset counts as 0), kept within the
// range of the type.
unsigned long CurrentTimeValue(double offsetSeconds);
StringBuffer CurrentTimestamp(double offsetSeconds, int flags);
// The ISO 8601 or RFC 1123 form of the years 1971 to 2037; 0 when the text
// is not a valid timestamp.
unsigned long ParseTimestamp(const char16_t* text, DateTimeConversions::Enumeration mode);

// True for "true", "yes" and "1" in any case.
bool ParseBoolean(const char16_t* text);
// Decimal, "#" or "0x" hexadecimal, "min" or "max"; 0 when nothing reads.
int ParseInteger(const char16_t* text);
// The same in 64 bits; "min" and "max" still give the 32-bit limits.
long ParseInteger64(const char16_t* text);
// The whole text as one number, or "NaN", "Infinity", "-Infinity", "max",
// "min"; NaN when it is not a number, 0 for the empty text.
double ParseDouble(const char16_t* text);

// ICU message formatting ({0}, {1}, ...) in the default locale; a bogus
// string when ICU reports an error.
StringBuffer MessageFormat(const char16_t* pattern, const icu::Formattable* arguments, int count);

} // namespace Voxtal

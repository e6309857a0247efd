/*
 * Turns numbers, booleans, timestamps and message patterns into UTF-16 text, and reads numbers,
 * booleans and timestamps back. Numbers are written through ICU's printf or to_chars and read
 * through a small scanner over a NUL-terminated string or through from_chars. Timestamps are
 * microseconds since the Unix epoch in an unsigned long, and 0 is also the answer for text that
 * does not read as one. Local-time work depends on the time zone of the process, localized dates
 * on ICU's default locale and time zone.
 */
#include "Voxtal/Formatting.h"

#include <CCLocaleScope.h>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <sys/time.h>
#include <system_error>
#include <type_traits>
#include <unicode/datefmt.h>
#include <unicode/msgfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>
#include <unicode/ustdio.h>
#include <unicode/ustring.h>
#include <vector>

namespace Voxtal {

namespace {

// ICU's printf formats in the POSIX locale whatever the process or ICU
// locale, and rounds the shortest decimal form of a double half to even.
StringBuffer Printf(const char* pattern, ...)
{
    // The call returns the length the whole text needs, without the terminator, so one pass both
    // fills the small buffer and tells how large a second one must be.
    char16_t small[64];
    va_list args;
    va_start(args, pattern);
    va_list again;
    // The first pass uses up its argument list; the retry needs a copy taken beforehand.
    va_copy(again, args);
    const int32_t needed = u_vsnprintf(small, 64, pattern, args);
    va_end(args);
    StringBuffer result;
    if (needed >= 0 && needed < 64) {
        result = StringBuffer(small, needed);
    } else if (needed > 0) {
        // Huge magnitudes print hundreds of digits.
        std::vector<char16_t> large(static_cast<size_t>(needed) + 1);
        // The extra unit is for the terminator. If the second pass disagrees with the first about
        // the length, the result stays empty.
        const int32_t written = u_vsnprintf(large.data(), needed + 1, pattern, again);
        if (written == needed)
            result = StringBuffer(large.data(), needed);
    }
    va_end(again);
    return result;
}

StringBuffer PrintfFixed(double value, int decimals)
{
    // The doubled percent sign comes out as one, so decimals = 3 builds "%.3lf".
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "%%.%dlf", decimals);
    return Printf(pattern, value);
}

// Decimals left after dropping trailing zeros.
int SignificantDecimals(const StringBuffer& text)
{
    const int point = text.indexOf(u'.');
    if (point < 0)
        return 0;
    // "1.250000" has its point at 1; end moves from 8 back to 4, which leaves 4 - 1 - 1 = 2
    // decimals. The loop stops right after the point, so "3.000000" gives 0.
    int end = text.length();
    while (end > point + 1 && text.charAt(end - 1) == u'0')
        --end;
    return end - point - 1;
}

StringBuffer WholeNumber(double value)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Rounding here first keeps the
    // half-to-even rule of the printf call from deciding.
    const double rounded = value < 0 ? std::ceil(value - 0.5) : std::trunc(value + 0.5);
    // + 0.0 turns a negative zero into 0, so nothing prints "-0".
    return PrintfFixed(rounded + 0.0, 0);
}

bool IsSpace(char16_t c)
{
    // Tab through carriage return also covers line feed, vertical tab and form feed. Unicode
    // spaces do not count.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c)
{
    // ASCII only, so a digit of another script ends a number.
    return c >= u'0' && c <= u'9';
}

int HexValue(char16_t c)
{
    // The result is 0 to 15, or -1 for a character that ends the number.
    if (IsDigit(c))
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads fields the way the C library's sscanf does: white space before a
// number is skipped, a width limits the characters a number may take, and
// the scan stops at the first field that does not read. Counting only the
// fields actually read is what tells the two timestamp forms apart.
class Scanner {
public:
    explicit Scanner(const char16_t* text)
        : m_p(text)
    {
    }

    bool Literal(char16_t c)
    {
        if (*m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // A blank in a pattern matches any white space, none included.
    void Spaces()
    {
        while (IsSpace(*m_p))
            ++m_p;
    }

    // Signed decimal or hexadecimal of at most width characters (0: any),
    // saturated at the limits of the type.
    template <typename T> bool Integer(int width, int base, T& out)
    {
        // The white space stays consumed even if no number follows; otherwise a failed read leaves
        // the position and out as they were.
        Spaces();
        const char16_t* p = m_p;
        // The sign counts towards the width: with width 4, "-1234" reads as -123 and leaves the 4.
        const char16_t* end = width > 0 ? p + width : nullptr;
        auto more = [&] { return !end || p < end; };
        bool negative = false;
        if (more() && (*p == u'-' || *p == u'+')) {
            negative = *p == u'-';
            ++p;
        }
        using U = std::make_unsigned_t<T>;
        // The magnitude is gathered unsigned, because the negative side reaches one further than
        // the positive: 2147483648 against 2147483647 for int. Hexadecimal may fill all the bits
        // of the type.
        const U limit = base == 16 ? std::numeric_limits<U>::max()
            : negative             ? U(std::numeric_limits<T>::max()) + 1
                                   : U(std::numeric_limits<T>::max());
        U value = 0;
        bool any = false;
        bool overflow = false;
        while (more() && *p) {
            const int digit = base == 16 ? HexValue(*p) : IsDigit(*p) ? *p - u'0' : -1;
            if (digit < 0)
                break;
            any = true;
            // Tests before multiplying, so value cannot wrap. For a positive int, 214748364
            // followed by 8 overflows, since (2147483647 - 8) / 10 is 214748363; followed by 7 it
            // still fits. Digits after an overflow are consumed all the same, so the scan goes on
            // behind the whole number.
            if (value > (limit - U(digit)) / U(base))
                overflow = true;
            else
                value = value * U(base) + U(digit);
            ++p;
        }
        if (!any)
            return false;
        if (overflow)
            value = limit;
        // Hexadecimal is a bit pattern: "ffffffff" read as an int gives -1. Negating in the
        // unsigned type lets the lowest value through without signed overflow.
        if (base == 16)
            out = static_cast<T>(negative ? U(0) - value : value);
        else
            out = negative ? static_cast<T>(U(0) - value) : static_cast<T>(value);
        m_p = p;
        return true;
    }

    bool Int(int width, int& out) { return Integer(width, 10, out); }

    // Sign, digits with an optional point, optional exponent.
    bool Double(double& out)
    {
        Spaces();
        const char16_t* p = m_p;
        // The accepted characters are collected as ASCII for from_chars. A leading plus is left
        // out because from_chars does not take one.
        std::string ascii;
        if (*p == u'-' || *p == u'+') {
            if (*p == u'-')
                ascii += '-';
            ++p;
        }
        // Digits on either side of the point are enough, so "5." and ".5" both read, but a lone
        // "." does not.
        bool digits = false;
        while (IsDigit(*p)) {
            ascii += char(*p++);
            digits = true;
        }
        if (*p == u'.') {
            ascii += '.';
            ++p;
            while (IsDigit(*p)) {
                ascii += char(*p++);
                digits = true;
            }
        }
        if (!digits)
            return false;
        // The exponent is read ahead with q and taken only if it has a digit. In "5e" the number
        // is 5 and the "e" remains for the next field.
        if (*p == u'e' || *p == u'E') {
            const char16_t* q = p + 1;
            std::string exponent = "e";
            if (*q == u'-' || *q == u'+')
                exponent += char(*q++);
            if (IsDigit(*q)) {
                while (IsDigit(*q))
                    exponent += char(*q++);
                ascii += exponent;
                p = q;
            }
        }
        double value = 0;
        // A value out of range for a double fails the field, with the position still before the
        // number.
        const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
        if (result.ec != std::errc())
            return false;
        out = value;
        m_p = p;
        return true;
    }

    bool Char(char16_t& out)
    {
        // The terminator is not a character to read, so the scan cannot step over the end of the
        // text.
        if (!*m_p)
            return false;
        out = *m_p++;
        return true;
    }

    bool Chars(int count, char16_t* out)
    {
        // Looks ahead at all the characters before taking one, so a text that is too short leaves
        // both the position and out untouched.
        for (int i = 0; i < count; ++i) {
            if (!m_p[i])
                return false;
        }
        for (int i = 0; i < count; ++i)
            out[i] = *m_p++;
        return true;
    }

private:
    // The next character to read. The text is borrowed and must outlive the scanner.
    const char16_t* m_p;
};

// Fields that were not read keep their zeros, so a date without a time means midnight.
struct TimestampFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    double seconds = 0;
    char16_t zone = 0;
    int offsetHours = 0;
    int offsetMinutes = 0;
};

// "%04d-%02d-%02dT%02d:%02d:%lf%c%02d:%02d"; the number of fields read.
int ScanIso(const char16_t* text, TimestampFields& f)
{
    // "2024-03-05" stops at the missing T with 3 fields, a time without a zone gives 6, a closing
    // "Z" gives 7 and "+02:00" gives 9. Text that starts with a day name fails at the year and
    // gives 0, which sends the caller on to the other form.
    Scanner s(text);
    int n = 0;
    if (!s.Int(4, f.year))
        return n;
    ++n;
    if (!s.Literal(u'-') || !s.Int(2, f.month))
        return n;
    ++n;
    if (!s.Literal(u'-') || !s.Int(2, f.day))
        return n;
    ++n;
    if (!s.Literal(u'T') || !s.Int(2, f.hour))
        return n;
    ++n;
    if (!s.Literal(u':') || !s.Int(2, f.minute))
        return n;
    ++n;
    if (!s.Literal(u':') || !s.Double(f.seconds))
        return n;
    ++n;
    if (!s.Char(f.zone))
        return n;
    ++n;
    if (!s.Int(2, f.offsetHours))
        return n;
    ++n;
    if (!s.Literal(u':') || !s.Int(2, f.offsetMinutes))
        return n;
    return n + 1;
}

// "%3C, %02d %3C %04d %02d:%02d:%lf %c%02d%02d"; the number of fields read.
int ScanRfc1123(const char16_t* text, TimestampFields& f, char16_t* monthName)
{
    // "Tue, 05 Mar 2024" gives 4 fields and a time after it 7. With "GMT" the G is taken as the
    // zone and M fails as a number, so the count is 8; "+0200" gives 10.
    Scanner s(text);
    // The day name is read to get past it and is not checked against the date.
    char16_t dayName[3];
    int n = 0;
    if (!s.Chars(3, dayName))
        return n;
    ++n;
    if (!s.Literal(u','))
        return n;
    s.Spaces();
    if (!s.Int(2, f.day))
        return n;
    ++n;
    s.Spaces();
    // Writes three characters and no terminator; the caller provides a zeroed fourth.
    if (!s.Chars(3, monthName))
        return n;
    ++n;
    s.Spaces();
    if (!s.Int(4, f.year))
        return n;
    ++n;
    s.Spaces();
    if (!s.Int(2, f.hour))
        return n;
    ++n;
    if (!s.Literal(u':') || !s.Int(2, f.minute))
        return n;
    ++n;
    if (!s.Literal(u':') || !s.Double(f.seconds))
        return n;
    ++n;
    s.Spaces();
    if (!s.Char(f.zone))
        return n;
    ++n;
    if (!s.Int(2, f.offsetHours))
        return n;
    // No separator is needed here: the width of 2 has already split "0230" into 02 and 30.
    ++n;
    if (!s.Int(2, f.offsetMinutes))
        return n;
    return n + 1;
}

bool Valid(const TimestampFields& f)
{
    // Rules out dates the time functions would otherwise normalize silently, such as 31 April
    // turning into 1 May.
    if (f.year < 1971 || f.year > 2037 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31)
        return false;
    if ((f.month == 4 || f.month == 6 || f.month == 9 || f.month == 11) && f.day > 30)
        return false;
    // Dividing by 4 is enough, as 2000 is the one century year in the range and it is a leap year.
    if (f.month == 2 && f.day > (f.year % 4 == 0 ? 29 : 28))
        return false;
    // A leap second written as 60 is refused.
    return f.hour >= 0 && f.hour <= 23 && f.minute >= 0 && f.minute <= 59 && f.seconds >= 0 && f.seconds < 60;
}

bool EqualsIgnoringCase(const char16_t* text, const char16_t* word)
{
    // Compares the whole text, so surrounding blanks make it differ. Default case folding does not
    // depend on the locale.
    return u_strcasecmp(text, word, U_FOLD_CASE_DEFAULT) == 0;
}

StringBuffer Localized(unsigned long microseconds, int flags)
{
    using icu::DateFormat;
    const icu::Locale& locale = icu::Locale::getDefault();
    std::unique_ptr<DateFormat> format;
    // Short wins if both length flags are set, and DateOnly wins over TimeOnly. Without a length
    // flag the month and day form is made.
    if (flags & (TimestampFlags::ShortLocalized | TimestampFlags::LongLocalized)) {
        const bool isShort = flags & TimestampFlags::ShortLocalized;
        const DateFormat::EStyle date = isShort ? DateFormat::kShort : DateFormat::kFull;
        // Used for TimeOnly alone; date and time together take the medium time style in both
        // lengths.
        const DateFormat::EStyle time = isShort ? DateFormat::kMedium : DateFormat::kFull;
        if (flags & TimestampFlags::DateOnly)
            format.reset(DateFormat::createDateInstance(date, locale));
        else if (flags & TimestampFlags::TimeOnly)
            format.reset(DateFormat::createTimeInstance(time, locale));
        else
            format.reset(DateFormat::createDateTimeInstance(date, DateFormat::kMedium, locale));
    } else {
        UErrorCode status = U_ZERO_ERROR;
        format.reset(new icu::SimpleDateFormat(icu::UnicodeString(u"MMM d"), locale, status));
        if (U_FAILURE(status))
            return StringBuffer();
    }
    if (!format)
        return StringBuffer();
    icu::UnicodeString text;
    // UDate counts milliseconds, hence the division. The formatter uses ICU's default time zone,
    // whether or not LocalTime is set.
    format->format(static_cast<UDate>(microseconds / 1000), text);
    return StringBuffer(text);
}

} // namespace

namespace {

// What ICU's "%d" and "#%x" print in the POSIX locale, without setting up
// a number format for every call.
template <typename Signed> StringBuffer FormatWhole(Signed value, FormattingStyles::Enumeration style)
{
    // Room for the longest 64-bit results: 20 characters for the lowest decimal value, or "#" and
    // 16 hexadecimal digits.
    char text[32];
    char* at = text;
    std::to_chars_result done;
    if (style == FormattingStyles::Alternate) {
        *at++ = '#';
        // The unsigned cast shows negative values as their bits: -1 gives "#ffffffff" as an int
        // and sixteen f's as a 64-bit value.
        done = std::to_chars(at, text + sizeof text, static_cast<std::make_unsigned_t<Signed>>(value), 16);
    } else {
        done = std::to_chars(at, text + sizeof text, value);
    }
    char16_t units[32];
    // to_chars writes no terminator, so the length comes from the end pointer it returns.
    const int length = static_cast<int>(done.ptr - text);
    for (int i = 0; i < length; ++i)
        units[i] = static_cast<char16_t>(text[i]);
    return StringBuffer(units, length);
}

} // namespace

StringBuffer FormatInteger(int value, FormattingStyles::Enumeration style)
{
    return FormatWhole(value, style);
}

StringBuffer FormatInteger64(long value, FormattingStyles::Enumeration style)
{
    return FormatWhole(static_cast<long long>(value), style);
}

const char16_t* FormatBoolean(bool value, FormattingStyles::Enumeration style)
{
    // The strings are literals with static lifetime; the caller must not free them.
    switch (style) {
    case FormattingStyles::Alternate:
        return value ? u"yes" : u"no";
    case FormattingStyles::Numeric:
        return value ? u"1" : u"0";
    default:
        return value ? u"true" : u"false";
    }
}

StringBuffer FormatDouble(double value)
{
    if (std::isnan(value))
        return StringBuffer(u"NaN");
    if (value > std::numeric_limits<double>::max())
        return StringBuffer(u"Infinity");
    if (value < -std::numeric_limits<double>::max())
        return StringBuffer(u"-Infinity");

    // Values a rounding step away from a whole number are that number.
    const double epsilon = 2.220446049250313e-16;
    // This matters only for small magnitudes: 0.9999999999999998 becomes 1, while from 2 upwards
    // the step is too small to change the value.
    const double up = value + epsilon;
    const double down = value - epsilon;
    if (up == std::trunc(up))
        value = up;
    else if (down == std::trunc(down))
        value = down;

    // Six decimals decide first. 1.25 prints as "1.250000", has 2 significant decimals and becomes
    // "1.25"; 0.1 + 0.2 becomes "0.3" in the same way. A value such as 0.0000001 shows no decimals
    // here and comes out as "0".
    const int k = SignificantDecimals(Printf("%lf", value));
    if (k == 0)
        return WholeNumber(value);
    if (k <= 5)
        return PrintfFixed(value, k);
    // All six decimals were in use, so there may be more: 0.1234567 shows 7 significant decimals
    // out of fifteen and is printed with those.
    StringBuffer fifteen = Printf("%.15lf", value);
    const int k2 = SignificantDecimals(fifteen);
    if (k2 == 6)
        return fifteen;
    if (k2 == 0)
        return WholeNumber(value);
    return PrintfFixed(value, k2);
}

double RoundDouble(double value, int digits)
{
    // NaN comes back as 0, not as NaN.
    if (value == 0 || std::isnan(value))
        return 0;
    // The clamp also keeps the index within the table of powers.
    digits = std::max(0, std::min(15, digits));
    static const double powers[16]
        = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
    const double factor = powers[digits];
    const double scaled = value * factor;
    // Beyond 2^52 a double has no fraction left to round.
    if (std::fabs(scaled) >= 4503599627370496.0)
        return scaled / factor;
    // Halves go towards zero, unlike in WholeNumber: 1.25 to one digit is ceil(12.5 - 0.5) / 10 =
    // 1.2, and -1.25 gives -1.2.
    if (value < 0)
        return std::floor(scaled + 0.5) / factor;
    return std::ceil(scaled - 0.5) / factor;
}

StringBuffer FormatTimestamp(unsigned long microseconds, int flags)
{
    using namespace TimestampFlags;
    const time_t seconds = static_cast<time_t>(microseconds / 1000000);
    struct tm fields;
    long offset = 0;
    if (flags & LocalTime) {
        // localtime_r need not look at the time zone setting itself, so it is read anew first.
        tzset();
        if (!localtime_r(&seconds, &fields))
            return StringBuffer();
        offset = fields.tm_gmtoff;
    } else if (!gmtime_r(&seconds, &fields)) {
        return StringBuffer();
    }
    // The sign is split off so that hours and minutes are both printed from a positive number:
    // -12600 seconds gives '-', 3 and 30.
    const char sign = offset >= 0 ? '+' : '-';
    const long magnitude = offset >= 0 ? offset : -offset;
    const int offsetHours = static_cast<int>(magnitude / 3600);
    const int offsetMinutes = static_cast<int>((magnitude / 60) % 60);
    const double sec = fields.tm_sec + static_cast<double>(microseconds % 1000000) / 1000000.0;
    // The width in the patterns covers the fraction as well and does not pad the whole seconds, so
    // a literal 0 is put in front: 5.25 prints as "05.250000". The fraction has at most six
    // decimals, so printing cannot round 9.999999 up to 10.
    const bool padSeconds = sec < 10;
    const int year = fields.tm_year + 1900;
    const char16_t* dayName = DAYS_OF_THE_WEEK[fields.tm_wday];
    const char16_t* monthName = MONTHS_OF_THE_YEAR[fields.tm_mon];

    // The order of these tests sets which flag wins: Rfc1123 comes before the localized forms, and
    // those before DateOnly on its own.
    if ((flags & Rfc1123) && (flags & DateOnly))
        return Printf("%S, %02d %S %d", dayName, fields.tm_mday, monthName, year);
    // A local time with no offset from UTC falls through to the GMT form.
    if ((flags & Rfc1123) && (flags & LocalTime) && offset != 0) {
        return Printf(padSeconds ? "%S, %0d %S %d %02d:%02d:0%1.6f %c%02d%02d"
                                 : "%S, %0d %S %d %02d:%02d:%2.6f %c%02d%02d",
            dayName, fields.tm_mday, monthName, year, fields.tm_hour, fields.tm_min, sec, sign, offsetHours,
            offsetMinutes);
    }
    if (flags & Rfc1123) {
        return Printf(padSeconds ? "%S, %0d %S %d %02d:%02d:0%1.6f GMT" : "%S, %0d %S %d %02d:%02d:%2.6f GMT",
            dayName, fields.tm_mday, monthName, year, fields.tm_hour, fields.tm_min, sec);
    }
    // MonthDay counts only when it is the sole flag; combined with others it is passed over.
    // Localized starts again from the microseconds and does not use the fields worked out above.
    if ((flags & (ShortLocalized | LongLocalized)) || flags == MonthDay)
        return Localized(microseconds, flags);
    if (flags & DateOnly)
        return Printf("%04d-%02d-%02d", year, fields.tm_mon + 1, fields.tm_mday);
    // As above, a zero offset is written with the "Z" form below.
    if ((flags & LocalTime) && offset != 0) {
        return Printf(padSeconds ? "%04d-%02d-%02dT%02d:%02d:0%1.6f%c%02d:%02d"
                                 : "%04d-%02d-%02dT%02d:%02d:%2.6f%c%02d:%02d",
            year, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, sec, sign, offsetHours,
            offsetMinutes);
    }
    return Printf(padSeconds ? "%04d-%02d-%02dT%02d:%02d:0%1.6fZ" : "%04d-%02d-%02dT%02d:%02d:%2.6fZ", year,
        fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, sec);
}

unsigned long CurrentTimeValue(double offsetSeconds)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    const unsigned long value
        = static_cast<unsigned long>(now.tv_sec) * 1000000ul + static_cast<unsigned long>(now.tv_usec);
    // A NaN or infinite offset is ignored rather than clamped.
    if (!std::isfinite(offsetSeconds) || offsetSeconds == 0)
        return value;
    const double magnitude = std::fabs(offsetSeconds) * 1000000.0;
    const unsigned long max = std::numeric_limits<unsigned long>::max();
    // 2^64 as a double; anything at or beyond it does not fit.
    const unsigned long delta
        = magnitude >= 18446744073709551616.0 ? max : static_cast<unsigned long>(magnitude);
    // Going back further than the epoch stops at 0 instead of wrapping to a huge value.
    if (offsetSeconds < 0)
        return delta > value ? 0 : value - delta;
    // Compares against the room left above value, because value + delta could itself wrap. The sum
    // stops at the maximum.
    return delta > max - value ? max : value + delta;
}

StringBuffer CurrentTimestamp(double offsetSeconds, int flags)
{
    return FormatTimestamp(CurrentTimeValue(offsetSeconds), flags);
}

unsigned long ParseTimestamp(const char16_t* text, DateTimeConversions::Enumeration mode)
{
    if (IsEmptyString(text))
        return 0;
    TimestampFields f;
    bool hasOffset = false;
    int count = ScanIso(text, f);
    if (count > 0) {
        // Only complete forms pass: the date, the time without a zone, with a zone character, or
        // with a full offset. A text that breaks off after the hour or minute, or between offset
        // hours and minutes, is refused.
        if (count != 3 && count != 6 && count != 7 && count != 9)
            return 0;
        hasOffset = count == 9;
    } else {
        f = TimestampFields();
        char16_t monthName[4] = {};
        count = ScanRfc1123(text, f, monthName);
        // The same rule as above, each count one higher because of the day name.
        if (count != 4 && count != 7 && count != 8 && count != 10)
            return 0;
        f.month = 0;
        for (int i = 0; i < 12; ++i) {
            if (EqualsIgnoringCase(monthName, MONTHS_OF_THE_YEAR[i]))
                f.month = i + 1;
        }
        if (f.month == 0)
            return 0;
        hasOffset = count == 10;
    }
    if (!Valid(f))
        return 0;

    const double whole = std::floor(f.seconds);
    // To the nearest nanosecond first, so that a written fraction such as
    // .123456 is not truncated to 123455 by its binary form.
    const long nanoseconds = std::lround((f.seconds - whole) * 1e9);
    // A fraction such as .9999999999 rounds up to 1000000 here, and the addition at the end
    // carries it into the next second.
    const long fraction = nanoseconds / 1000;

    // Fields not set below must be zero, as the conversions read tm_isdst too. Years count from
    // 1900 and months from 0, so March 2024 is 124 and 2.
    struct tm fields = {};
    fields.tm_year = f.year - 1900;
    fields.tm_mon = f.month - 1;
    fields.tm_mday = f.day;
    fields.tm_hour = f.hour;
    fields.tm_min = f.minute;
    fields.tm_sec = static_cast<int>(whole);

    time_t seconds = 0;
    // Only the default case applies an offset written in the text; the other two read the fields
    // without it.
    switch (mode) {
    // Reads the fields as local time, then takes the UTC fields of that moment as local time once
    // more. In a zone two hours ahead, 12:00 is 10:00 UTC, and 10:00 taken as local gives 08:00
    // UTC.
    case DateTimeConversions::LocalFields: {
        tzset();
        // -1: the text does not say whether summer time applies.
        fields.tm_isdst = -1;
        const time_t local = mktime(&fields);
        if (local == -1)
            return 0;
        struct tm universal;
        if (!gmtime_r(&local, &universal))
            return 0;
        // gmtime_r reports no summer time; left so, mktime would take the fields as standard time
        // even in summer.
        universal.tm_isdst = -1;
        seconds = mktime(&universal);
        break;
    }
    case DateTimeConversions::UniversalFields: {
        tzset();
        const time_t universal = timegm(&fields);
        struct tm local;
        if (universal == -1 || !localtime_r(&universal, &local))
            return 0;
        // localtime_r knows whether summer time applies at that moment.
        seconds = mktime(&local);
        break;
    }
    default: {
        // Without an offset the fields are UTC, whatever the zone character is.
        seconds = timegm(&fields);
        if (hasOffset) {
            const long shift = f.offsetHours * 3600L + f.offsetMinutes * 60L;
            // The written time is ahead of UTC for a plus, so the shift comes off: 12:00+02:00 is
            // 10:00 UTC.
            if (f.zone == u'+')
                seconds -= shift;
            else if (f.zone == u'-')
                seconds += shift;
        }
        break;
    }
    }
    // A negative count would turn into a huge value in the unsigned result.
    if (seconds < 0)
        return 0;
    return static_cast<unsigned long>(seconds) * 1000000ul + static_cast<unsigned long>(fraction);
}

bool ParseBoolean(const char16_t* text)
{
    if (IsEmptyString(text))
        return false;
    // Other text, "on" or " true" with a blank included, is false.
    return EqualsIgnoringCase(text, u"true") || EqualsIgnoringCase(text, u"yes")
        || EqualsIgnoringCase(text, u"1");
}

namespace {

template <typename T> T ParseWhole(const char16_t* text)
{
    // Empty text gives 0, and so does text without a readable number, because value then keeps its
    // start value.
    if (IsEmptyString(text))
        return 0;
    // Both widths answer with the 32-bit limits.
    if (EqualsIgnoringCase(text, u"min"))
        return std::numeric_limits<int>::min();
    if (EqualsIgnoringCase(text, u"max"))
        return std::numeric_limits<int>::max();
    const int length = StringLength(text);
    T value = 0;
    // Takes back what FormatInteger writes in the Alternate style: "#ffffffff" is -1 as an int,
    // but 4294967295 as a long, which has bits to spare.
    if (length >= 2 && text[0] == u'#') {
        Scanner(text + 1).Integer(0, 16, value);
    } else if (length >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        Scanner(text + 2).Integer(0, 16, value);
    } else {
        // What follows the number is ignored, so "12abc" gives 12. Numbers too large stop at the
        // limits of T.
        Scanner(text).Integer(0, 10, value);
    }
    return value;
}

} // namespace

int ParseInteger(const char16_t* text)
{
    return ParseWhole<int>(text);
}

long ParseInteger64(const char16_t* text)
{
    return ParseWhole<long>(text);
}

double ParseDouble(const char16_t* text)
{
    // Empty text is 0, whereas text that is not a number is NaN.
    if (IsEmptyString(text))
        return 0;
    if (EqualsIgnoringCase(text, u"NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (EqualsIgnoringCase(text, u"Infinity"))
        return std::numeric_limits<double>::infinity();
    if (EqualsIgnoringCase(text, u"-Infinity"))
        return -std::numeric_limits<double>::infinity();
    if (EqualsIgnoringCase(text, u"max"))
        return std::numeric_limits<double>::max();
    // This is the smallest positive normal value, not the most negative one.
    if (EqualsIgnoringCase(text, u"min"))
        return std::numeric_limits<double>::min();
    // Stored files and protocols always write "." and ASCII digits: the C++
    // and C locales must not change what a number reads as.
    const int length = StringLength(text);
    std::string ascii;
    ascii.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        // Checked before the narrowing below, which would otherwise turn U+0131 into the digit
        // "1".
        if (text[i] == 0 || text[i] > 0x7f)
            return std::numeric_limits<double>::quiet_NaN();
        ascii += static_cast<char>(text[i]);
    }
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    // from_chars takes no "+"; a sign after it is still an error.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large is infinite, too small is zero or subnormal, as the
        // text meant; strtod_l says which, still in the C locale.
        return ::strtod_l(first, nullptr, CCLocaleScope::CLocale());
    }
    // The whole text must be used up, unlike in ParseInteger: "12abc" and a leading or trailing
    // blank give NaN.
    if (result.ec != std::errc() || result.ptr != last)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

StringBuffer MessageFormat(const char16_t* pattern, const icu::Formattable* arguments, int count)
{
    StringBuffer result;
    // A bogus string marks failure, so that it differs from a message that is rightly empty. A
    // null argument array is accepted when count is 0.
    if (count < 0 || (count > 0 && !arguments)) {
        result.setToBogus();
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    // A null pattern counts as empty. ICU's static call formats numbers and dates among the
    // arguments for its default locale.
    icu::MessageFormat::format(icu::UnicodeString(pattern ? pattern : u""), arguments, count, text, status);
    if (U_FAILURE(status)) {
        result.setToBogus();
        return result;
    }
    return StringBuffer(text);
}

} // namespace Voxtal

/*
 * Checks the conversions between text and integers, doubles, booleans and timestamps, and the
 * filling of message patterns. Most tests run a table of inputs and exact results, so a row is the
 * place to pin down a new edge case. Timestamps are unsigned counts of microseconds since 1970 in
 * UTC, and a parse that fails gives 0. Time zones and locales are state of the whole process, so
 * scoped helpers change them and put them back when a test ends. The later tests repeat
 * conversions under foreign locales and from several threads at once.
 */
#include "Voxtal/Formatting.h"

#include "CommaLocale.h"
#include "GermanProcessLocale.h"

#include <QString>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unicode/fmtable.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/ustdio.h>
#include <vector>

using Voxtal::StringBuffer;
namespace Styles = Voxtal::FormattingStyles;
namespace Conversions = Voxtal::DateTimeConversions;

namespace {

// Makes text printable for test traces. Null is a legal input in several tables, so it gets a
// marker of its own instead of being read.
std::string Narrow(const char16_t* text)
{
    return text ? QString::fromUtf16(text).toStdString() : "(null)";
}

// Copies by length, not up to a terminator, so a stray zero unit inside the text would make a
// comparison fail instead of hiding what follows it.
std::u16string Units(const StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text), static_cast<size_t>(text.length()));
}

// Sets the C library's TZ for a test and puts it back.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* zone)
    {
        // The pointer from getenv may become invalid once the environment changes, so the value is
        // copied into m_old before setenv runs.
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTZ()
    {
        // An unset TZ and an empty one mean different things to the C library, so m_had decides
        // between restoring and unsetting. The tzset that follows makes the library take up the
        // change.
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

// Sets ICU's default locale and time zone for a test and puts them back.
class ScopedIcuDefaults {
public:
    // The current defaults are captured in the initialiser list, before the body replaces them.
    ScopedIcuDefaults(const char* locale, const char16_t* zone)
        : m_locale(icu::Locale::getDefault())
        , m_zone(icu::TimeZone::createDefault())
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        // adoptDefault takes ownership of the zone passed to it, so the new zone is not deleted
        // here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    ~ScopedIcuDefaults()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_locale, status);
        // Ownership goes back to ICU, hence release; with get, the unique_ptr would later delete a
        // zone that ICU still uses.
        icu::TimeZone::adoptDefault(m_zone.release());
    }

private:
    icu::Locale m_locale;
    std::unique_ptr<icu::TimeZone> m_zone;
};

// 2021-01-05 09:08:07.25 UTC, a Tuesday.
const unsigned long kMoment = 1609837687250000ul;
// A POSIX rule string, which needs no zone database. The sign counts westwards, so CET-1 is one
// hour ahead of UTC. Summer time runs from the last Sunday in March to the last Sunday in October,
// ending at 03:00.
const char* const kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

// Turns calendar fields into microseconds since 1970. timegm reads the fields as UTC whatever TZ
// says, so expected values stay right inside a ScopedTZ. struct tm counts years from 1900 and
// months from 0, hence the two subtractions.
unsigned long Utc(int year, int month, int day, int hour, int minute, int second)
{
    struct tm fields = {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return static_cast<unsigned long>(timegm(&fields)) * 1000000ul;
}

// Reads the clock independently of the code under test, in the same microsecond unit.
unsigned long Now()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<unsigned long>(now.tv_sec) * 1000000ul + static_cast<unsigned long>(now.tv_usec);
}

} // namespace

TEST(FormattingTest, FormatDouble)
{
    struct Case {
        double value;
        std::u16string expected;
    };
    // At most fifteen decimals are written, as 1/3 shows. A value very close to a whole number
    // prints as that number, so 2.0000001 gives 2, and a negative one that ends up as zero loses
    // its sign, so -1e-7 gives 0.
    const Case cases[] = {
        { 0.5, u"0.5" },
        { 1.0, u"1" },
        { 2.75, u"2.75" },
        { 1.0 / 3, u"0.333333333333333" },
        { 0.1234567, u"0.1234567" },
        { 0.123456, u"0.123456000000000" },
        { -0.5, u"-0.5" },
        { 3000000000.0, u"3000000000" },
        { 2.0000001, u"2" },
        { NAN, u"NaN" },
        { INFINITY, u"Infinity" },
        { -INFINITY, u"-Infinity" },
        { 0.0, u"0" },
        { -0.0, u"0" },
        { -1e-7, u"0" },
        { 0.1, u"0.1" },
        { 123.456, u"123.456" },
        { 1e20, u"100000000000000000000" },
        { 1.0 - 1e-16, u"1" },
        { 0.125, u"0.125" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Units(Voxtal::FormatDouble(c.value)), c.expected);
    }
}

TEST(FormattingTest, FormatDoubleOfHugeMagnitudesIsWhole)
{
    // Powers of ten this large have no exact double. The expected text is still a 1 followed only
    // by zeros, so the digits may not come from the exact binary value.
    for (int exponent : { 37, 40, 100, 300 }) {
        SCOPED_TRACE(exponent);
        const std::u16string text = Units(Voxtal::FormatDouble(std::pow(10.0, exponent)));
        EXPECT_EQ(text, u"1" + std::u16string(static_cast<size_t>(exponent), u'0'));
    }
    // DBL_MAX has 309 digits before the decimal point, and the minus sign makes 310 characters.
    EXPECT_EQ(Units(Voxtal::FormatDouble(-DBL_MAX)).size(), 310u);
}

// Whole numbers print as ICU's printf prints them, in every style, at the
// ends of their range too.
TEST(FormattingTest, WholeNumbersAsIcuPrintfPrintsThem)
{
    // The neighbours of the int limits are computed in long long, since INT_MAX + 1 in int would
    // overflow. They are the first values that only the 64-bit function can take.
    const long long values[] = { 0, 1, -1, 9, 10, -10, 255, 4096, 1234567, -1234567, INT_MAX, INT_MIN,
        static_cast<long long>(INT_MAX) + 1, static_cast<long long>(INT_MIN) - 1, LLONG_MAX, LLONG_MIN };
    for (const long long value : values) {
        SCOPED_TRACE(value);
        char16_t expected[64];
        const Styles::Enumeration styles[] = { Styles::Standard, Styles::Alternate, Styles::Numeric };
        for (const Styles::Enumeration style : styles) {
            // Only Alternate changes how whole numbers look, to # and lower-case hex; Numeric
            // prints the same digits as Standard.
            const bool hex = style == Styles::Alternate;
            // Values outside the range of int would be cut by the cast, so they skip FormatInteger
            // and are checked with FormatInteger64 alone.
            if (value >= INT_MIN && value <= INT_MAX) {
                const int n = u_snprintf(expected, 64, hex ? "#%x" : "%d", static_cast<int>(value));
                EXPECT_EQ(Units(Voxtal::FormatInteger(static_cast<int>(value), style)),
                    std::u16string(expected, size_t(n)));
            }
            const int n = u_snprintf(expected, 64, hex ? "#%llx" : "%lld", value);
            EXPECT_EQ(Units(Voxtal::FormatInteger64(static_cast<long>(value), style)),
                std::u16string(expected, size_t(n)));
        }
    }
}

TEST(FormattingTest, FormatIntegerAndBoolean)
{
    EXPECT_EQ(Units(Voxtal::FormatInteger(255, Styles::Alternate)), u"#ff");
    EXPECT_EQ(Units(Voxtal::FormatInteger(-5, Styles::Standard)), u"-5");
    // Negative numbers in hex show their two's complement bits at the width of the type: eight f
    // digits for -1 here, sixteen in the 64-bit form below.
    EXPECT_EQ(Units(Voxtal::FormatInteger(-1, Styles::Alternate)), u"#ffffffff");
    EXPECT_EQ(Units(Voxtal::FormatInteger(INT_MIN, Styles::Standard)), u"-2147483648");
    EXPECT_EQ(Units(Voxtal::FormatInteger(1234567, Styles::Numeric)), u"1234567");
    EXPECT_EQ(Units(Voxtal::FormatInteger64(-1, Styles::Alternate)), u"#ffffffffffffffff");
    EXPECT_EQ(Units(Voxtal::FormatInteger64(LONG_MIN, Styles::Standard)), u"-9223372036854775808");

    struct Case {
        bool value;
        Styles::Enumeration style;
        std::u16string expected;
    };
    const Case cases[] = {
        { true, Styles::Standard, u"true" },
        { false, Styles::Standard, u"false" },
        { true, Styles::Alternate, u"yes" },
        { false, Styles::Alternate, u"no" },
        { true, Styles::Numeric, u"1" },
        { false, Styles::Numeric, u"0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(Voxtal::FormatBoolean(c.value, c.style)), c.expected);
}

TEST(FormattingTest, RoundDouble)
{
    struct Case {
        double value;
        int digits;
        double expected;
    };
    const double x = 0.1234567890123456789;
    // Ties go to the even neighbour: 2.5 becomes 2, and 1.25 to one digit becomes 1.2. A negative
    // digit count acts like 0, so 7.75 with -3 gives 8, and asking for 20 digits gives the same as
    // 15. NaN becomes 0.
    const Case cases[] = {
        { 2.5, 0, 2 },
        { -2.5, 0, -2 },
        { 0.125, 2, 0.12 },
        { 1.25, 1, 1.2 },
        { 2.6, 0, 3 },
        { -2.6, 0, -3 },
        { x, 20, Voxtal::RoundDouble(x, 15) },
        { 7.75, -3, 8 },
        { 0, 3, 0 },
        { NAN, 3, 0 },
        { 1e300, 2, 1e300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.digits);
        EXPECT_EQ(Voxtal::RoundDouble(c.value, c.digits), c.expected);
    }
}

TEST(FormattingTest, ParseInteger)
{
    struct Case {
        const char16_t* text;
        int expected;
    };
    // Reading stops at the first character that does not fit, so 12abc gives 12 and 1,234 gives 1;
    // with no digits at all the result is 0. Either # or 0x introduces hex. Decimal values beyond
    // the range stop at INT_MAX or INT_MIN, while #ffffffff fills all 32 bits and so reads as -1.
    const Case cases[] = {
        { u"#1F", 31 },
        { u"0x10", 16 },
        { u"0X1f", 31 },
        { u"0x", 0 },
        { u"#", 0 },
        { u"#zz", 0 },
        { u"MAX", INT_MAX },
        { u"min", INT_MIN },
        { u"abc", 0 },
        { u"12abc", 12 },
        { u" 1", 1 },
        { u"-42", -42 },
        { u"+7", 7 },
        { u"-", 0 },
        { nullptr, 0 },
        { u"", 0 },
        { u"99999999999", INT_MAX },
        { u"-99999999999", INT_MIN },
        { u"#ffffffff", -1 },
        { u"1,234", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(Voxtal::ParseInteger(c.text), c.expected);
    }
    EXPECT_EQ(Voxtal::ParseInteger64(u"9223372036854775807"), LONG_MAX);
    EXPECT_EQ(Voxtal::ParseInteger64(u"-9223372036854775808"), LONG_MIN);
    EXPECT_EQ(Voxtal::ParseInteger64(u"max"), INT_MAX);
    EXPECT_EQ(Voxtal::ParseInteger64(u"MIN"), INT_MIN);
    EXPECT_EQ(Voxtal::ParseInteger64(u"#ffffffffffffffff"), -1);
    // 0x100000000 is 2 to the power of 32, the first value that needs more than 32 bits, so it
    // would be lost if the 64-bit parser went through int.
    EXPECT_EQ(Voxtal::ParseInteger64(u"0x100000000"), 4294967296L);
}

TEST(FormattingTest, ParseBoolean)
{
    struct Case {
        const char16_t* text;
        bool expected;
    };
    // Only yes, true and 1 count as true, in any mix of case. The whole text must match: the
    // trailing blank in the "yes " row makes it false, and so does any other number.
    const Case cases[] = {
        { u"YES", true },
        { u"true", true },
        { u"TrUe", true },
        { u"1", true },
        { u"2", false },
        { u"no", false },
        { u"false", false },
        { u"yes ", false },
        { u"", false },
        { nullptr, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Voxtal::ParseBoolean(c.text), c.expected);
}

TEST(FormattingTest, ParseDouble)
{
    struct Case {
        const char16_t* text;
        double expected; // NaN: expect NaN
    };
    // Unlike ParseInteger, the whole text has to be a number, so 12abc and even a blank before or
    // after the digits give NaN. Empty and null text are the exception and give 0.
    const Case cases[] = {
        { u"-infinity", -INFINITY },
        { u"Infinity", INFINITY },
        { u"1e5", 100000 },
        { u"2.5", 2.5 },
        { u"-0.125", -0.125 },
        { u"min", 2.2250738585072014e-308 },
        { u"MAX", 1.7976931348623157e308 },
        { u"", 0 },
        { nullptr, 0 },
        { u"NaN", NAN },
        { u"12abc", NAN },
        { u" 1", NAN },
        { u"1 ", NAN },
        { u"1e", NAN },
        { u"+", NAN },
        { u"1,5", NAN },
        { u"abc", NAN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        const double value = Voxtal::ParseDouble(c.text);
        // NaN is unequal to everything, itself included, so EXPECT_EQ cannot check it. The sign is
        // tested as well, because a NaN can carry a minus that printing might show.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(value));
            EXPECT_FALSE(std::signbit(value));
        } else {
            EXPECT_EQ(value, c.expected);
        }
    }
}

TEST(FormattingTest, FormatTimestampForms)
{
    struct Case {
        const char* zone;
        unsigned long moment;
        int flags;
        std::u16string expected;
    };
    // The flags are bits: 1 picks the form with day and month names, 2 leaves only the date and 4
    // uses local time. A local zone with no offset is still written as Z or GMT, otherwise as
    // +01:00 in one form and +0100 in the other. Bit 8 changes nothing here. The day is padded to
    // two digits only in the date-only named form: 05 Jan against 5 Jan.
    const Case cases[] = {
        { "UTC", kMoment, 0, u"2021-01-05T09:08:07.250000Z" },
        { "UTC", kMoment, 1, u"Tue, 5 Jan 2021 09:08:07.250000 GMT" },
        { "UTC", kMoment, 2, u"2021-01-05" },
        { "UTC", kMoment, 3, u"Tue, 05 Jan 2021" },
        { "UTC", kMoment, 4, u"2021-01-05T09:08:07.250000Z" },
        { "UTC", kMoment, 5, u"Tue, 5 Jan 2021 09:08:07.250000 GMT" },
        { "UTC", kMoment, 8, u"2021-01-05T09:08:07.250000Z" },
        { "UTC", kMoment + 10000000ul, 0, u"2021-01-05T09:08:17.250000Z" },
        { "UTC", kMoment - 250000ul, 1, u"Tue, 5 Jan 2021 09:08:07.000000 GMT" },
        { "UTC", 0, 0, u"1970-01-01T00:00:00.000000Z" },
        { "CET-1", kMoment, 5, u"Tue, 5 Jan 2021 10:08:07.250000 +0100" },
        { "CET-1", kMoment, 4, u"2021-01-05T10:08:07.250000+01:00" },
        { "CET-1", kMoment, 6, u"2021-01-05" },
        { "CET-1", kMoment, 0, u"2021-01-05T09:08:07.250000Z" },
        { "EST5", kMoment, 4, u"2021-01-05T04:08:07.250000-05:00" },
        { "EST5", kMoment, 5, u"Tue, 5 Jan 2021 04:08:07.250000 -0500" },
        { "IST-5:30", kMoment, 4, u"2021-01-05T14:38:07.250000+05:30" },
        { kBerlin, Utc(2021, 7, 1, 12, 0, 0), 4, u"2021-07-01T14:00:00.000000+02:00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " flags " << c.flags);
        // Built anew for each row, so the previous row's zone is already restored before the next
        // one is set.
        ScopedTZ zone(c.zone);
        EXPECT_EQ(Units(Voxtal::FormatTimestamp(c.moment, c.flags)), c.expected);
    }
}

TEST(FormattingTest, FormatTimestampLocalisedForms)
{
    // These forms depend on ICU's default locale and zone, so both are fixed here; otherwise the
    // expected texts would vary with the machine.
    ScopedIcuDefaults defaults("en_US", u"UTC");
    // Bit 16 asks for the short localised form and 32 for the long one. Adding 2 keeps the date
    // only and adding 8 the time only, so 34 is 32 + 2, a long date, and 24 is 16 + 8, a short
    // time. 70 is 64 + 4 + 2 and gives month and day without the year.
    struct Case {
        int flags;
        std::u16string expected;
    };
    // CLDR puts a narrow no-break space before AM and PM.
    const Case cases[] = {
        { 16, u"1/5/21, 9:08:07\u202FAM" },
        { 18, u"1/5/21" },
        { 24, u"9:08:07\u202FAM" },
        { 32, u"Tuesday, January 5, 2021 at 9:08:07\u202FAM" },
        { 34, u"Tuesday, January 5, 2021" },
        { 40, u"9:08:07\u202FAM Coordinated Universal Time" },
        { 70, u"Jan 5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Units(Voxtal::FormatTimestamp(kMoment, c.flags)), c.expected);
    }
}

TEST(FormattingTest, ParseTimestampTextOffsets)
{
    // Several rows write this one moment in different ways: 10:00 at +02:00 is 08:00 UTC, and so
    // is 03:30 at -04:30.
    const unsigned long eight = Utc(2021, 1, 5, 8, 0, 0);
    struct Case {
        const char16_t* text;
        unsigned long expected;
    };
    // Years from 1971 to 2037 are accepted, and text without an offset counts as UTC. The weekday
    // name is not checked, which is why Xyz passes. Fractions are cut after six digits, not
    // rounded, so .1234569 gives 123456 microseconds. Once a time is given it needs its seconds,
    // and each form takes only its own offset style: a colon in the first, four plain digits in
    // the one with names.
    const Case cases[] = {
        { u"2020-02-29T12:00:00Z", Utc(2020, 2, 29, 12, 0, 0) },
        { u"2021-01-05T10:00:00+02:00", eight },
        { u"2021-01-05T03:30:00-04:30", eight },
        { u"Tue, 05 Jan 2021 10:00:00 +0200", eight },
        { u"tue, 5 JAN 2021 08:00:00 GMT", eight },
        { u"Xyz, 05 Jan 2021 08:00:00.000000 GMT", eight },
        { u"2021-01-05T08:00:00", eight },
        { u"2021-01-05", Utc(2021, 1, 5, 0, 0, 0) },
        { u"Tue, 05 Jan 2021", Utc(2021, 1, 5, 0, 0, 0) },
        { u"2021-01-05T10:00:00.5Z", Utc(2021, 1, 5, 10, 0, 0) + 500000ul },
        { u"2021-01-05T10:00:07.123456Z", Utc(2021, 1, 5, 10, 0, 7) + 123456ul },
        { u"2021-01-05T10:00:07.1234569Z", Utc(2021, 1, 5, 10, 0, 7) + 123456ul },
        { u"1971-01-01", Utc(1971, 1, 1, 0, 0, 0) },
        { u"2037-12-31T23:59:59Z", Utc(2037, 12, 31, 23, 59, 59) },
        { u"2024-02-29", Utc(2024, 2, 29, 0, 0, 0) },
        // Bad texts.
        { u"2021-02-29", 0 },
        { u"1970-06-01", 0 },
        { u"2038-01-01", 0 },
        { u"2021-13-01", 0 },
        { u"2021-00-01", 0 },
        { u"2021-04-31", 0 },
        { u"2021-01-32", 0 },
        { u"2021-01-05T24:00:00Z", 0 },
        { u"2021-01-05T10:60:00Z", 0 },
        { u"2021-01-05T10:00:60Z", 0 },
        { u"2021-01-05T10:00", 0 },
        { u"2021-01-05T10:00:00+02", 0 },
        { u"2021-01-05T10:00:00+0200", 0 },
        { u"2021-01", 0 },
        { u"Tue, 05 Foo 2021 10:00:00 GMT", 0 },
        { u"Tue, 05 Jan 2021 10", 0 },
        { u"Tue, 05 Jan 2021 10:00:00 +02", 0 },
        { u"not a time", 0 },
        { u"", 0 },
        { nullptr, 0 },
    };
    // The bad rows rely on 0 meaning failure. No accepted text can produce it, because the
    // earliest accepted year is 1971.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(Voxtal::ParseTimestamp(c.text, Conversions::UseTextOffset), c.expected);
    }
}

TEST(FormattingTest, ParseTimestampLocalAndUniversalFieldsAcrossSummerTime)
{
    // July is in summer time and January is not under these rules, so the rows cover both offsets.
    // UniversalFields takes 12:00 as UTC in either season. The expected moments are not affected
    // by this zone, as Utc ignores it.
    ScopedTZ zone(kBerlin);
    struct Case {
        const char16_t* text;
        Conversions::Enumeration mode;
        unsigned long expected;
    };
    const Case cases[] = {
        { u"2021-07-01T12:00:00", Conversions::LocalFields, Utc(2021, 7, 1, 8, 0, 0) },
        { u"2021-01-01T12:00:00", Conversions::LocalFields, Utc(2021, 1, 1, 10, 0, 0) },
        { u"2021-07-01T12:00:00", Conversions::UniversalFields, Utc(2021, 7, 1, 12, 0, 0) },
        { u"2021-01-01T12:00:00", Conversions::UniversalFields, Utc(2021, 1, 1, 12, 0, 0) },
        // Written offsets are ignored in both.
        { u"2021-07-01T12:00:00+05:00", Conversions::UniversalFields, Utc(2021, 7, 1, 12, 0, 0) },
        { u"2021-07-01T12:00:00.25Z", Conversions::LocalFields, Utc(2021, 7, 1, 8, 0, 0) + 250000ul },
        { u"2021-13-01T12:00:00", Conversions::LocalFields, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        EXPECT_EQ(Voxtal::ParseTimestamp(c.text, c.mode), c.expected);
    }
}

TEST(FormattingTest, FormattedTimestampsReadBack)
{
    for (const char* zoneName : { "UTC", "CET-1", kBerlin, "EST5" }) {
        ScopedTZ zone(zoneName);
        // The middle moment has 999999 microseconds, so rounding up anywhere would change the
        // second. The last one is a second before the year 2000 in UTC but already 00:59:59 on 1
        // January in CET, which makes the date and the offset depend on each other.
        for (unsigned long moment :
            { kMoment, Utc(2021, 7, 1, 12, 0, 9) + 999999ul, Utc(1999, 12, 31, 23, 59, 59) }) {
            // These four forms carry both a full time and an offset, so reading them back loses
            // nothing. Date-only forms drop the time and could not pass.
            for (int flags : { 0, 1, 4, 5 }) {
                SCOPED_TRACE(testing::Message() << zoneName << " flags " << flags);
                const StringBuffer text = Voxtal::FormatTimestamp(moment, flags);
                EXPECT_EQ(Voxtal::ParseTimestamp(text, Conversions::UseTextOffset), moment);
            }
        }
    }
}

TEST(FormattingTest, CurrentTime)
{
    // The clock moves while the test runs, so each result is checked against a range between two
    // readings and not for one exact value.
    const unsigned long before = Now();
    const unsigned long now = Voxtal::CurrentTimeValue(0);
    const unsigned long later = Voxtal::CurrentTimeValue(10);
    // The offset is in seconds and may have a fraction: -10.5 moves the result back by 10500000
    // microseconds.
    const unsigned long earlier = Voxtal::CurrentTimeValue(-10.5);
    // An offset that is NaN counts as no offset, so the result has to lie between the two plain
    // readings.
    const unsigned long notANumber = Voxtal::CurrentTimeValue(NAN);
    const unsigned long after = Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_GE(later, before + 10000000ul);
    EXPECT_LE(later, after + 10000000ul);
    EXPECT_GE(earlier, before - 10500000ul);
    EXPECT_LE(earlier, after - 10500000ul);
    EXPECT_GE(notANumber, before);
    EXPECT_LE(notANumber, after);
    // Offsets too large for the type stop at its ends, 0 and ULONG_MAX, instead of wrapping
    // around.
    EXPECT_EQ(Voxtal::CurrentTimeValue(-1e30), 0ul);
    EXPECT_EQ(Voxtal::CurrentTimeValue(1e30), ULONG_MAX);

    const unsigned long stamped
        = Voxtal::ParseTimestamp(Voxtal::CurrentTimestamp(0, 0), Conversions::UseTextOffset);
    // The text carries all six decimals of the second, so the parsed time cannot fall before the
    // earlier reading through lost digits.
    EXPECT_GE(stamped, before);
    EXPECT_LE(stamped, Now());
}

TEST(FormattingTest, MessageFormat)
{
    // One text and one number, so that both kinds of argument pass through the same pattern.
    const icu::Formattable arguments[]
        = { icu::Formattable(icu::UnicodeString(u"Host")), icu::Formattable(5) };
    EXPECT_EQ(Units(Voxtal::MessageFormat(u"{0}: {1}\r\n", arguments, 2)), u"Host: 5\r\n");
    EXPECT_EQ(Units(Voxtal::MessageFormat(u"plain", nullptr, 0)), u"plain");
    // A pattern that cannot be parsed gives a bogus string, which tests as false, so callers can
    // tell it from a valid empty result.
    const StringBuffer broken = Voxtal::MessageFormat(u"{0", arguments, 2);
    EXPECT_TRUE(broken.isBogus());
    EXPECT_TRUE(!broken);
    // Claiming one argument but passing no array is reported in the same way, while null with a
    // count of 0 is accepted above.
    EXPECT_TRUE(Voxtal::MessageFormat(u"{0}", nullptr, 1).isBogus());
}

TEST(FormattingTest, NumbersIgnoreTheProcessAndIcuLocales)
{
    CommaLocale comma;
    // The locale has to be installed on the machine; without it the checks below would pass
    // without proving anything, so the test is skipped.
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    // ICU keeps its own default locale apart from the C library's, so it is switched to German as
    // well. Numbers and the fixed timestamp forms must still come out with a point and in English.
    ScopedIcuDefaults defaults("de_DE", u"Europe/Berlin");
    EXPECT_EQ(Units(Voxtal::FormatDouble(2.75)), u"2.75");
    EXPECT_EQ(Units(Voxtal::FormatDouble(1.0 / 3)), u"0.333333333333333");
    EXPECT_EQ(Units(Voxtal::FormatDouble(3000000000.0)), u"3000000000");
    EXPECT_EQ(Units(Voxtal::FormatInteger(-1234567, Styles::Standard)), u"-1234567");
    EXPECT_EQ(Voxtal::ParseDouble(u"2.5"), 2.5);
    EXPECT_TRUE(std::isnan(Voxtal::ParseDouble(u"2,5")));
    EXPECT_EQ(Voxtal::ParseInteger(u"1234567"), 1234567);
    EXPECT_EQ(Units(Voxtal::FormatTimestamp(kMoment, 0)), u"2021-01-05T09:08:07.250000Z");
    EXPECT_EQ(Units(Voxtal::FormatTimestamp(kMoment, 1)), u"Tue, 5 Jan 2021 09:08:07.250000 GMT");
    EXPECT_EQ(Voxtal::ParseTimestamp(u"2021-01-05T09:08:07.250000Z", Conversions::UseTextOffset), kMoment);
}

TEST(FormattingTest, NumbersIgnoreTheCppGlobalLcAllAndCLocales)
{
    struct Case {
        const char16_t* text;
        double expected; // NaN: expect NaN
    };
    // Besides the comma rows, this fixes the limits of the syntax: one sign at most, no grouping,
    // no hex and no digits outside ASCII. Too large an exponent gives an infinity with the right
    // sign and too small a one gives 0; neither counts as bad text.
    const Case cases[] = {
        { u"2.5", 2.5 },
        { u"0.0", 0 },
        { u"+0", 0 },
        { u"+1.25", 1.25 },
        { u"-0.125", -0.125 },
        { u"1e5", 100000 },
        { u"1.5E-3", 0.0015 },
        { u"1234567.875", 1234567.875 },
        { u"1e999", INFINITY },
        { u"-1.5e999", -INFINITY },
        { u"1.5e-999", 0 },
        { u"2,5", NAN },
        { u"1.234,5", NAN },
        { u"1 000", NAN },
        { u"++1", NAN },
        { u"+-1", NAN },
        { u"0x10", NAN },
        { u"\u0662.5", NAN },
    };
    // The locale can reach number routines by several routes, so the whole table is repeated for
    // each way of setting it.
    for (auto way : { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable,
             GermanProcessLocale::CLocaleOnly }) {
        SCOPED_TRACE(GermanProcessLocale::NameOf(way));
        GermanProcessLocale german(way);
        // GTEST_SKIP returns from the whole test, so the remaining ways are not tried either.
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        for (const Case& c : cases) {
            SCOPED_TRACE(Narrow(c.text));
            const double value = Voxtal::ParseDouble(c.text);
            if (std::isnan(c.expected))
                EXPECT_TRUE(std::isnan(value)) << value;
            else
                EXPECT_EQ(value, c.expected);
        }
        for (double value : { 2.5, -0.125, 1.0 / 3, 1234567.875, 3e9, 0.001 }) {
            const StringBuffer text = Voxtal::FormatDouble(value);
            EXPECT_EQ(Units(text).find(u','), std::u16string::npos) << Narrow(text);
            // Fifteen decimals cannot hold 1/3 exactly, so a relative error is allowed: the text
            // is off by about 3.3e-16 and the limit for that value is about 3.3e-15.
            EXPECT_NEAR(Voxtal::ParseDouble(text), value, std::fabs(value) * 1e-14);
        }
    }
}

TEST(FormattingTest, ThreadsFormatAndParseAtOnce)
{
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized. Each thread writes only its own element,
    // so no lock is needed.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it while earlier threads run.
        threads.emplace_back([t, &failures] {
            for (unsigned long i = 0; i < 300; ++i) {
                // Threads work a day apart, 86400000000 microseconds, and each step adds a little
                // over a second. Different threads thus handle different dates at the same time,
                // and a shared buffer would show up as a wrong moment.
                const unsigned long moment
                    = kMoment + static_cast<unsigned long>(t) * 86400000000ul + i * 1234567ul;
                for (int flags : { 0, 1, 5 }) {
                    if (Voxtal::ParseTimestamp(
                            Voxtal::FormatTimestamp(moment, flags), Conversions::UseTextOffset)
                        != moment)
                        ++failures[t];
                }
                // Quarters are exact in binary and need at most two decimals, so 3.25 must come
                // back as exactly 3.25 and no tolerance is needed.
                const double value = t + static_cast<double>(i) / 4;
                if (Voxtal::ParseDouble(Voxtal::FormatDouble(value)) != value)
                    ++failures[t];
                // Goes through hex: thread 2 at step 5 has 2005, which is written as #7d5 and read
                // back as 2005.
                if (Voxtal::ParseInteger(
                        Voxtal::FormatInteger(t * 1000 + static_cast<int>(i), Styles::Alternate))
                    != t * 1000 + static_cast<int>(i))
                    ++failures[t];
            }
        });
    }
    // The counts may be read only after every thread has been joined; joining also makes their
    // writes visible here.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

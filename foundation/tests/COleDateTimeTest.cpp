/*
 * Checks dates kept as a day number, the spans between them and the conversion to calendar fields.
 * The number counts days from 30 December 1899 and its fraction is the time of day. Before that
 * date the fraction still counts forward from midnight, so the number is not a plain time line,
 * and sums and comparisons have to allow for that. The tests also follow the status that marks a
 * date or span as invalid or null through later operations.
 */
#include "COleDateTime.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(COleDateTimeTest, DayCountsOfDates)
{
    // 1 March 1900 is 61: 2 days to 1 January, 31 of January and 28 of February, as 1900 had no
    // leap day. Below zero the time is subtracted: 29 December 06:00 is -1 - 0.25 = -1.25.
    struct Case {
        int year, month, day, hour, minute, second;
        double expected;
    } cases[] = {
        { 1899, 12, 30, 0, 0, 0, 0.0 },
        { 1900, 1, 1, 12, 0, 0, 2.5 },
        { 1899, 12, 29, 6, 0, 0, -1.25 },
        { 1900, 3, 1, 0, 0, 0, 61.0 },
        { 2000, 3, 1, 0, 0, 0, 36586.0 },
        { 100, 1, 1, 0, 0, 0, -657434.0 },
        { 9999, 12, 31, 0, 0, 0, 2958465.0 },
        // The whole first and last day, not only their midnight.
        { 100, 1, 1, 13, 7, 59, -657434.0 - (13 * 3600 + 7 * 60 + 59) / 86400.0 },
        { 100, 1, 1, 23, 59, 59, -657434.0 - 86399 / 86400.0 },
        { 9999, 12, 31, 13, 7, 59, 2958465.0 + (13 * 3600 + 7 * 60 + 59) / 86400.0 },
        { 9999, 12, 31, 23, 59, 59, 2958465.0 + 86399 / 86400.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour);
        COleDateTime date(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(date.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(double(date), c.expected);
        EXPECT_EQ(date.GetYear(), c.year);
        EXPECT_EQ(date.GetMonth(), c.month);
        EXPECT_EQ(date.GetDay(), c.day);
        EXPECT_EQ(date.GetHour(), c.hour);
        EXPECT_EQ(date.GetMinute(), c.minute);
        EXPECT_EQ(date.GetSecond(), c.second);
    }
}

TEST(COleDateTimeTest, ValidityOfFields)
{
    struct Case {
        int year, month, day, hour;
        bool valid;
    } cases[] = {
        { 2000, 2, 29, 0, true },
        { 2004, 2, 29, 0, true },
        { 1900, 2, 29, 0, false },
        { 2003, 2, 29, 0, false },
        { 2003, 13, 1, 0, false },
        { 2003, 0, 1, 0, false },
        { 2003, 4, 31, 0, false },
        { 2003, 4, 0, 0, false },
        { 2003, 4, 1, 24, false },
        { 10000, 1, 1, 0, false },
        { 2003, -1, 1, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour);
        COleDateTime date;
        EXPECT_EQ(date.SetDateTime(c.year, c.month, c.day, c.hour, 0, 0),
            c.valid ? COleDateTime::valid : COleDateTime::invalid);
        // A refused date reads back as year -1, which no row uses as its year, so the years match
        // just when the row is valid.
        EXPECT_EQ(date.GetYear() == c.year, c.valid);
    }
    COleDateTime time;
    EXPECT_EQ(time.SetTime(18, 0, 0), COleDateTime::valid);
    EXPECT_DOUBLE_EQ(double(time), 0.75);
}

TEST(COleDateTimeTest, BrokenDownTimes)
{
    _SYSTEMTIME time = {};
    // A marker value: the conversion works in whole seconds and must leave this field as the
    // caller had it.
    time.wMilliseconds = 999;
    ASSERT_TRUE(VariantTimeToSystemTime(2.5, &time));
    EXPECT_EQ(time.wYear, 1900);
    EXPECT_EQ(time.wDay, 1);
    EXPECT_EQ(time.wHour, 12);
    EXPECT_EQ(time.wDayOfWeek, 1);
    EXPECT_EQ(time.wMilliseconds, 999) << "not written";

    ASSERT_TRUE(VariantTimeToSystemTime(-1.25, &time));
    EXPECT_EQ(time.wYear, 1899);
    EXPECT_EQ(time.wMonth, 12);
    EXPECT_EQ(time.wDay, 29);
    EXPECT_EQ(time.wHour, 6);
    EXPECT_EQ(time.wMinute, 0);

    // Less than half a second before midnight rounds into the next day.
    ASSERT_TRUE(VariantTimeToSystemTime(0.99999999, &time));
    EXPECT_EQ(time.wDay, 31);
    EXPECT_EQ(time.wHour, 0);
    EXPECT_EQ(time.wSecond, 0);

    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &time));
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &time));
    // Rounding must not carry the last second of 9999 into the year 10000.
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0 - 0.4 / 86400, &time));
    EXPECT_FALSE(VariantTimeToSystemTime(std::nan(""), &time));
    // 31 December 1899 was a Sunday. This method counts Sunday as 1, whereas wDayOfWeek counts it
    // as 0 and so gives 1 for the Monday above.
    EXPECT_EQ(COleDateTime(1899, 12, 31, 0, 0, 0).GetDayOfWeek(), 1);

    COleDateTime invalid;
    invalid.SetDate(2003, 2, 29);
    EXPECT_EQ(invalid.GetYear(), -1);
    EXPECT_EQ(invalid.GetDayOfWeek(), -1);
}

TEST(COleDateTimeTest, ArithmeticAndComparison)
{
    // Sums go through real elapsed time. Plain subtraction, 0.25 - 1, would give -0.75, which
    // reads as 18:00 on day 0; the right moment, 06:00 a day earlier, is written -1.25. Likewise
    // 0.25 - (-1.25) is one day, not 1.5.
    const COleDateTime before(-1.25);
    EXPECT_DOUBLE_EQ(double(before + COleDateTimeSpan(1.0)), 0.25);
    EXPECT_DOUBLE_EQ(double(COleDateTime(0.25) - COleDateTimeSpan(1.0)), -1.25);
    EXPECT_DOUBLE_EQ(double(COleDateTime(0.25) - before), 1.0);
    EXPECT_TRUE(before > COleDateTime(-1.0)) << "06:00 is after midnight of the same day";
    EXPECT_TRUE(before < COleDateTime(-1.75)) << "-1.75 is 18:00, after 06:00 of the same day";
    EXPECT_TRUE(COleDateTime(-2.5) < COleDateTime(-1.25));

    // Equality allows for rounding: 0.4 of a second apart still counts as equal, 0.6 does not.
    const double second = 1.0 / 86400;
    EXPECT_TRUE(COleDateTime(10.0) == COleDateTime(10.0 + 0.4 * second));
    EXPECT_FALSE(COleDateTime(10.0) == COleDateTime(10.0 + 0.6 * second));

    COleDateTime invalid(10.0);
    invalid.SetDate(2003, 2, 29);
    EXPECT_FALSE(invalid < COleDateTime(20.0));
    EXPECT_FALSE(invalid == COleDateTime(10.0));
}

TEST(COleDateTimeTest, Spans)
{
    const COleDateTimeSpan dayAndHalf(1, 12, 0, 0);
    EXPECT_DOUBLE_EQ(dayAndHalf.GetTotalHours(), 36);

    // The parts of a span are cut towards zero and share its sign: -1.5 days is -1 day and -12
    // hours. GetTotalDays drops the fraction too, giving 1 for 1.5.
    const COleDateTimeSpan negative(-1.5);
    EXPECT_EQ(negative.GetDays(), -1);
    EXPECT_EQ(negative.GetHours(), -12);
    EXPECT_DOUBLE_EQ(negative.GetTotalHours(), -36);
    EXPECT_DOUBLE_EQ((-negative).GetTotalDays(), 1);
    EXPECT_EQ(COleDateTimeSpan(0, 0, -90, 0).GetMinutes(), -30);

    EXPECT_EQ(COleDateTimeSpan(4000000.0).GetStatus(), COleDateTimeSpan::invalid);
    EXPECT_EQ(COleDateTimeSpan(3615897.0).GetStatus(), COleDateTimeSpan::valid);

    COleDateTimeSpan invalid(4000000.0);
    EXPECT_EQ((dayAndHalf + invalid).GetStatus(), COleDateTimeSpan::invalid);
    // A null operand makes the result null, even when the other operand is invalid.
    COleDateTimeSpan null;
    null.SetStatus(COleDateTimeSpan::null);
    EXPECT_EQ((dayAndHalf + null).GetStatus(), COleDateTimeSpan::null);
    EXPECT_EQ((invalid - null).GetStatus(), COleDateTimeSpan::null);
    // Each operand is in range; only the sum, 4000000 days, is past the limit, so += has to check
    // its result.
    COleDateTimeSpan sum(3000000.0);
    sum += COleDateTimeSpan(1000000.0);
    EXPECT_EQ(sum.GetStatus(), COleDateTimeSpan::invalid);

    EXPECT_TRUE(negative < dayAndHalf);
    EXPECT_FALSE(invalid > dayAndHalf);
}

// Totals of long spans overflowed 32 bits.
TEST(COleDateTimeTest, TotalSecondsOfLongSpans)
{
    // 100000 * 86400 = 8640000000, about twice the range of an unsigned 32-bit number.
    const COleDateTimeSpan span(100000.0);
    EXPECT_DOUBLE_EQ(span.GetTotalSeconds(), 8640000000.0);
    EXPECT_DOUBLE_EQ((-span).GetTotalSeconds(), -8640000000.0);
}

} // namespace

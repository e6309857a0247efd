/*
 * Converts between calendar fields and a day count held in a double, and builds date and span
 * arithmetic on it. The whole part counts days from 1899-12-30 and the fraction is the time of
 * day, which counts away from zero before that day too. Such numbers are therefore not in time
 * order below zero, so ordering and arithmetic first pass through DoubleFromDate, and sums return
 * through DateFromDouble. Setters go through SystemTimeToVariantTime and getters through
 * VariantTimeToSystemTime. Each object carries a status beside its number, and comparisons look at
 * it first.
 */
#include "COleDateTime.h"

#include <climits>
#include <cmath>
#include <ctime>

// Days of a common year before each month ends, so neighbours differ by a month's length: February
// is 59 - 31 = 28. Leap days are added by the code that uses the table.
const int MonthDays[13] = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365 };

namespace {

constexpr double kMinDate = -657434.0; // 0100-01-01
constexpr double kMaxDate = 2958465.0; // 9999-12-31
constexpr double kMaxSpan = 3615897.0;
// Half a second as a float, the tolerance of equality.
constexpr double kEqualityTolerance = 5.787037025584141e-6;
// Day 0 (1899-12-30) counted from 1970-01-01.
constexpr long kDaysBefore1970 = 25569;

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Proleptic Gregorian date of a day count from 1970-01-01.
void civilFromDays(long days, int& year, int& month, int& day)
{
    // Moves the origin to 1 March of year 0. With years starting in March the leap day falls last
    // and does not disturb the month lengths before it.
    days += 719468;
    // An era is 400 years, or 146097 days. Negative counts are shifted first, because integer
    // division would round them toward zero rather than down.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365. Day 0 of 1970 is day 135080 of its era:
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month 0 is March. For 1 January 1970 the day of the year is 306, giving month index 10,
    // which the lines below turn into January, day 1.
    const long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the March-based year before, so they get one more: 369 + 1600
    // + 1 = 1970.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Truncation toward zero that stays defined for any double.
int truncateToInt(double value)
{
    // Only NaN differs from itself.
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

// Returns 1 on success. On 0 the output is left untouched, which lets callers pass their own
// member directly.
INT SystemTimeToVariantTime(_SYSTEMTIME* systemTime, double* variantTime)
{
    if (!systemTime || !variantTime)
        return 0;
    const int year = systemTime->wYear;
    const int month = systemTime->wMonth;
    const int day = systemTime->wDay;
    if (year > 9999 || month < 1 || month > 12 || systemTime->wHour > 23 || systemTime->wMinute > 59
        || systemTime->wSecond > 59)
        return 0;
    const bool leap = isLeapYear(year);
    const int monthLength = MonthDays[month] - MonthDays[month - 1] + (leap && month == 2 ? 1 : 0);
    if (day < 1 || day > monthLength)
        return 0;

    // Counts days with the leap day of the given year already included by year / 4 and its
    // corrections.
    long dayNumber = 365L * year + year / 4 - year / 100 + year / 400 + MonthDays[month - 1] + day;
    // In January and February that leap day has not come yet, so it is taken out again.
    if (leap && month <= 2)
        --dayNumber;
    // Makes 1899-12-30 day 0: 693135 + 474 - 18 + 4 + 334 + 30 = 693959.
    dayNumber -= 693959;
    // The time is subtracted on negative days so that it grows away from zero: 06:00 on 1899-12-29
    // is -1.25, not -0.75.
    const double fraction
        = (systemTime->wHour * 3600.0 + systemTime->wMinute * 60.0 + systemTime->wSecond) / 86400.0;
    *variantTime = dayNumber < 0 ? dayNumber - fraction : dayNumber + fraction;
    return 1;
}

INT VariantTimeToSystemTime(double variantTime, _SYSTEMTIME* systemTime)
{
    if (!systemTime)
        return 0;
    // Half a second is added away from zero, since the steps below truncate. Without it a time
    // stored a hair under 06:00:00 would read as 05:59:59.
    const double rounded = variantTime > 0 ? variantTime + COleDateTimeSpan::OLE_DATETIME_HALFSECOND
                                           : variantTime - COleDateTimeSpan::OLE_DATETIME_HALFSECOND;
    // The first and the last day count whole, up to their last second; the
    // day is what the rounded value falls into (NaN fails here too).
    if (!(rounded > kMinDate - 1.0 && rounded < kMaxDate + 1.0))
        return 0;
    // Truncation toward zero finds the day on both sides of zero: -1.25 gives day -1, and its
    // magnitude leaves 0.25, or 21600 seconds, which is 06:00.
    const long dayNumber = static_cast<long>(rounded);
    int year, month, day;
    civilFromDays(dayNumber - kDaysBefore1970, year, month, day);
    const double magnitude = std::fabs(rounded);
    const long seconds = static_cast<long>((magnitude - std::floor(magnitude)) * 86400.0);

    systemTime->wYear = static_cast<WORD>(year);
    systemTime->wMonth = static_cast<WORD>(month);
    // 0 is Sunday. Day 0 was a Saturday, and 693958 % 7 = 6; the large offset also keeps the sum
    // positive for the earliest dates.
    systemTime->wDayOfWeek = static_cast<WORD>((dayNumber + 693958) % 7);
    systemTime->wDay = static_cast<WORD>(day);
    systemTime->wHour = static_cast<WORD>(seconds / 3600);
    systemTime->wMinute = static_cast<WORD>(seconds / 60 % 60);
    systemTime->wSecond = static_cast<WORD>(seconds % 60);
    return 1;
}

// ---- COleDateTimeSpan

COleDateTimeSpan::COleDateTimeSpan(double days)
    : m_span(days)
    , m_status(valid)
{
    CheckRange();
}

COleDateTimeSpan::COleDateTimeSpan(int days, int hours, int minutes, int seconds)
{
    SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(int days, int hours, int minutes, int seconds)
{
    // The parts may have any sign or size; they simply add up, so 36 hours make 1.5 days.
    m_span = hours / 24.0 + days + minutes / 1440.0 + seconds / 86400.0;
    m_status = valid;
    CheckRange();
}

COleDateTimeSpan& COleDateTimeSpan::operator=(double days)
{
    m_span = days;
    m_status = valid;
    CheckRange();
    return *this;
}

// Only ever turns the status to invalid, so callers set it to valid first.
void COleDateTimeSpan::CheckRange()
{
    if (m_span < -kMaxSpan || m_span > kMaxSpan)
        m_status = invalid;
}

double COleDateTimeSpan::roundedTotal(double factor) const
{
    const double rounded = m_span >= 0 ? m_span + OLE_DATETIME_HALFSECOND : m_span - OLE_DATETIME_HALFSECOND;
    // Truncated in double: the seconds of long spans do not fit 32 bits.
    return std::trunc(rounded * factor);
}

double COleDateTimeSpan::GetTotalDays() const
{
    return roundedTotal(1);
}

double COleDateTimeSpan::GetTotalHours() const
{
    return roundedTotal(24);
}

double COleDateTimeSpan::GetTotalMinutes() const
{
    return roundedTotal(1440);
}

double COleDateTimeSpan::GetTotalSeconds() const
{
    return roundedTotal(86400);
}

int COleDateTimeSpan::GetDays() const
{
    return truncateToInt(m_span);
}

int COleDateTimeSpan::GetHours() const
{
    // fmod keeps the sign, so a span of -1.25 days has -30 hours in total and -6 here.
    return static_cast<int>(std::fmod(GetTotalHours(), 24));
}

int COleDateTimeSpan::GetMinutes() const
{
    return static_cast<int>(std::fmod(GetTotalMinutes(), 60));
}

int COleDateTimeSpan::GetSeconds() const
{
    return static_cast<int>(std::fmod(GetTotalSeconds(), 60));
}

bool COleDateTimeSpan::operator==(const COleDateTimeSpan& other) const
{
    if (m_status != other.m_status)
        return false;
    if (m_status == valid)
        return std::fabs(m_span - other.m_span) < kEqualityTolerance;
    // Two null spans are equal; two invalid ones are not.
    return m_status == null;
}

bool COleDateTimeSpan::operator<(const COleDateTimeSpan& other) const
{
    // A span that is null or invalid is neither less nor greater than another.
    return m_status == valid && other.m_status == valid && m_span < other.m_span;
}

bool COleDateTimeSpan::operator>(const COleDateTimeSpan& other) const
{
    return m_status == valid && other.m_status == valid && m_span > other.m_span;
}

COleDateTimeSpan COleDateTimeSpan::operator-() const
{
    return COleDateTimeSpan(-m_span);
}

// Null outweighs invalid, and either outweighs a number. A valid sum is assigned as a double,
// which runs the range check, so two large spans can add up to an invalid one.
COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const
{
    COleDateTimeSpan result;
    if (m_status == null || other.m_status == null)
        result.m_status = null;
    else if (m_status == invalid || other.m_status == invalid)
        result.m_status = invalid;
    else
        result = m_span + other.m_span;
    return result;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const
{
    COleDateTimeSpan result;
    if (m_status == null || other.m_status == null)
        result.m_status = null;
    else if (m_status == invalid || other.m_status == invalid)
        result.m_status = invalid;
    else
        result = m_span - other.m_span;
    return result;
}

// Built on operator+, so the same status rules and range check apply.
COleDateTimeSpan& COleDateTimeSpan::operator+=(const COleDateTimeSpan& other)
{
    *this = *this + other;
    return *this;
}

COleDateTimeSpan& COleDateTimeSpan::operator-=(const COleDateTimeSpan& other)
{
    *this = *this - other;
    return *this;
}

// ---- COleDateTime

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
    : COleDateTime()
{
    SetDateTime(year, month, day, hour, minute, second);
}

// Marked valid without a range check: a number outside the calendar's range shows only when it is
// split into fields, which then read -1.
COleDateTime& COleDateTime::operator=(double days)
{
    m_dt = days;
    m_status = valid;
    return *this;
}

COleDateTime& COleDateTime::operator=(const _SYSTEMTIME& systemTime)
{
    // The conversion takes a pointer to non-const, hence the copy.
    _SYSTEMTIME copy = systemTime;
    m_status = SystemTimeToVariantTime(&copy, &m_dt) ? valid : invalid;
    return *this;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // Out-of-range values (negative ones too) fail the range checks.
    auto word = [](int value) { return static_cast<WORD>(value < 0 || value > 0xFFFF ? 0xFFFF : value); };
    _SYSTEMTIME time = {};
    time.wYear = word(year);
    time.wMonth = word(month);
    time.wDay = word(day);
    time.wHour = word(hour);
    time.wMinute = word(minute);
    time.wSecond = word(second);
    // If the fields are refused, m_dt keeps its earlier number and only the status tells.
    m_status = SystemTimeToVariantTime(&time, &m_dt) ? valid : invalid;
    return m_status;
}

int COleDateTime::SetDate(int year, int month, int day)
{
    return SetDateTime(year, month, day, 0, 0, 0);
}

int COleDateTime::SetTime(int hour, int minute, int second)
{
    // Replaces the date too: on day 0 the number is the time alone, so 18:00 is stored as 0.75.
    return SetDateTime(1899, 12, 30, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    const time_t now = ::time(nullptr);
    struct tm broken;
    if (!::localtime_r(&now, &broken)) {
        COleDateTime result;
        result.m_status = invalid;
        return result;
    }
    // The tm structure counts years from 1900 and months from 0.
    return COleDateTime(broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour,
        broken.tm_min, broken.tm_sec);
}

bool COleDateTime::GetAsSystemTime(_SYSTEMTIME& systemTime) const
{
    return m_status == valid && VariantTimeToSystemTime(m_dt, &systemTime);
}

// Shared by the field getters: each call converts the whole date and picks one member, or gives -1
// if the date is not valid or out of range.
int COleDateTime::field(WORD _SYSTEMTIME::*member) const
{
    _SYSTEMTIME time = {};
    return GetAsSystemTime(time) ? time.*member : -1;
}

int COleDateTime::GetYear() const
{
    return field(&_SYSTEMTIME::wYear);
}

int COleDateTime::GetMonth() const
{
    return field(&_SYSTEMTIME::wMonth);
}

int COleDateTime::GetDay() const
{
    return field(&_SYSTEMTIME::wDay);
}

int COleDateTime::GetHour() const
{
    return field(&_SYSTEMTIME::wHour);
}

int COleDateTime::GetMinute() const
{
    return field(&_SYSTEMTIME::wMinute);
}

int COleDateTime::GetSecond() const
{
    return field(&_SYSTEMTIME::wSecond);
}

int COleDateTime::GetDayOfWeek() const
{
    const int day = field(&_SYSTEMTIME::wDayOfWeek);
    // Shifts the range to 1 for Sunday through 7 for Saturday, keeping -1 for failure.
    return day < 0 ? -1 : day + 1;
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    if (m_status != other.m_status)
        return false;
    if (m_status == valid)
        return std::fabs(m_dt - other.m_dt) < kEqualityTolerance;
    return m_status == null;
}

bool COleDateTime::operator<(const COleDateTime& other) const
{
    // Raw numbers would order times within a negative day backwards: -1.25 is 06:00 and -1.75 is
    // 18:00 of the same day. They convert to -0.75 and -0.25, which compare rightly.
    return m_status == valid && other.m_status == valid && DoubleFromDate(m_dt) < DoubleFromDate(other.m_dt);
}

bool COleDateTime::operator>(const COleDateTime& other) const
{
    return m_status == valid && other.m_status == valid && DoubleFromDate(m_dt) > DoubleFromDate(other.m_dt);
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    // Adding to the raw number would go wrong before day 0. For -1.25 plus half a day, -0.75 + 0.5
    // = -0.25 converts back to -1.75, which is 18:00 on the same day.
    return COleDateTime(DateFromDouble(DoubleFromDate(m_dt) + span.m_span));
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const
{
    return COleDateTime(DateFromDouble(DoubleFromDate(m_dt) - span.m_span));
}

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& span)
{
    m_dt = DateFromDouble(DoubleFromDate(m_dt) + span.m_span);
    return *this;
}

COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan& span)
{
    m_dt = DateFromDouble(DoubleFromDate(m_dt) - span.m_span);
    return *this;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const
{
    // From 0.25 back to -1.25 is 0.25 + 0.75 = 1 day, where the raw numbers would give 1.5.
    return COleDateTimeSpan(DoubleFromDate(m_dt) - DoubleFromDate(other.m_dt));
}

double COleDateTime::DoubleFromDate(double date)
{
    if (date >= 0)
        return date;
    const double whole = std::ceil(date);
    return whole - (date - whole);
}

// Undoes DoubleFromDate: -0.75 has the floor -1 and becomes -1 - 0.25 = -1.25.
double COleDateTime::DateFromDouble(double value)
{
    if (value >= 0)
        return value;
    const double whole = std::floor(value);
    return whole + (whole - value);
}

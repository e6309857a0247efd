#pragma once

// OLE automation dates: days since 1899-12-30 00:00 as a double, with the
// fraction counting forward from midnight also before that day (so
// 1899-12-29 06:00 is -1.25). Arithmetic goes through a linear form in which
// the values below 0 are mirrored within their day.

#include "Win32Time.h"
#include "WinTypes.h"

// Cumulative days before each month of a common year.
extern const int MonthDays[13];

// 1 and the day count, or 0 for an out-of-range field.
INT SystemTimeToVariantTime(_SYSTEMTIME* systemTime, double* variantTime);
// 1, or 0 outside 0100-01-01 .. 9999-12-31; rounds to the nearest second and
// leaves the milliseconds alone.
INT VariantTimeToSystemTime(double variantTime, _SYSTEMTIME* systemTime);

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    static constexpr double OLE_DATETIME_HALFSECOND = 0.5 / 86400.0;

    COleDateTimeSpan()
        : m_span(0)
        , m_status(valid)
    {
    }
    COleDateTimeSpan(double days);
    COleDateTimeSpan(int days, int hours, int minutes, int seconds);

    void SetDateTimeSpan(int days, int hours, int minutes, int seconds);
    COleDateTimeSpan& operator=(double days);
    void CheckRange();

    void SetStatus(DateTimeSpanStatus status) { m_status = status; }
    DateTimeSpanStatus GetStatus() const { return m_status; }
    operator double() const { return m_span; }

    // Rounded to the nearest second, then truncated toward zero.
    double GetTotalDays() const;
    double GetTotalHours() const;
    double GetTotalMinutes() const;
    double GetTotalSeconds() const;
    int GetDays() const;
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    bool operator==(const COleDateTimeSpan& other) const;
    bool operator!=(const COleDateTimeSpan& other) const { return !(*this == other); }
    bool operator<(const COleDateTimeSpan& other) const;
    bool operator>(const COleDateTimeSpan& other) const;
    bool operator<=(const COleDateTimeSpan& other) const { return *this < other || *this == other; }
    bool operator>=(const COleDateTimeSpan& other) const { return *this > other || *this == other; }

    COleDateTimeSpan operator-() const;
    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& other);
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& other);

    double m_span;
    DateTimeSpanStatus m_status;

private:
    double roundedTotal(double factor) const;
};

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime()
        : m_dt(0)
        , m_status(valid)
    {
    }
    COleDateTime(double days)
        : m_dt(days)
        , m_status(valid)
    {
    }
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    COleDateTime& operator=(double days);
    COleDateTime& operator=(const _SYSTEMTIME& systemTime);
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day);
    int SetTime(int hour, int minute, int second);

    // Local time now, whole seconds.
    static COleDateTime GetCurrentTime();

    int GetStatus() const { return m_status; }
    operator double() const { return m_dt; }
    bool GetAsSystemTime(_SYSTEMTIME& systemTime) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 for Sunday to 7 for Saturday, -1 on failure.
    int GetDayOfWeek() const;

    bool operator==(const COleDateTime& other) const;
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const;
    bool operator>(const COleDateTime& other) const;
    bool operator<=(const COleDateTime& other) const { return *this < other || *this == other; }
    bool operator>=(const COleDateTime& other) const { return *this > other || *this == other; }

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span);
    COleDateTime& operator-=(const COleDateTimeSpan& span);
    COleDateTimeSpan operator-(const COleDateTime& other) const;

    static double DoubleFromDate(double date);
    static double DateFromDouble(double value);

    double m_dt;
    int m_status;

private:
    int field(WORD _SYSTEMTIME::*member) const;
};

/*
 * Checks how GetTimeFormat and GetDateFormat turn a _SYSTEMTIME into text by a picture string.
 * Callers use them in two steps: a call without a buffer returns the length, and a second call
 * fills a buffer of that length. The length leaves out a terminating null, which the tests rely on
 * throughout. Fixed times keep the expected text independent of the clock; with a null time the
 * tests can merely bound the length.
 */
#include "Win32TimeFormat.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <string>

namespace {

_SYSTEMTIME makeTime(WORD hour, WORD minute, WORD year = 2021, WORD month = 3, WORD day = 3)
{
    _SYSTEMTIME time {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    return time;
}

// Asks for the length, then copies into a buffer of exactly that size.
std::wstring formatTime(const _SYSTEMTIME& time, const wchar_t* picture)
{
    const int length = GetTimeFormat(0, 0, &time, picture, nullptr, 0);
    std::wstring text(length, L'\0');
    EXPECT_EQ(GetTimeFormat(0, 0, &time, picture, text.data(), length), length);
    return text;
}

} // namespace

TEST(Win32TimeFormatTest, TimePictures)
{
    struct Case {
        WORD hour, minute;
        const wchar_t* picture;
        const wchar_t* text;
    };
    // A null picture gives the 12-hour clock without a leading zero, so hour 21 becomes 21 - 12 =
    // 9 with PM.
    const Case cases[] = {
        { 21, 5, nullptr, L"9:05 PM" }, { 21, 5, L"HH:mm", L"21:05" }, { 9, 5, L"hh:mm tt", L"09:05 AM" },
        { 21, 5, L"hh:mm tt", L"09:05 PM" },
        { 9, 5, L"H:mm t", L"9:05 A" }, // one letter of the marker, not the whole marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        EXPECT_EQ(formatTime(makeTime(c.hour, c.minute), c.picture), c.text);
    }
}

TEST(Win32TimeFormatTest, LengthsAndCopiesWithoutTerminator)
{
    const _SYSTEMTIME time = makeTime(21, 5);
    EXPECT_EQ(GetTimeFormat(0, 0, &time, nullptr, nullptr, 0), 7);

    // One element more than the seven characters of "9:05 PM", so the last '#' shows that no
    // terminator was written.
    wchar_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_EQ(GetTimeFormat(0, 0, &time, nullptr, buffer, 7), 7);
    EXPECT_EQ(std::wstring(buffer, 8), L"9:05 PM#");

    // Too small a buffer is left alone; the result is still the length.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    EXPECT_EQ(GetTimeFormat(0, 0, &time, nullptr, buffer, 6), 7);
    EXPECT_EQ(GetTimeFormat(0, 0, &time, nullptr, buffer, 0), 7);
    EXPECT_EQ(std::wstring(buffer, 8), L"########");

    // Now: some text of the same shape.
    EXPECT_GE(GetTimeFormat(0, 0, nullptr, nullptr, nullptr, 0), 7);
}

TEST(Win32TimeFormatTest, DatePictures)
{
    const _SYSTEMTIME time = makeTime(10, 0, 2021, 3, 3);
    const int length = GetDateFormat(0, 0, &time, L"MMM d", nullptr, 0);
    std::wstring text(length, L'\0');
    EXPECT_EQ(GetDateFormat(0, 0, &time, L"MMM d", text.data(), length), length);
    // The month name depends on the system locale, so the expected text is built from QLocale
    // instead of a literal.
    EXPECT_EQ(QString::fromStdWString(text), QLocale::system().monthName(3, QLocale::ShortFormat) + " 3");

    std::wstring iso(10, L'\0');
    EXPECT_EQ(GetDateFormat(0, 0, &time, L"yyyy-MM-dd", iso.data(), 10), 10);
    EXPECT_EQ(iso, L"2021-03-03");

    EXPECT_GT(GetDateFormat(0, 0, &time, nullptr, nullptr, 0), 0);
    EXPECT_GT(GetDateFormat(0, 0, nullptr, nullptr, nullptr, 0), 0);
}

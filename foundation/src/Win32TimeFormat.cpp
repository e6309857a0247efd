/*
 * Formats a time or date with Qt behind Win32 call signatures; the locale and flags arguments are
 * ignored. fromWide turns the picture into a QString, Qt produces the text, and copyOut hands it
 * back as wide characters. A null time means the current moment.
 */
#include "Win32TimeFormat.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVector>

namespace {

QString fromWide(LPCWSTR text)
{
    // The cast needs a four-byte wchar_t, and the text must end in a zero because no length is
    // passed.
    return QString::fromUcs4(reinterpret_cast<const uint*>(text));
}

// The length comes back whether or not anything was copied, so a null destination or a size of 0
// just measures: "2:05 PM" gives 7.
int copyOut(const QString& text, LPWSTR destination, int size)
{
    const QVector<uint> characters = text.toUcs4();
    const int length = characters.size();
    if (destination && size != 0 && size >= length) {
        for (int i = 0; i < length; ++i)
            destination[i] = static_cast<wchar_t>(characters[i]);
    }
    return length;
}

} // namespace

int GetTimeFormat(LCID, DWORD, const _SYSTEMTIME* time, LPCWSTR picture, LPWSTR destination, int size)
{
    const QTime when = time ? QTime(time->wHour, time->wMinute, time->wSecond) : QTime::currentTime();

    QString text;
    if (!picture) {
        text = when.toString(QStringLiteral("h:mm AP"));
    } else {
        QString format = fromWide(picture);
        // Qt counts h from 0 to 23 unless the format has an AM/PM marker, so at 14:05 "HH:mm"
        // still gives "14:05".
        format.replace(QLatin1Char('H'), QLatin1Char('h'));
        // The double marker has to go first, or the single "t" step below would replace each half
        // of it separately.
        if (format.contains(QLatin1String("tt")))
            format.replace(QLatin1String("tt"), QLatin1String("AP"));
        // A single "t" is the first letter of the marker; quoted, since a bare
        // "A" would be the whole marker to Qt.
        const bool morning = when.toString(QStringLiteral("AP")) == QLatin1String("AM");
        format.replace(QLatin1Char('t'), morning ? QLatin1String("'A'") : QLatin1String("'P'"));
        text = when.toString(format);
    }
    return copyOut(text, destination, size);
}

int GetDateFormat(LCID, DWORD, const _SYSTEMTIME* time, LPCWSTR picture, LPWSTR destination, int size)
{
    const QDateTime when = time ? QDateTime(QDate(time->wYear, time->wMonth, time->wDay),
                               QTime(time->wHour, time->wMinute, time->wSecond), Qt::LocalTime)
                                : QDateTime::currentDateTime();
    // Qt::SystemLocaleDate, without the deprecated enumerator.
    const QString text
        = picture ? when.toString(fromWide(picture)) : QLocale::system().toString(when, QLocale::ShortFormat);
    return copyOut(text, destination, size);
}

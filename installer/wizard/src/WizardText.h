#pragma once

#include "CAtlString.h"

#include <QFont>
#include <QString>

inline QString toQString(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString());
}

inline QFont boldFont()
{
    QFont font;
    font.setWeight(75);
    return font;
}

// The text between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: laid
// out in its own direction, so that right to left "6.0 KB" and "Total to
// add:" keep their order instead of taking the window's. For showing only;
// stored and compared texts stay as they are.
inline QString shownAsWritten(const QString& text)
{
    static const QChar first(0x2068);
    static const QChar pop(0x2069);
    if (text.isEmpty() || (text.startsWith(first) && text.endsWith(pop)))
        return text;
    return first + text + pop;
}

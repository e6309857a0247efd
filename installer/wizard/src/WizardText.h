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

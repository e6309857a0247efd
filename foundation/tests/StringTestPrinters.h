#pragma once

// Readable failure messages for the string types in GoogleTest assertions.

#include "CAtlString.h"

#include <QString>
#include <ostream>

inline void PrintTo(const CAtlString& s, std::ostream* os)
{
    *os << '"' << QString(s).toStdString() << "\" (length " << s.GetLength() << ')';
}

inline void PrintTo(const CAtlStringA& s, std::ostream* os)
{
    *os << '"' << s.GetString() << "\" (length " << s.GetLength() << ')';
}

#pragma once

// UTF-8 forms of the zip kit's wide paths, for the C library.

#include "ZipTypes.h"

#include <string>

namespace ZipInternal {

// Encodes wide text as UTF-8; code points that are not characters become U+FFFD.
std::string toUtf8(const wchar_t* text);
inline std::string toUtf8(const CZipString& text)
{
    return toUtf8(text.GetString());
}
CZipString fromUtf8(const char* text);

} // namespace ZipInternal

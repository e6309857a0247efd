#pragma once

// UTF-8 forms of the zip kit's wide paths, for the C library.

#include "ZipTypes.h"

#include <string>

namespace ZipInternal {

// Encodes wide text as UTF-8; U+DC80..U+DCFF become the bytes of a name that
// is not UTF-8 (see MakeFileSystemStringFromPath), other code points that
// are not characters become U+FFFD.
std::string toUtf8(const wchar_t* text);
inline std::string toUtf8(const CZipString& text)
{
    return toUtf8(text.GetString());
}
// Decodes UTF-8 without loss: bytes that are not UTF-8 become U+DC80..U+DCFF.
CZipString fromUtf8(const char* text);

} // namespace ZipInternal

#include "CFlashCommandText.h"

#include "CTiXmlParseGuard.h"
#include "PathNameFunctions.h"
#include "UnicodeConversion.h"

#include <cstdint>
#include <cwchar>
#include <tinyxml.h>

TiXmlElement* CFlashCommandText::Parse(const CAtlString& text, TiXmlDocument& document)
{
    document.Clear();
    const int length = text.GetLength();
    // Every character takes at least one byte: too long before encoding.
    if (length <= 0 || size_t(length) > MaxBytes)
        return nullptr;
    // A NUL is no XML character, and the conversions would stop there and
    // parse a shorter command than the one sent.
    if (std::wcslen(text.GetString()) != size_t(length))
        return nullptr;
    const int bytes = MultiByteLength(text.GetString());
    if (bytes <= 0 || size_t(bytes) > MaxBytes)
        return nullptr;
    const CAtlStringA utf8 = MakeUTF8StringFromUnicodeString(text);
    if (utf8.GetLength() != bytes)
        return nullptr;

    CTiXmlParseGuard guard(false);
    TiXmlElement* first = guard.Parse(document, utf8) ? document.FirstChildElement() : nullptr;
    // Nothing half read stays behind.
    if (!first)
        document.Clear();
    return first;
}

bool CFlashCommandText::FitsLimit(const CAtlString& text)
{
    const int length = text.GetLength();
    if (size_t(length) > MaxBytes)
        return false;
    const wchar_t* characters = text.GetString();
    size_t bytes = 0;
    for (int i = 0; i < length; ++i) {
        const uint32_t c = uint32_t(characters[i]);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    return bytes <= MaxBytes;
}

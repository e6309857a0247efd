#pragma once

// Wide text made safe to put between quotes or tags of XML written by hand.

#include "CAtlString.h"
#include "CAtlStringA.h"

#include <cstddef>
#include <cstdint>

// Whether XML 1.0 can carry the character at all, even as a reference: tab,
// LF, CR and U+0020..U+10FFFF without the surrogates, U+FFFE and U+FFFF.
// Every writer replaces any other with U+FFFD; one would leave the whole
// document unreadable.
inline bool IsXmlCharacter(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The text with & < > " ' as the five predefined entities, tab, line feed
// and carriage return as character references and every other character
// IsXmlCharacter refuses (NUL, lone surrogates, U+FFFE) as U+FFFD, over its
// whole length, as the XML writer (IORVANXMLWriter.h) writes attributes. A
// UTF-16 surrogate pair that reached wide text whole is its one character.
// Everything else, non-ASCII included, is kept as it is.
CAtlString XmlEscape(const CAtlString& text);

// XmlEscape in two steps, for output built into one buffer of its exact
// length: how many units the escaped text takes, and the escaped text
// written at out (that many units), answering its end.
size_t XmlEscapedLength(const wchar_t* text, size_t length);
wchar_t* XmlEscapeInto(wchar_t* out, const wchar_t* text, size_t length);

// The same for UTF-8 text, as the XML writer writes attribute values: bytes
// that are no character XML carries (invalid UTF-8, an encoded surrogate,
// U+FFFE) become one U+FFFD per sequence. For XML built by hand.
CAtlStringA XmlEscapeUtf8(const char* text);

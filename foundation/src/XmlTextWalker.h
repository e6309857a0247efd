#pragma once

// The one walk over UTF-8 text that XML escaping takes: the writer
// (IORVANXMLWriter.cpp) streams its pieces, XmlEscapeUtf8 (XmlEscape.cpp)
// joins them.

#include "WinTypes.h"
#include "XmlEscape.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xmltext {

inline constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Where text goes: what it must be escaped for.
enum class Place { Attribute, Contents, CData };

// What an escaped ASCII byte is written as, or null for the byte itself. A
// reader turns a raw line break or tab inside an attribute into a space, so
// there they go as character references; a control character XML cannot
// carry at all would leave the whole file unreadable, so it becomes U+FFFD.
// A CDATA section takes markup as it is. XmlEscape (XmlEscape.h) applies
// the same rule to wide text.
inline const char* escapeFor(char c, Place place)
{
    if (place != Place::CData) {
        switch (c) {
        case '"':
            return "&quot;";
        case '&':
            return "&amp;";
        case '\'':
            return "&apos;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            break;
        }
    }
    switch (c) {
    case '\t':
        return place == Place::Attribute ? "&#9;" : nullptr;
    case '\n':
        return place == Place::Attribute ? "&#10;" : nullptr;
    case '\r':
        return place == Place::Attribute ? "&#13;" : nullptr;
    default:
        return static_cast<unsigned char>(c) < 0x20 ? kReplacement : nullptr;
    }
}

// The bytes of the UTF-8 sequence at text (a lead byte of 0x80 or more) and
// whether they are one character XML carries. A sequence cut short spans
// the bytes before the first that does not continue it (the NUL included),
// so the text goes on from there; an overlong form, a surrogate, a value
// beyond U+10FFFF, U+FFFE and U+FFFF span their whole sequence.
inline size_t sequenceAt(const unsigned char* text, bool& carried)
{
    carried = false;
    const unsigned char lead = text[0];
    size_t length = 0;
    uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 1; // a continuation byte, C0, C1 or F5..FF: never a lead
    }
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return i;
        value = (value << 6) | (text[i] & 0x3F);
    }
    static const uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    carried = value >= smallest[length] && IsXmlCharacter(value);
    return length;
}

// Hands the text to write(data, length) in pieces: runs that go out as they
// are, and the escape of each byte or sequence that needs one. Bytes that
// are no character XML carries go as one U+FFFD per sequence.
template <typename Write> HRESULT write(const char* text, Place place, Write write)
{
    // Nothing more is written after a piece that failed.
    HRESULT hr = S_OK;
    const char* run = text;
    for (const char* p = text; *p;) {
        const char* entity = nullptr;
        size_t length = 1;
        if (static_cast<unsigned char>(*p) < 0x80) {
            entity = escapeFor(*p, place);
        } else {
            bool carried = false;
            length = sequenceAt(reinterpret_cast<const unsigned char*>(p), carried);
            if (!carried)
                entity = kReplacement;
        }
        if (entity) {
            if (p > run && FAILED(hr = write(run, static_cast<size_t>(p - run))))
                return hr;
            if (FAILED(hr = write(entity, std::strlen(entity))))
                return hr;
            run = p + length;
        }
        p += length;
    }
    const size_t rest = std::strlen(run);
    if (rest || run == text)
        hr = write(run, rest);
    return hr;
}

} // namespace xmltext

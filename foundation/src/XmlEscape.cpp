/*
 * Escapes text for XML, covering markup characters, line breaks, tabs and characters XML cannot
 * carry. For wide text XmlEscapeEntity decides what each position becomes, and the three wide
 * functions differ in how they collect the pieces. XmlEscapedLength and XmlEscapeInto are a
 * measure-then-write pair and must keep making the same decisions. UTF-8 text takes the separate
 * walk in xmltext::write.
 */
#include "XmlEscape.h"

#include "XmlTextWalker.h"

#include <cwchar>

namespace {

const wchar_t kXmlEscapeReplacement[] = L"\xFFFD";

// What the character at text[i] is written as, or null for itself; *used is
// how many units it took (two for a surrogate pair).
const wchar_t* XmlEscapeEntity(const wchar_t* text, size_t i, size_t length, int* used, wchar_t* pair)
{
    *used = 1;
    const wchar_t c = text[i];
    switch (c) {
    case L'&':
        return L"&amp;";
    case L'<':
        return L"&lt;";
    case L'>':
        return L"&gt;";
    case L'"':
        return L"&quot;";
    case L'\'':
        return L"&apos;";
    // As the XML writer writes them: a reader keeps these only as
    // references.
    case L'\t':
        return L"&#9;";
    case L'\n':
        return L"&#10;";
    case L'\r':
        return L"&#13;";
    default:
        break;
    }
    const uint32_t code = uint32_t(c);
    if (IsXmlCharacter(code))
        return nullptr;
    // The bound on i + 1 keeps the look-ahead inside the text; a high surrogate at the very end
    // becomes the replacement.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length) {
        const uint32_t low = uint32_t(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            *used = 2;
            // Joins the halves into one code point, which needs a wchar_t wider than 16 bits: D83D
            // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The result lives in the caller's
            // buffer and is overwritten by the next pair.
            pair[0] = wchar_t(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
            pair[1] = 0;
            return pair;
        }
    }
    return kXmlEscapeReplacement;
}

// Printable ASCII other than the five: itself, without the look-up.
inline bool XmlEscapePlain(wchar_t c)
{
    // This set must stay within what XmlEscapeEntity leaves alone, since XmlEscape does not use
    // the shortcut and would otherwise give different output.
    return c >= 0x20 && c < 0x80 && c != L'&' && c != L'<' && c != L'>' && c != L'"' && c != L'\'';
}

} // namespace

size_t XmlEscapedLength(const wchar_t* text, size_t length)
{
    size_t escaped = 0;
    int used = 1;
    wchar_t pair[2];
    for (size_t i = 0; i < length; i += size_t(used)) {
        if (XmlEscapePlain(text[i])) {
            ++escaped;
            // The shortcut bypasses XmlEscapeEntity, so a 2 left by an earlier pair would skip a
            // character.
            used = 1;
            continue;
        }
        const wchar_t* entity = XmlEscapeEntity(text, i, length, &used, pair);
        escaped += entity ? std::wcslen(entity) : 1;
    }
    return escaped;
}

// Needs room for XmlEscapedLength units. It returns the position after the last one and writes no
// terminator.
wchar_t* XmlEscapeInto(wchar_t* out, const wchar_t* text, size_t length)
{
    int used = 1;
    wchar_t pair[2];
    for (size_t i = 0; i < length; i += size_t(used)) {
        if (XmlEscapePlain(text[i])) {
            *out++ = text[i];
            used = 1;
        } else if (const wchar_t* entity = XmlEscapeEntity(text, i, length, &used, pair)) {
            while (*entity)
                *out++ = *entity++;
        } else {
            *out++ = text[i];
        }
    }
    return out;
}

CAtlString XmlEscape(const CAtlString& text)
{
    const wchar_t* const start = text.GetString();
    const int length = text.GetLength();
    int used = 1;
    wchar_t pair[2];
    int i = 0;
    // Text that needs no escape is returned as it came, without building a new string.
    while (i < length && !XmlEscapeEntity(start, size_t(i), size_t(length), &used, pair))
        ++i;
    if (i == length)
        return text;
    // Runs between the special characters go over in one piece each.
    CAtlString out;
    out.Append(start, i);
    int run = i;
    while (i < length) {
        if (const wchar_t* entity = XmlEscapeEntity(start, size_t(i), size_t(length), &used, pair)) {
            // Flushes the plain run before the entity. In "a<b&c", reaching "&" at 3 appends "b"
            // from run 2, then the entity, and run becomes 4.
            out.Append(start + run, i - run);
            out.Append(entity);
            i += used;
            run = i;
        } else {
            ++i;
        }
    }
    out.Append(start + run, length - run);
    return out;
}

CAtlStringA XmlEscapeUtf8(const char* text)
{
    CAtlStringA out;
    // Null is treated as empty text. The callback reports success each time, so the walk reaches
    // the end and its result needs no check.
    xmltext::write(text ? text : "", xmltext::Place::Attribute, [&out](const char* data, size_t length) {
        out.Append(data, static_cast<int>(length));
        return S_OK;
    });
    return out;
}

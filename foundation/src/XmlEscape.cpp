#include "XmlEscape.h"

namespace {

const wchar_t* XmlEscapeEntity(wchar_t c)
{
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
    // references, and XML carries no other control character at all.
    case L'\t':
        return L"&#9;";
    case L'\n':
        return L"&#10;";
    case L'\r':
        return L"&#13;";
    default:
        return c >= 0 && c < 0x20 ? L"\xFFFD" : nullptr;
    }
}

} // namespace

CAtlString XmlEscape(const CAtlString& text)
{
    const wchar_t* const start = text.GetString();
    const int length = text.GetLength();
    int i = 0;
    while (i < length && !XmlEscapeEntity(start[i]))
        ++i;
    if (i == length)
        return text;
    // Runs between the special characters go over in one piece each.
    CAtlString out;
    out.Append(start, i);
    int run = i;
    for (; i < length; ++i) {
        if (const wchar_t* entity = XmlEscapeEntity(start[i])) {
            out.Append(start + run, i - run);
            out.Append(entity);
            run = i + 1;
        }
    }
    out.Append(start + run, length - run);
    return out;
}

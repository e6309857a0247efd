#include "CTiXmlParseGuard.h"

#include "CCLocaleScope.h"
#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "PathNameFunctions.h"
#include "UnicodeConversion.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <tinyxml.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <vector>

namespace {

// TinyXML reads up to three bytes past a NUL it steps over; a few more
// cost nothing.
constexpr size_t kPadding = 8;

// The scan below walks a text the way TinyXML 2.6's parser does, stepping
// where it steps, so that the depth it finds is the depth TinyXML's
// recursion reaches. Where TinyXML would stop with an error the scan may
// go on: it can then only find more depth, never less. Character classes
// are those of the C locale, which the parse runs in.
// The bytes text reading must stop at: the end of the text, an entity, and
// in UTF-8 the lead bytes TinyXML steps over together with what follows.
struct TextStops {
    explicit TextStops(bool utf8)
    {
        for (unsigned c = 0; c < 256; ++c)
            stop[c] = c == 0 || c == '&' || (utf8 && TiXmlBase::utf8ByteTable[c] != 1);
    }
    bool stop[256];
};

class NestingScan {
public:
    NestingScan(const char* text, bool utf8, int limit)
        : m_p(reinterpret_cast<const unsigned char*>(text))
        , m_utf8(utf8)
        , m_limit(limit)
    {
    }

    int Run();

private:
    using Ptr = const unsigned char*;

    static bool IsSpace(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // TinyXML takes every byte from 127 up for a letter.
    static bool IsAlpha(unsigned c) { return c >= 127 || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
    static bool IsAlphaNum(unsigned c) { return IsAlpha(c) || (c >= '0' && c <= '9'); }
    static bool IsNameChar(unsigned c)
    {
        return IsAlphaNum(c) || c == '_' || c == '-' || c == '.' || c == ':';
    }
    static bool IsHex(unsigned c)
    {
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
    }

    static bool StartsWith(Ptr p, const char* tag)
    {
        while (*tag && *p == static_cast<unsigned char>(*tag)) {
            ++p;
            ++tag;
        }
        return *tag == 0;
    }
    // The tags compared without case are ASCII: a byte from 128 up never
    // matches, whatever the encoding.
    static bool StartsWithNoCase(Ptr p, const char* tag)
    {
        const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
        while (*tag && *p && lower(*p) == lower(static_cast<unsigned char>(*tag))) {
            ++p;
            ++tag;
        }
        return *tag == 0;
    }

    // TinyXML's own table of UTF-8 sequence lengths by lead byte.
    int CharLength(unsigned lead) const { return m_utf8 ? TiXmlBase::utf8ByteTable[lead] : 1; }

    Ptr SkipSpace(Ptr p) const;
    Ptr Entity(Ptr p) const;
    Ptr NextChar(Ptr p) const;
    Ptr ReadText(Ptr p, const char* endTag) const;
    Ptr ReadTextTo(Ptr p, unsigned char end) const;
    Ptr Attribute(Ptr p) const;
    Ptr Declaration(Ptr p) const;
    Ptr StartTag(Ptr p, bool* open) const;
    Ptr EndTag(Ptr p) const;
    static Ptr Comment(Ptr p);
    Ptr CData(Ptr p) const;
    static Ptr Unknown(Ptr p);

    Ptr m_p;
    bool m_utf8;
    int m_limit;
};

// Null when nothing is left, as TinyXML's.
NestingScan::Ptr NestingScan::SkipSpace(Ptr p) const
{
    if (!p || !*p)
        return nullptr;
    while (*p) {
        // Byte order marks and two non-characters count as white space.
        if (m_utf8 && p[0] == 0xEF
            && ((p[1] == 0xBB && p[2] == 0xBF) || (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)))) {
            p += 3;
        } else if (IsSpace(*p)) {
            ++p;
        } else {
            break;
        }
    }
    return p;
}

NestingScan::Ptr NestingScan::Entity(Ptr p) const
{
    if (p[1] && p[1] == '#' && p[2]) {
        Ptr semicolon;
        if (p[2] == 'x') {
            if (!p[3])
                return nullptr;
            semicolon = reinterpret_cast<Ptr>(std::strchr(reinterpret_cast<const char*>(p + 3), ';'));
            if (!semicolon)
                return nullptr;
            for (Ptr q = semicolon - 1; *q != 'x'; --q) {
                if (!IsHex(*q))
                    return nullptr;
            }
        } else {
            semicolon = reinterpret_cast<Ptr>(std::strchr(reinterpret_cast<const char*>(p + 2), ';'));
            if (!semicolon)
                return nullptr;
            for (Ptr q = semicolon - 1; *q != '#'; --q) {
                if (*q < '0' || *q > '9')
                    return nullptr;
            }
        }
        return semicolon + 1;
    }
    static const char* const named[] = { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };
    for (const char* entity : named) {
        if (StartsWith(p, entity))
            return p + std::strlen(entity);
    }
    return p + 1;
}

// A multi-byte character is stepped over whole, even past a NUL: the
// padding catches that.
NestingScan::Ptr NestingScan::NextChar(Ptr p) const
{
    const int length = CharLength(*p);
    if (length == 1)
        return *p == '&' ? Entity(p) : p + 1;
    return p + length;
}

NestingScan::Ptr NestingScan::ReadText(Ptr p, const char* endTag) const
{
    while (p && *p && !StartsWith(p, endTag))
        p = NextChar(p);
    if (p && *p)
        p += std::strlen(endTag);
    return p && *p ? p : nullptr;
}

// ReadText for a one-character end, which nearly all text has: the same
// steps without the general comparison.
NestingScan::Ptr NestingScan::ReadTextTo(Ptr p, unsigned char end) const
{
    // Bytes that step one and are not the end go by in a tight loop.
    static const TextStops utf8Stops(true);
    static const TextStops byteStops(false);
    const bool* const stops = m_utf8 ? utf8Stops.stop : byteStops.stop;
    for (;;) {
        while (!stops[*p] && *p != end)
            ++p;
        const unsigned c = *p;
        if (c == end)
            return p[1] ? p + 1 : nullptr;
        if (c == 0)
            return nullptr;
        if (c == '&') {
            p = Entity(p);
            if (!p)
                return nullptr;
        } else {
            p += CharLength(c);
        }
    }
}

NestingScan::Ptr NestingScan::Attribute(Ptr p) const
{
    p = SkipSpace(p);
    if (!p || !*p || !(IsAlpha(*p) || *p == '_'))
        return nullptr;
    while (*p && IsNameChar(*p))
        ++p;
    if (!*p)
        return nullptr;
    p = SkipSpace(p);
    if (!p || *p != '=')
        return nullptr;
    p = SkipSpace(p + 1);
    if (!p)
        return nullptr;
    if (*p == '\'' || *p == '"')
        return ReadTextTo(p + 1, *p);
    while (*p && !IsSpace(*p) && *p != '/' && *p != '>') {
        if (*p == '\'' || *p == '"')
            return nullptr;
        ++p;
    }
    return p;
}

NestingScan::Ptr NestingScan::Declaration(Ptr p) const
{
    p += 5; // "<?xml"
    while (p && *p) {
        if (*p == '>')
            return p + 1;
        p = SkipSpace(p);
        if (!p)
            return nullptr;
        if (StartsWithNoCase(p, "version") || StartsWithNoCase(p, "encoding")
            || StartsWithNoCase(p, "standalone")) {
            p = Attribute(p);
        } else {
            while (*p && *p != '>' && !IsSpace(*p))
                ++p;
        }
    }
    return nullptr;
}

// From "<name" to past "/>" (*open false) or ">" (*open true).
NestingScan::Ptr NestingScan::StartTag(Ptr p, bool* open) const
{
    p = SkipSpace(p + 1);
    if (!p || !(IsAlpha(*p) || *p == '_'))
        return nullptr;
    while (*p && IsNameChar(*p))
        ++p;
    while (p && *p) {
        p = SkipSpace(p);
        if (!p)
            return nullptr;
        if (*p == '/')
            return p[1] == '>' ? p + 2 : nullptr;
        if (*p == '>') {
            *open = true;
            return p + 1;
        }
        p = Attribute(p);
    }
    return nullptr;
}

// From "</" to past ">". TinyXML also wants the open element's name; a
// scan that goes on after a wrong one only finds more depth.
NestingScan::Ptr NestingScan::EndTag(Ptr p) const
{
    p += 2;
    while (*p && IsNameChar(*p))
        ++p;
    p = SkipSpace(p);
    return p && *p == '>' ? p + 1 : nullptr;
}

NestingScan::Ptr NestingScan::Comment(Ptr p)
{
    p += 4; // "<!--"
    while (*p && !StartsWith(p, "-->"))
        ++p;
    return *p ? p + 3 : p;
}

NestingScan::Ptr NestingScan::CData(Ptr p) const
{
    p += 9; // "<![CDATA["
    while (*p && !StartsWith(p, "]]>"))
        ++p;
    return ReadText(p, "]]>");
}

NestingScan::Ptr NestingScan::Unknown(Ptr p)
{
    ++p;
    while (*p && *p != '>')
        ++p;
    return *p ? p + 1 : p;
}

int NestingScan::Run()
{
    int depth = 0;
    int deepest = 0;
    Ptr p = SkipSpace(m_p);
    while (p && *p) {
        if (depth == 0) {
            // Between top-level nodes only nodes may follow.
            p = SkipSpace(p);
            if (!p || *p != '<')
                break;
        } else if (*p != '<') {
            p = ReadTextTo(p, '<');
            if (p)
                --p; // back to the '<'
            continue;
        } else if (p[1] == '/') {
            p = EndTag(p);
            --depth;
            continue;
        }

        if (StartsWithNoCase(p, "<?xml")) {
            p = Declaration(p);
        } else if (StartsWith(p, "<!--")) {
            p = Comment(p);
        } else if (StartsWith(p, "<![CDATA[")) {
            p = CData(p);
        } else if (StartsWith(p, "<!")) {
            p = Unknown(p);
        } else if (IsAlpha(p[1]) || p[1] == '_') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > m_limit)
                    break;
            }
            bool open = false;
            p = StartTag(p, &open);
            if (!open)
                --depth;
        } else {
            p = Unknown(p);
        }
    }
    return deepest;
}

// The encoding a declaration names, in lower case; empty for a byte order
// mark, no declaration or a declaration without an encoding (all UTF-8).
std::string declaredEncoding(const char* text)
{
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0)
        return std::string();
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    if (strncasecmp(text, "<?xml", 5) != 0)
        return std::string();
    const char* end = std::strchr(text, '>');
    std::string declaration(text, end ? end : text + std::strlen(text));
    for (char& c : declaration)
        c = (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c;
    size_t at = declaration.find("encoding");
    if (at == std::string::npos)
        return std::string();
    at = declaration.find_first_not_of(" \t\n\v\f\r=", at + 8);
    if (at == std::string::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return std::string();
    const size_t close = declaration.find(declaration[at], at + 1);
    return declaration.substr(at + 1, close == std::string::npos ? close : close - at - 1);
}

bool namesUtf8(const std::string& name)
{
    return name.empty() || name.compare(0, 5, "utf-8") == 0 || name.compare(0, 4, "utf8") == 0;
}

// Whether the bytes decode whole as the system's UTF-8 reading does.
bool isUtf8(const char* data, size_t size)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(data);
    const UTF8* const end = source + size;
    UTF32 buffer[1024];
    while (source < end) {
        UTF32* target = buffer;
        const int result = ConvertUTF8toUTF32(&source, end, &target, buffer + 1024);
        if (result != conversionOK && result != targetExhausted)
            return false;
    }
    return true;
}

struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// The bytes decoded from the named encoding into UTF-8; false when no
// converter takes the name. Bytes the encoding cannot map become U+FFFD.
bool decodeToUtf8(const std::string& name, const char* data, size_t size, std::string& utf8)
{
    if (name.size() > 64 || size > size_t(INT32_MAX / 2))
        return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == ':';
        if (!plain)
            return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !converter)
        return false;
    status = U_ZERO_ERROR;
    const int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, data, int32_t(size), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    std::vector<UChar> utf16(size_t(needed) + 1);
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter.get(), utf16.data(), needed + 1, data, int32_t(size), &status);
    if (U_FAILURE(status))
        return false;
    int32_t length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(nullptr, 0, &length, utf16.data(), needed, 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    utf8.assign(size_t(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(&utf8[0], length, &length, utf16.data(), needed, 0xFFFD, nullptr, &status);
    return !U_FAILURE(status);
}

} // namespace

std::recursive_mutex& CTiXmlParseGuard::Mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

CTiXmlParseGuard::CTiXmlParseGuard(bool condenseWhiteSpace)
    : m_lock(Mutex())
{
    TiXmlBase::SetCondenseWhiteSpace(condenseWhiteSpace);
}

int CTiXmlParseGuard::NestingDepth(const char* text, bool utf8, int limit)
{
    return text ? NestingScan(text, utf8, limit).Run() : 0;
}

bool CTiXmlParseGuard::Parse(TiXmlDocument& document, const char* data, size_t size, Encoding encoding)
{
    m_error.Empty();
    std::string text;
    text.reserve(size + kPadding);
    text.append(data ? data : "", data ? size : 0);
    text.append(kPadding, '\0');

    // A document in another encoding is decoded into UTF-8 first, so that
    // every value comes out whole (bytes the encoding cannot map become
    // U+FFFD); UTF-8 bytes under another name are read as UTF-8, as they
    // always were.
    if (encoding == Encoding::FromDeclaration) {
        const std::string name = declaredEncoding(text.c_str());
        const size_t length = data ? size : 0;
        if (!namesUtf8(name) && !isUtf8(text.data(), length)) {
            std::string decoded;
            if (!decodeToUtf8(name, text.data(), length, decoded)) {
                document.ClearError();
                document.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
                std::string shown = name.substr(0, 64);
                for (char& c : shown)
                    c = (c >= 0x20 && c < 0x7F) ? c : '?';
                m_error.Format(L"The XML document declares the encoding \"%ls\", which cannot be read.",
                    MakeWideStringFromUTF8String(CAtlStringA(shown.c_str())).GetString());
                return false;
            }
            text = std::move(decoded);
            text.append(kPadding, '\0');
        }
    }

    CCLocaleScope cLocale; // TinyXML's character classes
    if (NestingDepth(text.c_str(), true, MaxNestingDepth) > MaxNestingDepth) {
        document.ClearError();
        document.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        m_error.Format(L"The XML document is nested deeper than %d levels.", MaxNestingDepth);
        return false;
    }
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (!document.Error())
        return true;
    CAtlString where;
    where.Format(L" at line %d, column %d.", document.ErrorRow(), document.ErrorCol());
    m_error = MakeWideStringFromUTF8String(CAtlStringA(document.ErrorDesc())) + where;
    return false;
}

bool CTiXmlParseGuard::Parse(TiXmlDocument& document, const CAtlStringA& text, Encoding encoding)
{
    return Parse(document, text.GetString(), size_t(text.GetLength()), encoding);
}

bool CTiXmlParseGuard::LoadFile(TiXmlDocument& document, const COrvanFilePath& path, Encoding encoding)
{
    document.Clear();
    document.SetValue(path.GetFilePathStringA_UTF8().GetString());
    CAtlStringA text;
    if (FAILED(CFileManipulator::ReadAsciiFileIntoAsciiString(path, text, nullptr))) {
        document.ClearError();
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        m_error.Format(L"Cannot read %ls.", path.GetFilePathString().GetString());
        return false;
    }
    // "\r\n" and a lone "\r" become "\n".
    const int length = text.GetLength();
    char* const buffer = text.GetBuffer(length);
    int out = 0;
    for (int in = 0; in < length; ++in) {
        if (buffer[in] == '\r') {
            buffer[out++] = '\n';
            if (in + 1 < length && buffer[in + 1] == '\n')
                ++in;
        } else {
            buffer[out++] = buffer[in];
        }
    }
    text.ReleaseBuffer(out);
    return Parse(document, text, encoding);
}

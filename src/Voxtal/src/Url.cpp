/*
 * Splits a URL text into scheme, host, port, path, resource and query, joins two such URLs, and
 * percent-encodes and decodes text. Parse fills the private fields and hands what follows the "?"
 * to ParseQuery; the path and the query entries are stored decoded, the resource as it was
 * written. Parse resets nothing but the text, so it needs a fresh object, while ParseAgain blanks
 * a used one first. operator+ works the other way: it merges decoded parts and encodes them again
 * into a resource and a text. Conversions between local paths and file URLs are left to Qt.
 */
#include "Voxtal/Url.h"

#include "Voxtal/Enumerations.h"
#include "Voxtal/Formatting.h"

#include <QString>
#include <QUrl>
#include <string>
#include <unicode/utf16.h>

namespace Voxtal {

namespace {

// Past this a port cannot be; checked per digit so no digit run overflows.
const int kMaxPort = 65535;

bool startsWith(const StringBuffer& text, const char16_t* prefix)
{
    return text.startsWith(icu::UnicodeString(prefix));
}

// Units [start, start + length) of text, clamped to the text.
StringBuffer mid(const StringBuffer& text, int start, int length)
{
    return StringBuffer(icu::UnicodeString(text, start, length));
}

StringBuffer fromQString(const QString& text)
{
    return StringBuffer(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// Reads up to the terminating zero; null becomes a null QString.
QString toQString(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 0; // a stray character counts as 0
}

// Expects a code point that is no surrogate; Decode sorts those out first. U+20AC, for example,
// takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& bytes, UChar32 c)
{
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Each "/"-separated segment encoded, so a decoded "?", "#" or space in a
// path cannot change what the joined text means.
StringBuffer encodePath(const StringBuffer& path)
{
    StringBuffer result;
    int start = 0;
    // "<=" gives the empty segment after a final "/" its turn, and start = slash + 1 then passes
    // the length and ends the loop. "/a b/" is cut into "", "a b" and "", and comes out as
    // "/a%20b/".
    while (start <= path.length()) {
        int slash = path.indexOf(u'/', start);
        if (slash < 0)
            slash = path.length();
        result += Url::Encode(mid(path, start, slash - start));
        if (slash < path.length())
            result += u'/';
        start = slash + 1;
    }
    return result;
}

} // namespace

// The ranges are plain ASCII, so a UTF-16 unit or UTF-8 byte of 0x80 and above is never
// unreserved. Encode relies on this for both of its passes. "/", "%" and "+" are not in the set
// either.
bool isunreserved(int ch)
{
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
        return true;
    switch (ch) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '*':
    case '\'':
    case '(':
    case ')':
        return true;
    }
    return false;
}

// Binds the public read-only pointers to this object's own fields. The other constructors delegate
// here, so that a copy never points into the object it was copied from.
Url::Url()
    : Text(&m_text)
    , Scheme(&m_scheme)
    , HasScheme(&m_hasScheme)
    , HostName(&m_host)
    , HasHost(&m_hasHost)
    , Port(&m_port)
    , HasPort(&m_hasPort)
    , Path(&m_path)
    , Query(&m_query)
    , Resource(&m_resource)
    , Fragment(&m_fragment)
{
}

Url::Url(const char16_t* text)
    : Url()
{
    Parse(text);
}

Url::Url(const Url& other)
    : Url()
{
    *this = other;
}

Url& Url::operator=(const Url& other)
{
    // Field by field: the read-only pointers keep pointing at our own fields.
    if (this != &other) {
        m_text = other.m_text;
        m_host = other.m_host;
        m_path = other.m_path;
        m_resource = other.m_resource;
        m_fragment = other.m_fragment;
        m_scheme = other.m_scheme;
        m_hasScheme = other.m_hasScheme;
        m_hasHost = other.m_hasHost;
        m_port = other.m_port;
        m_hasPort = other.m_hasPort;
        m_query = other.m_query;
    }
    return *this;
}

Url::~Url() = default;

void Url::Parse(const char16_t* text)
{
    m_text = StringBuffer(text);
    // A target such as "/" or "/a/b.txt", what a server reads nearly every
    // time, is its own path and resource: nothing to decode, no query.
    if (m_text.length() > 0 && m_text[0] == u'/') {
        const char16_t* units = m_text.getBuffer();
        bool plain = true;
        for (int i = 0, n = m_text.length(); i < n && plain; ++i)
            plain = units[i] != u'%' && units[i] != u'+' && units[i] != u'?';
        if (plain) {
            m_path = m_text;
            m_resource = m_text;
            return;
        }
    }
    const StringBuffer& all = m_text;
    const int n = all.length();
    int at = 0;

    if (startsWith(all, u"http://")) {
        m_scheme = HttpScheme;
        m_hasScheme = true;
        at = 7;
    } else if (startsWith(all, u"https://")) {
        m_scheme = HttpsScheme;
        m_hasScheme = true;
        at = 8;
    } else if (startsWith(all, u"file://")) {
        m_scheme = FileScheme;
        m_hasScheme = true;
        at = 7;
        if (at < n && all[at] == u'/')
            m_host = StringBuffer(u"localhost");
    } else if (startsWith(all, u"urn:")) {
        m_scheme = UrnScheme;
        m_hasScheme = true;
        m_hasHost = true;
        // The search starts behind "urn:". "urn:isbn:123" gives host "isbn" and "123" as both path
        // and resource, undecoded; the return also skips the query and the default port.
        const int colon = all.indexOf(u':', 4);
        if (colon < 0) {
            m_host = mid(all, 4, n - 4);
        } else {
            m_host = mid(all, 4, colon - 4);
            m_path = mid(all, colon + 1, n - colon - 1);
            m_resource = m_path;
        }
        return;
    }

    // A scheme is not required here: "example.com:81/x" also yields host and port. A text that
    // starts with "/" or ":" at this point has no host.
    if (m_scheme != FileScheme && at < n && all[at] != u'/' && all[at] != u':') {
        int end = at;
        while (end < n && all[end] != u'/' && all[end] != u':')
            ++end;
        m_host = mid(all, at, end - at);
        m_hasHost = true;
        at = end;
        if (at < n && all[at] == u':') {
            // Set by the colon alone, so an empty or oversized port counts as given: the port is
            // then 0 and the scheme's default is not put in its place.
            m_hasPort = true;
            ++at;
            int port = 0;
            bool tooLarge = false;
            for (; at < n && all[at] >= u'0' && all[at] <= u'9'; ++at) {
                // Once the value passes kMaxPort the digits are only skipped, so port never
                // exceeds 655359 and fits an int. "99999" passes the limit at its fifth digit and
                // ends as 0.
                if (!tooLarge)
                    port = port * 10 + (all[at] - u'0');
                if (port > kMaxPort)
                    tooLarge = true;
            }
            m_port = tooLarge ? 0 : port;
            // Drops whatever follows the digits, up to the path.
            while (at < n && all[at] != u'/')
                ++at;
        }
    }

    const StringBuffer rest = mid(all, at, n - at);
    if (rest.length() == 0) {
        m_path = StringBuffer(u"/");
        m_resource = m_path;
    } else if (rest[0] == u'?') {
        m_path = StringBuffer(u"/");
        m_resource = StringBuffer(u"/") + rest;
    } else {
        m_resource = rest;
        const int question = rest.indexOf(u'?');
        // Cut at the "?" before decoding, so an encoded "%3F" stays part of the path and does not
        // start a query.
        m_path = Decode(mid(rest, 0, question < 0 ? rest.length() : question));
        if (m_path.length() == 0 || m_path[0] != u'/')
            m_path = StringBuffer(u"/") + m_path;
    }

    const int question = rest.indexOf(u'?');
    if (question >= 0)
        ParseQuery(mid(rest, question + 1, rest.length() - question - 1));

    if (m_hasScheme && !m_hasPort)
        m_port = Schemes::DefaultPort(static_cast<Schemes::Enumeration>(m_scheme));
}

// Makes a used object fit for Parse, which leaves alone any field the new text does not mention.
// The text must not point into this object's own fields, since they are emptied before it is read.
void Url::ParseAgain(const char16_t* text)
{
    // Only fields that hold something are assigned. A bogus string also reports itself as empty,
    // hence the second test.
    for (StringBuffer* field : { &m_host, &m_path, &m_resource, &m_fragment })
        if (!field->isEmpty() || field->isBogus())
            *field = EmptyString;
    m_scheme = 0;
    m_hasScheme = false;
    m_hasHost = false;
    m_port = 0;
    m_hasPort = false;
    if (*m_query.Count > 0)
        m_query.Clear();
    Parse(text);
}

void Url::ParseQuery(const StringBuffer& query)
{
    const int n = query.length();
    if (n == 0)
        return;
    int start = 0;
    // "<=" lets an empty last piece through: "a=1&" also stores an entry with an empty name.
    while (start <= n) {
        int end = query.indexOf(u'&', start);
        if (end < 0)
            end = n;
        const int equals = query.indexOf(u'=', start);
        // An "=" beyond the end belongs to a later pair. In "b&c=2" the first search finds
        // position 3 while the piece ends at 1, so b has no value. Only the first "=" splits:
        // "a=b=c" is a with "b=c".
        const bool hasValue = equals >= 0 && equals < end;
        const int nameEnd = hasValue ? equals : end;
        // Decoding comes after the splitting, so an encoded "%26" or "%3D" remains part of its
        // name or value.
        const StringBuffer name = Decode(mid(query, start, nameEnd - start));
        const StringBuffer value
            = hasValue ? Decode(mid(query, equals + 1, end - equals - 1)) : StringBuffer();
        m_query[name] = value;
        start = end + 1;
    }
}

// This is a merge, not the usual resolving of a relative reference: scheme, host, port and
// fragment come from the left side if it has them, otherwise from the right, and the paths are
// strung together.
Url Url::operator+(const Url& relative) const
{
    Url result;
    if (m_hasScheme) {
        result.m_scheme = m_scheme;
        result.m_hasScheme = true;
    } else if (relative.m_hasScheme) {
        result.m_scheme = relative.m_scheme;
        result.m_hasScheme = true;
    }

    if (m_hasHost) {
        result.m_host = m_host;
        result.m_hasHost = true;
    } else if (relative.m_hasHost) {
        result.m_host = relative.m_host;
        result.m_hasHost = true;
    }

    if (m_hasPort) {
        result.m_port = m_port;
        result.m_hasPort = true;
    } else if (relative.m_hasPort) {
        result.m_port = relative.m_port;
        result.m_hasPort = true;
    } else if (result.m_hasScheme) {
        // The default port goes into m_port only. m_hasPort stays false, so the text built below
        // does not show it.
        result.m_port = Schemes::DefaultPort(static_cast<Schemes::Enumeration>(result.m_scheme));
    }

    // Avoids a double slash by dropping the first unit of the right path, which is taken to be its
    // "/": both "/a/" and "/a" joined with "/b" give "/a/b".
    if (m_path.endsWith(icu::UnicodeString(u"/")))
        result.m_path = m_path + mid(relative.m_path, 1, relative.m_path.length());
    else
        result.m_path = m_path + relative.m_path;

    for (int i = 0; i < *m_query.Count; ++i)
        result.m_query[m_query(i).Name] = m_query(i).Value;
    for (int i = 0; i < *relative.m_query.Count; ++i)
        result.m_query[relative.m_query(i).Name] = relative.m_query(i).Value;

    // Names are encoded like values: a stored "a&b" must stay one name.
    StringBuffer resource = encodePath(result.m_path);
    for (int i = 0; i < *result.m_query.Count; ++i) {
        const Header& entry = result.m_query(i);
        resource += i == 0 ? u'?' : u'&';
        resource += Encode(entry.Name);
        resource += u'=';
        resource += Encode(entry.Value);
    }
    result.m_fragment = m_fragment.length() > 0 ? m_fragment : relative.m_fragment;
    if (result.m_fragment.length() > 0) {
        resource += u'#';
        // Appended as stored, without encoding, unlike the path and the query.
        resource += result.m_fragment;
    }
    result.m_resource = resource;

    StringBuffer text;
    if (result.m_hasScheme)
        text += Schemes::SchemeName(static_cast<Schemes::Enumeration>(result.m_scheme));
    if (result.m_hasHost)
        text += result.m_host;
    if (result.m_hasPort) {
        text += u':';
        text += FormatInteger(result.m_port, FormattingStyles::Standard);
    }
    text += resource;
    result.m_text = text;
    return result;
}

// Decides by m_scheme alone and does not consult m_hasScheme.
std::string Url::GetScheme() const
{
    switch (m_scheme) {
    case HttpScheme:
        return "HTTP:";
    case HttpsScheme:
        return "HTTPS:";
    case FileScheme:
        return "File:";
    case UrnScheme:
        return "URN:";
    }
    return "**UNKNOWN**:";
}

// Works on UTF-8 bytes, so one character may give several escapes: U+00E9 becomes "%C3%A9". A "%"
// is escaped too, so encoding twice turns a space into "%2520". A "/" becomes "%2F", which is why
// encodePath passes single segments.
StringBuffer Url::Encode(const char16_t* text)
{
    const StringBuffer source(text);
    bool plain = true;
    for (int i = 0; i < source.length() && plain; ++i)
        plain = isunreserved(source[i]);
    if (plain)
        return source;

    const ByteBuffer bytes = UTF16to8(source);
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The worst case, where each byte grows into three characters.
    encoded.reserve(static_cast<size_t>(*bytes.Length) * 3);
    for (int i = 0; i < *bytes.Length; ++i) {
        // Unsigned, so that byte >> 4 stays within 0 to 15 as an index into kHex.
        const unsigned char byte = bytes[i];
        if (isunreserved(byte)) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return UTF8to16(encoded.data(), 0, static_cast<int>(encoded.size()));
}

// Collects bytes and converts them once at the end, because the bytes of one character may be
// spread over several escapes: "%C3" and "%A9" only together make U+00E9.
StringBuffer Url::Decode(const char16_t* text)
{
    const StringBuffer source(text);
    const int n = source.length();
    bool needed = false;
    for (int i = 0; i < n && !needed; ++i)
        needed = source[i] == u'+' || (source[i] == u'%' && i + 2 < n);
    if (!needed)
        return source;

    std::string bytes;
    bytes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char16_t c = source[i];
        // An escape needs two units after the "%"; a shorter one at the end, as in "a%2", is kept
        // literally. The digits are not checked: "%4G" counts as 4 * 16 + 0, an "@".
        if (c == u'%' && i + 2 < n) {
            bytes += static_cast<char>(hexValue(source[i + 1]) * 16 + hexValue(source[i + 2]));
            i += 2;
        } else if (c == u'+') {
            bytes += ' ';
        } else if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(source[i + 1])) {
            // A surrogate pair is one code point and must be written as a single four-byte
            // sequence; the extra ++i skips its second half.
            appendUtf8(bytes, U16_GET_SUPPLEMENTARY(c, source[i + 1]));
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            bytes += '\xFF'; // a lone surrogate makes the whole text ill-formed
        } else {
            appendUtf8(bytes, c);
        }
    }
    return UTF8to16(bytes.data(), 0, static_cast<int>(bytes.size()));
}

StringBuffer Url::FileUrlFromPath(const char16_t* path)
{
    return fromQString(QUrl::fromLocalFile(toQString(path)).toString());
}

// Qt returns an empty path when the URL is not a file URL.
StringBuffer Url::PathFromFileUrl(const char16_t* url)
{
    QUrl parsed;
    parsed.setUrl(toQString(url), QUrl::TolerantMode);
    return fromQString(parsed.toLocalFile());
}

} // namespace Voxtal

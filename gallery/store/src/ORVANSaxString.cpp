/*
 * Reads a span of raw document bytes as text, decoding it only when asked. value() makes one pass
 * that drops comments, unwraps CDATA sections and decodes references, then converts the bytes from
 * UTF-8. text() copies the bytes unchanged, and operator== compares them undecoded. The
 * constructor keeps the caller's pointer rather than a copy, so the buffer must outlive the
 * string.
 */
#include "ORVANSaxString.h"

#include "CGallery.h"
#include "OrvanSaxScan.h"

#include <climits>
#include <vector>

using namespace orvansax;

const ORVANSaxString EmptyORVANSaxString;

namespace {

struct SaxStringEntity {
    const char* text;
    size_t length;
    char byte;
};

// Tried in this order.
constexpr SaxStringEntity kEntities[] = {
    { "&amp;", 5, '&' },
    { "&quot;", 6, '"' },
    { "&apos;", 6, '\'' },
    { "&lt;", 4, '<' },
    { "&gt;", 4, '>' },
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte a reference at pos stands for; false for any reference but the
// five entities and "&#x" with hexadecimal digits.
bool DecodeReference(const char* data, size_t end, size_t pos, char& byte)
{
    for (const SaxStringEntity& entity : kEntities) {
        if (HasAt(data, end, pos, entity.text, entity.length)) {
            byte = entity.byte;
            return true;
        }
    }
    if (!HasAt(data, end, pos, "&#x", 3))
        return false;
    size_t p = pos + 3;
    if (p >= end || HexDigit(data[p]) < 0)
        return false;
    // Only the low 8 bits are kept, so the sum may wrap freely.
    unsigned value = 0;
    // A reference stands for one byte, not a character: "&#xC3;&#xA9;" gives the two UTF-8 bytes
    // of one letter, and "&#x141;" keeps only 0x41.
    for (; p < end && HexDigit(data[p]) >= 0; ++p)
        value = ((value << 4) | static_cast<unsigned>(HexDigit(data[p]))) & 0xFFu;
    byte = static_cast<char>(value);
    return true;
}

} // namespace

ORVANSaxString::ORVANSaxString(const char* text)
    : m_data(text)
    , m_length(text ? std::strlen(text) : 0)
{
}

CAtlStringA ORVANSaxString::text() const
{
    if (!*this || m_length > static_cast<unsigned long>(INT_MAX))
        return CAtlStringA();
    return CAtlStringA(m_data, static_cast<int>(m_length));
}

CAtlString ORVANSaxString::value() const
{
    if (!*this)
        return CAtlString(CGallery::EmptyString);
    const char* const data = m_data;
    const size_t end = m_length;
    // Zero-filled, so the decoded bytes always end in a NUL.
    std::vector<char> decoded(end + 1, 0);
    // Each byte read adds at most one to the output, so out never passes end.
    size_t out = 0;
    bool inComment = false;
    bool inCdata = false;
    for (size_t pos = 0; pos < end; ++pos) {
        // Inside the span a closing marker may be its last bytes.
        if (inComment) {
            if (HasAt(data, end, pos, "-->", 3)) {
                inComment = false;
                pos += 2;
            }
            continue;
        }
        // References are not decoded in here, so an '&' is copied as it stands.
        if (inCdata) {
            if (HasAt(data, end, pos, "]]>", 3)) {
                inCdata = false;
                pos += 2;
            } else {
                decoded[out++] = data[pos];
            }
            continue;
        }
        if (HasAt(data, end, pos, "<!--", 4)) {
            inComment = true;
            pos += 3;
            continue;
        }
        if (HasAt(data, end, pos, "<![CDATA[", 9)) {
            inCdata = true;
            pos += 8;
            continue;
        }
        if (data[pos] != '&') {
            decoded[out++] = data[pos];
            continue;
        }
        char byte = 0;
        // One unreadable reference empties the whole value, not just its own place.
        if (!DecodeReference(data, end, pos, byte))
            return CAtlString(CGallery::EmptyString);
        decoded[out++] = byte;
        // Reading goes on after the next ';', wherever it is: "a&#x41 b;c" gives "aAc". With none
        // left, the value ends at the decoded byte.
        const void* semicolon = std::memchr(data + pos, ';', end - pos);
        if (!semicolon)
            break;
        pos = static_cast<size_t>(static_cast<const char*>(semicolon) - data);
    }
    return CGallery::ConvertUTF8(decoded.data());
}

bool ORVANSaxString::operator==(const ORVANSaxString& other) const
{
    // The zero-length test comes first so that memcmp never gets the null data of an empty string.
    return m_length == other.m_length && (m_length == 0 || std::memcmp(m_data, other.m_data, m_length) == 0);
}

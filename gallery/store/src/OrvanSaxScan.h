#pragma once

// The scanning rules shared by the reader and ORVANSaxString::value():
// comments and CDATA sections are passed over by every search, so '<', '>'
// and quotes inside them never end a name, a value or a text. Every access
// is bounded by the end given.

#include <cstddef>
#include <cstring>

namespace orvansax {

inline bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The marker lies wholly inside [pos, end).
inline bool HasAt(const char* data, size_t end, size_t pos, const char* marker, size_t markerLength)
{
    return pos < end && end - pos >= markerLength && std::memcmp(data + pos, marker, markerLength) == 0;
}

// The marker lies at pos with at least one byte after it before end: the
// reader's rule, so that a marker is never the data's last byte.
inline bool HasAtWithMore(const char* data, size_t end, size_t pos, const char* marker, size_t markerLength)
{
    return pos < end && end - pos > markerLength && std::memcmp(data + pos, marker, markerLength) == 0;
}

// Just past the first marker at or after pos that has at least one byte
// after it before end, or end.
inline size_t SkipPastWithMore(
    const char* data, size_t end, size_t pos, const char* marker, size_t markerLength)
{
    if (pos >= end)
        return end;
    const void* found = ::memmem(data + pos, end - pos, marker, markerLength);
    if (!found)
        return end;
    // The first match is the only one that can have room after it.
    const size_t at = static_cast<size_t>(static_cast<const char*>(found) - data);
    return end - at > markerLength ? at + markerLength : end;
}

// Where the comment or CDATA section opening at pos ('<') ends, or pos when
// none opens there.
inline size_t SkipHidden(const char* data, size_t end, size_t pos)
{
    if (HasAtWithMore(data, end, pos, "<!--", 4))
        return SkipPastWithMore(data, end, pos + 4, "-->", 3);
    if (HasAtWithMore(data, end, pos, "<![CDATA[", 9))
        return SkipPastWithMore(data, end, pos + 9, "]]>", 3);
    return pos;
}

// The first visible byte at or after pos for which wanted is true, or end.
// Both trackers start outside at every search.
template <class Wanted> size_t FindVisible(const char* data, size_t end, size_t pos, Wanted wanted)
{
    while (pos < end) {
        if (data[pos] == '<') {
            const size_t after = SkipHidden(data, end, pos);
            if (after != pos) {
                pos = after;
                continue;
            }
        }
        if (wanted(data[pos]))
            return pos;
        ++pos;
    }
    return end;
}

inline size_t SkipWhitespace(const char* data, size_t end, size_t pos)
{
    return FindVisible(data, end, pos, [](char c) { return !IsWhitespace(c); });
}

inline size_t FindVisibleByte(const char* data, size_t end, size_t pos, char wanted)
{
    if (wanted != '<')
        return FindVisible(data, end, pos, [wanted](char c) { return c == wanted; });
    // Text runs up to the next '<': found by memchr, then taken unless it
    // opens a comment or a CDATA section.
    while (pos < end) {
        const void* found = std::memchr(data + pos, '<', end - pos);
        if (!found)
            return end;
        pos = static_cast<size_t>(static_cast<const char*>(found) - data);
        const size_t after = SkipHidden(data, end, pos);
        if (after == pos)
            return pos;
        pos = after;
    }
    return end;
}

// The next visible '?' followed by '>', or end.
inline size_t FindInstructionEnd(const char* data, size_t end, size_t pos)
{
    for (;;) {
        pos = FindVisibleByte(data, end, pos, '?');
        if (pos >= end || (pos + 1 < end && data[pos + 1] == '>'))
            return pos;
        ++pos;
    }
}

} // namespace orvansax

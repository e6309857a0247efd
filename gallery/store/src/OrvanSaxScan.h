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

// The first visible byte at or after pos for which wanted is true, or end.
// Both trackers start outside at every search.
template <class Wanted> size_t FindVisible(const char* data, size_t end, size_t pos, Wanted wanted)
{
    bool inComment = false;
    bool inCdata = false;
    for (; pos < end; ++pos) {
        if (inComment) {
            if (HasAtWithMore(data, end, pos, "-->", 3)) {
                inComment = false;
                pos += 2;
            }
            continue;
        }
        if (inCdata) {
            if (HasAtWithMore(data, end, pos, "]]>", 3)) {
                inCdata = false;
                pos += 2;
            }
            continue;
        }
        if (data[pos] == '<') {
            if (HasAtWithMore(data, end, pos, "<!--", 4)) {
                inComment = true;
                pos += 3;
                continue;
            }
            if (HasAtWithMore(data, end, pos, "<![CDATA[", 9)) {
                inCdata = true;
                pos += 8;
                continue;
            }
        }
        if (wanted(data[pos]))
            return pos;
    }
    return end;
}

inline size_t SkipWhitespace(const char* data, size_t end, size_t pos)
{
    return FindVisible(data, end, pos, [](char c) { return !IsWhitespace(c); });
}

inline size_t FindVisibleByte(const char* data, size_t end, size_t pos, char wanted)
{
    return FindVisible(data, end, pos, [wanted](char c) { return c == wanted; });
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

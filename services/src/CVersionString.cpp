/*
 * Parses a version text into four numbers so that versions written in different styles can be
 * compared. Reset runs Parse, which picks a format, then Combine builds the dotted form from the
 * parts. The raw text is kept beside them, because a text that does not parse is shown and
 * compared as written. CVersionStringRange rests on these comparisons for its bounds.
 */
#include "CVersionString.h"

#include "CVersionStringRange.h"

#include <cwchar>
#include <utility>

CVersionString::CVersionString(const CAtlString& text)
{
    Reset(text);
}

CVersionString& CVersionString::operator=(const CAtlString& text)
{
    Reset(text);
    return *this;
}

CVersionString& CVersionString::operator=(const CAtlStringA& text)
{
    Reset(CAtlString(text));
    return *this;
}

CVersionString::operator CAtlString() const
{
    return m_valid ? m_normalized : m_assigned;
}

void CVersionString::Reset(const CAtlString& text)
{
    m_valid = Parse(text);
    m_assigned = text;
    Combine();
}

bool CVersionString::Parse(const CAtlString& text)
{
    const int length = text.GetLength();
    if (text.Find(L'.') >= 0)
        return ParseDottedFormat(text);
    if (length > 11)
        return ParseNewFormat(text);
    if (length >= 8)
        return ParseQuasiNewFormat(text);
    if (length == 7)
        return ParseOldFormat(text);
    return false;
}

bool CVersionString::ParseDottedFormat(const CAtlString& text)
{
    bool valid = true;
    CAtlString rest = text;
    for (int i = 0; i < 3; ++i) {
        const int dot = rest.Find(L'.');
        CAtlString piece;
        if (dot >= 0) {
            piece = rest.Left(dot);
            rest = rest.Mid(dot + 1);
        }
        // Without a further dot the piece is empty and the whole rest is
        // read again for the parts that follow.
        valid = ReadInt(piece, m_parts[i]) && valid;
    }
    return ReadInt(rest, m_parts[3]) && valid;
}

// Reads pieces of the given widths from the right; order says which part
// each piece fills. The leftmost piece takes what remains and is valid only
// when that is at most maxFirst characters.
bool CVersionString::ReadPieces(
    const CAtlString& text, const int (&widths)[4], const int (&order)[4], int maxFirst)
{
    bool valid = true;
    int end = text.GetLength();
    for (int i = 0; i < 3; ++i) {
        const int start = end - widths[i];
        valid = ReadInt(text.Mid(start, widths[i]), m_parts[order[i]]) && valid;
        end = start;
    }
    valid = ReadInt(text.Left(end), m_parts[order[3]]) && valid;
    return valid && end <= maxFirst;
}

// 900100030002 splits from the right into 0002, 0003, 001 and 9, which is 9.1.3.2. With maxFirst 3
// the longest accepted text has 14 characters.
bool CVersionString::ParseNewFormat(const CAtlString& text)
{
    return ReadPieces(text, { 4, 4, 3, 0 }, { 3, 2, 1, 0 }, 3);
}

// 90100302 splits into 02, 003, 01 and 9, again 9.1.3.2. Parse sends 8 to 11 characters here, but
// maxFirst 2 leaves just 8 and 9.
bool CVersionString::ParseQuasiNewFormat(const CAtlString& text)
{
    return ReadPieces(text, { 2, 3, 2, 0 }, { 3, 2, 1, 0 }, 2);
}

bool CVersionString::ParseOldFormat(const CAtlString& text)
{
    // The old format writes part 4 before part 3: 9010203 is 9.1.3.2.
    return ReadPieces(text, { 2, 2, 2, 0 }, { 2, 3, 1, 0 }, 1);
}

bool CVersionString::ReadInt(const CAtlString& piece, int& part)
{
    if (piece.IsEmpty())
        return false;
    // Leading zeros go first so that 010 reads as ten, not as octal eight.
    int first = 0;
    // Stops before the last character, so that 000 still leaves a 0 to read.
    while (first < piece.GetLength() - 1 && piece[first] == L'0')
        ++first;
    const CAtlString digits = piece.Mid(first);
    int value = 0;
    if (std::swscanf(digits.GetString(), L"%i", &value) == 1)
        part = value;
    return true;
}

void CVersionString::Combine()
{
    m_normalized.Format(L"%i.%i.%i.%i", m_parts[0], m_parts[1], m_parts[2], m_parts[3]);
}

bool CVersionString::operator<(const CVersionString& other) const
{
    if (m_valid && other.m_valid) {
        for (int i = 0; i < 4; ++i) {
            if (m_parts[i] != other.m_parts[i])
                return m_parts[i] < other.m_parts[i];
        }
        return false;
    }
    if (m_valid != other.m_valid)
        return other.m_valid;
    return m_assigned < other.m_assigned;
}

// Valid versions are equal by parts, not spelling: 9010203 equals 9.1.3.2.
bool CVersionString::operator==(const CVersionString& other) const
{
    if (m_valid && other.m_valid)
        return !(*this < other) && !(other < *this);
    if (!m_valid && !other.m_valid)
        return m_assigned == other.m_assigned;
    return false;
}

bool CVersionString::operator>(const CVersionString& other) const
{
    if (m_valid && other.m_valid)
        return other < *this;
    if (m_valid != other.m_valid)
        return m_valid;
    return m_assigned > other.m_assigned;
}

CVersionStringRange::CVersionStringRange(CVersionString from, CVersionString to)
    : m_from(std::move(from))
    , m_to(std::move(to))
{
    // Bounds may come in either order. An empty bound is invalid, sorts below any valid version
    // and so ends up as the lower one.
    if (m_from > m_to)
        std::swap(m_from, m_to);
}

bool CVersionStringRange::IsInRange(const CVersionString& version) const
{
    return (version > m_from || version == m_from) && (version < m_to || version == m_to);
}

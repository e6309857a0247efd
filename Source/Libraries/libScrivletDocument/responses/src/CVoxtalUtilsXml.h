#pragma once

// XML pieces shared by the vote lists and the bins.

#include "CAtlString.h"
#include "XmlEscape.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A long text built in pieces of one size and taken whole at the end: a
// growing buffer copied the list again at every growth.
class CVoxtalUtilsText {
public:
    CVoxtalUtilsText() = default;
    CVoxtalUtilsText(const CVoxtalUtilsText&) = delete;
    CVoxtalUtilsText& operator=(const CVoxtalUtilsText&) = delete;

    CVoxtalUtilsText& operator+=(std::wstring_view text)
    {
        while (!text.empty()) {
            if (m_used == kPiece || m_pieces.empty()) {
                m_pieces.emplace_back(new wchar_t[kPiece]);
                m_used = 0;
            }
            const size_t n = std::min(text.size(), kPiece - m_used);
            std::wmemcpy(m_pieces.back().get() + m_used, text.data(), n);
            m_used += n;
            m_length += n;
            text.remove_prefix(n);
        }
        return *this;
    }
    CVoxtalUtilsText& operator+=(const CAtlString& text)
    {
        return *this += std::wstring_view(text.GetString(), size_t(text.GetLength()));
    }
    CVoxtalUtilsText& operator+=(const wchar_t* text) { return *this += std::wstring_view(text); }
    CVoxtalUtilsText& operator+=(wchar_t c) { return *this += std::wstring_view(&c, 1); }

    // The whole text in one string of its length.
    CAtlString Take() const
    {
        CAtlString whole;
        if (m_length == 0)
            return whole;
        if (m_length > size_t(INT_MAX))
            throw std::bad_alloc();
        wchar_t* at = whole.GetBufferSetLength(int(m_length));
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            const size_t n = i + 1 < m_pieces.size() ? kPiece : m_used;
            std::wmemcpy(at, m_pieces[i].get(), n);
            at += n;
        }
        whole.ReleaseBuffer(int(m_length));
        return whole;
    }

private:
    // Pieces of 16 KiB.
    static constexpr size_t kPiece = 4096;
    std::vector<std::unique_ptr<wchar_t[]>> m_pieces;
    size_t m_used = 0;
    size_t m_length = 0;
};

// Escaping as XmlEscape escapes, in its two steps (XmlEscape.h), so that a
// long list is one buffer of its exact length and no value is copied on
// the way.
inline size_t CVoxtalUtilsEscapedLength(std::wstring_view text)
{
    return XmlEscapedLength(text.data(), text.size());
}

inline wchar_t* CVoxtalUtilsWriteEscaped(wchar_t* out, std::wstring_view text)
{
    return XmlEscapeInto(out, text.data(), text.size());
}

// An attribute value as the XML writer (IORVANXMLWriter.h) takes it: up to
// its first NUL.
inline std::wstring_view CVoxtalUtilsWriterValue(const CAtlString& value)
{
    const wchar_t* chars = value.GetString();
    const size_t length = size_t(value.GetLength());
    const wchar_t* nul = std::wmemchr(chars, 0, length);
    return std::wstring_view(chars, nul ? size_t(nul - chars) : length);
}

// An empty element with N attributes as the XML writer writes it, each
// value taken and escaped as the writer takes and escapes attributes:
// measured first, then written into place.
template <size_t N> class CVoxtalUtilsFlatElement {
public:
    using Values = std::array<std::wstring_view, N>;

    constexpr CVoxtalUtilsFlatElement(
        std::wstring_view name, const std::array<std::wstring_view, N>& attributes)
        : m_name(name)
        , m_attributes(attributes)
    {
    }

    static Values Of(const std::array<const CAtlString*, N>& values)
    {
        Values views;
        for (size_t i = 0; i < N; ++i)
            views[i] = CVoxtalUtilsWriterValue(*values[i]);
        return views;
    }

    size_t Length(const Values& values) const
    {
        // "<name" and "/>", and ' name="value"' for each.
        size_t length = 1 + m_name.size() + 2;
        for (size_t i = 0; i < N; ++i)
            length += m_attributes[i].size() + 4 + CVoxtalUtilsEscapedLength(values[i]);
        return length;
    }

    wchar_t* Write(wchar_t* out, const Values& values) const
    {
        *out++ = L'<';
        out = Put(out, m_name);
        for (size_t i = 0; i < N; ++i) {
            *out++ = L' ';
            out = Put(out, m_attributes[i]);
            *out++ = L'=';
            *out++ = L'"';
            out = CVoxtalUtilsWriteEscaped(out, values[i]);
            *out++ = L'"';
        }
        *out++ = L'/';
        *out++ = L'>';
        return out;
    }

private:
    static wchar_t* Put(wchar_t* out, std::wstring_view text)
    {
        std::wmemcpy(out, text.data(), text.size());
        return out + text.size();
    }

    std::wstring_view m_name;
    std::array<std::wstring_view, N> m_attributes;
};

// A long text of a list's elements and a few kept pieces, in one buffer of
// its exact length. Each record's element (a position in the list it comes
// from) is written once, in the list's order, into a store of large
// blocks; the places are laid out in the text's order; the text is then
// copied together front to back. The list's strings are read in the order
// the list holds them and the text written in its own order, so that long
// lists neither jump over the list nor scatter their writes over the whole
// text. A record placed more than once is copied each time.
class CVoxtalUtilsPlacedText {
public:
    explicit CVoxtalUtilsPlacedText(size_t records)
    {
        if (records >= size_t(kNone))
            throw std::bad_alloc();
        m_records.assign(records, Record { nullptr, 0 });
        m_places.reserve(records);
        m_starts.push_back(0);
    }
    CVoxtalUtilsPlacedText(const CVoxtalUtilsPlacedText&) = delete;
    CVoxtalUtilsPlacedText& operator=(const CVoxtalUtilsPlacedText&) = delete;

    // A short piece kept for placing (once or more); its number.
    size_t KeepLiteral(std::wstring_view text)
    {
        m_chars.insert(m_chars.end(), text.begin(), text.end());
        m_starts.push_back(m_chars.size());
        return m_starts.size() - 2;
    }
    size_t KeepEscaped(std::wstring_view text)
    {
        const size_t start = m_chars.size();
        m_chars.resize(start + CVoxtalUtilsEscapedLength(text));
        CVoxtalUtilsWriteEscaped(m_chars.data() + start, text);
        m_starts.push_back(m_chars.size());
        return m_starts.size() - 2;
    }

    // The record's element, of that length, written by write(out), which
    // answers its end; once per record, before it is placed.
    template <class Write> void Keep(size_t record, size_t length, const Write& write)
    {
        if (length > size_t(INT_MAX))
            throw std::bad_alloc();
        wchar_t* const at = Room(length);
        wchar_t* const end = write(at);
        assert(end == at + length);
        (void)end;
        m_records[record] = Record { at, uint32_t(length) };
    }

    // The kept piece at the end of the text.
    void PlacePiece(size_t piece)
    {
        const size_t length = m_starts[piece + 1] - m_starts[piece];
        if (piece >= size_t(kNone) || length > size_t(INT_MAX))
            throw std::bad_alloc();
        Grow(length);
        m_places.push_back(Place { nullptr, uint32_t(length), uint32_t(piece) });
    }
    // The kept record's element at the end.
    void PlaceRecord(size_t record)
    {
        const Record& r = m_records[record];
        Grow(r.length);
        m_places.push_back(Place { r.at, r.length, 0 });
    }

    CAtlString Take() const
    {
        CAtlString whole;
        if (m_length == 0)
            return whole;
        wchar_t* out = whole.GetBufferSetLength(int(m_length));
        for (size_t p = 0; p < m_places.size(); ++p) {
            // The records come from all over the store: their lines are
            // asked for a few places ahead.
            if (p + kAhead < m_places.size()) {
                const Place& ahead = m_places[p + kAhead];
                const char* const from = reinterpret_cast<const char*>(ahead.at);
                for (size_t line = 0; ahead.at && line < size_t(ahead.length) * sizeof(wchar_t); line += 64)
                    __builtin_prefetch(from + line);
            }
            const Place& place = m_places[p];
            std::wmemcpy(out, place.at ? place.at : m_chars.data() + m_starts[place.piece], place.length);
            out += place.length;
        }
        whole.ReleaseBuffer(int(m_length));
        return whole;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Blocks from 4 KiB (a short list) doubling up to 256 KiB; places
    // looked ahead for.
    static constexpr size_t kFirstBlock = 1024;
    static constexpr size_t kBlock = 65536;
    static constexpr size_t kAhead = 8;

    // The whole stays a CAtlString.
    void Grow(size_t length)
    {
        if (length > size_t(INT_MAX) - m_length)
            throw std::bad_alloc();
        m_length += length;
    }
    // Room for an element in one piece.
    wchar_t* Room(size_t length)
    {
        if (m_room < length) {
            const size_t size = std::max(m_block, length);
            m_blocks.emplace_back(new wchar_t[size]);
            m_next = m_blocks.back().get();
            m_room = size;
            m_block = std::min(m_block * 2, kBlock);
        }
        wchar_t* const at = m_next;
        m_next += length;
        m_room -= length;
        return at;
    }

    // A kept record's element, or (at null) a kept piece.
    struct Place {
        const wchar_t* at;
        uint32_t length;
        uint32_t piece;
    };
    struct Record {
        const wchar_t* at;
        uint32_t length;
    };
    std::vector<wchar_t> m_chars;
    std::vector<size_t> m_starts;
    std::vector<Place> m_places;
    std::vector<Record> m_records;
    std::vector<std::unique_ptr<wchar_t[]>> m_blocks;
    wchar_t* m_next = nullptr;
    size_t m_room = 0;
    size_t m_block = kFirstBlock;
    size_t m_length = 0;
};

// Appends empty elements to a text, each value escaped as the XML writer
// escapes attributes, which takes a value up to its first NUL.
class CVoxtalUtilsElementWriter {
public:
    explicit CVoxtalUtilsElementWriter(CVoxtalUtilsText& out)
        : m_out(out)
    {
    }

    void Start(const char* name)
    {
        m_out += L'<';
        AppendName(name);
    }
    void Attribute(const char* name, const CAtlString& value)
    {
        m_out += L' ';
        AppendName(name);
        m_out += L"=\"";
        const std::wstring_view taken = CVoxtalUtilsWriterValue(value);
        m_escaped.resize(CVoxtalUtilsEscapedLength(taken));
        CVoxtalUtilsWriteEscaped(m_escaped.data(), taken);
        m_out += std::wstring_view(m_escaped);
        m_out += L'"';
    }
    void End(const char*) { m_out += L"/>"; }

private:
    // Element and attribute names are ASCII literals.
    void AppendName(const char* name)
    {
        for (; *name; ++name)
            m_out += wchar_t(static_cast<unsigned char>(*name));
    }

    CVoxtalUtilsText& m_out;
    std::wstring m_escaped; // reused for each value
};

// No place in a laid-out text: the element is not written there.
constexpr uint32_t kCVoxtalUtilsNoPlace = UINT32_MAX;

// Writes each element e of a laid-out text at its place at[e] (those with
// kCVoxtalUtilsNoPlace left out) in element order, then the repeats, each
// an element and a second place. The lines of the element a few ahead are
// asked for first, so scattered writes wait on nothing.
template <typename Write>
void CVoxtalUtilsWriteAtPlaces(const wchar_t* text, const std::vector<uint32_t>& at,
    const std::vector<uint32_t>& lengths, const std::vector<std::pair<uint32_t, uint32_t>>& repeats,
    Write write)
{
    constexpr size_t ahead = 8;
    for (size_t e = 0; e < at.size(); ++e) {
        if (e + ahead < at.size() && at[e + ahead] != kCVoxtalUtilsNoPlace) {
            const char* const to = reinterpret_cast<const char*>(text + at[e + ahead]);
            for (size_t line = 0; line < lengths[e + ahead] * sizeof(wchar_t); line += 64)
                __builtin_prefetch(to + line, 1);
        }
        if (at[e] != kCVoxtalUtilsNoPlace)
            write(e, at[e]);
    }
    for (const auto& [e, place] : repeats)
        write(e, place);
}

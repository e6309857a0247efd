#pragma once

// XML pieces shared by the vote lists and the bins.

#include "CAtlString.h"
#include "XmlEscape.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <memory>
#include <new>
#include <string_view>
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

// Appends empty elements to a text, each value escaped as the XML writer
// (IORVANXMLWriter.h) escapes attributes, which takes a value up to its
// first NUL. Straight into the text: long lists of students went through
// the writer's UTF-8 and back for every element.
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
        const wchar_t* chars = value.GetString();
        const size_t length = std::wcslen(chars);
        const CAtlString escaped
            = XmlEscape(length == size_t(value.GetLength()) ? value : CAtlString(chars, int(length)));
        m_out += escaped;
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
};

#pragma once

// The identifier of a page: the page's file name inside the lesson, such as
// "page3.svg". An empty identifier names no page. Identifiers are equal when
// their texts are, letter case counting, and sort by their texts character
// code by character code, which is the order of every set and map of pages.

#include "CAtlIsRelocatable.h"
#include "CAtlString.h"

class PAGE_ID {
public:
    PAGE_ID() = default;
    explicit PAGE_ID(const CAtlString& text)
        : m_text(text)
    {
    }
    explicit PAGE_ID(const wchar_t* text)
        : m_text(text)
    {
    }

    const CAtlString& GetText() const { return m_text; }
    bool IsEmpty() const { return m_text.IsEmpty(); }

private:
    CAtlString m_text;
};

ATL_DECLARE_RELOCATABLE(PAGE_ID);

inline bool operator==(const PAGE_ID& a, const PAGE_ID& b)
{
    return a.GetText() == b.GetText();
}
inline bool operator!=(const PAGE_ID& a, const PAGE_ID& b)
{
    return !(a == b);
}
inline bool operator<(const PAGE_ID& a, const PAGE_ID& b)
{
    return a.GetText() < b.GetText();
}

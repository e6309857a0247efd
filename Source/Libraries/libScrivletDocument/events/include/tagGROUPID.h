#pragma once

// The identifier of a page group, such as "group2". An empty identifier
// stands for no group, and where a group is asked for, for the whole lesson.
// Identifiers are equal when their texts are, letter case counting.

#include "CAtlIsRelocatable.h"
#include "CAtlString.h"

class tagGROUPID {
public:
    tagGROUPID() = default;
    explicit tagGROUPID(const CAtlString& text)
        : m_text(text)
    {
    }
    explicit tagGROUPID(const wchar_t* text)
        : m_text(text)
    {
    }

    const CAtlString& GetText() const { return m_text; }
    bool IsEmpty() const { return m_text.IsEmpty(); }

private:
    CAtlString m_text;
};

ATL_DECLARE_RELOCATABLE(tagGROUPID);

inline bool operator==(const tagGROUPID& a, const tagGROUPID& b)
{
    return a.GetText() == b.GetText();
}
inline bool operator!=(const tagGROUPID& a, const tagGROUPID& b)
{
    return !(a == b);
}

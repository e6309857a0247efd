#pragma once

// The undo information of one theme change: the theme and, for each page it
// touched, the page as it was before. Copies share the page records, so the
// undo manager's copy outlives the controller's next change.

#include "CUndoRedoThemeInfoForPage.h"
#include "LessonDeclarations.h"

class CUndoRedoThemeInfo {
public:
    typedef CAtlMap<CAtlString, boost::shared_ptr<CUndoRedoThemeInfoForPage>> PageMap;

    CUndoRedoThemeInfo() = default;
    CUndoRedoThemeInfo(const CUndoRedoThemeInfo& other) { CopyFrom(other); }
    CUndoRedoThemeInfo& operator=(const CUndoRedoThemeInfo& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    tagTHEMEID m_theme;
    // Page id to that page's state before the change.
    PageMap m_pages;

private:
    void CopyFrom(const CUndoRedoThemeInfo& other)
    {
        m_theme = other.m_theme;
        m_pages.RemoveAll();
        for (POSITION at = other.m_pages.GetStartPosition(); at;) {
            const PageMap::CPair* entry = other.m_pages.GetNext(at);
            m_pages.SetAt(entry->m_key, entry->m_value);
        }
    }
};

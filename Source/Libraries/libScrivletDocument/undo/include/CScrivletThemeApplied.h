#pragma once

// A theme was applied to pages of the lesson.

#include "CUndoBit.h"
#include "CUndoRedoThemeInfo.h"

class CScrivletThemeApplied : public CUndoBit {
public:
    // Keeps its own copy of the information; the pages' former states are
    // shared with the theme controller's.
    CScrivletThemeApplied(CScrivletDocument* document, CUndoRedoThemeInfo& info);
    ~CScrivletThemeApplied() override;

    bool Undo() override;
    bool Redo() override;
    // Every page the theme changed, in the information's order.
    void GetChangedPages(CAtlArray<PAGE_ID>& pages) override;
    tagTHEMEID GetThemeID();

protected:
    CUndoRedoThemeInfo m_info;
    CScrivletDocument* m_document;
};

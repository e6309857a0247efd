#pragma once

// A theme was taken off pages of the lesson.

#include "CUndoBit.h"
#include "CUndoRedoThemeInfo.h"

class CScrivletThemeDeleted : public CUndoBit {
public:
    // Keeps its own copy of the information; the pages' former states are
    // shared with the theme controller's.
    CScrivletThemeDeleted(CScrivletDocument* document, CUndoRedoThemeInfo& info);
    ~CScrivletThemeDeleted() override;

    bool Undo() override;
    bool Redo() override;
    // Every page the theme left, in the information's order.
    void GetChangedPages(CAtlArray<PAGE_ID>& pages) override;
    tagTHEMEID GetThemeID();

protected:
    CUndoRedoThemeInfo m_info;
    CScrivletDocument* m_document;
};

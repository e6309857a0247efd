#pragma once

// Another page became the lesson's current page.

#include "CUndoBit.h"

class CCurrentPageChangedBit : public CUndoBit {
public:
    // The document is not owned: it owns the history that holds the bit.
    CCurrentPageChangedBit(CScrivletDocument* document, PAGE_ID oldPage, PAGE_ID newPage);
    ~CCurrentPageChangedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    PAGE_ID m_oldPage;
    PAGE_ID m_newPage;
    CScrivletDocument* m_document;
};

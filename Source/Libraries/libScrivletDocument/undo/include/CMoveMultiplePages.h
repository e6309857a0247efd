#pragma once

// Several pages were moved in one step. The records are shared with the
// page list, which writes each page's former index into them as it moves
// it, so the next undo uses fresh indices.

#include "CUndoBit.h"

class CMoveMultiplePages : public CUndoBit {
public:
    CMoveMultiplePages(boost::shared_ptr<IPageListController> pages,
        const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records);
    ~CMoveMultiplePages() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> m_records;
    boost::shared_ptr<IPageListController> m_pages;
};

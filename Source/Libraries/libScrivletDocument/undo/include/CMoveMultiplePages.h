#pragma once

// Several pages were moved in one step. The records are shared with the
// page list, which writes each page's former index into them as it moves
// it, so the next undo uses fresh indices. Groups the moves emptied were
// recorded as changes of their own: neither way deletes one.

#include "CUndoBit.h"

class CMoveMultiplePages : public CUndoBit {
public:
    CMoveMultiplePages(const boost::shared_ptr<CPageListController>& pages,
        const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records);
    ~CMoveMultiplePages() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>> m_records;
    boost::shared_ptr<CPageListController> m_pages;
};

#pragma once

// Several pages were deleted in one step; the page list keeps them for
// undo. The records are shared with the page list.

#include "CUndoBit.h"

class CDeleteMultiplePages : public CUndoBit {
public:
    CDeleteMultiplePages(boost::shared_ptr<IPageListController> pages,
        const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records);
    ~CDeleteMultiplePages() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CAtlArray<boost::shared_ptr<PageDeleteRecord>> m_records;
    boost::shared_ptr<IPageListController> m_pages;
};

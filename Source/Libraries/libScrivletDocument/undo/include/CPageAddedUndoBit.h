#pragma once

// A page was added to the lesson.

#include "CUndoBit.h"

class CPageAddedUndoBit : public CUndoBit {
public:
    // Without a page list nothing is kept: the bit then answers false both
    // ways and names no page.
    CPageAddedUndoBit(
        const boost::shared_ptr<CPageListController>& pages, const PAGE_ID& page, unsigned index);
    ~CPageAddedUndoBit() override;

    bool Undo() override;
    bool Redo() override;
    // The page, also when the list holds it already.
    void GetChangedPages(CAtlArray<PAGE_ID>& pages) override;

protected:
    tagGROUPID m_group;
    PAGE_ID m_page;
    unsigned m_index = 0;
    boost::shared_ptr<CPageListController> m_pages;
};

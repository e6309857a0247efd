#pragma once

// A page was taken out of the lesson; the page list keeps it for undo.

#include "CUndoBit.h"

class CPageDeletedUndoBit : public CUndoBit {
public:
    CPageDeletedUndoBit(
        const boost::shared_ptr<CPageListController>& pages, tagGROUPID group, PAGE_ID page, unsigned index);
    ~CPageDeletedUndoBit() override;

    bool Undo() override;
    // False when the user keeps a download running on the page: the page
    // stays.
    bool Redo() override;

protected:
    tagGROUPID m_group;
    PAGE_ID m_page;
    unsigned m_index;
    boost::shared_ptr<CPageListController> m_pages;
};

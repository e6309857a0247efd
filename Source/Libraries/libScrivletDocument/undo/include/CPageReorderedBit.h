/*
 * Describes a move as two places, each a group and an index, so a replay can cross groups as well
 * as shift within one.
 */
#pragma once

// A page was moved, possibly into another group.

#include "CUndoBit.h"

// Derives from CUndoBit directly and leaves GetChangedPages alone, so it adds no changed page.
class CPageReorderedBit : public CUndoBit {
public:
    CPageReorderedBit(const boost::shared_ptr<CPageListController>& pages, PAGE_ID page, tagGROUPID oldGroup,
        unsigned oldIndex, tagGROUPID newGroup, unsigned newIndex);
    ~CPageReorderedBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    unsigned m_oldIndex;
    unsigned m_newIndex;
    boost::shared_ptr<CPageListController> m_pages;
    PAGE_ID m_page;
    tagGROUPID m_oldGroup;
    tagGROUPID m_newGroup;
};

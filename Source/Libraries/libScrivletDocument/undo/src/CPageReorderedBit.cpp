/*
 * Moves a page between two recorded positions, each a group and an index, through the page list.
 */
#include "CPageReorderedBit.h"

#include "pagelistcontroller.h"

CPageReorderedBit::CPageReorderedBit(const boost::shared_ptr<CPageListController>& pages, PAGE_ID page,
    tagGROUPID oldGroup, unsigned oldIndex, tagGROUPID newGroup, unsigned newIndex)
    : CUndoBit(pages, page, newGroup)
    , m_oldIndex(oldIndex)
    , m_newIndex(newIndex)
    , m_pages(pages)
    , m_page(page)
    , m_oldGroup(oldGroup)
    , m_newGroup(newGroup)
{
}

CPageReorderedBit::~CPageReorderedBit() = default;

bool CPageReorderedBit::Undo()
{
    if (!m_pages)
        return false;
    // The groups trade roles between undo and redo, and only the target's index is passed. For a
    // page moved from group A, index 2, to group B, index 0, this goes from B to A at 2.
    m_pages->MovePage(m_page, m_newGroup, m_oldGroup, m_oldIndex, false);
    return true;
}

bool CPageReorderedBit::Redo()
{
    if (!m_pages)
        return false;
    m_pages->MovePage(m_page, m_oldGroup, m_newGroup, m_newIndex, false);
    return true;
}

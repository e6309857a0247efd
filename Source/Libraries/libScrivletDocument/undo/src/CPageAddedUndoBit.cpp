#include "CPageAddedUndoBit.h"

#include "pagelistcontroller.h"

CPageAddedUndoBit::CPageAddedUndoBit(
    const boost::shared_ptr<CPageListController>& pages, const PAGE_ID& page, unsigned index)
    : CUndoBit(pages, page)
    , m_pages(pages)
{
    if (!m_pages)
        return;
    m_page = page;
    m_index = index;
    // Left empty for a page in no group.
    m_pages->PageIsInGroup(m_page, m_group);
}

CPageAddedUndoBit::~CPageAddedUndoBit() = default;

bool CPageAddedUndoBit::Undo()
{
    if (!m_pages)
        return false;
    m_pages->DeletePage(m_page, false);
    return true;
}

bool CPageAddedUndoBit::Redo()
{
    if (!m_pages)
        return false;
    // The page list kept the page: the same page comes back.
    m_pages->RestoreExistingPage(m_group, m_page, m_index);
    return true;
}

void CPageAddedUndoBit::GetChangedPages(CAtlArray<PAGE_ID>& pages)
{
    if (m_pages)
        pages.Add(m_page);
}

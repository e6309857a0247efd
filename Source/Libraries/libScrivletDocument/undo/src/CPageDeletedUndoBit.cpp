/*
 * Restores a deleted page to its group and index on undo, and deletes it again on redo.
 */
#include "CPageDeletedUndoBit.h"

#include "pagelistcontroller.h"

CPageDeletedUndoBit::CPageDeletedUndoBit(
    const boost::shared_ptr<CPageListController>& pages, tagGROUPID group, PAGE_ID page, unsigned index)
    : CUndoBit(pages, page)
    , m_group(group)
    , m_page(page)
    , m_index(index)
    , m_pages(pages)
{
}

CPageDeletedUndoBit::~CPageDeletedUndoBit() = default;

bool CPageDeletedUndoBit::Undo()
{
    if (!m_pages)
        return false;
    m_pages->RestoreExistingPage(m_group, m_page, m_index);
    // The page's download objects learn that their page is back.
    m_pages->HandleRedoDownload(m_page);
    return true;
}

bool CPageDeletedUndoBit::Redo()
{
    // Asked before the deletion: if the cancellation of the page's downloads is not confirmed, the
    // redo fails and the page stays.
    if (!m_pages || !m_pages->HandleDownloadCancellationConfirmation(m_page))
        return false;
    m_pages->DeletePage(m_page, false);
    return true;
}

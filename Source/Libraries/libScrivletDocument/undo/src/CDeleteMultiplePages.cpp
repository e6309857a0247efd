/*
 * Restores a set of deleted pages on undo and deletes them again on redo, handing the same records
 * to the page list each time.
 */
#include "CDeleteMultiplePages.h"

#include "IPageListController.h"
#include "PageDeleteRecord.h"

CDeleteMultiplePages::CDeleteMultiplePages(boost::shared_ptr<IPageListController> pages,
    const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
    : CUndoBit(pages, records)
    , m_pages(pages)
{
    // Copies the shared pointers, not the records: the caller's array and this one name the same
    // record objects.
    m_records.Copy(records);
}

CDeleteMultiplePages::~CDeleteMultiplePages() = default;

bool CDeleteMultiplePages::Undo()
{
    if (!m_pages)
        return false;
    m_pages->RestoreDeleteMultiplePages(m_records);
    return true;
}

bool CDeleteMultiplePages::Redo()
{
    if (!m_pages)
        return false;
    m_pages->DeleteMultiplePages(m_records);
    return true;
}

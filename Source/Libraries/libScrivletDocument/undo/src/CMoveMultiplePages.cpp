/*
 * Moves a set of pages back on undo and forward again on redo, with the page list working from one
 * shared set of records.
 */
#include "CMoveMultiplePages.h"

#include "MoveMultiplePageRecord.h"
#include "pagelistcontroller.h"

CMoveMultiplePages::CMoveMultiplePages(const boost::shared_ptr<CPageListController>& pages,
    const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
    : CUndoBit(pages, records)
    , m_pages(pages)
{
    // Only the pointers are copied, so a change to a record through the caller's array shows here
    // too.
    m_records.Copy(records);
}

CMoveMultiplePages::~CMoveMultiplePages() = default;

// The page list keeps the order: restores go from the last record back.
bool CMoveMultiplePages::Undo()
{
    if (!m_pages)
        return false;
    m_pages->RestoreMoveMultiplePages(m_records);
    return true;
}

bool CMoveMultiplePages::Redo()
{
    if (!m_pages)
        return false;
    m_pages->MoveMultiplePages(m_records, false);
    return true;
}

/*
 * Base of the steps that change one page: it keeps the page's controller for the derived Undo and
 * Redo and reports that page as changed. A step built from a document and a page ID gets no
 * controller, so GetChangedPages adds nothing for it.
 */
#include "CUndoBitOnOnePage.h"

#include "CScrivPageController.h"
#include "IScrivPageController.h"

CUndoBitOnOnePage::CUndoBitOnOnePage(const boost::shared_ptr<IScrivPageController>& controller)
    : CUndoBit(controller)
    , m_controller(controller)
{
}

CUndoBitOnOnePage::CUndoBitOnOnePage(
    const boost::shared_ptr<IScrivPageController>& controller, const ANNOTATION_ID& id)
    : CUndoBit(controller, id)
    , m_controller(controller)
{
}

CUndoBitOnOnePage::CUndoBitOnOnePage(
    const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID first, ANNOTATION_ID second)
    : CUndoBit(controller, first, second)
    , m_controller(controller)
{
}

CUndoBitOnOnePage::CUndoBitOnOnePage(
    const boost::shared_ptr<IScrivPageController>& controller, const CAtlArray<ANNOTATION_ID>& ids)
    : CUndoBit(controller, ids)
    , m_controller(controller)
{
}

CUndoBitOnOnePage::CUndoBitOnOnePage(CScrivletDocument* document, const PAGE_ID& page)
    : CUndoBit(document, page)
{
}

void CUndoBitOnOnePage::GetChangedPages(CAtlArray<PAGE_ID>& pages)
{
    if (m_controller)
        AddChangedPage(pages, m_controller->GetUniquePageID());
}

// The concrete page controller takes the object off through RemoveFromPage; another implementation
// of the interface can only be asked for RemoveFromForeground. Without a controller nothing
// happens.
void CUndoBitOnOnePage::RemoveRecordedObject(ANNOTATION_ID id)
{
    if (const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller))
        page->RemoveFromPage(id, POINTER_ID(), false);
    else if (m_controller)
        m_controller->RemoveFromForeground(id, POINTER_ID());
}

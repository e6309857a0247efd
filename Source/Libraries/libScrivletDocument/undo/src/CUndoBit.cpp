/*
 * Base of the undo steps. At construction a step notes what it touches, as sets of page XML IDs,
 * object IDs and group ID texts, so that the history can later find the steps that concern an
 * object, page or group. The getters add to the caller's set without clearing it, so one set can
 * gather the answers of several steps. A page that cannot be resolved is left out and raises no
 * error.
 */
#include "CUndoBit.h"

#include "CScrivletDocument.h"
#include "IGroupListController.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "MoveMultiplePageRecord.h"
#include "PageDeleteRecord.h"
#include "pagelistcontroller.h"

CUndoBit::CUndoBit() = default;

CUndoBit::CUndoBit(const ANNOTATION_ID& id)
{
    m_annIds.insert(id);
}

CUndoBit::CUndoBit(const CAtlArray<ANNOTATION_ID>& ids)
{
    for (size_t i = 0; i < ids.GetCount(); ++i)
        m_annIds.insert(ids[i]);
}

CUndoBit::CUndoBit(const boost::shared_ptr<IScrivPageController>& controller)
{
    if (controller)
        m_pageGuids.insert(controller->GetXmlId());
}

// The object ID is noted even when the controller is null and no page is.
CUndoBit::CUndoBit(const boost::shared_ptr<IScrivPageController>& controller, const ANNOTATION_ID& id)
    : CUndoBit(controller)
{
    m_annIds.insert(id);
}

CUndoBit::CUndoBit(const boost::shared_ptr<IScrivPageController>& controller, const ANNOTATION_ID& first,
    const ANNOTATION_ID& second)
    : CUndoBit(controller)
{
    m_annIds.insert(first);
    m_annIds.insert(second);
}

// A constructor can delegate to one other only, so the page is added here after the IDs.
CUndoBit::CUndoBit(
    const boost::shared_ptr<IScrivPageController>& controller, const CAtlArray<ANNOTATION_ID>& ids)
    : CUndoBit(ids)
{
    if (controller)
        m_pageGuids.insert(controller->GetXmlId());
}

CUndoBit::CUndoBit(CScrivletDocument* document, const PAGE_ID& page, const ANNOTATION_ID& id)
    : CUndoBit(document, page)
{
    m_annIds.insert(id);
}

CUndoBit::CUndoBit(CScrivletDocument* document, const PAGE_ID& page)
{
    if (!document)
        return;
    const boost::shared_ptr<IPageListModel> list = document->GetPageListModel();
    if (!list)
        return;
    if (const boost::shared_ptr<IScrivPageModel> model = list->GetPageModel(page))
        m_pageGuids.insert(model->GetXmlId());
}

CUndoBit::CUndoBit(const boost::shared_ptr<CPageListController>& pages, const PAGE_ID& page)
{
    AddPageGuid(pages.get(), page);
}

CUndoBit::CUndoBit(
    const boost::shared_ptr<CPageListController>& pages, const PAGE_ID& page, const tagGROUPID& group)
    : CUndoBit(pages, page)
{
    m_groupIds.insert(group.GetText());
}

// Null records are skipped, as are pages that have no controller.
CUndoBit::CUndoBit(boost::shared_ptr<IPageListController> pages,
    const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
{
    if (!pages)
        return;
    for (size_t i = 0; i < records.GetCount(); ++i) {
        if (records[i])
            AddPageGuid(pages.get(), records[i]->page);
    }
}

// The group of a deleted page is noted even if the page itself can no longer be resolved.
CUndoBit::CUndoBit(boost::shared_ptr<IPageListController> pages,
    const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
{
    if (!pages)
        return;
    for (size_t i = 0; i < records.GetCount(); ++i) {
        if (!records[i])
            continue;
        AddPageGuid(pages.get(), records[i]->page);
        m_groupIds.insert(records[i]->group.GetText());
    }
}

// The group is noted only if the list knows it; an unknown group leaves the set empty.
CUndoBit::CUndoBit(boost::shared_ptr<IGroupListController> groups, const tagGROUPID& group)
{
    if (!groups)
        return;
    CAtlArray<tagGROUPID> known;
    groups->GetGroupIDs(known);
    for (size_t i = 0; i < known.GetCount(); ++i) {
        if (known[i] == group) {
            m_groupIds.insert(group.GetText());
            return;
        }
    }
}

void CUndoBit::AddPageGuid(IPageListController* pages, const PAGE_ID& page)
{
    if (!pages)
        return;
    if (const boost::shared_ptr<IScrivPageController> controller = pages->GetPageController(page))
        m_pageGuids.insert(controller->GetXmlId());
}

CUndoBit::~CUndoBit() = default;

void CUndoBit::GetGroupIds(std::set<CAtlString>& groups)
{
    groups.insert(m_groupIds.begin(), m_groupIds.end());
}

void CUndoBit::GetPageGuids(std::set<CAtlString>& guids)
{
    guids.insert(m_pageGuids.begin(), m_pageGuids.end());
}

void CUndoBit::GetAnnIds(std::set<unsigned>& ids)
{
    ids.insert(m_annIds.begin(), m_annIds.end());
}

void CUndoBit::GetGroupAnnIds(std::set<unsigned>& ids)
{
    ids.insert(m_groupAnnIds.begin(), m_groupAnnIds.end());
}

// A step that names no page here counts as changing none; derived steps override this.
void CUndoBit::GetChangedPages(CAtlArray<PAGE_ID>& pages) { }

bool CUndoBit::ValidateUndoSequence(int mode, int record, int bit)
{
    return true;
}

bool CUndoBit::IsDownloadInBit(long download)
{
    return false;
}

// A page already listed moves to the front, a new one goes to the end: adding B to [A, B] gives
// [B, A], then adding C gives [B, A, C]. The order matters, as CUndoRedoManager::Undo shows the
// first page of the list.
void CUndoBit::AddChangedPage(CAtlArray<PAGE_ID>& pages, PAGE_ID page)
{
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        if (pages[i] == page) {
            pages.RemoveAt(i);
            pages.InsertAt(0, page);
            return;
        }
    }
    pages.Add(page);
}

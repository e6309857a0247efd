#include "CUndoBit.h"

#include "IScrivPageController.h"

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

CUndoBit::CUndoBit(const boost::shared_ptr<IScrivPageController>& controller, const ANNOTATION_ID& id)
    : CUndoBit(controller)
{
    m_annIds.insert(id);
}

CUndoBit::CUndoBit(
    const boost::shared_ptr<IScrivPageController>& controller, const ANNOTATION_ID& first, const ANNOTATION_ID& second)
    : CUndoBit(controller)
{
    m_annIds.insert(first);
    m_annIds.insert(second);
}

CUndoBit::CUndoBit(const boost::shared_ptr<IScrivPageController>& controller, const CAtlArray<ANNOTATION_ID>& ids)
    : CUndoBit(ids)
{
    if (controller)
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

void CUndoBit::GetChangedPages(CAtlArray<PAGE_ID>& pages) { }

bool CUndoBit::ValidateUndoSequence(int mode, int record, int bit)
{
    return true;
}

bool CUndoBit::IsDownloadInBit(long download)
{
    return false;
}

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

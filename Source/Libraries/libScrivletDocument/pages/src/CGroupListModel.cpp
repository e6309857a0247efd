#include "CGroupListModel.h"

#include "CGroupModel.h"
#include "CScrivletDocument.h"

#include <boost/make_shared.hpp>

CGroupListModel::CGroupListModel(CScrivletDocument* document)
    : m_document(document)
    , m_allPages(boost::make_shared<CGroupModel>(tagGROUPID()))
{
}

CGroupListModel::~CGroupListModel() = default;

tagGROUPID CGroupListModel::AddGroup(unsigned index)
{
    const tagGROUPID id = m_document ? m_document->GetNextUniqueGroupID() : tagGROUPID();
    m_groups.SetAt(id.GetText(), boost::make_shared<CGroupModel>(id));
    const size_t count = m_order.GetCount();
    m_order.InsertAt(index < count ? index : count, id);
    return id;
}

void CGroupListModel::DeleteGroup(tagGROUPID group)
{
    const int at = GetGroupIndexFromID(group);
    if (at >= 0)
        m_order.RemoveAt(static_cast<size_t>(at));
}

void CGroupListModel::MoveGroup(tagGROUPID group, unsigned index)
{
    DeleteGroup(group);
    RestoreExistingGroup(group, index);
}

void CGroupListModel::RestoreExistingGroup(tagGROUPID group, unsigned index)
{
    const size_t count = m_order.GetCount();
    m_order.InsertAt(index < count ? index : count, group);
}

void CGroupListModel::GetGroupIDs(CAtlArray<tagGROUPID>& groups)
{
    groups.Copy(m_order);
}

boost::shared_ptr<IGroupModel> CGroupListModel::GetGroup(tagGROUPID group)
{
    // An unknown id leaves an entry without a group, which ends the walk of
    // PageBelongtoGroup.
    return m_groups[group.GetText()];
}

tagGROUPID CGroupListModel::GetGroupFromIndex(unsigned index)
{
    return index < m_order.GetCount() ? m_order[index] : tagGROUPID();
}

void CGroupListModel::RefreshAllGroups()
{
    m_allPages->Clear();
    for (size_t i = 0; i < m_order.GetCount(); ++i) {
        const CAtlMap<CAtlString, boost::shared_ptr<CGroupModel>>::CPair* entry = m_groups.Lookup(m_order[i].GetText());
        if (!entry || !entry->m_value)
            continue;
        CAtlArray<PAGE_ID> pages;
        entry->m_value->GetPageIDs(pages);
        m_allPages->AddPageList(pages);
    }
}

boost::shared_ptr<IGroupModel> CGroupListModel::GetAllGroups()
{
    return m_allPages;
}

int CGroupListModel::GetGroupIndexFromID(tagGROUPID group)
{
    for (size_t i = 0; i < m_order.GetCount(); ++i) {
        if (m_order[i] == group)
            return static_cast<int>(i);
    }
    return -1;
}

unsigned CGroupListModel::GetGroupCount()
{
    return static_cast<unsigned>(m_order.GetCount());
}

bool CGroupListModel::PageBelongtoGroup(const PAGE_ID& page, tagGROUPID& group)
{
    POSITION pos = m_groups.GetStartPosition();
    while (pos) {
        const CAtlMap<CAtlString, boost::shared_ptr<CGroupModel>>::CPair* entry = m_groups.GetNext(pos);
        if (!entry->m_value)
            return false;
        CAtlArray<PAGE_ID> pages;
        entry->m_value->GetPageIDs(pages);
        for (size_t i = pages.GetCount(); i > 0; --i) {
            if (pages[i - 1] == page) {
                group = tagGROUPID(entry->m_key);
                return true;
            }
        }
    }
    return false;
}

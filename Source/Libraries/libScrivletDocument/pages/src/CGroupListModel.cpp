#include "CGroupListModel.h"

#include "CGroupModel.h"
#include "CScrivletDocument.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <vector>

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
    // The groups' pages one after another. Refreshed after every page added
    // or moved, so only the run that differs between the old sequence and
    // the new is replaced, not the whole sequence of thousands.
    std::vector<const CAtlArray<PAGE_ID>*> lists;
    std::vector<size_t> ends;
    size_t total = 0;
    for (size_t i = 0; i < m_order.GetCount(); ++i) {
        const CAtlMap<CAtlString, boost::shared_ptr<CGroupModel>>::CPair* entry
            = m_groups.Lookup(m_order[i].GetText());
        if (!entry || !entry->m_value || entry->m_value->Pages().IsEmpty())
            continue;
        lists.push_back(&entry->m_value->Pages());
        total += lists.back()->GetCount();
        ends.push_back(total);
    }
    const auto page = [&](size_t at) -> const PAGE_ID& {
        const size_t list = size_t(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
        return (*lists[list])[at - (list ? ends[list - 1] : 0)];
    };
    const auto same = [](const PAGE_ID& a, const PAGE_ID& b) {
        return a.GetText().GetString() == b.GetText().GetString() || a == b;
    };
    const CAtlArray<PAGE_ID>& old = m_allPages->Pages();
    const size_t shorter = std::min(total, old.GetCount());
    size_t front = 0;
    while (front < shorter && same(old[front], page(front)))
        ++front;
    size_t back = 0;
    while (back < shorter - front && same(old[old.GetCount() - 1 - back], page(total - 1 - back)))
        ++back;
    const size_t oldRun = old.GetCount() - back - front;
    const size_t newRun = total - back - front;
    // One page moved: the run is the same pages turned by one place.
    if (oldRun == newRun && oldRun > 1) {
        const size_t last = front + oldRun - 1;
        bool toEnd = same(old[front], page(last));
        bool toFront = same(old[last], page(front));
        for (size_t i = 0; i + 1 < oldRun && (toEnd || toFront); ++i) {
            toEnd = toEnd && same(old[front + 1 + i], page(front + i));
            toFront = toFront && same(old[front + i], page(front + 1 + i));
        }
        if (toEnd || toFront) {
            m_allPages->MovePageAt(toEnd ? front : last, toEnd ? last : front);
            return;
        }
    }
    std::vector<PAGE_ID> middle;
    for (size_t at = front; at < total - back; ++at)
        middle.push_back(page(at));
    m_allPages->ReplacePages(front, oldRun, middle);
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
        if (entry->m_value->GetDisplayIndex(page) >= 0) {
            group = tagGROUPID(entry->m_key);
            return true;
        }
    }
    return false;
}

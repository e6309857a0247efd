#include "CGroupListModel.h"

CGroupListModel::CGroupListModel(CScrivletDocument* document)
{
    // not built yet
}

CGroupListModel::~CGroupListModel() = default;

tagGROUPID CGroupListModel::AddGroup(unsigned index)
{
    // not built yet
    return {};
}

void CGroupListModel::DeleteGroup(tagGROUPID group)
{
    // not built yet
}

void CGroupListModel::MoveGroup(tagGROUPID group, unsigned index)
{
    // not built yet
}

void CGroupListModel::RestoreExistingGroup(tagGROUPID group, unsigned index)
{
    // not built yet
}

void CGroupListModel::GetGroupIDs(CAtlArray<tagGROUPID>& groups)
{
    // not built yet
}

boost::shared_ptr<IGroupModel> CGroupListModel::GetGroup(tagGROUPID group)
{
    // not built yet
    return {};
}

tagGROUPID CGroupListModel::GetGroupFromIndex(unsigned index)
{
    // not built yet
    return {};
}

void CGroupListModel::RefreshAllGroups()
{
    // not built yet
}

boost::shared_ptr<IGroupModel> CGroupListModel::GetAllGroups()
{
    // not built yet
    return {};
}

int CGroupListModel::GetGroupIndexFromID(tagGROUPID group)
{
    // not built yet
    return -1;
}

unsigned CGroupListModel::GetGroupCount()
{
    // not built yet
    return 0;
}

bool CGroupListModel::PageBelongtoGroup(const PAGE_ID& page, tagGROUPID& group)
{
    // not built yet
    return false;
}

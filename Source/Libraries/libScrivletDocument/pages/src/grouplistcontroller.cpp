#include "grouplistcontroller.h"

#include "CGroupListModel.h"

CGroupListController::CGroupListController(
    CScrivletDocument* document, const boost::shared_ptr<CGroupListModel>& model)
{
    // not built yet
}

CGroupListController::~CGroupListController() = default;

tagGROUPID CGroupListController::AddGroup(const CAtlString& title, unsigned index)
{
    // not built yet
    return {};
}

void CGroupListController::DeleteGroup(tagGROUPID group)
{
    // not built yet
}

void CGroupListController::MoveGroup(tagGROUPID group, unsigned index)
{
    // not built yet
}

void CGroupListController::RestoreExistingGroup(tagGROUPID group, unsigned index)
{
    // not built yet
}

void CGroupListController::GetGroupIDs(CAtlArray<tagGROUPID>& groups)
{
    // not built yet
}

void CGroupListController::SetGroupTitle(const CAtlString& title, tagGROUPID group)
{
    // not built yet
}

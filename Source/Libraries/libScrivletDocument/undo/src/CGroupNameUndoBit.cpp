/*
 * Sets a group's old title on undo and its new title on redo. A redo after an undo first records
 * the title it is about to replace, which only a CGroupListController can tell it.
 */
#include "CGroupNameUndoBit.h"

#include "IGroupListController.h"
#include "grouplistcontroller.h"

CGroupNameUndoBit::CGroupNameUndoBit(boost::shared_ptr<IGroupListController> groups, const tagGROUPID& group,
    const CAtlString& oldName, const CAtlString& newName)
    : CUndoBit(groups, group)
    , m_groups(groups)
    , m_group(group)
    , m_oldName(oldName)
    , m_newName(newName)
{
}

CGroupNameUndoBit::~CGroupNameUndoBit() = default;

bool CGroupNameUndoBit::Undo()
{
    if (!m_groups)
        return false;
    m_groups->SetGroupTitle(m_oldName, m_group);
    m_undone = true;
    return true;
}

bool CGroupNameUndoBit::Redo()
{
    if (!m_groups)
        return false;
    // The title the group has now is what the next undo puts back.
    const auto list = boost::dynamic_pointer_cast<CGroupListController>(m_groups);
    // Renamed from A to B, undone, then renamed to C: the redo keeps C and sets B, and the next
    // undo gives C.
    if (list && m_undone)
        m_oldName = list->GetGroupTitle(m_group);
    m_groups->SetGroupTitle(m_newName, m_group);
    return true;
}

/*
 * Moves one group of the group list back to its old index on undo and to its new one on redo;
 * without a list controller both answer false and move nothing.
 */
#include "CReorderPageGroup.h"

#include "IGroupListController.h"

CReorderPageGroup::CReorderPageGroup(
    boost::shared_ptr<IGroupListController> groups, tagGROUPID group, int oldIndex, int newIndex)
    : CUndoBit(groups, group)
    , m_oldIndex(oldIndex)
    , m_newIndex(newIndex)
    , m_group(group)
    , m_groups(groups)
{
}

CReorderPageGroup::~CReorderPageGroup() = default;

bool CReorderPageGroup::Undo()
{
    if (!m_groups)
        return false;
    m_groups->MoveGroup(m_group, unsigned(m_oldIndex));
    return true;
}

bool CReorderPageGroup::Redo()
{
    if (!m_groups)
        return false;
    m_groups->MoveGroup(m_group, unsigned(m_newIndex));
    return true;
}

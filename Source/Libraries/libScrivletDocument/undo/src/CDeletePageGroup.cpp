/*
 * Restores a deleted page group on undo, at the index given at construction, and deletes it again
 * by its id on redo.
 */
#include "CDeletePageGroup.h"

#include "IGroupListController.h"

CDeletePageGroup::CDeletePageGroup(
    boost::shared_ptr<IGroupListController> groups, tagGROUPID group, int index)
    : CUndoBit(groups, group)
    , m_index(index)
    , m_group(group)
    , m_groups(groups)
{
}

CDeletePageGroup::~CDeletePageGroup() = default;

bool CDeletePageGroup::Undo()
{
    if (!m_groups)
        return false;
    m_groups->RestoreExistingGroup(m_group, unsigned(m_index));
    return true;
}

bool CDeletePageGroup::Redo()
{
    if (!m_groups)
        return false;
    m_groups->DeleteGroup(m_group);
    return true;
}

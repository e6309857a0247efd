/*
 * Replays the adding of a page group: undo deletes the group by its id, redo restores that id at
 * the kept index; without a controller both return false.
 */
#include "CAddPageGroup.h"

#include "IGroupListController.h"

CAddPageGroup::CAddPageGroup(boost::shared_ptr<IGroupListController> groups, tagGROUPID group, int index)
    : m_index(index)
    , m_group(group)
    , m_groups(groups)
{
}

CAddPageGroup::~CAddPageGroup() = default;

bool CAddPageGroup::Undo()
{
    if (!m_groups)
        return false;
    m_groups->DeleteGroup(m_group);
    return true;
}

bool CAddPageGroup::Redo()
{
    if (!m_groups)
        return false;
    m_groups->RestoreExistingGroup(m_group, unsigned(m_index));
    return true;
}

#include "CGroupNameUndoBit.h"

#include "IGroupListController.h"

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
    return true;
}

bool CGroupNameUndoBit::Redo()
{
    if (!m_groups)
        return false;
    m_groups->SetGroupTitle(m_newName, m_group);
    return true;
}

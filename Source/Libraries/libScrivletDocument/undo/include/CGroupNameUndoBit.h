/*
 * Keeps the group list, the group's id and both titles, so the rename can be replayed in either
 * direction without asking the caller again.
 */
#pragma once

// A page group was given a new title.

#include "CUndoBit.h"

class CGroupNameUndoBit : public CUndoBit {
public:
    CGroupNameUndoBit(boost::shared_ptr<IGroupListController> groups, const tagGROUPID& group,
        const CAtlString& oldName, const CAtlString& newName);
    ~CGroupNameUndoBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    boost::shared_ptr<IGroupListController> m_groups;
    tagGROUPID m_group;
    CAtlString m_oldName;
    CAtlString m_newName;

private:
    bool m_undone = false;
};

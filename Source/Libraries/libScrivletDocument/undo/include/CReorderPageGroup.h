#pragma once

// A page group was moved to another place in the group list.

#include "CUndoBit.h"

class CReorderPageGroup : public CUndoBit {
public:
    CReorderPageGroup(
        boost::shared_ptr<IGroupListController> groups, tagGROUPID group, int oldIndex, int newIndex);
    ~CReorderPageGroup() override;

    bool Undo() override;
    bool Redo() override;

protected:
    int m_oldIndex;
    int m_newIndex;
    tagGROUPID m_group;
    boost::shared_ptr<IGroupListController> m_groups;
};

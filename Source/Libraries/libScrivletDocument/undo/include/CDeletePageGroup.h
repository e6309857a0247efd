#pragma once

// A page group was deleted; the group list keeps it for undo.

#include "CUndoBit.h"

class CDeletePageGroup : public CUndoBit {
public:
    CDeletePageGroup(boost::shared_ptr<IGroupListController> groups, tagGROUPID group, int index);
    ~CDeletePageGroup() override;

    bool Undo() override;
    bool Redo() override;

protected:
    int m_index;
    tagGROUPID m_group;
    boost::shared_ptr<IGroupListController> m_groups;
};

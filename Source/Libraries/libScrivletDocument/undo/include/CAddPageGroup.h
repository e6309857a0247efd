#pragma once

// A page group was added.

#include "CUndoBit.h"

class CAddPageGroup : public CUndoBit {
public:
    CAddPageGroup(boost::shared_ptr<IGroupListController> groups, tagGROUPID group, int index);
    ~CAddPageGroup() override;

    bool Undo() override;
    // The group list keeps the group: it comes back at its index, or at the
    // end when fewer groups are left.
    bool Redo() override;

protected:
    int m_index;
    tagGROUPID m_group;
    boost::shared_ptr<IGroupListController> m_groups;
};

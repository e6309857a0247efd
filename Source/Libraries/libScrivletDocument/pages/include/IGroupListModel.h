/*
 * Keeps the order of the groups and translates between a group's id, its index and its model. It
 * is the data side only: the operations that fire events are in IGroupListController.
 */
#pragma once

// The page groups of a lesson in their order; deleted groups stay
// registered for undo.

#include "LessonDeclarations.h"

class IGroupListModel {
public:
    virtual ~IGroupListModel() = default;
    virtual tagGROUPID AddGroup(unsigned index) = 0;
    virtual void DeleteGroup(tagGROUPID group) = 0;
    virtual void MoveGroup(tagGROUPID group, unsigned index) = 0;
    // Takes an id instead of making one, so a restored group keeps the id it had before deletion.
    virtual void RestoreExistingGroup(tagGROUPID group, unsigned index) = 0;
    virtual void GetGroupIDs(CAtlArray<tagGROUPID>& groups) = 0;
    virtual boost::shared_ptr<IGroupModel> GetGroup(tagGROUPID group) = 0;
    virtual tagGROUPID GetGroupFromIndex(unsigned index) = 0;
    virtual void RefreshAllGroups() = 0;
    virtual boost::shared_ptr<IGroupModel> GetAllGroups() = 0;
    virtual int GetGroupIndexFromID(tagGROUPID group) = 0;
    virtual unsigned GetGroupCount() = 0;
    virtual bool PageBelongtoGroup(const PAGE_ID& page, tagGROUPID& group) = 0;
};

#pragma once

// Group operations of a lesson that fire the document's group events.

#include "LessonDeclarations.h"

class IGroupListController {
public:
    virtual ~IGroupListController() = default;
    virtual tagGROUPID AddGroup(const CAtlString& title, unsigned index) = 0;
    virtual void DeleteGroup(tagGROUPID group) = 0;
    virtual void MoveGroup(tagGROUPID group, unsigned index) = 0;
    virtual void RestoreExistingGroup(tagGROUPID group, unsigned index) = 0;
    virtual void GetGroupIDs(CAtlArray<tagGROUPID>& groups) = 0;
    virtual void SetGroupTitle(const CAtlString& title, tagGROUPID group) = 0;
};

#pragma once

// Group operations of a lesson.

#include "IGroupListController.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

class CGroupListController : public IGroupListController {
public:
    CGroupListController(CScrivletDocument* document, const boost::shared_ptr<CGroupListModel>& model);
    ~CGroupListController() override;

    CGroupListController(const CGroupListController&) = delete;
    CGroupListController& operator=(const CGroupListController&) = delete;

    // The document is ending; a holder that keeps this past it finds no
    // document instead of a destroyed one.
    void DetachDocument() { m_document = nullptr; }

    // IGroupListController
    tagGROUPID AddGroup(const CAtlString& title, unsigned index) override;
    void DeleteGroup(tagGROUPID group) override;
    void MoveGroup(tagGROUPID group, unsigned index) override;
    void RestoreExistingGroup(tagGROUPID group, unsigned index) override;
    void GetGroupIDs(CAtlArray<tagGROUPID>& groups) override;
    void SetGroupTitle(const CAtlString& title, tagGROUPID group) override;

    // The group's title; empty for a group the list does not hold.
    CAtlString GetGroupTitle(const tagGROUPID& group) const;

private:
    // The registered group, null for the empty id or an id that names none.
    boost::shared_ptr<IGroupModel> Group(const tagGROUPID& group) const;
    // Groups moved or brought back take their pages' display places along.
    void FollowGroupsInDisplayOrder() const;

    CScrivletDocument* m_document; // not owned
    boost::shared_ptr<CGroupListModel> m_groups;
};

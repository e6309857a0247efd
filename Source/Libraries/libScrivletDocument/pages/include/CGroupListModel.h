#pragma once

// The page groups of a lesson: the groups by id, their display order, and
// one extra group holding every page in display order. Deleted groups stay
// in the map so that undo can put them back.

#include "CAtlArray.h"
#include "CAtlMap.h"
#include "IGroupListModel.h"
#include "LessonDeclarations.h"

class CGroupModel;

class CGroupListModel : public IGroupListModel {
public:
    explicit CGroupListModel(CScrivletDocument* document);
    ~CGroupListModel() override;

    CGroupListModel(const CGroupListModel&) = delete;
    CGroupListModel& operator=(const CGroupListModel&) = delete;

    // The document is ending; a holder that keeps this past it finds no
    // document instead of a destroyed one.
    void DetachDocument() { m_document = nullptr; }

    // IGroupListModel
    tagGROUPID AddGroup(unsigned index) override;
    void DeleteGroup(tagGROUPID group) override;
    void MoveGroup(tagGROUPID group, unsigned index) override;
    void RestoreExistingGroup(tagGROUPID group, unsigned index) override;
    void GetGroupIDs(CAtlArray<tagGROUPID>& groups) override;
    boost::shared_ptr<IGroupModel> GetGroup(tagGROUPID group) override;
    tagGROUPID GetGroupFromIndex(unsigned index) override;
    void RefreshAllGroups() override;
    boost::shared_ptr<IGroupModel> GetAllGroups() override;
    int GetGroupIndexFromID(tagGROUPID group) override;
    unsigned GetGroupCount() override;
    bool PageBelongtoGroup(const PAGE_ID& page, tagGROUPID& group) override;

private:
    CAtlMap<CAtlString, boost::shared_ptr<CGroupModel>> m_groups;
    CAtlArray<tagGROUPID> m_order;
    CScrivletDocument* m_document; // not owned
    boost::shared_ptr<CGroupModel> m_allPages;
};

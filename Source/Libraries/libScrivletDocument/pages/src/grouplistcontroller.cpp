#include "grouplistcontroller.h"

#include "CGroupListModel.h"
#include "CScrivletDocument.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivletThemeController.h"
#include "PageDeleteRecord.h"
#include "pagelistcontroller.h"

#include <boost/make_shared.hpp>

CGroupListController::CGroupListController(
    CScrivletDocument* document, const boost::shared_ptr<CGroupListModel>& model)
    : m_document(document)
    , m_groups(model)
{
}

CGroupListController::~CGroupListController() = default;

boost::shared_ptr<IGroupModel> CGroupListController::Group(const tagGROUPID& group) const
{
    // The model registers an empty entry for any id it is asked about, so
    // the empty id is never asked.
    if (!m_groups || group.IsEmpty())
        return nullptr;
    return m_groups->GetGroup(group);
}

CAtlString CGroupListController::GetGroupTitle(const tagGROUPID& group) const
{
    const boost::shared_ptr<IGroupModel> model = Group(group);
    return model ? model->GetTitle() : CAtlString();
}

tagGROUPID CGroupListController::AddGroup(const CAtlString& title, unsigned index)
{
    if (!m_groups || !m_document)
        return tagGROUPID();
    const tagGROUPID id = m_groups->AddGroup(index);
    boost::shared_ptr<IGroupModel> group = Group(id);
    if (group)
        group->SetTitle(title);
    m_groups->RefreshAllGroups();
    m_document->GetNotifier()->AddPageGroup(id, static_cast<int>(index));
    boost::shared_ptr<IScrivletThemeController> themes = m_document->GetThemeController();
    if (themes)
        themes->UseThemeOnNewGroup(id);
    return id;
}

void CGroupListController::DeleteGroup(tagGROUPID group)
{
    if (!m_groups || !m_document)
        return;
    // Only a listed group is deleted: one put aside already, or an id that
    // names none, would otherwise take pages with it or be listed again.
    const int position = m_groups->GetGroupIndexFromID(group);
    boost::shared_ptr<IGroupModel> model = position >= 0 ? Group(group) : nullptr;
    if (model && m_groups->GetGroupCount() > 1) {
        CAtlArray<PAGE_ID> pages;
        model->GetPageIDs(pages);
        CAtlArray<boost::shared_ptr<PageDeleteRecord>> records;
        for (size_t i = 0; i < pages.GetCount(); ++i) {
            boost::shared_ptr<PageDeleteRecord> record = boost::make_shared<PageDeleteRecord>();
            record->group = group;
            record->page = pages[i];
            record->index = static_cast<uint32_t>(i);
            records.Add(record);
        }
        boost::shared_ptr<IPageListModel> pageList = m_document->GetPageListModel();
        const bool holdsOnlyPage = pageList && pageList->GetNumberOfPages() == 1 && !pages.IsEmpty();
        if (!holdsOnlyPage) {
            boost::shared_ptr<IPageListController> pageController = m_document->GetPageListController();
            // A group holding every page leaves only empty groups: a fresh
            // page goes first into the group that takes its place, so that
            // the lesson keeps a page in a group and undo and redo meet the
            // fresh page before the deletion, which then refills nothing.
            if (pageController && pageList && !pages.IsEmpty()
                && pages.GetCount() == pageList->GetNumberOfPages()) {
                const unsigned heir = static_cast<unsigned>(position) + 1 < m_groups->GetGroupCount()
                    ? static_cast<unsigned>(position) + 1
                    : static_cast<unsigned>(position) - 1;
                pageController->AddPageWithGroup(m_groups->GetGroupFromIndex(heir), 0, true);
            }
            // An empty group hands no records: an empty page deletion would
            // only leave an empty undo step.
            if (!records.IsEmpty() && pageController)
                pageController->DeleteMultiplePages(records);
            m_groups->DeleteGroup(group);
            m_groups->RefreshAllGroups();
            m_document->GetNotifier()->DeletePageGroup(group, position);
        }
    }
    m_document->GetNotifier()->PageThumbnailInvalidated(PAGE_ID());
}

void CGroupListController::FollowGroupsInDisplayOrder() const
{
    if (const boost::shared_ptr<CPageListController> pages = m_document->GetRawPageListController())
        pages->FollowGroupsInDisplayOrder();
}

void CGroupListController::MoveGroup(tagGROUPID group, unsigned index)
{
    if (!m_groups || !m_document)
        return;
    // A group out of the order would be listed again by the model's move.
    const int old = m_groups->GetGroupIndexFromID(group);
    if (old < 0)
        return;
    m_groups->MoveGroup(group, index);
    m_groups->RefreshAllGroups();
    FollowGroupsInDisplayOrder();
    m_document->GetNotifier()->ReorderPageGroup(group, old, static_cast<int>(index));
}

void CGroupListController::RestoreExistingGroup(tagGROUPID group, unsigned index)
{
    if (!m_groups || !m_document)
        return;
    // A listed group is not listed twice, and an id that names no group is
    // not listed at all.
    if (m_groups->GetGroupIndexFromID(group) >= 0 || !Group(group))
        return;
    m_groups->RestoreExistingGroup(group, index);
    m_groups->RefreshAllGroups();
    FollowGroupsInDisplayOrder();
    m_document->GetNotifier()->AddPageGroup(group, static_cast<int>(index));
    m_document->GetNotifier()->PageThumbnailInvalidated(PAGE_ID());
}

void CGroupListController::GetGroupIDs(CAtlArray<tagGROUPID>& groups)
{
    if (m_groups)
        m_groups->GetGroupIDs(groups);
    else
        groups.RemoveAll();
}

void CGroupListController::SetGroupTitle(const CAtlString& title, tagGROUPID group)
{
    boost::shared_ptr<IGroupModel> model = Group(group);
    if (!model || !m_document)
        return;
    const CAtlString old = model->GetTitle();
    model->SetTitle(title);
    // Also when nothing changed: the undo manager records every rename.
    m_document->GetNotifier()->GroupRenamed(group, old, title);
}

#include "pagelistcontroller.h"

#include "IScrivPageController.h"
#include "pagelistmodel.h"

#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CVoxtalPageAttr.h"
#include "GroupHelper.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IScrivPageModel.h"
#include "IScrivletThemeController.h"
#include "ITempFileManager.h"
#include "MoveMultiplePageRecord.h"
#include "PageDeleteRecord.h"
#include "SetupTitlePageTemplate.h"
#include "xmlpage.h"

#include <boost/bind/bind.hpp>

namespace {
constexpr unsigned kPageControllerNotFound = 0xFFFFFFFFu;
constexpr int32_t kPageControllerCoverKind = 0;
constexpr int32_t kPageControllerQuestionKind = 2;
} // namespace

CPageListController::CPageListController(
    CScrivletDocument* document, const boost::shared_ptr<CPageListModel>& model)
    : m_model(model)
    , m_document(document)
{
}

CPageListController::~CPageListController() = default;

boost::shared_ptr<IGroupListModel> CPageListController::Groups() const
{
    return m_document ? m_document->GetGroupListModel() : nullptr;
}

boost::shared_ptr<IGroupModel> CPageListController::Group(const tagGROUPID& group) const
{
    // The model registers an empty entry for any id it is asked about, so
    // the empty id is never asked.
    boost::shared_ptr<IGroupListModel> groups = Groups();
    if (!groups || group.IsEmpty())
        return nullptr;
    return groups->GetGroup(group);
}

CScrivletNotifier* CPageListController::Notifier() const
{
    return m_document->GetNotifier();
}

void CPageListController::RefreshGroups() const
{
    boost::shared_ptr<IGroupListModel> groups = Groups();
    if (groups)
        groups->RefreshAllGroups();
}

void CPageListController::DeleteEmptiedGroup(const tagGROUPID& group) const
{
    boost::shared_ptr<IGroupListController> controller = m_document->GetGroupListController();
    if (controller)
        controller->DeleteGroup(group);
}

PAGE_ID CPageListController::AddPage(unsigned index)
{
    if (!m_model || !m_document)
        return PAGE_ID();
    const PAGE_ID current = m_document->GetCurrentPage();
    tagGROUPID group;
    unsigned groupIndex = 0;
    unsigned pagesBefore = 0;
    unsigned indexInGroup = 0;
    FindPageById(current, group, groupIndex, pagesBefore, indexInGroup);
    Notifier()->PageThumbnailInvalidated(current);
    // Unsigned on purpose: a position before the group's first page wraps
    // to a huge index, which appends to the group.
    return AddPageWithGroup(group, index - pagesBefore, true);
}

PAGE_ID CPageListController::AddQuizCoverPage(unsigned index, const CAtlString& title)
{
    // not built yet
    return {};
}

PAGE_ID CPageListController::AddQuizCoverPage(const tagGROUPID& group, const PAGE_ID& page,
    const CAtlString& title, const CAtlString& second, const CAtlString& third, const CAtlString& fourth,
    const boost::function<void()>& done)
{
    // not built yet
    return {};
}

int CPageListController::DeletePage(PAGE_ID page)
{
    // An unknown page, or one deleted already, is left alone: its events
    // would record an undo step for nothing.
    if (!m_model || !m_document || !m_model->IsValidPageID(page))
        return 0;
    const PAGE_ID current = m_document->GetCurrentPage();
    const unsigned displayIndex = m_model->GetPageDisplayIndex(page);
    Notifier()->PageRdfDeleted(page);
    m_model->DeletePage(page);

    tagGROUPID group;
    unsigned inGroup = 0;
    int position = 0;
    boost::shared_ptr<IGroupModel> groupModel;
    if (PageIsInGroup(page, group) && (groupModel = Group(group))) {
        inGroup = static_cast<unsigned>(groupModel->GetDisplayIndex(page));
        position = CGroupHelper::GetPageDisplayIndex(m_document, group, page);
        groupModel->RemovePage(page);
    }
    RefreshGroups();
    Notifier()->PageDeleted(group, page, static_cast<unsigned>(position));

    if (groupModel) {
        Notifier()->PageThumbnailInvalidated(page);
        DeletePageInGroup(group, page, inGroup, displayIndex);
        return 0;
    }
    if (current == page) {
        const unsigned count = m_model->GetNumberOfPages();
        if (static_cast<int>(displayIndex) < static_cast<int>(count))
            m_document->SetCurrentPage(CGroupHelper::GetIDFromIndex(m_document, tagGROUPID(), displayIndex));
        else if (count > 0)
            m_document->SetCurrentPage(CGroupHelper::GetIDFromIndex(m_document, tagGROUPID(), count - 1));
        else
            m_document->SetCurrentPage(AddPage(0));
    }
    Notifier()->PageThumbnailInvalidated(page);
    return 0;
}

void CPageListController::MovePage(PAGE_ID page, unsigned index, bool after)
{
    if (!m_model || !m_document)
        return;
    const unsigned count = m_model->GetNumberOfPages();
    const bool toEnd = index == kPageControllerNotFound;
    if (!toEnd && index >= count)
        return;
    if (after && index == 0 && !toEnd)
        return;
    boost::shared_ptr<IGroupListModel> groups = Groups();
    tagGROUPID from;
    if (!groups || !m_model->IsValidPageID(page) || !PageIsInGroup(page, from))
        return;
    boost::shared_ptr<IGroupModel> fromModel = Group(from);
    if (!fromModel)
        return;
    const unsigned old = static_cast<unsigned>(groups->GetAllGroups()->GetDisplayIndex(page));
    const bool wasLast = IsLastPageInGroup(page, from);
    const unsigned oldInGroup = static_cast<unsigned>(CGroupHelper::GetPageDisplayIndex(m_document, from, page));

    tagGROUPID to;
    unsigned newInGroup = 0;
    unsigned position = 0;
    unsigned groupIndex = 0;
    unsigned pagesBefore = 0;
    PAGE_ID reference;
    if (toEnd) {
        if (!GetLastGroupId(to))
            return;
        newInGroup = static_cast<unsigned>(CGroupHelper::GetNumberOfPages(m_document, to));
        position = count;
    } else if (after) {
        // After the page before the position: the end of that page's group.
        unsigned referenceInGroup = 0;
        if (!FindPageByIndex(index - 1, reference, to, groupIndex, pagesBefore, referenceInGroup))
            return;
        newInGroup = static_cast<unsigned>(CGroupHelper::GetNumberOfPages(m_document, to));
        position = index;
    } else {
        if (!FindPageByIndex(index, reference, to, groupIndex, pagesBefore, newInGroup))
            return;
        position = index;
    }
    boost::shared_ptr<IGroupModel> toModel = Group(to);
    if (!toModel)
        return;
    // The page's own removal shifts the places behind it.
    if (old < position) {
        --position;
        if (from == to)
            --newInGroup;
    }
    if (from == to && newInGroup == oldInGroup)
        return;

    fromModel->RemovePage(page);
    toModel->AddPage(page, newInGroup);
    m_model->MovePage(page, position);
    if (wasLast && from != to)
        DeleteEmptiedGroup(from);
    RefreshGroups();
    Notifier()->PagesReordered(page, from, oldInGroup, to, newInGroup);
    Notifier()->PageThumbnailInvalidated(page);
}

void CPageListController::MovePage(PAGE_ID page, tagGROUPID from, tagGROUPID to, unsigned index)
{
    if (!m_model || !m_document || !m_model->GetPageModel(page))
        return;
    boost::shared_ptr<IGroupModel> fromModel = Group(from);
    boost::shared_ptr<IGroupModel> toModel = Group(to);
    if (!fromModel || !toModel)
        return;
    const bool wasLast = IsLastPageInGroup(page, from);
    const int old = fromModel->GetDisplayIndex(page);
    if (old >= 0)
        fromModel->RemovePage(page);
    toModel->AddPage(page, index);
    // Only a group this page emptied goes; its other page would go with it.
    if (wasLast && old >= 0 && from != to)
        DeleteEmptiedGroup(from);
    RefreshGroups();
    const unsigned position = static_cast<unsigned>(toModel->GetDisplayIndex(page));
    Notifier()->PagesReordered(page, from, static_cast<unsigned>(old), to, position);
    // A page still listed is moved, never listed twice.
    if (m_model->IsValidPageID(page))
        m_model->MovePage(page, position);
    else
        m_model->RestoreExistingPage(page, position);
    Notifier()->PageThumbnailInvalidated(page);
}

int CPageListController::AddPageFromTemplateInfo(unsigned index,
    const boost::shared_ptr<CTemplateInfo>& description, bool replaceEmpty, bool firstFlag, bool secondFlag)
{
    if (!m_document)
        return E_UNEXPECTED;
    boost::shared_ptr<IDocumentUIState> view = m_document->GetDocUIState();
    Notifier()->PageThumbnailInvalidated(view ? view->GetCurrentPage() : PAGE_ID());
    return AddPageFromTemplateInfo(tagGROUPID(), index, description, replaceEmpty, firstFlag, secondFlag);
}

int CPageListController::AddPageFromTemplateInfo(tagGROUPID group, unsigned index,
    const boost::shared_ptr<CTemplateInfo>& description, bool replaceEmpty, bool firstFlag, bool secondFlag)
{
    if (!m_model || !m_document)
        return E_UNEXPECTED;
    if (!description)
        return E_INVALIDARG;

    // Where the page goes: before the page at the position, or at the end of
    // the last group.
    PAGE_ID target;
    unsigned position = index;
    if (!group.IsEmpty()) {
        boost::shared_ptr<IGroupModel> groupModel = Group(group);
        if (!groupModel)
            return E_INVALIDARG;
        target = groupModel->GetIDFromIndex(index);
    } else {
        unsigned groupIndex = 0;
        unsigned pagesBefore = 0;
        if (!FindPageByIndex(index, target, group, groupIndex, pagesBefore, position)) {
            if (!GetLastGroupId(group))
                return E_INVALIDARG;
            position = static_cast<unsigned>(CGroupHelper::GetNumberOfPages(m_document, group));
        }
    }
    boost::shared_ptr<IGroupModel> groupModel = Group(group);
    if (!groupModel)
        return E_INVALIDARG;

    PAGE_ID newPage;
    const int result = m_model->AddPageFromTemplateInfo(index, description, newPage, firstFlag, secondFlag);
    boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(newPage);
    if (!pageModel)
        return result;
    groupModel->AddPage(newPage, position);

    // The page kind, from the response metadata the page came with.
    ITempFileManager* workingSet = description->m_pTempFileManager;
    const bool hadRdf = workingSet && workingSet->hadRdf();
    const bool fromClone = workingSet && workingSet->fromClone();
    CVoxtalPageAttr* attributes = pageModel->GetVoxtalPageAttr();
    boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf();
    const CAtlString guid = pageModel->getPageGuid();
    const CAtlString urn = pageModel->GetPageUrn();
    if (attributes && attributes->m_kind == kPageControllerCoverKind && !hadRdf) {
        tagGROUPID coverGroup;
        boost::shared_ptr<IGroupListModel> groups = Groups();
        if (groups)
            groups->PageBelongtoGroup(newPage, coverGroup);
        const CAtlString title = attributes->m_titlePage ? attributes->m_titlePage->title : CAtlString();
        boost::shared_ptr<IPageListController> controller = m_document->GetPageListController();
        if (controller) {
            controller->AddQuizCoverPage(coverGroup, newPage, title, CAtlString(), CAtlString(), CAtlString(),
                boost::bind(&SetupTitlePageTemplateLibScrivletDocumentImpl, static_cast<IScrivletDocument*>(m_document),
                    static_cast<int>(index), coverGroup));
        }
        pageModel->SynchronizeThumbnailBitmap();
    } else if (attributes && rdf && hadRdf) {
        const bool copied = firstFlag && fromClone;
        const Voxtal::StringBuffer pageUrn(urn);
        if (rdf->isTitlePage(guid, copied)) {
            attributes->m_kind = kPageControllerCoverKind;
            const CAtlString title = rdf->getAssessmentInfoFromMasterGraph(
                CScrivletRdf::eAttrTitle, pageUrn, u"default title", copied);
            if (copied) {
                attributes->SetTitlePage(title,
                    rdf->getAssessmentInfoFromMasterGraph(CScrivletRdf::eAttrSubject, pageUrn, u"", true),
                    rdf->getAssessmentInfoFromMasterGraph(CScrivletRdf::eAttrTopic, pageUrn, u"", true),
                    rdf->getAssessmentInfoFromMasterGraph(CScrivletRdf::eAttrType, pageUrn, u"", true), 0);
            } else {
                attributes->SetTitlePage(title, CAtlString(), CAtlString(), CAtlString(), 0);
            }
        } else if (rdf->isQuestionPage(guid, copied)) {
            attributes->m_kind = kPageControllerQuestionKind;
        }
    }
    RefreshGroups();
    Notifier()->PageAdded(newPage, static_cast<unsigned>(groupModel->GetDisplayIndex(newPage)));

    // A new first page takes the place of an empty first page.
    if (replaceEmpty && position == 0 && !target.IsEmpty() && target != newPage) {
        boost::shared_ptr<IScrivPageModel> targetModel = m_model->GetPageModel(target);
        if (targetModel && targetModel->IsEmpty(true, true, true) && m_model->IsValidPageID(target)) {
            const int at = groupModel->GetDisplayIndex(target);
            m_model->DeletePage(target);
            groupModel->RemovePage(target);
            RefreshGroups();
            Notifier()->PageDeleted(group, target, static_cast<unsigned>(at));
        }
    }
    if (result >= 0)
        m_document->SetCurrentPage(newPage);
    if (rdf && (!hadRdf || fromClone))
        rdf->addPageRdf(pageModel, m_model->GetPageController(newPage), hadRdf, hadRdf);
    Notifier()->PageRdfAdded(pageModel->GetUniquePageID());
    Notifier()->PageThumbnailInvalidated(pageModel->GetUniquePageID());
    return result;
}

int CPageListController::UpdatePageFromTemplateInfo(
    PAGE_ID page, const boost::shared_ptr<CTemplateInfo>& description)
{
    if (!m_model || !m_document)
        return E_UNEXPECTED;
    boost::shared_ptr<IScrivPageController> controller = m_model->GetPageController(page);
    // Nothing is cleared unless there is a description to load instead.
    if (!controller || !description)
        return E_INVALIDARG;
    controller->ClearAllExceptTemplateAndLocked();
    const int result = m_model->UpdatePageFromTemplateInfo(description, page);
    Notifier()->PageThumbnailInvalidated(page);
    return result;
}

boost::shared_ptr<IScrivPageController> CPageListController::GetPageController(PAGE_ID page)
{
    return m_model ? m_model->GetPageController(page) : nullptr;
}

void CPageListController::RenumberQuestions()
{
    // not built yet
}

PAGE_ID CPageListController::FindQuizTitlePage()
{
    // not built yet
    return {};
}

void CPageListController::RecalculateQuizCoverPages()
{
    // not built yet
}

void CPageListController::UpdateQuizCoverPage(PAGE_ID cover)
{
    // not built yet
}

PAGE_ID CPageListController::AddPageWithGroup(tagGROUPID group, unsigned index, bool makeCurrent)
{
    if (!m_model || !m_document)
        return PAGE_ID();
    boost::shared_ptr<IGroupListModel> groups = Groups();
    if (!groups)
        return PAGE_ID();
    unsigned position = index;
    boost::shared_ptr<IGroupModel> groupModel;
    bool lessonEmpty = false;
    if (group.IsEmpty()) {
        // After the page before the position in the whole lesson; index 0
        // asks for position 0xFFFFFFFF, the lesson's last page.
        boost::shared_ptr<IGroupModel> all = groups->GetAllGroups();
        const PAGE_ID previous = all ? all->GetIDFromIndex(index - 1) : PAGE_ID();
        if (previous.IsEmpty()) {
            lessonEmpty = true;
        } else if (PageIsInGroup(previous, group) && (groupModel = Group(group))) {
            position = static_cast<unsigned>(groupModel->GetDisplayIndex(previous)) + 1;
        }
    } else {
        groupModel = Group(group);
    }
    if (lessonEmpty) {
        // A lesson without pages keeps the new page outside every group.
        m_model->AddPage(index);
        return PAGE_ID();
    }
    if (!groupModel)
        return PAGE_ID();

    const PAGE_ID page = m_model->AddPage(index);
    groupModel->AddPage(page, position);
    groups->RefreshAllGroups();
    if (!m_document->GetThemeDesignMode()) {
        boost::shared_ptr<IScrivletThemeController> themes = m_document->GetThemeController();
        if (themes)
            themes->UseThemeOnNewPage(page, group);
        Notifier()->PageAdded(page, static_cast<unsigned>(groupModel->GetDisplayIndex(page)));
        Notifier()->PageThumbnailInvalidated(page);
    }
    if (makeCurrent)
        m_document->SetCurrentPage(page);
    return page;
}

bool CPageListController::GetLastGroupId(tagGROUPID& group)
{
    boost::shared_ptr<IGroupListModel> groups = Groups();
    CAtlArray<tagGROUPID> ids;
    if (groups)
        groups->GetGroupIDs(ids);
    if (ids.IsEmpty()) {
        group = tagGROUPID();
        return false;
    }
    group = ids[ids.GetCount() - 1];
    return true;
}

bool CPageListController::IsLastPageInGroup(PAGE_ID page, tagGROUPID group)
{
    // With a group given the page is not looked at.
    if (group.IsEmpty() && !PageIsInGroup(page, group))
        return false;
    boost::shared_ptr<IGroupModel> groupModel = Group(group);
    return groupModel && groupModel->GetNumberOfPages() == 1;
}

bool CPageListController::PageIsInGroup(PAGE_ID page, tagGROUPID& group)
{
    boost::shared_ptr<IGroupListModel> groups = Groups();
    if (!groups)
        return false;
    CAtlArray<tagGROUPID> ids;
    groups->GetGroupIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        boost::shared_ptr<IGroupModel> groupModel = Group(ids[i]);
        if (groupModel && groupModel->GetDisplayIndex(page) >= 0) {
            group = ids[i];
            return true;
        }
    }
    return false;
}

bool CPageListController::FindPageById(
    PAGE_ID page, tagGROUPID& group, unsigned& groupIndex, unsigned& pagesBefore, unsigned& indexInGroup)
{
    pagesBefore = 0;
    boost::shared_ptr<IGroupListModel> groups = Groups();
    CAtlArray<tagGROUPID> ids;
    if (groups)
        groups->GetGroupIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        boost::shared_ptr<IGroupModel> groupModel = Group(ids[i]);
        if (!groupModel)
            continue;
        const int at = groupModel->GetDisplayIndex(page);
        if (at >= 0) {
            group = ids[i];
            groupIndex = static_cast<unsigned>(i);
            indexInGroup = static_cast<unsigned>(at);
            return true;
        }
        pagesBefore += groupModel->GetNumberOfPages();
    }
    groupIndex = kPageControllerNotFound;
    indexInGroup = kPageControllerNotFound;
    return false;
}

bool CPageListController::FindPageByIndex(unsigned index, PAGE_ID& page, tagGROUPID& group,
    unsigned& groupIndex, unsigned& pagesBefore, unsigned& indexInGroup)
{
    pagesBefore = 0;
    boost::shared_ptr<IGroupListModel> groups = Groups();
    CAtlArray<tagGROUPID> ids;
    if (groups)
        groups->GetGroupIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        boost::shared_ptr<IGroupModel> groupModel = Group(ids[i]);
        if (!groupModel)
            continue;
        const unsigned count = groupModel->GetNumberOfPages();
        // Compared as a difference, so a position near 0xFFFFFFFF cannot
        // wrap into a group.
        if (index - pagesBefore < count) {
            indexInGroup = index - pagesBefore;
            groupIndex = static_cast<unsigned>(i);
            page = groupModel->GetIDFromIndex(indexInGroup);
            group = groupModel->GetUniqueGroupID();
            return true;
        }
        pagesBefore += count;
    }
    page = PAGE_ID();
    group = tagGROUPID();
    groupIndex = kPageControllerNotFound;
    indexInGroup = kPageControllerNotFound;
    return false;
}

void CPageListController::MoveMultiplePages(CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
{
    if (!m_model || !m_document)
        return;
    for (size_t i = 0; i < records.GetCount(); ++i) {
        const boost::shared_ptr<MoveMultiplePageRecord>& record = records[i];
        if (!record)
            continue;
        boost::shared_ptr<IGroupModel> fromModel = Group(record->sourceGroup);
        boost::shared_ptr<IGroupModel> toModel = Group(record->targetGroup);
        // A record naming an unknown page or groups, or a page its source
        // group does not hold, is passed over and marked so that the
        // restore passes it over too.
        const int old = fromModel && toModel && m_model->GetPageModel(record->page)
            ? fromModel->GetDisplayIndex(record->page)
            : -1;
        record->sourceIndex = old;
        if (old < 0)
            continue;
        const bool wasLast = IsLastPageInGroup(record->page, record->sourceGroup);
        fromModel->RemovePage(record->page);
        // A negative position, taken as unsigned, appends.
        toModel->AddPage(record->page, static_cast<unsigned>(record->targetIndex));
        if (wasLast && record->sourceGroup != record->targetGroup)
            DeleteEmptiedGroup(record->sourceGroup);
        const unsigned position
            = record->targetIndex >= 0 ? static_cast<unsigned>(record->targetIndex) : kPageControllerNotFound;
        if (m_model->IsValidPageID(record->page))
            m_model->MovePage(record->page, position);
        else
            m_model->RestoreExistingPage(record->page, position);
    }
    RefreshGroups();
    Notifier()->MoveMultiplePages(records);
}

void CPageListController::RestoreMoveMultiplePages(
    const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
{
    if (!m_model || !m_document)
        return;
    for (size_t i = records.GetCount(); i > 0; --i) {
        const boost::shared_ptr<MoveMultiplePageRecord>& record = records[i - 1];
        if (!record)
            continue;
        boost::shared_ptr<IGroupModel> fromModel = Group(record->sourceGroup);
        boost::shared_ptr<IGroupModel> toModel = Group(record->targetGroup);
        if (record->sourceIndex < 0 || !fromModel || !toModel || toModel->GetDisplayIndex(record->page) < 0)
            continue;
        const bool wasLast = IsLastPageInGroup(record->page, record->targetGroup);
        toModel->RemovePage(record->page);
        fromModel->AddPage(record->page, static_cast<unsigned>(record->sourceIndex));
        if (record->sourceGroup != record->targetGroup && wasLast)
            DeleteEmptiedGroup(record->targetGroup);
    }
    RefreshGroups();
    Notifier()->MoveMultiplePages(records);
}

void CPageListController::DeleteMultiplePages(CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
{
    if (!m_model || !m_document)
        return;
    for (size_t i = 0; i < records.GetCount(); ++i) {
        const boost::shared_ptr<PageDeleteRecord>& record = records[i];
        if (!record)
            continue;
        // A record naming an unknown page, or a group that does not hold
        // it, is passed over: the page would leave the list and stay in its
        // group.
        boost::shared_ptr<IGroupModel> groupModel = Group(record->group);
        if (!groupModel || !m_model->IsValidPageID(record->page) || groupModel->GetDisplayIndex(record->page) < 0)
            continue;
        const unsigned count = m_model->GetNumberOfPages();
        Notifier()->PageRdfDeleted(record->page);
        if (count == 1) {
            // The lesson's last page: a fresh page takes its place.
            const unsigned displayIndex = m_model->GetPageDisplayIndex(record->page);
            m_model->DeletePage(record->page);
            groupModel->RemovePage(record->page);
            DeletePageInGroup(record->group, record->page, record->index, displayIndex);
        } else {
            record->index
                = static_cast<uint32_t>(CGroupHelper::GetPageDisplayIndex(m_document, record->group, record->page));
            m_model->DeletePage(record->page);
            groupModel->RemovePage(record->page);
        }
    }
    RefreshGroups();
    Notifier()->DeleteMultiplePages(records);
    boost::shared_ptr<IDocumentUIState> view = m_document->GetDocUIState();
    Notifier()->PageThumbnailInvalidated(view ? view->GetCurrentPage() : PAGE_ID());
}

void CPageListController::RestoreDeleteMultiplePages(
    const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
{
    if (!m_model || !m_document)
        return;
    bool firstRestored = false;
    for (size_t i = records.GetCount(); i > 0; --i) {
        const boost::shared_ptr<PageDeleteRecord>& record = records[i - 1];
        if (!record)
            continue;
        // Only a page the list keeps aside comes back, and only once.
        boost::shared_ptr<IGroupModel> groupModel = Group(record->group);
        if (!groupModel || !m_model->GetPageModel(record->page) || m_model->IsValidPageID(record->page))
            continue;
        m_model->RestoreExistingPage(record->page, record->index);
        groupModel->AddPage(record->page, record->index);
        firstRestored = i == 1;
    }
    RefreshGroups();
    if (firstRestored) {
        Notifier()->PageAdded(records[0]->page, records[0]->index);
        m_document->SetCurrentPage(records[0]->page);
    }
    Notifier()->PageThumbnailInvalidated(PAGE_ID());
}

bool CPageListController::IsPageDeletable(PAGE_ID page)
{
    // An untouched only page may not go; with content or a name of its own
    // it may, and a fresh page takes its place.
    if (!m_model || m_model->GetNumberOfPages() != 1)
        return true;
    boost::shared_ptr<IScrivPageModel> pageModel = m_model->GetPageModel(page);
    return !(pageModel && pageModel->IsEmpty(true, true, true) && !pageModel->IsPageRenamed());
}

int CPageListController::DeletePageInGroup(
    tagGROUPID group, PAGE_ID page, unsigned index, unsigned displayIndex)
{
    (void)displayIndex;
    boost::shared_ptr<IGroupModel> groupModel = Group(group);
    if (!groupModel || !m_document)
        return 0;
    const unsigned count = groupModel->GetNumberOfPages();
    if (index < count)
        m_document->SetCurrentPage(groupModel->GetIDFromIndex(index));
    else if (count > 0)
        m_document->SetCurrentPage(groupModel->GetIDFromIndex(count - 1));
    else
        AddPageWithGroup(group, index, true); // a group does not stay empty
    Notifier()->PageThumbnailInvalidated(page);
    return 0;
}

void CPageListController::RestoreExistingPage(tagGROUPID group, PAGE_ID page, unsigned index)
{
    boost::shared_ptr<IGroupModel> groupModel = Group(group);
    if (!m_model || !m_document || !groupModel || !m_model->GetPageModel(page) || m_model->IsValidPageID(page))
        return;
    m_model->RestoreExistingPage(page, index);
    groupModel->AddPage(page, index);
    RefreshGroups();
    Notifier()->PageAdded(page, index);
    m_document->SetCurrentPage(page);
}

bool CPageListController::HandleRedoDownload(PAGE_ID page)
{
    boost::shared_ptr<IScrivPageModel> pageModel = m_model ? m_model->GetPageModel(page) : nullptr;
    return pageModel && pageModel->HandleRedoDownload();
}

bool CPageListController::HandleDownloadCancellationConfirmation(PAGE_ID page)
{
    boost::shared_ptr<IScrivPageModel> pageModel = m_model ? m_model->GetPageModel(page) : nullptr;
    return pageModel && pageModel->HandleDownloadCancellationConfirmation();
}

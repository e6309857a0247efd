#include "pagelistcontroller.h"

#include "IScrivPageController.h"
#include "pagelistmodel.h"

CPageListController::CPageListController(
    CScrivletDocument* document, const boost::shared_ptr<CPageListModel>& model)
{
    // not built yet
}

CPageListController::~CPageListController() = default;

PAGE_ID CPageListController::AddPage(unsigned index)
{
    // not built yet
    return {};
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
    // not built yet
    return E_NOTIMPL;
}

void CPageListController::MovePage(PAGE_ID page, unsigned index, bool after)
{
    // not built yet
}

void CPageListController::MovePage(PAGE_ID page, tagGROUPID from, tagGROUPID to, unsigned index)
{
    // not built yet
}

int CPageListController::AddPageFromTemplateInfo(unsigned index,
    const boost::shared_ptr<CTemplateInfo>& description, bool replaceEmpty, bool firstFlag, bool secondFlag)
{
    // not built yet
    return E_NOTIMPL;
}

int CPageListController::AddPageFromTemplateInfo(tagGROUPID group, unsigned index,
    const boost::shared_ptr<CTemplateInfo>& description, bool replaceEmpty, bool firstFlag, bool secondFlag)
{
    // not built yet
    return E_NOTIMPL;
}

int CPageListController::UpdatePageFromTemplateInfo(
    PAGE_ID page, const boost::shared_ptr<CTemplateInfo>& description)
{
    // not built yet
    return E_NOTIMPL;
}

boost::shared_ptr<IScrivPageController> CPageListController::GetPageController(PAGE_ID page)
{
    // not built yet
    return {};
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
    // not built yet
    return {};
}

bool CPageListController::GetLastGroupId(tagGROUPID& group)
{
    // not built yet
    return false;
}

bool CPageListController::IsLastPageInGroup(PAGE_ID page, tagGROUPID group)
{
    // not built yet
    return false;
}

bool CPageListController::PageIsInGroup(PAGE_ID page, tagGROUPID& group)
{
    // not built yet
    return false;
}

bool CPageListController::FindPageById(
    PAGE_ID page, tagGROUPID& group, unsigned& groupIndex, unsigned& pagesBefore, unsigned& indexInGroup)
{
    // not built yet
    return false;
}

bool CPageListController::FindPageByIndex(unsigned index, PAGE_ID& page, tagGROUPID& group,
    unsigned& groupIndex, unsigned& pagesBefore, unsigned& indexInGroup)
{
    // not built yet
    return false;
}

void CPageListController::MoveMultiplePages(CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
{
    // not built yet
}

void CPageListController::RestoreMoveMultiplePages(
    const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
{
    // not built yet
}

void CPageListController::DeleteMultiplePages(CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
{
    // not built yet
}

void CPageListController::RestoreDeleteMultiplePages(
    const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
{
    // not built yet
}

bool CPageListController::IsPageDeletable(PAGE_ID page)
{
    // not built yet
    return false;
}

int CPageListController::DeletePageInGroup(
    tagGROUPID group, PAGE_ID page, unsigned index, unsigned displayIndex)
{
    // not built yet
    return E_NOTIMPL;
}

void CPageListController::RestoreExistingPage(tagGROUPID group, PAGE_ID page, unsigned index)
{
    // not built yet
}

bool CPageListController::HandleRedoDownload(PAGE_ID page)
{
    // not built yet
    return false;
}

bool CPageListController::HandleDownloadCancellationConfirmation(PAGE_ID page)
{
    // not built yet
    return false;
}

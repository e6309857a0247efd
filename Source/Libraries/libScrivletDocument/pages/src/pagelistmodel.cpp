#include "pagelistmodel.h"

#include "IFlashPanel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"

CPageListModel::CPageListModel(CScrivletDocument* document)
{
    // not built yet
}

CPageListModel::~CPageListModel() = default;

unsigned CPageListModel::GetNumberOfPages()
{
    // not built yet
    return 0;
}

void CPageListModel::GetPageIDs(CAtlArray<PAGE_ID>& ids)
{
    // not built yet
}

bool CPageListModel::IsValidPageID(PAGE_ID id)
{
    // not built yet
    return false;
}

bool CPageListModel::VerifyPageIDUniqueness()
{
    // not built yet
    return false;
}

boost::shared_ptr<IScrivPageModel> CPageListModel::GetPageModel(PAGE_ID id)
{
    // not built yet
    return {};
}

boost::shared_ptr<IScrivPageModel> CPageListModel::GetPageModel(unsigned index)
{
    // not built yet
    return {};
}

boost::shared_ptr<IScrivPageController> CPageListModel::GetPageController(PAGE_ID id)
{
    // not built yet
    return {};
}

unsigned CPageListModel::GetPageDisplayIndex(PAGE_ID id)
{
    // not built yet
    return 0xFFFFFFFFu;
}

PAGE_ID CPageListModel::GetIDFromIndex(unsigned index)
{
    // not built yet
    return {};
}

bool CPageListModel::IsPageLinkInDocument(PAGE_ID target)
{
    // not built yet
    return false;
}

void CPageListModel::SetNewPageGuid(const wchar_t* guid, const PAGE_ID& id)
{
    // not built yet
}

bool CPageListModel::IsAttachmentLinkInDocument(CAtlArray<CAtlString>& names)
{
    // not built yet
    return false;
}

void CPageListModel::MakeResultsTable(CAtlArray<PAGE_ID>& pages, const CAtlString& text,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions)
{
    // not built yet
}

PAGE_ID CPageListModel::GetCoverPageForQuestion(PAGE_ID question)
{
    // not built yet
    return {};
}

void CPageListModel::GetQuestionsForCoverPage(PAGE_ID cover, CAtlArray<PAGE_ID>& pages, bool flag)
{
    // not built yet
}

void CPageListModel::GetQuestionsWithNoCoverPage(CAtlArray<PAGE_ID>& pages)
{
    // not built yet
}

void CPageListModel::FindQuizCoverPages(CAtlArray<PAGE_ID>& pages)
{
    // not built yet
}

void CPageListModel::FindQuestions(CAtlArray<CComPtr<IFlashPanel>>& panels, CAtlArray<PAGE_ID>& pages)
{
    // not built yet
}

boost::shared_ptr<IScrivPageModel> CPageListModel::GetPageFromGuid(const CAtlString& guid)
{
    // not built yet
    return {};
}

PAGE_ID CPageListModel::AddPage(unsigned index)
{
    // not built yet
    return {};
}

int CPageListModel::AddPageFromTemplateInfo(unsigned index, const boost::shared_ptr<CTemplateInfo>& page,
    PAGE_ID& id, bool firstFlag, bool secondFlag)
{
    // not built yet
    return E_NOTIMPL;
}

int CPageListModel::UpdatePageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page, PAGE_ID& id)
{
    // not built yet
    return E_NOTIMPL;
}

int CPageListModel::AddPageFrom_ZWK_or_SVK_File(TiXmlElement* element, PAGE_ID& id)
{
    // not built yet
    return E_NOTIMPL;
}

int CPageListModel::ReplacePage(const PAGE_ID& id)
{
    // not built yet
    return E_NOTIMPL;
}

void CPageListModel::DeletePage(PAGE_ID id)
{
    // not built yet
}

void CPageListModel::MovePage(PAGE_ID id, unsigned index)
{
    // not built yet
}

void CPageListModel::RestoreExistingPage(PAGE_ID id, unsigned index)
{
    // not built yet
}

int CPageListModel::SaveToXML(
    IORVANXMLWriter* writer, PAGE_ID id, XSAVE flavour, ILoadSaveProgressNotify* progress)
{
    // not built yet
    return E_NOTIMPL;
}

CAtlString CPageListModel::GenerateDefaultPageName()
{
    // not built yet
    return {};
}

void CPageListModel::fillMapWithAnnotationResourceId(const boost::shared_ptr<IScrivPageModel>& page)
{
    // not built yet
}

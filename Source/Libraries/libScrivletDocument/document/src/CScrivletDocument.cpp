#include "CScrivletDocument.h"

#include "Assessment/AssessmentManager.h"
#include "CCrashRecovery.h"
#include "CGroupListModel.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CScrivletThemeController.h"
#include "CToolManager.h"
#include "GXBrushHelper.h"
#include "GenUUID.h"
#include "IAnnotation4Base.h"
#include "IDocumentParent.h"
#include "IFileLock.h"
#include "Win32Time.h"
#include "attachmentscontroller.h"
#include "attachmentsmodel.h"
#include "documentuistate.h"
#include "grouplistcontroller.h"
#include "pagelistcontroller.h"
#include "pagelistmodel.h"
#include "tempfilemanager.h"

#include <boost/make_shared.hpp>
#include <cstdlib>

CScrivletDocument::CScrivletDocument(const COrvanDirectoryPath& workingDirectory,
    const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName, IDocumentParent* host,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio)
    : m_undoRedoManager(this)
{
    CommonConstruct(workingDirectory, titlePageTemplateFolder, defaultName, host, videoPlayerFile,
        videoPlayerSkinFile, zoomRatio);
    m_assessmentManager = AssessmentManagerFactory::createAssessmentManager();
    m_rdf = boost::make_shared<CScrivletRdf>(GetNotifier(), m_assessmentManager);
    m_xml = boost::make_shared<CScrivletAssessmentXml>(m_assessmentManager);
    m_assessmentIdMap.clear();
    m_svManager = nullptr;
}

void CScrivletDocument::CommonConstruct(const COrvanDirectoryPath& workingDirectory,
    const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName, IDocumentParent* host,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio)
{
    m_defaultName = defaultName;
    m_workingDirectory = workingDirectory;
    m_videoPlayerFile = videoPlayerFile;
    m_titlePageTemplateFolder = titlePageTemplateFolder;
    m_videoPlayerSkinFile = videoPlayerSkinFile;
    m_host = host;
    m_objectCounter = 0;
    m_groupCounter = 0;
    m_recovered = false;
    m_pageListModel = boost::make_shared<CPageListModel>(this);
    m_pageListController = boost::make_shared<CPageListController>(this, m_pageListModel);
    m_groupListModel = boost::make_shared<CGroupListModel>(this);
    m_groupListController = boost::make_shared<CGroupListController>(this, m_groupListModel);
    m_crashRecovery = boost::make_shared<CCrashRecovery>(this, m_workingDirectory);
    m_attachmentsModel.reset();
    m_attachmentsController.reset();
    m_tempFileManager.reset();
    m_writeLock.reset();
    m_dirty = false;
    m_openedOldScrivlet = false;
    m_readOnly = false;
    m_loadedThroughConversion = false;
    m_hasBeenSaved = false;
    m_autoExportMark = -1;
    m_saveFormat = XSAVE(0);
    m_docUIState = boost::make_shared<CDocumentUIState>(this, zoomRatio);
    // The lesson's metadata document comes with the gallery items' metadata
    // writer; until then the document has none.
    m_metadataXml.reset();
    m_themeController = boost::make_shared<CScrivletThemeController>(this);
    m_themeDesignMode = false;
    m_needsUserName = false;
    m_documentId = GenUUID::NewId(L"scrivletDocument.");
}

CScrivletDocument::~CScrivletDocument()
{
    // The components go before the hub they listen to; the members are
    // declared so that the default order does that.
    if (m_tempFileManager)
        GXBrushHelper::CloseDocument();
}

void CScrivletDocument::SetDocumentParent(IDocumentParent* host)
{
    m_host = host;
}

bool CScrivletDocument::cleanRecoveryFolder()
{
    // not built yet
    return false;
}

boost::shared_ptr<IDocumentUIState> CScrivletDocument::GetDocUIState()
{
    return m_docUIState;
}

CScrivletNotifier* CScrivletDocument::GetNotifier()
{
    return &m_notifier;
}

boost::shared_ptr<CScrivletRdf> CScrivletDocument::GetRdf()
{
    return m_rdf;
}

void CScrivletDocument::updateMapAssessmentId(const char16_t* oldId, const char16_t* newId)
{
    // not built yet
}

void CScrivletDocument::clearMapAssessmentId()
{
    // not built yet
}

Voxtal::StringBuffer CScrivletDocument::getAssessmentGuid(const PAGE_ID& page)
{
    // not built yet
    return {};
}

bool CScrivletDocument::isOpenedOldScrivlet()
{
    // not built yet
    return false;
}

void CScrivletDocument::setOpenedOldScrivlet(bool old)
{
    // not built yet
}

PAGE_ID CScrivletDocument::getPageID(const char16_t* guid)
{
    // not built yet
    return {};
}

PAGE_ID CScrivletDocument::InsertNewPageAfterCurrent(tagGROUPID& group)
{
    // not built yet
    return {};
}

PAGE_ID CScrivletDocument::InsertNewPageBeforeCurrent(tagGROUPID& group)
{
    // not built yet
    return {};
}

PAGE_ID CScrivletDocument::InsertNewPageAfterCurrent(int& index, const tagGROUPID& group)
{
    // not built yet
    return {};
}

void CScrivletDocument::InsertNewGroupAfterCurrent(
    const CAtlString& title, PAGE_ID& page, tagGROUPID& group, bool flag)
{
    // not built yet
}

PAGE_ID CScrivletDocument::InsertNewGroupAndPageAfterCurrent(const CAtlString& title, PAGE_ID& page,
    tagGROUPID& group, bool first, bool second, bool third, bool fourth)
{
    // not built yet
    return {};
}

PAGE_ID CScrivletDocument::InsertNewGroupAndPageAtEnd(const CAtlString& title, tagGROUPID& group)
{
    // not built yet
    return {};
}

void CScrivletDocument::MovePageGroup(
    const tagGROUPID& group, int from, int to, const tagGROUPID& target, unsigned index)
{
    // not built yet
}

boost::shared_ptr<CScrivletAssessmentXml> CScrivletDocument::GetXml()
{
    return m_xml;
}

std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> CScrivletDocument::GetAssessmentToPageMap()
{
    // not built yet
    return {};
}

HRESULT CScrivletDocument::PopulateResults()
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivletDocument::GetPrepopulatedResults(const Voxtal::StringBuffer& assessment,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions)
{
    // not built yet
    return E_NOTIMPL;
}

CAtlString CScrivletDocument::GetDocumentId()
{
    return m_documentId;
}

boost::shared_ptr<IAttachmentsModel> CScrivletDocument::GetAttachmentsModel()
{
    return m_attachmentsModel;
}

boost::shared_ptr<IAttachmentsController> CScrivletDocument::GetAttachmentsController()
{
    return m_attachmentsController;
}

boost::shared_ptr<IPageListModel> CScrivletDocument::GetPageListModel()
{
    return m_pageListModel;
}

boost::shared_ptr<IPageListController> CScrivletDocument::GetPageListController()
{
    return m_pageListController;
}

boost::shared_ptr<IGroupListModel> CScrivletDocument::GetGroupListModel()
{
    return m_groupListModel;
}

boost::shared_ptr<IGroupListController> CScrivletDocument::GetGroupListController()
{
    return m_groupListController;
}

uint32_t CScrivletDocument::GetNextUniqueObjectID()
{
    return m_objectCounter++;
}

PAGE_ID CScrivletDocument::GetNextUniquePageID()
{
    return PAGE_ID(m_crashRecovery->SuggestUniquePageID());
}

tagGROUPID CScrivletDocument::GetNextUniqueGroupID()
{
    CAtlString id;
    id.Format(L"group%u", m_groupCounter++);
    return tagGROUPID(id);
}

void CScrivletDocument::SetRecovered(bool recovered)
{
    // not built yet
}

bool CScrivletDocument::IsRecoveredFile()
{
    // not built yet
    return false;
}

bool CScrivletDocument::IsAccessReadOnly()
{
    // not built yet
    return false;
}

bool CScrivletDocument::IsDirty()
{
    // The flag as given: a host asks before closing a changed lesson. The
    // undo manager's clean mark adds to it once the undo manager keeps one.
    return m_dirty;
}

bool CScrivletDocument::IsManifestDirty()
{
    return m_manifestDirty;
}

void CScrivletDocument::SetDirty(bool dirty)
{
    m_dirty = dirty;
    m_manifestDirty = dirty;
}

bool CScrivletDocument::FileInUse()
{
    // not built yet
    return false;
}

void CScrivletDocument::SetManifestDirty(bool dirty)
{
    m_manifestDirty = dirty;
}

void CScrivletDocument::SetNeedsUserName(bool needs)
{
    // not built yet
}

bool CScrivletDocument::GetNeedsUserName()
{
    // not built yet
    return false;
}

IUndoRedoManager* CScrivletDocument::GetUndoRedoManager()
{
    return &m_undoRedoManager;
}

void CScrivletDocument::CancelCommand(CMD_CANCEL_REASON reason)
{
    m_undoRedoManager.CancelCommand(reason);
}

COrvanFilePath CScrivletDocument::GetOrignalFileName()
{
    // not built yet
    return {};
}

void CScrivletDocument::SetOrignalFileName(COrvanFilePath file)
{
    // not built yet
}

COrvanFilePath CScrivletDocument::GetFileName()
{
    // not built yet
    return {};
}

CAtlString CScrivletDocument::GetScrivletName()
{
    // not built yet
    return {};
}

HRESULT CScrivletDocument::ReGenAssessmentXml(
    const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress)
{
    // not built yet
    return E_NOTIMPL;
}

PAGE_ID CScrivletDocument::isTitleFoundInFront(PAGE_ID page)
{
    // not built yet
    return {};
}

CAtlString CScrivletDocument::GetDisplayableScrivletName()
{
    // not built yet
    return {};
}

void CScrivletDocument::SetNewFileName(const COrvanFilePath& file)
{
    // not built yet
}

void CScrivletDocument::SetSuggestedSaveAsName(const COrvanFilePath& file)
{
    // not built yet
}

HRESULT CScrivletDocument::SaveToScrivletFile(
    const COrvanFilePath& file, ILoadSaveProgressNotify* progress, bool first, bool second, bool third)
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivletDocument::HasFileBeenSaved()
{
    // not built yet
    return false;
}

HRESULT CScrivletDocument::SaveToScrivletFileExportFormat(
    const COrvanFilePath& file, ILoadSaveProgressNotify* progress)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivletDocument::OpenFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress, bool flag)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivletDocument::InitializeNewEmptyScrivlet()
{
    // not built yet
    return E_NOTIMPL;
}

boost::shared_ptr<ITempFileManager> CScrivletDocument::GetTempFileManager()
{
    return m_tempFileManager;
}

CAtlString CScrivletDocument::GetSuggestedSaveAsName()
{
    // not built yet
    return {};
}

bool CScrivletDocument::LoadedSVK()
{
    // not built yet
    return false;
}

XSAVE CScrivletDocument::GetShouldSaveFormat()
{
    // not built yet
    return {};
}

void CScrivletDocument::SetShouldSaveFormat(XSAVE format)
{
    // not built yet
}

bool CScrivletDocument::IsAutoExportDirty()
{
    // not built yet
    return false;
}

void CScrivletDocument::ClearAutoExportDirty()
{
    // not built yet
}

void CScrivletDocument::SetAutoExportType(AEXP_TYPE type)
{
    // not built yet
}

AEXP_TYPE CScrivletDocument::GetAutoExportType()
{
    // not built yet
    return AEXP_NONE;
}

int CScrivletDocument::GetAutoExportTime()
{
    // not built yet
    return 0;
}

void CScrivletDocument::SetAutoExportTime(int minutes)
{
    // not built yet
}

long CScrivletDocument::GetAutoExportImageWidth()
{
    // not built yet
    return 0;
}

void CScrivletDocument::SetAutoExportImageWidth(long width)
{
    // not built yet
}

COrvanFilePath CScrivletDocument::GetAutoExportPath()
{
    // not built yet
    return {};
}

void CScrivletDocument::SetAutoExportPath(const COrvanFilePath& path)
{
    // not built yet
}

void CScrivletDocument::ResetCurrentLanguage(const CAtlString& defaultName)
{
    // not built yet
}

HRESULT CScrivletDocument::MoveAnnotationsToProtectedLayer()
{
    // not built yet
    return E_NOTIMPL;
}

bool CScrivletDocument::ActivateLink(const CAtlString& link, bool& tryAgain)
{
    // not built yet
    return false;
}

boost::shared_ptr<TiXmlDocument>& CScrivletDocument::GetMetadataXml()
{
    return m_metadataXml;
}

boost::shared_ptr<IScrivletThemeController> CScrivletDocument::GetThemeController()
{
    return m_themeController;
}

COrvanDirectoryPath CScrivletDocument::GetWorkingDirectory()
{
    return m_workingDirectory;
}

void CScrivletDocument::SetThemeDesignMode(bool mode)
{
    m_themeDesignMode = mode;
}

bool CScrivletDocument::GetThemeDesignMode()
{
    return m_themeDesignMode;
}

void CScrivletDocument::WriteOutPage(const PAGE_ID& page, bool flag)
{
    // not built yet
}

bool CScrivletDocument::HasCompressibleImages()
{
    // not built yet
    return false;
}

void CScrivletDocument::ScanUnsupportedQuestions()
{
    // not built yet
}

void CScrivletDocument::ScanUnsupportedQuestions(const CAtlArray<PAGE_ID>& pages)
{
    // not built yet
}

bool CScrivletDocument::HasUnsupportedQuestions()
{
    // not built yet
    return false;
}

bool CScrivletDocument::HasQuestionRelatedAnnotation(CAtlArray<ANNOTATION_ID>& ids, PAGE_ID page)
{
    // not built yet
    return false;
}

bool CScrivletDocument::IsActiveDownloadInDocument()
{
    // not built yet
    return false;
}

void CScrivletDocument::ClearDownloadAnnotations(bool flag)
{
    // not built yet
}

int CScrivletDocument::FindDownloadAnnotations(
    long downloadId, CAtlArray<CComPtr<IAnnotation4Base>>& objects, CAtlArray<PAGE_ID>& pages)
{
    // not built yet
    return 0;
}

void CScrivletDocument::CleanUpDownloadAnnotations(long downloadId)
{
    // not built yet
}

void CScrivletDocument::UpdateDownloadAnnotations(long downloadId, int percent)
{
    // not built yet
}

int CScrivletDocument::ReplaceDownloadAnnotations(long downloadId, bool isPreview,
    const CComPtr<IAnnotation4Base>& replacement, CAtlArray<ANNOTATION_ID>& newIds)
{
    // not built yet
    return 0;
}

CComPtr<IAnnotation4Base> CScrivletDocument::FindAnnotation(ANNOTATION_ID id)
{
    // not built yet
    return {};
}

void CScrivletDocument::ReleaseWriteLockOnFile()
{
    // not built yet
}

bool CScrivletDocument::CreateWriteLockOnFile(const COrvanFilePath& file)
{
    // not built yet
    return false;
}

void CScrivletDocument::NotifyAnnotationGuidChange(
    CComPtr<IAnnotation4Base>& oldObject, CComPtr<IAnnotation4Base>& newObject)
{
    // not built yet
}

void CScrivletDocument::DeletePageRdf(boost::shared_ptr<IScrivPageModel> page)
{
    // not built yet
}

HRESULT CScrivletDocument::BackupInvalidDocWithNew(
    const COrvanFilePath& file, COrvanFilePath& backup, bool flag)
{
    return E_NOTIMPL;
}

void CScrivletDocument::SetSVVoxtalManager(IVoxtalSVManager* manager)
{
    m_svManager = manager;
}

IVoxtalSVManager* CScrivletDocument::GetSVVoxtalManager()
{
    return m_svManager;
}

void CScrivletDocument::loadChoiceValues()
{
    // not built yet
}

void CScrivletDocument::loadChoiceValues(IScrivPageModel* page, bool first, bool second)
{
    // not built yet
}

HRESULT CScrivletDocument::RecreateQuestion(const PAGE_ID& page)
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivletDocument::ConvertResponseQuestions()
{
    // not built yet
    return E_NOTIMPL;
}

HRESULT CScrivletDocument::Initialize()
{
    // A second working set would delete the folder through the first one
    // when either goes.
    if (m_tempFileManager)
        return E_UNEXPECTED;
    srand(GetTickCount());
    m_attachmentsController
        = boost::make_shared<CAttachmentsController>(this, m_workingDirectory, m_attachmentsModel);
    m_tempFileManager = boost::make_shared<CTempFileManager>(this, m_attachmentsController,
        m_workingDirectory, m_videoPlayerFile, m_videoPlayerSkinFile, m_titlePageTemplateFolder);
    if (!m_tempFileManager || !m_attachmentsController)
        return E_FAIL;
    // The working folder is this document's alone, or the document has none.
    const CWorkingFolderLock::State folder = m_tempFileManager->GetWorkingFolderState();
    if (folder != CWorkingFolderLock::Held) {
        m_tempFileManager.reset();
        m_attachmentsController.reset();
        m_attachmentsModel.reset();
        return folder == CWorkingFolderLock::Refused ? E_INVALIDARG : E_FAIL;
    }
    GXBrushHelper::OpenDocument();
    // The host's tool manager keeps its images with the lesson's; the
    // library never sets the tool manager itself.
    if (pGlobalToolManager_G)
        pGlobalToolManager_G->SetImagesDirectory(m_tempFileManager->GetImagesDirectoryPath());
    return S_OK;
}

boost::shared_ptr<IAssessmentManager> CScrivletDocument::GetAssessmentManager()
{
    return m_assessmentManager;
}

boost::shared_ptr<CPageListController> CScrivletDocument::GetRawPageListController()
{
    return m_pageListController;
}

PAGE_ID CScrivletDocument::GetCurrentPage()
{
    // The host window knows which page it shows; the view state follows it.
    if (!m_host)
        return PAGE_ID();
    return m_host->GetCurrentPage();
}

void CScrivletDocument::SetCurrentPage(PAGE_ID page)
{
    if (m_host)
        m_host->SetCurrentPage(page);
}

void CScrivletDocument::OnPageSizeChanged()
{
    if (m_host)
        m_host->OnPageSizeChanged();
}

COrvanFilePath CScrivletDocument::GetNameOfPageFile(PAGE_ID page)
{
    return m_crashRecovery->GetNameOfPageFile(page);
}

void CScrivletDocument::ResetAutoExportToDirty()
{
    // not built yet
}

int CScrivletDocument::OpenSVFileLink(const CAtlString& link)
{
    if (!m_host)
        return 1;
    return m_host->OpenSVFileLink(link);
}

void CScrivletDocument::MessageBoxCantOpenWebLink(const CAtlString& link)
{
    if (m_host)
        m_host->MessageBoxCantOpenWebLink(link);
}

int CScrivletDocument::MessageBoxCantOpenFileLink()
{
    if (!m_host)
        return 6;
    return m_host->MessageBoxCantOpenFileLink();
}

int CScrivletDocument::MessageBoxCantOpenPageLink()
{
    if (!m_host)
        return 6;
    return m_host->MessageBoxCantOpenPageLink();
}

int CScrivletDocument::MessageBoxAttachEXE(const CAtlString& name)
{
    if (!m_host)
        return 6;
    return m_host->MessageBoxAttachEXE(name);
}

void CScrivletDocument::MessageBoxAttachBadShortcut()
{
    if (m_host)
        m_host->MessageBoxAttachBadShortcut();
}

int CScrivletDocument::MessageBoxDuplicateAttachment(const CAtlString& name, bool moreToCome)
{
    if (!m_host)
        return 6;
    return m_host->MessageBoxDuplicateAttachment(name, moreToCome);
}

void CScrivletDocument::MessageBoxAttachmentNameTooLong()
{
    if (m_host)
        m_host->MessageBoxAttachmentNameTooLong();
}

void CScrivletDocument::MessageBoxAttachmentFailed()
{
    if (m_host)
        m_host->MessageBoxAttachmentFailed();
}

void CScrivletDocument::MessageBoxLostData()
{
    if (m_host)
        m_host->MessageBoxLostData();
}

void CScrivletDocument::MessageBoxFileInUse()
{
    if (m_host)
        m_host->MessageBoxFileInUse();
}

void CScrivletDocument::MessageBoxCantOpenDroppedFile(const CAtlString& name, int reason)
{
    if (m_host)
        m_host->MessageBoxCantOpenDroppedFile(name, reason);
}

HRESULT CScrivletDocument::HandleZWKFileDrop(const COrvanFilePath& file)
{
    if (!m_host)
        return E_UNEXPECTED;
    return m_host->HandleZWKFileDrop(file);
}

HRESULT CScrivletDocument::HandleZWIFileDrop(const CAtlArray<COrvanFilePath>& files)
{
    if (!m_host)
        return E_UNEXPECTED;
    return m_host->HandleZWIFileDrop(files);
}

boost::shared_ptr<CScrivletDocument> CreateScrivletDocument(const COrvanDirectoryPath& workingDirectory,
    const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName, IDocumentParent* host,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio)
{
    return boost::shared_ptr<CScrivletDocument>(new CScrivletDocument(workingDirectory,
        titlePageTemplateFolder, defaultName, host, videoPlayerFile, videoPlayerSkinFile, zoomRatio));
}

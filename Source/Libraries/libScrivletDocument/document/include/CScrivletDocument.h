#pragma once

// One open lesson. It owns one of each document-level component, hands
// them out through IScrivletDocument, keeps the lesson's names, flags and
// identifier counters, and forwards the user's questions to its host.

#include "CAutoExportData.h"
#include "CUndoRedoManager.h"
#include "IScrivletDocument.h"
#include "IStream.h"
#include "LessonDeclarations.h"
#include "Voxtal/StringBuffer.h"

#include <boost/enable_shared_from_this.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct _PREVIEW_GENERATION_INFO;

class CScrivletDocument : public IScrivletDocument, public boost::enable_shared_from_this<CScrivletDocument> {
public:
    CScrivletDocument(const COrvanDirectoryPath& workingDirectory,
        const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName,
        IDocumentParent* host, const COrvanFilePath& videoPlayerFile,
        const COrvanFilePath& videoPlayerSkinFile, int zoomRatio);
    // Makes its own working folder in the recovery folder; the folder is
    // empty when none could be made (see the second factory).
    CScrivletDocument(const CAtlString& defaultName, IDocumentParent* host,
        const COrvanDirectoryPath& titlePageTemplateFolder, const COrvanFilePath& videoPlayerFile,
        const COrvanFilePath& videoPlayerSkinFile, int zoomRatio);
    ~CScrivletDocument() override;

    CScrivletDocument(const CScrivletDocument&) = delete;
    CScrivletDocument& operator=(const CScrivletDocument&) = delete;

    // IScrivletDocument
    void SetDocumentParent(IDocumentParent* host) override;
    bool cleanRecoveryFolder() override;
    boost::shared_ptr<IDocumentUIState> GetDocUIState() override;
    CScrivletNotifier* GetNotifier() override;
    boost::shared_ptr<CScrivletRdf> GetRdf() override;
    void updateMapAssessmentId(const char16_t* oldId, const char16_t* newId) override;
    void clearMapAssessmentId() override;
    Voxtal::StringBuffer getAssessmentGuid(const PAGE_ID& page) override;
    bool isOpenedOldScrivlet() override;
    void setOpenedOldScrivlet(bool old) override;
    PAGE_ID getPageID(const char16_t* guid) override;
    PAGE_ID InsertNewPageAfterCurrent(tagGROUPID& group) override;
    PAGE_ID InsertNewPageBeforeCurrent(tagGROUPID& group) override;
    PAGE_ID InsertNewPageAfterCurrent(int& index, const tagGROUPID& group) override;
    void InsertNewGroupAfterCurrent(
        const CAtlString& title, PAGE_ID& page, tagGROUPID& group, bool flag) override;
    PAGE_ID InsertNewGroupAndPageAfterCurrent(const CAtlString& title, PAGE_ID& page, tagGROUPID& group,
        bool first, bool second, bool third, bool fourth) override;
    PAGE_ID InsertNewGroupAndPageAtEnd(const CAtlString& title, tagGROUPID& group) override;
    void MovePageGroup(
        const tagGROUPID& group, int from, int to, const tagGROUPID& target, unsigned index) override;
    boost::shared_ptr<CScrivletAssessmentXml> GetXml() override;
    std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> GetAssessmentToPageMap() override;
    HRESULT PopulateResults() override;
    HRESULT GetPrepopulatedResults(const Voxtal::StringBuffer& assessment,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions) override;
    CAtlString GetDocumentId() override;
    boost::shared_ptr<IAttachmentsModel> GetAttachmentsModel() override;
    boost::shared_ptr<IAttachmentsController> GetAttachmentsController() override;
    boost::shared_ptr<IPageListModel> GetPageListModel() override;
    boost::shared_ptr<IPageListController> GetPageListController() override;
    boost::shared_ptr<IGroupListModel> GetGroupListModel() override;
    boost::shared_ptr<IGroupListController> GetGroupListController() override;
    uint32_t GetNextUniqueObjectID() override;
    PAGE_ID GetNextUniquePageID() override;
    tagGROUPID GetNextUniqueGroupID() override;
    void SetRecovered(bool recovered) override;
    bool IsRecoveredFile() override;
    bool IsAccessReadOnly() override;
    bool IsDirty() override;
    bool IsManifestDirty() override;
    void SetDirty(bool dirty) override;
    bool FileInUse() override;
    void SetManifestDirty(bool dirty) override;
    void SetNeedsUserName(bool needs) override;
    bool GetNeedsUserName() override;
    IUndoRedoManager* GetUndoRedoManager() override;
    void CancelCommand(CMD_CANCEL_REASON reason) override;
    COrvanFilePath GetOrignalFileName() override;
    void SetOrignalFileName(COrvanFilePath file) override;
    COrvanFilePath GetFileName() override;
    CAtlString GetScrivletName() override;
    HRESULT ReGenAssessmentXml(const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress) override;
    PAGE_ID isTitleFoundInFront(PAGE_ID page) override;
    CAtlString GetDisplayableScrivletName() override;
    void SetNewFileName(const COrvanFilePath& file) override;
    void SetSuggestedSaveAsName(const COrvanFilePath& file) override;
    HRESULT SaveToScrivletFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress, bool first,
        bool second, bool third) override;
    bool HasFileBeenSaved() override;
    HRESULT SaveToScrivletFileExportFormat(
        const COrvanFilePath& file, ILoadSaveProgressNotify* progress) override;
    HRESULT OpenFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress, bool flag) override;
    HRESULT InitializeNewEmptyScrivlet() override;
    boost::shared_ptr<ITempFileManager> GetTempFileManager() override;
    CAtlString GetSuggestedSaveAsName() override;
    bool LoadedSVK() override;
    XSAVE GetShouldSaveFormat() override;
    void SetShouldSaveFormat(XSAVE format) override;
    bool IsAutoExportDirty() override;
    void ClearAutoExportDirty() override;
    void SetAutoExportType(AEXP_TYPE type) override;
    AEXP_TYPE GetAutoExportType() override;
    int GetAutoExportTime() override;
    void SetAutoExportTime(int minutes) override;
    long GetAutoExportImageWidth() override;
    void SetAutoExportImageWidth(long width) override;
    COrvanFilePath GetAutoExportPath() override;
    void SetAutoExportPath(const COrvanFilePath& path) override;
    void ResetCurrentLanguage(const CAtlString& defaultName) override;
    HRESULT MoveAnnotationsToProtectedLayer() override;
    bool ActivateLink(const CAtlString& link, bool& tryAgain) override;
    boost::shared_ptr<TiXmlDocument>& GetMetadataXml() override;
    boost::shared_ptr<IScrivletThemeController> GetThemeController() override;
    COrvanDirectoryPath GetWorkingDirectory() override;
    void SetThemeDesignMode(bool mode) override;
    bool GetThemeDesignMode() override;
    void WriteOutPage(const PAGE_ID& page, bool flag) override;
    void HoldDocumentFiles(bool hold) override;
    bool HasCompressibleImages() override;
    CAtlString ScanUnsupportedQuestions() override;
    CAtlString ScanUnsupportedQuestions(const CAtlArray<PAGE_ID>& pages) override;
    bool HasUnsupportedQuestions() override;
    bool HasQuestionRelatedAnnotation(CAtlArray<ANNOTATION_ID>& ids, PAGE_ID page) override;
    bool IsActiveDownloadInDocument() override;
    void ClearDownloadAnnotations(bool flag) override;
    int FindDownloadAnnotations(
        long downloadId, CAtlArray<CComPtr<IAnnotation4Base>>& objects, CAtlArray<PAGE_ID>& pages) override;
    void CleanUpDownloadAnnotations(long downloadId) override;
    void UpdateDownloadAnnotations(long downloadId, int percent) override;
    int ReplaceDownloadAnnotations(long downloadId, bool isPreview,
        const CComPtr<IAnnotation4Base>& replacement, CAtlArray<ANNOTATION_ID>& newIds) override;
    CComPtr<IAnnotation4Base> FindAnnotation(ANNOTATION_ID id) override;
    void ReleaseWriteLockOnFile() override;
    bool CreateWriteLockOnFile(const COrvanFilePath& file) override;
    void NotifyAnnotationGuidChange(
        CComPtr<IAnnotation4Base>& oldObject, CComPtr<IAnnotation4Base>& newObject) override;
    void DeletePageRdf(boost::shared_ptr<IScrivPageModel> page) override;
    HRESULT BackupInvalidDocWithNew(const COrvanFilePath& file, COrvanFilePath& backup, bool flag) override;
    void SetSVVoxtalManager(IVoxtalSVManager* manager) override;
    IVoxtalSVManager* GetSVVoxtalManager() override;
    void loadChoiceValues() override;
    void loadChoiceValues(IScrivPageModel* page, bool first, bool second) override;
    HRESULT RecreateQuestion(const PAGE_ID& page) override;
    HRESULT ConvertResponseQuestions() override;

    // The page model of the page whose GUID is guid (letter case counting).
    boost::shared_ptr<IScrivPageModel> getPageModelPtr(const char16_t* guid);
    // Appends the objects of page that response statements may name
    // (IScrivPageModel::GetResponseAnnotations) whose GUID no other page
    // holds.
    void GetUniqueQuestionAnnotationsForPage(CAnnotationArray& out, boost::shared_ptr<IScrivPageModel> page);
    // The description a question is rebuilt from: the record's attributes
    // (property 76 of the question, UTF-8 XML), the question's text and one
    // choice element per old choice, every value escaped.
    static std::string MakeRecreatedQuestionXml(
        const char* record, const CAtlString& plainText, const CAtlArray<CAtlString>& choiceTexts);

    HRESULT Initialize();
    // The working folder is not this document's to remove (a recovery
    // folder that did not build): nothing removes it when the document goes.
    void LeaveWorkingFolder();
    // Opening: a lesson container unpacked into the working folder and
    // built from there, or another file converted by the host first.
    HRESULT Load95ZipFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress);
    HRESULT ConvertFileAndLoad(const COrvanFilePath& file, ILoadSaveProgressNotify* progress);
    // Builds the lesson from an unpacked folder; 0 on success.
    HRESULT ProcessUnzippedFolder(const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress,
        _PREVIEW_GENERATION_INFO* record);
    // What an opened container may declare at most; checked before anything
    // is unpacked, together with the working folder's free space.
    // A lesson listing more pages is refused too when opened or previewed
    // (more names in its page list, or in its groups' lists together, each
    // name counted once in a list), or imported (every name read, repeats
    // too, since each becomes a page).
    struct OpenLimits {
        unsigned int maxEntries = 65536;
        uint64_t maxTotalBytes = uint64_t(4) << 30;
        unsigned int maxPages = 10000;
    };
    static void SetOpenLimits(const OpenLimits& limits);
    static OpenLimits GetOpenLimits();
    // Whether the page lists of a lesson stay within maxPages.
    static bool PageListsWithinOpenLimits(const CAtlArray<CAtlString>& pages,
        const CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages);
    boost::shared_ptr<IAssessmentManager> GetAssessmentManager();
    boost::shared_ptr<CPageListController> GetRawPageListController();
    PAGE_ID GetCurrentPage();
    void SetCurrentPage(PAGE_ID page);
    void OnPageSizeChanged();
    COrvanFilePath GetNameOfPageFile(PAGE_ID page);
    // Every page's file in the working folder, before a save packs them:
    // the walk goes on past a failing page and answers the last failure
    // (E_UNEXPECTED for a page without identifier).
    HRESULT WriteAllRecoveryPages(bool reduceImages);
    // Appends the identifiers and files of the pages in page order; the
    // number of pages.
    int GetPageFileNames(CAtlArray<COrvanFilePath>& files, CAtlArray<PAGE_ID>& pages) const;
    void ResetAutoExportToDirty();
    // S_OK when file is missing or nobody but this document holds a lock
    // on it; E_ACCESSDENIED when another holder has it or it may not be
    // written.
    HRESULT TestFileLock(const COrvanFilePath& file) const;
    // The lesson as one XML file of an older format ("zwk" root), written
    // whole or not at all.
    HRESULT Save90File(const COrvanFilePath& file, ILoadSaveProgressNotify* progress);
    HRESULT Save8xFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress);
    // Appends every object inside group at any depth that is not itself a
    // group, members in order; nothing for an object that is no group.
    void PopulateAnnotionListFromGroupAnnotation(
        CComPtr<IAnnotation4Base>& group, CAtlArray<CComPtr<IAnnotation4Base>>& objects) const;
    // Adds a page to group at index and makes it the current page.
    PAGE_ID InsertNewPageBeforeCurrent(int index, const tagGROUPID& group);
    // "scrivlet_se_binder_id.txt" in the working folder; not saved with the
    // lesson. Failures to write are ignored; a missing file reads empty.
    void SaveBinderDocId(const CAtlString& id);
    CAtlString GetCrashRecoveryBinderDocId();
    int OpenSVFileLink(const CAtlString& link);
    void MessageBoxCantOpenWebLink(const CAtlString& link);
    int MessageBoxCantOpenFileLink();
    int MessageBoxCantOpenPageLink();
    int MessageBoxAttachEXE(const CAtlString& name);
    void MessageBoxAttachBadShortcut();
    int MessageBoxDuplicateAttachment(const CAtlString& name, bool moreToCome);
    void MessageBoxAttachmentNameTooLong();
    void MessageBoxAttachmentFailed();
    void MessageBoxLostData();
    void MessageBoxFileInUse();
    void MessageBoxCantOpenDroppedFile(const CAtlString& name, int reason);
    HRESULT HandleZWKFileDrop(const COrvanFilePath& file);
    HRESULT HandleZWIFileDrop(const CAtlArray<COrvanFilePath>& files);
    // The first object with this GUID, pages taken in page order.
    CComPtr<IAnnotation4Base> AnnotationForGUID(CAtlString guid);
    // Cuts every connector's links on every page, before a teardown.
    void DisconnectAnnotations();

    // Builds a preview from an unpacked folder and tears down its parts.
    friend class CBinderPreviewDocument;

private:
    // The container of one save, built in the working folder and checked;
    // S_FALSE when nothing could be written.
    HRESULT Save95ZipFileWorker(
        const COrvanFilePath& zipPath, ILoadSaveProgressNotify* progress, int filter, bool reduceImages);
    HRESULT Zip95FileCollectionSaver(const COrvanFilePath& zipPath, ILoadSaveProgressNotify* progress,
        CAtlArray<COrvanFilePath>& files, unsigned long progressTotal,
        CAtlArray<COrvanDirectoryPath>& flashFolders, CAtlArray<COrvanDirectoryPath>& modelFolders,
        CAtlArray<PAGE_ID>& pages);
    // Publishes a written container over the target (S_FALSE: nothing was
    // written) and removes the working copy; S_OK or the failure. The
    // lesson's write lock moves to a lessonFile (a save's target), and to
    // any target that replaces the lesson's own file.
    HRESULT FinishSave(
        const COrvanFilePath& temporary, const COrvanFilePath& target, HRESULT written, bool lessonFile);
    // Copies the finished file over target through a hidden temporary
    // beside it; with moveLock the new file is locked before it appears.
    HRESULT PublishSavedFile(const COrvanFilePath& saved, const COrvanFilePath& target, bool moveLock);
    HRESULT SaveLegacyXmlFile(const COrvanFilePath& file, XSAVE flavour, ILoadSaveProgressNotify* progress);
    // A holder may keep any component past the document: at its end each
    // lets go of the document, so that releasing one later touches nothing
    // of it (a working set kept so removes its folder when it goes).
    void DetachComponents();
    void CommonConstruct(const COrvanDirectoryPath& workingDirectory,
        const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName,
        IDocumentParent* host, const COrvanFilePath& videoPlayerFile,
        const COrvanFilePath& videoPlayerSkinFile, int zoomRatio);

    // Declaration order is construction order: the hub before the undo
    // manager, which listens to it.
    boost::shared_ptr<CScrivletRdf> m_rdf;
    boost::shared_ptr<CScrivletAssessmentXml> m_xml;
    boost::shared_ptr<IAssessmentManager> m_assessmentManager;
    CAtlString m_fileSource;
    CScrivletNotifier m_notifier;
    COrvanDirectoryPath m_titlePageTemplateFolder;
    COrvanFilePath m_videoPlayerFile;
    COrvanFilePath m_videoPlayerSkinFile;
    CUndoRedoManager m_undoRedoManager;
    CAutoExportData m_autoExportData;
    boost::shared_ptr<CDocumentUIState> m_docUIState;
    bool m_dirty = false;
    bool m_manifestDirty = false;
    bool m_loadedThroughConversion = false;
    // The bytes of the container an open has just unpacked, which bound the
    // markup its build may read (LessonXmlBudget); 0 for any other folder.
    uint64_t m_unpackedContainerBytes = 0;
    bool m_recovered = false;
    bool m_hasBeenSaved = false;
    COrvanDirectoryPath m_workingDirectory;
    bool m_leaveWorkingFolder = false;
    CAtlString m_suggestedSaveAsName;
    CAtlString m_defaultName;
    boost::shared_ptr<IFileLock> m_writeLock;
    IDocumentParent* m_host = nullptr;
    boost::shared_ptr<CAttachmentsModel> m_attachmentsModel;
    boost::shared_ptr<CAttachmentsController> m_attachmentsController;
    boost::shared_ptr<CPageListModel> m_pageListModel;
    boost::shared_ptr<CPageListController> m_pageListController;
    boost::shared_ptr<CTempFileManager> m_tempFileManager;
    boost::shared_ptr<CCrashRecovery> m_crashRecovery;
    boost::shared_ptr<TiXmlDocument> m_metadataXml;
    boost::shared_ptr<CGroupListModel> m_groupListModel;
    boost::shared_ptr<CGroupListController> m_groupListController;
    boost::shared_ptr<CScrivletThemeController> m_themeController;
    bool m_themeDesignMode = false;
    // HoldDocumentFiles: the holds open, and whether a page was written
    // meanwhile.
    int m_documentFilesHeld = 0;
    bool m_documentFilesWaiting = false;
    CAtlString m_documentId;
    bool m_openedOldScrivlet = false;
    std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> m_assessmentIdMap;
    // What the last PopulateResults found, per assessment id; the arrays go
    // with the next rebuild or with the document.
    std::map<Voxtal::StringBuffer, std::unique_ptr<CAtlArray<boost::shared_ptr<tagSTUDENT>>>>
        m_studentResults;
    std::map<Voxtal::StringBuffer, std::unique_ptr<CAtlArray<boost::shared_ptr<CQuestionAttributes>>>>
        m_questionResults;
    COrvanFilePath m_fileName;
    COrvanFilePath m_originalFileName;
    int32_t m_autoExportMark = -1;
    XSAVE m_saveFormat = XSAVE(0);
    bool m_needsUserName = false;
    bool m_readOnly = false;
    uint32_t m_objectCounter = 0;
    uint32_t m_groupCounter = 0;
    IVoxtalSVManager* m_svManager = nullptr;
};

// Held around every zip read and write of a lesson container.
extern std::mutex fileAccess_mutex;

// Copies the whole of from (its size as Stat gives it) into to.
HRESULT CopyStream(IStream* from, IStream* to, _ULARGE_INTEGER* copied);

// Builds a document on the given working directory; the host may be null.
// The caller initialises it (InitializeNewEmptyScrivlet or OpenFile).
boost::shared_ptr<CScrivletDocument> CreateScrivletDocument(const COrvanDirectoryPath& workingDirectory,
    const COrvanDirectoryPath& titlePageTemplateFolder, const CAtlString& defaultName, IDocumentParent* host,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio);

// A document on a crash-recovery folder, filled from it and marked
// recovered; null, with the folder left as it was, when the folder does not
// build (another open lesson holds it, it has no pages, ...).
boost::shared_ptr<CScrivletDocument> OpenCrashRecoveryDocument(const COrvanDirectoryPath& recoveryFolder,
    const CAtlString& defaultName, IDocumentParent* host, const COrvanDirectoryPath& titlePageTemplateFolder,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile);

// Builds a document on a working folder of its own, "Scrivlet" or
// "Scrivlet<n>" in the recovery folder; null when no folder can be made.
boost::shared_ptr<CScrivletDocument> CreateScrivletDocument(const CAtlString& defaultName,
    IDocumentParent* host, const COrvanDirectoryPath& titlePageTemplateFolder,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& videoPlayerSkinFile, int zoomRatio);

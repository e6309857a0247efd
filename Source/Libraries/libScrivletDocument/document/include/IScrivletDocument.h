/*
 * Callers work with an open lesson through this one abstract class, which hands out the page,
 * group, attachment, theme and undo components and also offers operations that span several of
 * them. Most component types are only forward-declared by the included header, so code that calls
 * into a returned model or controller must include that class's own header. Components come back
 * either as shared pointers, which keep them alive for the holder, or as plain pointers, which do
 * not.
 */
#pragma once

// One open lesson: its components, names, flags and identifier counters.

#include "LessonDeclarations.h"

class IScrivletDocument {
public:
    virtual ~IScrivletDocument() = default;
    // A plain pointer does not keep the host alive, so whoever sets it has to see that it stays
    // valid for as long as the document may call it.
    virtual void SetDocumentParent(IDocumentParent* host) = 0;
    virtual bool cleanRecoveryFolder() = 0;
    virtual boost::shared_ptr<IDocumentUIState> GetDocUIState() = 0;
    virtual CScrivletNotifier* GetNotifier() = 0;
    virtual boost::shared_ptr<CScrivletRdf> GetRdf() = 0;
    virtual void updateMapAssessmentId(const char16_t* oldId, const char16_t* newId) = 0;
    virtual void clearMapAssessmentId() = 0;
    virtual Voxtal::StringBuffer getAssessmentGuid(const PAGE_ID& page) = 0;
    virtual bool isOpenedOldScrivlet() = 0;
    virtual void setOpenedOldScrivlet(bool old) = 0;
    virtual PAGE_ID getPageID(const char16_t* guid) = 0;
    // The overloads differ in what they can write back. Here the group is a writable reference,
    // while the overload with an index takes the group as const and can change the index instead.
    virtual PAGE_ID InsertNewPageAfterCurrent(tagGROUPID& group) = 0;
    virtual PAGE_ID InsertNewPageBeforeCurrent(tagGROUPID& group) = 0;
    virtual PAGE_ID InsertNewPageAfterCurrent(int& index, const tagGROUPID& group) = 0;
    // Nothing is returned, so the new page and group can reach the caller only through the two
    // writable references.
    virtual void InsertNewGroupAfterCurrent(
        const CAtlString& title, PAGE_ID& page, tagGROUPID& group, bool flag)
        = 0;
    // Four flags of the same type stand side by side, and the compiler accepts them in any order,
    // so check each position against the implementation when adding a call.
    virtual PAGE_ID InsertNewGroupAndPageAfterCurrent(const CAtlString& title, PAGE_ID& page,
        tagGROUPID& group, bool first, bool second, bool third, bool fourth)
        = 0;
    virtual PAGE_ID InsertNewGroupAndPageAtEnd(const CAtlString& title, tagGROUPID& group) = 0;
    virtual void MovePageGroup(
        const tagGROUPID& group, int from, int to, const tagGROUPID& target, unsigned index)
        = 0;
    virtual boost::shared_ptr<CScrivletAssessmentXml> GetXml() = 0;
    virtual std::map<Voxtal::StringBuffer, Voxtal::StringBuffer> GetAssessmentToPageMap() = 0;
    virtual HRESULT PopulateResults() = 0;
    // The HRESULT tells only whether the call succeeded; the students and questions come back in
    // the two arrays, which the caller supplies.
    virtual HRESULT GetPrepopulatedResults(const Voxtal::StringBuffer& assessment,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions)
        = 0;
    virtual CAtlString GetDocumentId() = 0;
    virtual boost::shared_ptr<IAttachmentsModel> GetAttachmentsModel() = 0;
    virtual boost::shared_ptr<IAttachmentsController> GetAttachmentsController() = 0;
    virtual boost::shared_ptr<IPageListModel> GetPageListModel() = 0;
    virtual boost::shared_ptr<IPageListController> GetPageListController() = 0;
    virtual boost::shared_ptr<IGroupListModel> GetGroupListModel() = 0;
    virtual boost::shared_ptr<IGroupListController> GetGroupListController() = 0;
    // Objects, pages and groups each have their own call and their own return type, so a value
    // from one must not be used as an identifier of another kind.
    virtual uint32_t GetNextUniqueObjectID() = 0;
    virtual PAGE_ID GetNextUniquePageID() = 0;
    virtual tagGROUPID GetNextUniqueGroupID() = 0;
    virtual void SetRecovered(bool recovered) = 0;
    virtual bool IsRecoveredFile() = 0;
    virtual bool IsAccessReadOnly() = 0;
    virtual bool IsDirty() = 0;
    // The manifest has a dirty flag of its own beside the document's, and auto-export has a third
    // with its own clearing call, so code that resets one should not assume the others follow.
    virtual bool IsManifestDirty() = 0;
    virtual void SetDirty(bool dirty) = 0;
    virtual bool FileInUse() = 0;
    virtual void SetManifestDirty(bool dirty) = 0;
    virtual void SetNeedsUserName(bool needs) = 0;
    virtual bool GetNeedsUserName() = 0;
    virtual IUndoRedoManager* GetUndoRedoManager() = 0;
    virtual void CancelCommand(CMD_CANCEL_REASON reason) = 0;
    virtual COrvanFilePath GetOrignalFileName() = 0;
    virtual void SetOrignalFileName(COrvanFilePath file) = 0;
    virtual COrvanFilePath GetFileName() = 0;
    virtual CAtlString GetScrivletName() = 0;
    virtual HRESULT ReGenAssessmentXml(const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress)
        = 0;
    virtual PAGE_ID isTitleFoundInFront(PAGE_ID page) = 0;
    virtual CAtlString GetDisplayableScrivletName() = 0;
    virtual void SetNewFileName(const COrvanFilePath& file) = 0;
    virtual void SetSuggestedSaveAsName(const COrvanFilePath& file) = 0;
    // None of the three flags has a default, so every caller must choose all of them, and swapping
    // two still compiles.
    virtual HRESULT SaveToScrivletFile(
        const COrvanFilePath& file, ILoadSaveProgressNotify* progress, bool first, bool second, bool third)
        = 0;
    virtual bool HasFileBeenSaved() = 0;
    virtual HRESULT SaveToScrivletFileExportFormat(
        const COrvanFilePath& file, ILoadSaveProgressNotify* progress)
        = 0;
    virtual HRESULT OpenFile(const COrvanFilePath& file, ILoadSaveProgressNotify* progress, bool flag) = 0;
    virtual HRESULT InitializeNewEmptyScrivlet() = 0;
    virtual boost::shared_ptr<ITempFileManager> GetTempFileManager() = 0;
    virtual CAtlString GetSuggestedSaveAsName() = 0;
    virtual bool LoadedSVK() = 0;
    virtual XSAVE GetShouldSaveFormat() = 0;
    virtual void SetShouldSaveFormat(XSAVE format) = 0;
    virtual bool IsAutoExportDirty() = 0;
    virtual void ClearAutoExportDirty() = 0;
    virtual void SetAutoExportType(AEXP_TYPE type) = 0;
    virtual AEXP_TYPE GetAutoExportType() = 0;
    // The value is not always a count of minutes: CAutoExportData, which stores such a time, uses
    // 0 for off and -1 for exporting on page change.
    virtual int GetAutoExportTime() = 0;
    virtual void SetAutoExportTime(int minutes) = 0;
    virtual long GetAutoExportImageWidth() = 0;
    virtual void SetAutoExportImageWidth(long width) = 0;
    virtual COrvanFilePath GetAutoExportPath() = 0;
    virtual void SetAutoExportPath(const COrvanFilePath& path) = 0;
    virtual void ResetCurrentLanguage(const CAtlString& defaultName) = 0;
    virtual HRESULT MoveAnnotationsToProtectedLayer() = 0;
    // The second argument is a writable reference, so the caller must pass a real variable and can
    // look at it as well as at the returned value.
    virtual bool ActivateLink(const CAtlString& link, bool& tryAgain) = 0;
    // The shared pointer itself is returned by reference, so assigning to the result replaces the
    // document's metadata tree, whereas copying it only shares the tree.
    virtual boost::shared_ptr<TiXmlDocument>& GetMetadataXml() = 0;
    virtual boost::shared_ptr<IScrivletThemeController> GetThemeController() = 0;
    virtual COrvanDirectoryPath GetWorkingDirectory() = 0;
    virtual void SetThemeDesignMode(bool mode) = 0;
    virtual bool GetThemeDesignMode() = 0;
    virtual void WriteOutPage(const PAGE_ID& page, bool flag) = 0;
    // While held (calls nest), WriteOutPage writes the page alone and the
    // manifest, its metadata and preview follow once when the last hold
    // ends: an operation over every page writes them once, not per page.
    virtual void HoldDocumentFiles(bool hold) = 0;
    virtual bool HasCompressibleImages() = 0;
    virtual CAtlString ScanUnsupportedQuestions() = 0;
    virtual CAtlString ScanUnsupportedQuestions(const CAtlArray<PAGE_ID>& pages) = 0;
    virtual bool HasUnsupportedQuestions() = 0;
    virtual bool HasQuestionRelatedAnnotation(CAtlArray<ANNOTATION_ID>& ids, PAGE_ID page) = 0;
    virtual bool IsActiveDownloadInDocument() = 0;
    virtual void ClearDownloadAnnotations(bool flag) = 0;
    // Matches come back through the two arrays, so callers need to pass variables of their own and
    // should not reuse arrays that still hold earlier results.
    virtual int FindDownloadAnnotations(
        long downloadId, CAtlArray<CComPtr<IAnnotation4Base>>& objects, CAtlArray<PAGE_ID>& pages)
        = 0;
    virtual void CleanUpDownloadAnnotations(long downloadId) = 0;
    virtual void UpdateDownloadAnnotations(long downloadId, int percent) = 0;
    virtual int ReplaceDownloadAnnotations(long downloadId, bool isPreview,
        const CComPtr<IAnnotation4Base>& replacement, CAtlArray<ANNOTATION_ID>& newIds)
        = 0;
    virtual CComPtr<IAnnotation4Base> FindAnnotation(ANNOTATION_ID id) = 0;
    // The lock keeps others from writing the lesson file, so it has to be let go before the
    // document disappears; the preview document does this first in its destructor.
    virtual void ReleaseWriteLockOnFile() = 0;
    virtual bool CreateWriteLockOnFile(const COrvanFilePath& file) = 0;
    // Both objects are passed as writable references to smart pointers, so a temporary cannot be
    // given for either.
    virtual void NotifyAnnotationGuidChange(
        CComPtr<IAnnotation4Base>& oldObject, CComPtr<IAnnotation4Base>& newObject)
        = 0;
    virtual void DeletePageRdf(boost::shared_ptr<IScrivPageModel> page) = 0;
    virtual HRESULT BackupInvalidDocWithNew(const COrvanFilePath& file, COrvanFilePath& backup, bool flag)
        = 0;
    virtual void SetSVVoxtalManager(IVoxtalSVManager* manager) = 0;
    virtual IVoxtalSVManager* GetSVVoxtalManager() = 0;
    virtual void loadChoiceValues() = 0;
    virtual void loadChoiceValues(IScrivPageModel* page, bool first, bool second) = 0;
    virtual HRESULT RecreateQuestion(const PAGE_ID& page) = 0;
    virtual HRESULT ConvertResponseQuestions() = 0;
};

#pragma once

// The crash-recovery side of a lesson's working folder: page files and
// document files kept current there.

#include "AnnotationTypes.h"
#include "LessonDeclarations.h"

// The folder of the working folders of lessons that are not saved yet,
// "ScrivletCrashRecovery" in the product's temporary folder. Each folder of
// the chain is made 0700 and accepted only as this user's real folder.
// Empty when there is no private temporary folder.
COrvanDirectoryPath GetCrashRecoveryBasePath();

// Keeps the lesson's working folder close to what the user sees, so that a
// folder left by a crash can be reopened: page files, the manifest with its
// metadata and preview, the response metadata and the gradebook. Every file
// is published only when written in full, so a crash at any moment leaves
// the old file or the new one. Failures are noted in the save errors, never
// thrown: the calls come from the hub's listeners.
class CCrashRecovery {
public:
    CCrashRecovery(CScrivletDocument* document, const COrvanDirectoryPath& folder);
    ~CCrashRecovery();

    CCrashRecovery(const CCrashRecovery&) = delete;
    CCrashRecovery& operator=(const CCrashRecovery&) = delete;

    bool removeCrashRecoveryFolder();
    // The folder stays as it is when this goes (see
    // CScrivletDocument::LeaveWorkingFolder).
    void LeaveFolder() { m_leaveFolder = true; }
    COrvanFilePath GetNameOfPageFile(PAGE_ID page);
    CAtlString SuggestUniquePageID();
    HRESULT WriteOutPage(PAGE_ID page, bool reduceImages);
    // oneOfMany: the page is one of many an operation writes (see
    // WritePageOfMany).
    HRESULT WriteRecoveryPage(PAGE_ID page, bool oneOfMany = false);
    HRESULT WriteRecoveryPageWhenSave(PAGE_ID page, bool reduceImages);
    HRESULT WriteOutDocumentFiles();
    HRESULT WriteOutFileManifest();
    HRESULT WriteOutFileMetadataRdf();
    HRESULT WriteOutFileAssessmentXml();
    void OnCurrentPageChanged(PAGE_ID previous, PAGE_ID current);
    void OnPageAdded(PAGE_ID page, unsigned index);
    void OnAttachmentAdded(tagATTACHMENT_ID id);
    void OnAttachmentDeleted(tagATTACHMENT_ID id);
    HRESULT OnAttachmentsChanged();

private:
    // Whether the folder may be emptied: the document's own working set
    // holds it, or no lesson holds it at all.
    bool IsFolderOurs() const;
    void WritePreview(const PAGE_ID& firstPage);
    // Whether the page is an unchanged stand-in for one that could not be
    // read and its file is kept as read rather than written.
    bool KeepsUnreadPageFile(CPageListModel* pages, const PAGE_ID& page);
    // A dirty page written for a save: left alone when its file holds the
    // same bytes, else renamed in unsynced.
    HRESULT WritePageForSave(CPageListModel* model, const boost::shared_ptr<IScrivPageController>& controller,
        const PAGE_ID& page, bool reduceImages);
    // A page just added, or one of many an operation writes: written whole
    // without a clean-up of the folder.
    HRESULT WritePageOfMany(CPageListModel* model, const boost::shared_ptr<IScrivPageController>& controller,
        const PAGE_ID& page);
    enum class PageWrite { ForSave, OneOfMany };
    HRESULT WritePageThroughString(CPageListModel* model,
        const boost::shared_ptr<IScrivPageController>& controller, const PAGE_ID& page, XSAVE flags,
        PageWrite how);

    int m_currentPageListener = -1;
    int m_pageAddedListener = -1;
    int m_attachmentAddedListener = -1;
    int m_attachmentDeletedListener = -1;
    CScrivletDocument* m_document = nullptr;
    COrvanDirectoryPath m_folder;
    // Set while a save writes its pages: the container it builds from them
    // is the synced copy, so the page files are renamed in unsynced.
    bool m_writingForSave = false;
    // Set while a page just added, or one of many, is written.
    bool m_writingOneOfMany = false;
    // Every "page<n>.svg" below it had a page or a file when last asked.
    int m_firstFreePageNumber = 0;
    bool m_leaveFolder = false;
};

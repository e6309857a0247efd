#pragma once

// The crash-recovery side of a lesson's working folder: page files and
// document files kept current there.

#include "LessonDeclarations.h"

// The folder of the working folders of lessons that are not saved yet,
// "ScrivletCrashRecovery" in the product's temporary folder. Each folder of
// the chain is made 0700 and accepted only as this user's real folder.
// Empty when there is no private temporary folder.
COrvanDirectoryPath GetCrashRecoveryBasePath();

class CCrashRecovery {
public:
    CCrashRecovery(CScrivletDocument* document, const COrvanDirectoryPath& folder);
    ~CCrashRecovery();

    CCrashRecovery(const CCrashRecovery&) = delete;
    CCrashRecovery& operator=(const CCrashRecovery&) = delete;

    bool removeCrashRecoveryFolder();
    COrvanFilePath GetNameOfPageFile(PAGE_ID page);
    CAtlString SuggestUniquePageID();
    HRESULT WriteOutPage(PAGE_ID page, bool reduceImages);
    HRESULT WriteRecoveryPage(PAGE_ID page);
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
    CScrivletDocument* m_document = nullptr;
    COrvanDirectoryPath m_folder;
};

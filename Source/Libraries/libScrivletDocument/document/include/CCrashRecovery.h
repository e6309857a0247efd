#pragma once

// The crash-recovery side of a lesson's working folder: page files and
// document files kept current there.

#include "LessonDeclarations.h"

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

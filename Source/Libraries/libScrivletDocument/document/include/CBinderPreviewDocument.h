#pragma once

// A lesson document made only to draw previews of a lesson already unpacked
// in a folder (typically a crash-recovery folder): groups, pages and themes,
// nothing else a full open adds. The folder is its working folder and goes
// with it.

#include "CScrivletDocument.h"
#include "_PREVIEW_GENERATION_INFO.h"

class CBinderPreviewDocument : public CScrivletDocument {
public:
    CBinderPreviewDocument(const COrvanDirectoryPath& folder, IDocumentParent* host);
    ~CBinderPreviewDocument() override;

    // With a record, the record-driven build; without, the manifest-driven
    // one. 0 unless the working set cannot be made (its result) or the
    // progress sink cancels (E_FAIL). Pages that cannot be read, or whose
    // names leave the folder, are left out.
    HRESULT ProcessUnzippedFolder(const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress,
        _PREVIEW_GENERATION_INFO* record);
    HRESULT OriginalProcessUnzippedFolder(
        const COrvanDirectoryPath& folder, ILoadSaveProgressNotify* progress);

private:
    friend boost::shared_ptr<CBinderPreviewDocument> OpenCrashRecoveryBinderPreviewDocument(
        const COrvanFilePath&, const COrvanDirectoryPath&, IDocumentParent*, _PREVIEW_GENERATION_INFO&);

    HRESULT PreparePreviewWorkingSet(const COrvanDirectoryPath& folder);
    HRESULT AddPreviewPages(const COrvanDirectoryPath& folder, const CAtlArray<CAtlString>& files,
        const CAtlMap<CAtlString, CAtlString>& themes, ILoadSaveProgressNotify* progress,
        CAtlMap<CAtlString, CAtlString>& pageThemes);
    void AddPreviewGroupForAllPages();

    bool m_generatingPreview = false;
};

// A preview document on folder; nothing is read yet and file is not used.
boost::shared_ptr<CBinderPreviewDocument> OpenCrashRecoveryBinderPreviewDocument(
    const COrvanFilePath& file, const COrvanDirectoryPath& folder, IDocumentParent* host);
// The same, built from the record with the working set told it serves a
// preview; the document is returned whatever the build answered.
boost::shared_ptr<CBinderPreviewDocument> OpenCrashRecoveryBinderPreviewDocument(const COrvanFilePath& file,
    const COrvanDirectoryPath& folder, IDocumentParent* host, _PREVIEW_GENERATION_INFO& record);

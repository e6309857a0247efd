#pragma once

// Adds, deletes and restores the attachments of a lesson.

#include "IAttachmentsController.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

class CAttachmentsController : public IAttachmentsController {
public:
    CAttachmentsController(CScrivletDocument* document, const COrvanDirectoryPath& workingFolder,
        boost::shared_ptr<CAttachmentsModel>& model);
    ~CAttachmentsController() override;

    CAttachmentsController(const CAttachmentsController&) = delete;
    CAttachmentsController& operator=(const CAttachmentsController&) = delete;

    // IAttachmentsController
    void AddThesePaths(const CAtlArray<COrvanFilePath>& paths, bool asShortcuts) override;
    tagATTACHMENT_ID AddThisPath(const COrvanFilePath& path, bool skipIdenticalCheck) override;
    tagATTACHMENT_ID AddURL(CAtlString displayName, CAtlString link) override;
    HRESULT DeleteAttachment(tagATTACHMENT_ID id) override;
    void RestoreAttachmentID(tagATTACHMENT_ID id) override;

    tagATTACHMENT_ID AddCopyOfFile(const COrvanFilePath& path, bool skipIdenticalCheck);
    tagATTACHMENT_ID AddShortcutToFile(const COrvanFilePath& path);
    bool WarnIfFileExists(const CAtlString& name, ATTACHMENT_TYPE type);
    void LoadFromManifest(
        const COrvanDirectoryPath& unpackedAttachmentsFolder, CAtlArray<SaveAttachment>& records);
    void MergeLinksOnlyFromManifest(CAtlArray<SaveAttachment>& records);
    HRESULT SaveToXML(IORVANXMLWriter* writer, XSAVE flavour);
};

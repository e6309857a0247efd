/*
 * Changes to a lesson's attachments go through this class, which pairs the attachment list in the
 * model with the document the list belongs to. Single files, shortcuts and links each have their
 * own entry point, while manifest records come in as a batch and go back out through an XML
 * writer. The model is shared, but the document is a plain pointer that can be cleared while the
 * controller lives on.
 */
#pragma once

// Adds, deletes and restores the attachments of a lesson.

#include "COrvanDirectoryPath.h"
#include "IAttachmentsController.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

class CAttachmentsController : public IAttachmentsController {
public:
    // The model is kept as a shared pointer, so it lives at least as long as this controller; the
    // document is not owned.
    CAttachmentsController(CScrivletDocument* document, const COrvanDirectoryPath& workingFolder,
        boost::shared_ptr<CAttachmentsModel>& model);
    ~CAttachmentsController() override;

    CAttachmentsController(const CAttachmentsController&) = delete;
    CAttachmentsController& operator=(const CAttachmentsController&) = delete;

    // The document is ending; a holder that keeps this past it finds no
    // document instead of a destroyed one.
    void DetachDocument() { m_document = nullptr; }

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

private:
    // The folder is a pointer here, so it can be null, which the reference taken by
    // LoadFromManifest cannot express.
    void LoadRecords(const COrvanDirectoryPath* unpackedAttachmentsFolder, CAtlArray<SaveAttachment>& records,
        bool fireEvents);
    void FireAdded(const tagATTACHMENT_ID& id, const POINTER_ID& pointer);
    bool IsAttachmentsFolder(const COrvanDirectoryPath& folder) const;
    COrvanFilePath FileOf(const tagATTACHMENT_ID& id) const;

    boost::shared_ptr<CAttachmentsModel> m_model;
    // Not owned, and null after DetachDocument, so code that uses it has to test it first.
    CScrivletDocument* m_document = nullptr;
    int m_remaining = 0;
    bool m_replaceAll = false;
    bool m_stopAll = false;
    COrvanDirectoryPath m_workingFolder;
};

#pragma once

// Names and writes the files of the attachments folder and keeps one entry
// per attachment, deleted ones included, so that they can be restored.

#include "CAtlMap.h"
#include "COrvanDirectoryPath.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

class CPrivateAttachmentInfo;

class CAttachmentFileManager {
public:
    // Creates the folder with any missing parents.
    explicit CAttachmentFileManager(const COrvanDirectoryPath& attachmentsFolder);
    // Empties the folder; the folder itself stays.
    virtual ~CAttachmentFileManager();

    CAttachmentFileManager(const CAttachmentFileManager&) = delete;
    CAttachmentFileManager& operator=(const CAttachmentFileManager&) = delete;

    // Keys compared ignoring case; empty when there is none.
    boost::shared_ptr<CPrivateAttachmentInfo> GetAt(const tagATTACHMENT_ID& id) const;

    // Each answers the new identifier, or empty when no file was written.
    tagATTACHMENT_ID AddFile(const CAtlString& name, const COrvanFilePath& source);
    tagATTACHMENT_ID AddShortCut(const CAtlString& name, const COrvanFilePath& target);
    tagATTACHMENT_ID AddUrl(const CAtlString& name, const CAtlString& link);
    // Registers a file already in the folder; copies nothing.
    tagATTACHMENT_ID AddFileFromManifest(const COrvanFilePath& path, const CAtlString& name);

    COrvanDirectoryPath GetFolder() const { return m_folder; }

private:
    // The first choice, or base(n)extension with the counter grown until free.
    COrvanFilePath FreeName(const CAtlString& first, const CAtlString& base, const CAtlString& extension);
    tagATTACHMENT_ID Register(ATTACHMENT_TYPE type, const CAtlString& name, const COrvanFilePath& file);

    CAtlMap<tagATTACHMENT_ID, boost::shared_ptr<CPrivateAttachmentInfo>> m_entries;
    COrvanDirectoryPath m_folder;
    int m_counter = 1;
};

#pragma once

// The attachments of a lesson as the other lesson components change them.

#include "LessonDeclarations.h"

class IAttachmentsController {
public:
    virtual ~IAttachmentsController() = default;
    virtual void AddThesePaths(const CAtlArray<COrvanFilePath>& paths, bool asShortcuts) = 0;
    virtual tagATTACHMENT_ID AddThisPath(const COrvanFilePath& path, bool skipIdenticalCheck) = 0;
    virtual tagATTACHMENT_ID AddURL(CAtlString displayName, CAtlString link) = 0;
    virtual HRESULT DeleteAttachment(tagATTACHMENT_ID id) = 0;
    virtual void RestoreAttachmentID(tagATTACHMENT_ID id) = 0;
};

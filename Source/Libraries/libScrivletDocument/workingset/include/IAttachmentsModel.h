/*
 * Read-only view of a lesson's attachments: a caller takes the identifiers, then uses one to ask
 * for that attachment's info or stream, or goes from a name back to an identifier. Adding and
 * deleting are not part of it.
 */
#pragma once

// The ordered list of a lesson's attachments.

#include "LessonDeclarations.h"

class IAttachmentsModel {
public:
    virtual ~IAttachmentsModel() = default;
    virtual void GetAttachmentIDs(CAtlArray<tagATTACHMENT_ID>& ids) = 0;
    virtual HRESULT GetAttachmentInfo(tagATTACHMENT_ID id, boost::shared_ptr<IPublicAttachmentInfo>* info)
        = 0;
    virtual CComPtr<IStream> GetFileStream(tagATTACHMENT_ID id) = 0;
    virtual tagATTACHMENT_ID FindFile(const CAtlString& name, ATTACHMENT_TYPE type) = 0;
    virtual tagATTACHMENT_ID FindFile(const CAtlString& name) = 0;
    virtual bool HasOnlyShortcutAttachments() = 0;
    virtual unsigned GetNumberOfAttachments() = 0;
    virtual CAtlString GetAttachmentsFolder() = 0;
};

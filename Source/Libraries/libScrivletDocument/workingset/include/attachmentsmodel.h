/*
 * Keeps the attachment identifiers in an array and holds a shared file manager beside it. The
 * public interface gives read access; the adding, deleting, restoring and duplicate-finding
 * methods exist only on this concrete class, so code that changes the list needs this type and not
 * IAttachmentsModel.
 */
#pragma once

// The ordered list of attachments over their file manager.

#include "ATTACHMENT_TYPE.h"
#include "CAtlArray.h"
#include "IAttachmentsModel.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

// A forward declaration is enough because the header only holds a shared pointer to it; code that
// creates the manager needs the full type.
class CAttachmentFileManager;

class CAttachmentsModel : public IAttachmentsModel {
public:
    explicit CAttachmentsModel(const COrvanDirectoryPath& attachmentsFolder);
    ~CAttachmentsModel() override;

    // Copying is disabled, since a copy would share the file manager through m_files yet carry its
    // own list, and the two lists could drift apart.
    CAttachmentsModel(const CAttachmentsModel&) = delete;
    CAttachmentsModel& operator=(const CAttachmentsModel&) = delete;

    // IAttachmentsModel
    void GetAttachmentIDs(CAtlArray<tagATTACHMENT_ID>& ids) override;
    HRESULT GetAttachmentInfo(tagATTACHMENT_ID id, boost::shared_ptr<IPublicAttachmentInfo>* info) override;
    CComPtr<IStream> GetFileStream(tagATTACHMENT_ID id) override;
    tagATTACHMENT_ID FindFile(const CAtlString& name, ATTACHMENT_TYPE type) override;
    tagATTACHMENT_ID FindFile(const CAtlString& name) override;
    bool HasOnlyShortcutAttachments() override;
    unsigned GetNumberOfAttachments() override;
    CAtlString GetAttachmentsFolder() override;

    tagATTACHMENT_ID Add(ATTACHMENT_TYPE type, const CAtlString& name, const CAtlString& pathOrLink);
    HRESULT DeleteAttachment(tagATTACHMENT_ID id);
    void RestoreAttachmentID(tagATTACHMENT_ID id);
    tagATTACHMENT_ID AddFileFromManifest(const COrvanFilePath& path, const CAtlString& name);
    tagATTACHMENT_ID AlreadyHaveIdenticalFile(const COrvanFilePath& path);

private:
    // kind < 0: any kind.
    tagATTACHMENT_ID FindListed(const CAtlString& name, int kind);

    boost::shared_ptr<CAttachmentFileManager> m_files;
    // Holds identifiers only, and their position in the array is the order of the attachments.
    CAtlArray<tagATTACHMENT_ID> m_list;
};

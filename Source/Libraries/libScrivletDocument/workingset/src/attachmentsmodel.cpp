#include "attachmentsmodel.h"

#include "CComPtr.h"
#include "IStream.h"

CAttachmentsModel::CAttachmentsModel(const COrvanDirectoryPath& attachmentsFolder)
{
    // not built yet
}

CAttachmentsModel::~CAttachmentsModel() = default;

void CAttachmentsModel::GetAttachmentIDs(CAtlArray<tagATTACHMENT_ID>& ids)
{
    // not built yet
}

HRESULT CAttachmentsModel::GetAttachmentInfo(
    tagATTACHMENT_ID id, boost::shared_ptr<IPublicAttachmentInfo>* info)
{
    // not built yet
    return E_NOTIMPL;
}

CComPtr<IStream> CAttachmentsModel::GetFileStream(tagATTACHMENT_ID id)
{
    // not built yet
    return {};
}

tagATTACHMENT_ID CAttachmentsModel::FindFile(const CAtlString& name, ATTACHMENT_TYPE type)
{
    // not built yet
    return {};
}

tagATTACHMENT_ID CAttachmentsModel::FindFile(const CAtlString& name)
{
    // not built yet
    return {};
}

bool CAttachmentsModel::HasOnlyShortcutAttachments()
{
    // not built yet
    return false;
}

unsigned CAttachmentsModel::GetNumberOfAttachments()
{
    // not built yet
    return 0;
}

CAtlString CAttachmentsModel::GetAttachmentsFolder()
{
    // not built yet
    return {};
}

tagATTACHMENT_ID CAttachmentsModel::Add(
    ATTACHMENT_TYPE type, const CAtlString& name, const CAtlString& pathOrLink)
{
    // not built yet
    return {};
}

HRESULT CAttachmentsModel::DeleteAttachment(tagATTACHMENT_ID id)
{
    // not built yet
    return E_NOTIMPL;
}

void CAttachmentsModel::RestoreAttachmentID(tagATTACHMENT_ID id)
{
    // not built yet
}

tagATTACHMENT_ID CAttachmentsModel::AddFileFromManifest(const COrvanFilePath& path, const CAtlString& name)
{
    // not built yet
    return {};
}

tagATTACHMENT_ID CAttachmentsModel::AlreadyHaveIdenticalFile(const COrvanFilePath& path)
{
    // not built yet
    return {};
}

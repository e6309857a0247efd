#include "attachmentscontroller.h"

#include "attachmentsmodel.h"

#include <boost/make_shared.hpp>

CAttachmentsController::CAttachmentsController(CScrivletDocument* document,
    const COrvanDirectoryPath& workingFolder, boost::shared_ptr<CAttachmentsModel>& model)
{
    // The model is the document's too: it is handed out through the
    // argument.
    COrvanDirectoryPath attachments = workingFolder;
    attachments.AddDirectoryToPath(L"attachments");
    model = boost::make_shared<CAttachmentsModel>(attachments);
    // The rest: not built yet.
}

CAttachmentsController::~CAttachmentsController() = default;

void CAttachmentsController::AddThesePaths(const CAtlArray<COrvanFilePath>& paths, bool asShortcuts)
{
    // not built yet
}

tagATTACHMENT_ID CAttachmentsController::AddThisPath(const COrvanFilePath& path, bool skipIdenticalCheck)
{
    // not built yet
    return {};
}

tagATTACHMENT_ID CAttachmentsController::AddURL(CAtlString displayName, CAtlString link)
{
    // not built yet
    return {};
}

HRESULT CAttachmentsController::DeleteAttachment(tagATTACHMENT_ID id)
{
    // not built yet
    return E_NOTIMPL;
}

void CAttachmentsController::RestoreAttachmentID(tagATTACHMENT_ID id)
{
    // not built yet
}

tagATTACHMENT_ID CAttachmentsController::AddCopyOfFile(const COrvanFilePath& path, bool skipIdenticalCheck)
{
    // not built yet
    return {};
}

tagATTACHMENT_ID CAttachmentsController::AddShortcutToFile(const COrvanFilePath& path)
{
    // not built yet
    return {};
}

bool CAttachmentsController::WarnIfFileExists(const CAtlString& name, ATTACHMENT_TYPE type)
{
    // not built yet
    return false;
}

void CAttachmentsController::LoadFromManifest(
    const COrvanDirectoryPath& unpackedAttachmentsFolder, CAtlArray<SaveAttachment>& records)
{
    // not built yet
}

void CAttachmentsController::MergeLinksOnlyFromManifest(CAtlArray<SaveAttachment>& records)
{
    // not built yet
}

HRESULT CAttachmentsController::SaveToXML(IORVANXMLWriter* writer, XSAVE flavour)
{
    // not built yet
    return 0;
}

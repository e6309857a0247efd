/*
 * Keeps the ordered list of a document's attachment IDs, while a file manager holds the entries
 * behind them. The list decides what counts as attached: searches, counts and listings go through
 * it, then fetch the entry by ID. Adding stores the entry first and lists its ID only on success.
 * Deleting takes the ID off the list and leaves the file manager alone, so that restoring needs no
 * more than listing the ID again.
 */
#include "attachmentsmodel.h"

#include "AttachmentFileManager.h"
#include "CComPtr.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "IStream.h"
#include "PirvateAttachmentInfo.h"

#include <boost/make_shared.hpp>

CAttachmentsModel::CAttachmentsModel(const COrvanDirectoryPath& attachmentsFolder)
    : m_files(boost::make_shared<CAttachmentFileManager>(attachmentsFolder))
{
}

CAttachmentsModel::~CAttachmentsModel() = default;

void CAttachmentsModel::GetAttachmentIDs(CAtlArray<tagATTACHMENT_ID>& ids)
{
    // Whatever the caller's array held before is discarded.
    ids.RemoveAll();
    for (size_t i = 0; i < m_list.GetCount(); ++i)
        ids.Add(m_list[i]);
}

HRESULT CAttachmentsModel::GetAttachmentInfo(
    tagATTACHMENT_ID id, boost::shared_ptr<IPublicAttachmentInfo>* info)
{
    if (!info)
        return E_POINTER;
    boost::shared_ptr<CPrivateAttachmentInfo> entry = m_files->GetAt(id);
    *info = entry;
    // On failure the caller's pointer has been reset to null, so no earlier entry remains in it.
    return entry ? S_OK : E_FAIL;
}

CComPtr<IStream> CAttachmentsModel::GetFileStream(tagATTACHMENT_ID id)
{
    // The lookup goes straight to the file manager and does not check that the ID is still listed.
    boost::shared_ptr<CPrivateAttachmentInfo> entry = m_files->GetAt(id);
    return entry ? entry->GetStream() : CComPtr<IStream>();
}

// Names are compared without regard to case, and the first match in list order wins. A negative
// kind matches every type, which is how the FindFile() without a type uses it. Listed IDs with no
// entry are skipped.
tagATTACHMENT_ID CAttachmentsModel::FindListed(const CAtlString& name, int kind)
{
    for (size_t i = 0; i < m_list.GetCount(); ++i) {
        boost::shared_ptr<CPrivateAttachmentInfo> entry = m_files->GetAt(m_list[i]);
        if (!entry)
            continue;
        if (entry->GetDisplayName().CompareNoCase(name) == 0
            && (kind < 0 || entry->GetAttachmentType() == kind))
            return m_list[i];
    }
    return {};
}

tagATTACHMENT_ID CAttachmentsModel::FindFile(const CAtlString& name, ATTACHMENT_TYPE type)
{
    return FindListed(name, type);
}

tagATTACHMENT_ID CAttachmentsModel::FindFile(const CAtlString& name)
{
    return FindListed(name, -1);
}

bool CAttachmentsModel::HasOnlyShortcutAttachments()
{
    for (size_t i = 0; i < m_list.GetCount(); ++i) {
        boost::shared_ptr<CPrivateAttachmentInfo> entry = m_files->GetAt(m_list[i]);
        if (entry && entry->GetAttachmentType() != ATTACHMENT_SHORTCUT)
            return false;
    }
    // An empty list also gives true, as do IDs without an entry, since neither shows an attachment
    // of another type.
    return true;
}

unsigned CAttachmentsModel::GetNumberOfAttachments()
{
    return unsigned(m_list.GetCount());
}

CAtlString CAttachmentsModel::GetAttachmentsFolder()
{
    return m_files->GetFolder().GetDirectoryPathString();
}

tagATTACHMENT_ID CAttachmentsModel::Add(
    ATTACHMENT_TYPE type, const CAtlString& name, const CAtlString& pathOrLink)
{
    tagATTACHMENT_ID id;
    switch (type) {
    case ATTACHMENT_FILE:
        id = m_files->AddFile(name, COrvanFilePath(pathOrLink));
        break;
    case ATTACHMENT_SHORTCUT:
        id = m_files->AddShortCut(name, COrvanFilePath(pathOrLink));
        break;
    case ATTACHMENT_URL:
        id = m_files->AddUrl(name, pathOrLink);
        break;
    // An unknown type leaves the ID empty, so nothing is listed and the caller sees the same
    // result as for a failed add.
    default:
        break;
    }
    if (!id.IsEmpty())
        m_list.Add(id);
    return id;
}

HRESULT CAttachmentsModel::DeleteAttachment(tagATTACHMENT_ID id)
{
    for (size_t i = 0; i < m_list.GetCount(); ++i) {
        if (m_list[i] == id) {
            // Removing shifts the later indexes down, which does no harm because the loop ends
            // here. One occurrence is removed and the order of the rest is kept.
            m_list.RemoveAt(i);
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

void CAttachmentsModel::RestoreAttachmentID(tagATTACHMENT_ID id)
{
    // The ID goes to the end, not to its former place. There is no check for duplicates, so
    // restoring an ID that is still listed would list it twice.
    m_list.Add(id);
}

tagATTACHMENT_ID CAttachmentsModel::AddFileFromManifest(const COrvanFilePath& path, const CAtlString& name)
{
    // A manifest record whose file does not exist is dropped and gets no list entry.
    if (!path.FileExists())
        return {};
    const tagATTACHMENT_ID id = m_files->AddFileFromManifest(path, name);
    if (!id.IsEmpty())
        m_list.Add(id);
    return id;
}

tagATTACHMENT_ID CAttachmentsModel::AlreadyHaveIdenticalFile(const COrvanFilePath& path)
{
    // Only a file attachment of the same name is considered; equal contents under another name are
    // not found.
    const tagATTACHMENT_ID found = FindFile(path.GetFileName(), ATTACHMENT_FILE);
    if (found.IsEmpty())
        return {};
    boost::shared_ptr<CPrivateAttachmentInfo> entry = m_files->GetAt(found);
    if (!entry)
        return {};
    const COrvanFilePath raw = entry->GetRawFilePath();
    // Size is compared first, so the checksums are not computed when the sizes already differ.
    if (raw.GetFileSize() != path.GetFileSize() || raw.GetFileChecksum() != path.GetFileChecksum())
        return {};
    return found;
}

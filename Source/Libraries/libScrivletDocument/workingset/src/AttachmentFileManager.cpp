/*
 * Keeps attachments as files in one folder and as entries looked up by ID. The methods that add a
 * file, a shortcut or a link ask FreeName for an unused path, write the file there and only then
 * call Register, so a failed write leaves no entry and returns an empty ID. AddFileFromManifest
 * registers a file where it already lies. The destructor empties the folder, so paths into it hold
 * only while this object lives.
 */
#include "AttachmentFileManager.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "PathNameFunctions.h"
#include "PirvateAttachmentInfo.h"

#include <QString>
#include <boost/make_shared.hpp>

CAttachmentFileManager::CAttachmentFileManager(const COrvanDirectoryPath& attachmentsFolder)
    : m_folder(attachmentsFolder)
{
    CDirectoryManipulator::CreateDirectory(m_folder);
}

CAttachmentFileManager::~CAttachmentFileManager()
{
    CDirectoryManipulator::RemoveAllFilesAndSubDirectories(m_folder);
}

// Walks the entries instead of looking the key up, because IDs match here without regard to case.
// An unknown ID gives a null pointer.
boost::shared_ptr<CPrivateAttachmentInfo> CAttachmentFileManager::GetAt(const tagATTACHMENT_ID& id) const
{
    POSITION position = m_entries.GetStartPosition();
    while (position) {
        const auto* pair = m_entries.GetNext(position);
        if (pair->m_key.CompareNoCase(id) == 0)
            return pair->m_value;
    }
    return {};
}

// Tries the wanted name, then numbered ones. With the counter at 4 on entry, a taken "Site.url"
// becomes "Site(5).url", then "Site(6).url". The name is not reserved: the caller must create the
// file before it asks again.
COrvanFilePath CAttachmentFileManager::FreeName(
    const CAtlString& first, const CAtlString& base, const CAtlString& extension)
{
    // Only plain names: a name must never lead out of the folder.
    ++m_counter;
    if (IsPlainFileName(first) && !m_folder.CreateFilePath(first).FileExists())
        return m_folder.CreateFilePath(first);
    for (;; ++m_counter) {
        CAtlString numbered
            = base + CAtlString(L"(") + CAtlString(QString::number(m_counter)) + CAtlString(L")") + extension;
        // Another number cannot mend a base that is not plain, so the search ends here.
        if (!IsPlainFileName(numbered))
            return {};
        if (!m_folder.CreateFilePath(numbered).FileExists())
            return m_folder.CreateFilePath(numbered);
    }
}

tagATTACHMENT_ID CAttachmentFileManager::Register(
    ATTACHMENT_TYPE type, const CAtlString& name, const COrvanFilePath& file)
{
    auto entry = boost::make_shared<CPrivateAttachmentInfo>(type, name, file);
    const tagATTACHMENT_ID id = entry->GetAttachmentID();
    m_entries.SetAt(id, entry);
    return id;
}

tagATTACHMENT_ID CAttachmentFileManager::AddFile(const CAtlString& name, const COrvanFilePath& source)
{
    const COrvanFilePath target = FreeName(name, source.GetBaseFileName(), source.GetFileExtension());
    if (target.IsEmptyPath() || !CFileManipulator::CopyFileTo(source, target, false))
        return {};
    return Register(ATTACHMENT_FILE, name, target);
}

// The target's own extension stays in front of ".lnk", also in the numbered names.
tagATTACHMENT_ID CAttachmentFileManager::AddShortCut(const CAtlString& name, const COrvanFilePath& target)
{
    const CAtlString lnk(L".lnk");
    const COrvanFilePath file
        = FreeName(target.GetFileName() + lnk, target.GetBaseFileName(), target.GetFileExtension() + lnk);
    if (file.IsEmptyPath())
        return {};
    CFileManipulator::CreateShortcut(file, target);
    // A file that was never written (too long a name, a full disk) would
    // save as an empty link.
    if (!file.FileExists())
        return {};
    return Register(ATTACHMENT_SHORTCUT, name, file);
}

tagATTACHMENT_ID CAttachmentFileManager::AddUrl(const CAtlString& name, const CAtlString& link)
{
    // Only the file name is made legal; the entry keeps the name as given.
    const CAtlString legal = COrvanFilePath::MakeNameLegal(name);
    const CAtlString url(L".url");
    const COrvanFilePath file = FreeName(legal + url, legal, url);
    if (file.IsEmptyPath())
        return {};
    CFileManipulator::CreateURLShortcut(link, file);
    if (!file.FileExists())
        return {};
    return Register(ATTACHMENT_URL, name, file);
}

tagATTACHMENT_ID CAttachmentFileManager::AddFileFromManifest(
    const COrvanFilePath& path, const CAtlString& name)
{
    return Register(ATTACHMENT_FILE, name, path);
}

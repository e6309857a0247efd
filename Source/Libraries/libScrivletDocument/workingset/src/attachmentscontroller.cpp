/*
 * Puts the user's attachment actions into effect, keeping the model, the files on disk and the
 * document's listeners in step. Additions pass through checks and questions to the user before the
 * model stores them, and listeners are told last. Replacing a file of the same name goes through
 * the ordinary deletion, which keeps the old file under a backup name for undo. A batch shares its
 * progress and the user's "replace all" or "stop" answer through member fields that are reset when
 * it ends. Manifest records take a separate path that asks no questions.
 */
#include "attachmentscontroller.h"

#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CToolManager.h"
#include "IORVANXMLWriter.h"
#include "IPublicAttachmentInfo.h"
#include "SaveAttachment.h"
#include "attachmentsmodel.h"

#include <QStringList>
#include <boost/make_shared.hpp>

namespace {

bool AttachmentsControllerHasExtension(const COrvanFilePath& path, const wchar_t* extension)
{
    return path.GetFileExtension().CompareNoCase(extension) == 0;
}

POINTER_ID AttachmentsControllerActivePointer()
{
    return pGlobalToolManager_G ? pGlobalToolManager_G->GetActivePointer() : POINTER_ID();
}

// A manifest's "attachments/" rest may only name a file below the folder:
// "\" is a separator too, and absolute or ".." names are refused before the
// real-path check sees links.
bool AttachmentsControllerIsPlainRest(const CAtlString& rest)
{
    QString text(rest);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty rest would name the attachments folder itself.
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')))
        return false;
    // Whole path parts are compared, so "a/../b" is refused while "a..b" is allowed.
    for (const QString& part : text.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

CAttachmentsController::CAttachmentsController(CScrivletDocument* document,
    const COrvanDirectoryPath& workingFolder, boost::shared_ptr<CAttachmentsModel>& model)
    : m_document(document)
    , m_workingFolder(workingFolder)
{
    COrvanDirectoryPath attachments = workingFolder;
    attachments.AddDirectoryToPath(L"attachments");
    // The controller and the caller share this one model, handed back through the reference
    // parameter.
    m_model = boost::make_shared<CAttachmentsModel>(attachments);
    model = m_model;
}

CAttachmentsController::~CAttachmentsController() = default;

void CAttachmentsController::FireAdded(const tagATTACHMENT_ID& id, const POINTER_ID& pointer)
{
    if (m_document && m_document->GetNotifier())
        m_document->GetNotifier()->AttachmentAdded(id, pointer);
}

bool CAttachmentsController::IsAttachmentsFolder(const COrvanDirectoryPath& folder) const
{
    const COrvanDirectoryPath attachments(m_model->GetAttachmentsFolder());
    // Two folders that contain each other by real path are the same folder, which catches one
    // reached through a link under a different path.
    return folder.IsEqualPath(attachments)
        || (attachments.ContainsRealPath(folder) && folder.ContainsRealPath(attachments));
}

COrvanFilePath CAttachmentsController::FileOf(const tagATTACHMENT_ID& id) const
{
    // The ID already begins with "attachments/", so it is joined to the working folder and not to
    // the attachments folder: "attachments/a.txt" under /w gives /w/attachments/a.txt.
    return COrvanFilePath(m_workingFolder.GetDirectoryPathString() + CAtlString(L"/") + id);
}

void CAttachmentsController::AddThesePaths(const CAtlArray<COrvanFilePath>& paths, bool asShortcuts)
{
    const int count = int(paths.GetCount());
    for (int i = 0; i < count; ++i) {
        if (m_stopAll)
            break;
        // Counted from the batch position, so that a skipped file still
        // counts as done for the question's "more to come".
        m_remaining = count - i;
        // A copy in a batch skips the identical-file check, so a file of the same name goes to the
        // duplicate question even when its contents match.
        if (asShortcuts)
            AddShortcutToFile(paths[i]);
        else
            AddCopyOfFile(paths[i], true);
    }
    // The answers hold for one batch only; left set, they would silently replace or stop in the
    // next one.
    m_remaining = 0;
    m_replaceAll = false;
    m_stopAll = false;
}

tagATTACHMENT_ID CAttachmentsController::AddThisPath(const COrvanFilePath& path, bool skipIdenticalCheck)
{
    return AddCopyOfFile(path, skipIdenticalCheck);
}

tagATTACHMENT_ID CAttachmentsController::AddURL(CAtlString displayName, CAtlString link)
{
    // This may already delete an existing link of the same name, so it has to come before the
    // model adds the new one.
    if (!WarnIfFileExists(displayName, ATTACHMENT_URL))
        return {};
    const tagATTACHMENT_ID id = m_model->Add(ATTACHMENT_URL, displayName, link);
    if (id.IsEmpty() && m_document)
        m_document->MessageBoxAttachmentFailed();
    FireAdded(id, POINTER_ID());
    return id;
}

HRESULT CAttachmentsController::DeleteAttachment(tagATTACHMENT_ID id)
{
    // The model is asked first, so an ID that is not listed leaves the disk untouched and sends no
    // notification.
    const HRESULT result = m_model->DeleteAttachment(id);
    if (FAILED(result))
        return result;
    // The file is kept for undo under its backup name. A rename in its own
    // folder needs no room, where a copy on a full disc would keep only
    // part of it; a file that cannot be renamed stays where it is.
    const COrvanFilePath file = FileOf(id);
    const COrvanFilePath backup(file.GetFilePathString() + CAtlString(L".backup"));
    CFileManipulator::MoveFileTo(file, backup);
    if (m_document && m_document->GetNotifier())
        m_document->GetNotifier()->AttachmentDeleted(id, POINTER_ID());
    return S_OK;
}

void CAttachmentsController::RestoreAttachmentID(tagATTACHMENT_ID id)
{
    m_model->RestoreAttachmentID(id);
    const COrvanFilePath file = FileOf(id);
    const COrvanFilePath backup(file.GetFilePathString() + CAtlString(L".backup"));
    // The file gets its own name back before listeners hear of the attachment, so they can open it
    // by its ID.
    CFileManipulator::MoveFileTo(backup, file);
    FireAdded(id, AttachmentsControllerActivePointer());
}

// Returns the new ID, the ID of an identical file already attached, or an empty ID when the file
// is refused or cannot be added. The source may change on the way, to the backup of a deleted file
// or to the target of a shortcut, and the later checks apply to that source.
tagATTACHMENT_ID CAttachmentsController::AddCopyOfFile(const COrvanFilePath& path, bool skipIdenticalCheck)
{
    // A file already in the attachments folder is turned away with a message before any copying or
    // replacing is tried on it.
    if (path.FileExists() && IsAttachmentsFolder(path.GetDirectoryPath())) {
        if (m_document)
            m_document->MessageBoxDuplicateAttachment(path.GetFileName(), false);
        return {};
    }
    COrvanFilePath source = path;
    if (!source.FileExists()) {
        // A deleted attachment's file can be added again.
        source = COrvanFilePath(path.GetFilePathString() + CAtlString(L".backup"));
        if (!source.FileExists())
            return {};
    }
    // An internet shortcut is stored as a link under its file name, not as a copy of the file.
    if (AttachmentsControllerHasExtension(source, L".url"))
        return AddURL(source.GetFileName(), CFileManipulator::ResolveURLShortcut(source));
    if (source.IsDirectory())
        return {};
    if (AttachmentsControllerHasExtension(source, L".lnk")) {
        const COrvanFilePath target = CFileManipulator::ResolveShortcut(source);
        // A shortcut that resolves to nothing remains the source and meets the executable question
        // below; one that resolves must lead to an existing file, not a directory.
        if (!target.IsEmptyPath()) {
            if (target.IsDirectory())
                return {};
            if (!target.FileExists()) {
                if (m_document)
                    m_document->MessageBoxAttachBadShortcut();
                return {};
            }
            source = target;
        }
    }
    // Only the answer 6 lets the file through. Without a document nobody can be asked, so the file
    // is refused.
    if (source.IsExecutable() || AttachmentsControllerHasExtension(source, L".lnk")) {
        if (!m_document || m_document->MessageBoxAttachEXE(source.GetFileName()) != 6)
            return {};
    }
    if (!skipIdenticalCheck) {
        const tagATTACHMENT_ID identical = m_model->AlreadyHaveIdenticalFile(source);
        // The existing ID is returned with nothing added and no notification sent.
        if (!identical.IsEmpty())
            return identical;
    }
    if (!WarnIfFileExists(source.GetFileName(), ATTACHMENT_FILE))
        return {};
    // The display name comes from the path the caller gave, so a file taken from its backup does
    // not show the ".backup" suffix.
    const tagATTACHMENT_ID id = m_model->Add(ATTACHMENT_FILE, path.GetFileName(), source.GetFilePathString());
    if (id.IsEmpty()) {
        if (m_document)
            m_document->MessageBoxAttachmentFailed();
    } else if (m_remaining > 0) {
        --m_remaining;
    }
    FireAdded(id, POINTER_ID());
    return id;
}

tagATTACHMENT_ID CAttachmentsController::AddShortcutToFile(const COrvanFilePath& path)
{
    // Internet shortcuts become links here as well; AddCopyOfFile() holds that conversion.
    if (AttachmentsControllerHasExtension(path, L".url"))
        return AddCopyOfFile(path, true);
    COrvanFilePath target = path;
    if (AttachmentsControllerHasExtension(path, L".lnk")) {
        // The attachment refers to the final target, so it does not depend on the .lnk file
        // staying in place.
        target = CFileManipulator::ResolveShortcut(path);
    } else if (path.IsExecutable()) {
        if (!m_document || m_document->MessageBoxAttachEXE(path.GetFileName()) != 6)
            return {};
    }
    // Covers both a .lnk that resolves to nothing and a target that is missing.
    if (target.IsEmptyPath() || !target.FileExists()) {
        if (m_document)
            m_document->MessageBoxAttachBadShortcut();
        return {};
    }
    if (!WarnIfFileExists(target.GetFileName(), ATTACHMENT_SHORTCUT))
        return {};
    const tagATTACHMENT_ID id
        = m_model->Add(ATTACHMENT_SHORTCUT, target.GetFileName(), target.GetFilePathString());
    if (id.IsEmpty() && m_document)
        m_document->MessageBoxAttachmentFailed();
    if (m_remaining > 0)
        --m_remaining;
    FireAdded(id, POINTER_ID());
    return id;
}

// Returns whether the caller may go on to add the name. It is more than a question: on agreement,
// the existing attachment of that name and type is deleted before returning.
bool CAttachmentsController::WarnIfFileExists(const CAtlString& name, ATTACHMENT_TYPE type)
{
    const tagATTACHMENT_ID existing = m_model->FindFile(name, type);
    if (!existing.IsEmpty()) {
        if (!m_replaceAll) {
            // In a batch of three, m_remaining is 3, 2 and 1 in turn, so the first two questions
            // are told that more files follow. Without a document the answer is taken as 6, which
            // replaces.
            const int answer
                = m_document ? m_document->MessageBoxDuplicateAttachment(name, m_remaining > 1) : 6;
            // Answer 2 skips this file only, 3 also ends the batch, and 7 replaces this file and
            // later duplicates without asking again. Other answers replace just this one.
            if (answer == 2)
                return false;
            if (answer == 3) {
                m_stopAll = true;
                return false;
            }
            if (answer == 7)
                m_replaceAll = true;
        }
        DeleteAttachment(existing);
    }
    // A name of 100 characters passes; one of 101 is refused.
    if (name.GetLength() > 100) {
        if (m_document)
            m_document->MessageBoxAttachmentNameTooLong();
        return false;
    }
    return true;
}

void CAttachmentsController::LoadRecords(
    const COrvanDirectoryPath* unpackedAttachmentsFolder, CAtlArray<SaveAttachment>& records, bool fireEvents)
{
    const CAtlString filePrefix(L"file://");
    const CAtlString attachmentsPrefix(L"attachments/");
    for (size_t i = 0; i < records.GetCount(); ++i) {
        const SaveAttachment& record = records[i];
        tagATTACHMENT_ID id;
        if (record.reference.Left(filePrefix.GetLength()) == filePrefix) {
            const COrvanFilePath target(record.reference.Mid(filePrefix.GetLength()));
            id = m_model->Add(ATTACHMENT_SHORTCUT, target.GetFileName(), target.GetFilePathString());
        } else if (record.reference.Left(attachmentsPrefix.GetLength()) == attachmentsPrefix) {
            if (!unpackedAttachmentsFolder)
                continue;
            const CAtlString rest = record.reference.Mid(attachmentsPrefix.GetLength());
            if (!AttachmentsControllerIsPlainRest(rest))
                continue;
            const COrvanFilePath file(
                unpackedAttachmentsFolder->GetDirectoryPathString() + CAtlString(L"/") + rest);
            // The textual check cannot see symbolic links; the real path must also lie inside the
            // folder. Directories are skipped too.
            if (!unpackedAttachmentsFolder->ContainsRealPath(file) || file.IsDirectory())
                continue;
            m_model->AddFileFromManifest(file, record.name);
            // File records leave the loop body here and never reach the notification below.
            continue;
        } else {
            id = m_model->Add(ATTACHMENT_URL, record.name, record.reference);
        }
        if (fireEvents)
            FireAdded(id, AttachmentsControllerActivePointer());
    }
}

void CAttachmentsController::LoadFromManifest(
    const COrvanDirectoryPath& unpackedAttachmentsFolder, CAtlArray<SaveAttachment>& records)
{
    LoadRecords(&unpackedAttachmentsFolder, records, false);
}

void CAttachmentsController::MergeLinksOnlyFromManifest(CAtlArray<SaveAttachment>& records)
{
    // Listeners are told of each link here, unlike in LoadFromManifest(), which loads without
    // notifications.
    LoadRecords(nullptr, records, true);
}

HRESULT CAttachmentsController::SaveToXML(IORVANXMLWriter* writer, XSAVE flavour)
{
    if (!writer)
        return 0;
    writer->startElement("files");
    CAtlArray<tagATTACHMENT_ID> ids;
    m_model->GetAttachmentIDs(ids);
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        boost::shared_ptr<IPublicAttachmentInfo> entry;
        // An ID whose entry cannot be fetched is left out, and the rest are still written. With no
        // attachments the "files" element is written empty.
        if (SUCCEEDED(m_model->GetAttachmentInfo(ids[i], &entry)) && entry)
            entry->SaveToXML(writer, flavour);
    }
    writer->endElement("files");
    return 0;
}

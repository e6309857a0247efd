// Objects and pages pasted in the private clipboard format. Their XML names
// files by the tokens of the lesson they were copied from: read here as
// they are, "images/p.png" would show this lesson's own picture of that
// name, or nothing. So the files come from that lesson: another open one's
// are copied in under fresh names and the references rewritten, as a
// dropped lesson's media are; this lesson's must be here. The open lessons
// of the process are listed for that.

#include "tempfilemanager.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CScrivletDocument.h"
#include "CXMLAnnotationHelper.h"
#include "NextElementWithin.h"
#include "SplitAttachmentLink.h"
#include "UnicodeConversion.h"
#include "attachmentscontroller.h"
#include "xmlpage.h"

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <tinyxml.h>
#include <vector>

namespace {

// The kind settles how much is copied and how the new reference is built. File and Attachment
// bring one file and take a whole new token; Flash and Model bring the folder and keep the path
// inside it; Html brings the folder and takes a new token. TempFileManagerPasteReferences drops
// None, so staging and taking in work on the other kinds.
enum class TempFileManagerPasteKind {
    None, // no file of a lesson: a web address, a page link, data
    File, // a media folder's file: "images/p.png"
    Flash, // a file in a movie's folder: "flash/<folder>/<file>"
    Model, // a file in a model's folder: "collada/<folder>/<file>"
    Html, // a web page's folder: "html/<folder>"
    Attachment, // "file://attachments/<name>"
};

// The attributes of pasted XML that name files of a lesson.
const char* const kTempFileManagerPasteAttributes[]
    = { "xlink:href", "cachedfile", "soundtoken", "metadatatoken", "shortcut" };

// Slash and backslash both count, so "images\p.png" is classed like "images/p.png". The result is
// -1 when no separator stands at or after from.
int TempFileManagerPasteSeparator(const CAtlString& text, int from)
{
    for (int i = from; i < text.GetLength(); ++i) {
        if (text[i] == L'/' || text[i] == L'\\')
            return i;
    }
    return -1;
}

TempFileManagerPasteKind TempFileManagerPasteKindOf(const CAtlString& reference)
{
    if (SplitAttachmentLink(reference))
        return TempFileManagerPasteKind::Attachment;
    const int slash = TempFileManagerPasteSeparator(reference, 0);
    if (slash <= 0)
        return TempFileManagerPasteKind::None;
    const CAtlString top = reference.Left(slash);
    for (const wchar_t* folder :
        { L"images", L"sounds", L"videos", L"annotationmetadata", L"learningobjects", L"submissions" }) {
        if (top.CompareNoCase(folder) == 0)
            return TempFileManagerPasteKind::File;
    }
    if (top.CompareNoCase(L"flash") == 0)
        return TempFileManagerPasteKind::Flash;
    if (top.CompareNoCase(L"collada") == 0)
        return TempFileManagerPasteKind::Model;
    if (top.CompareNoCase(L"html") == 0)
        return TempFileManagerPasteKind::Html;
    return TempFileManagerPasteKind::None;
}

// "a/b/c" into "a", "b" and "c" (the rest, which may hold separators).
bool TempFileManagerPasteSplit(const CAtlString& reference, CAtlString& folder, CAtlString& rest)
{
    // For "flash/m1/res/a.swf" first is 5 and second is 8, so folder is "m1" and rest is
    // "res/a.swf". For "flash/m1" second is -1 and rest stays empty; callers that need a file
    // inside the folder must test for that themselves.
    const int first = TempFileManagerPasteSeparator(reference, 0);
    const int second = first < 0 ? -1 : TempFileManagerPasteSeparator(reference, first + 1);
    if (first < 0)
        return false;
    folder = second < 0 ? reference.Mid(first + 1) : reference.Mid(first + 1, second - first - 1);
    rest = second < 0 ? CAtlString() : reference.Mid(second + 1);
    // The folder name is appended to a directory path afterwards, so it has to be one plain name.
    // The out parameters are already filled when this returns false.
    return IsPlainFileName(folder);
}

// Looks for a whole component equal to "..", under either separator. In "a/../b" the component
// starting at 2 ends at 4 and matches, while "a..b" and "..." do not.
bool TempFileManagerPasteHasParent(const CAtlString& text)
{
    int start = 0;
    // The loop runs one step past the last character so that a final component, as in "a/..", is
    // tested too. The length test comes first in the condition, which keeps text[i] from being
    // read at that step.
    for (int i = 0; i <= text.GetLength(); ++i) {
        if (i == text.GetLength() || text[i] == L'/' || text[i] == L'\\') {
            if (i - start == 2 && text[start] == L'.' && text[start + 1] == L'.')
                return true;
            start = i + 1;
        }
    }
    return false;
}

// Every reference to a lesson's file the element and its descendants hold,
// each once, in document order. Depth first without recursion: the depth
// is the clipboard's.
std::vector<CAtlString> TempFileManagerPasteReferences(TiXmlElement* element)
{
    std::vector<CAtlString> found;
    CAtlMap<CAtlString, bool> seen;
    for (TiXmlElement* node = element; node; node = NextElementWithin(node, element)) {
        for (const char* name : kTempFileManagerPasteAttributes) {
            const char* value = node->Attribute(name);
            if (!value || !*value)
                continue;
            const CAtlString reference = MakeWideStringFromUTF8String(CAtlStringA(value));
            // Repeats are dropped by exact spelling only. Two spellings of one file stay two
            // entries, since each needs its own rewriting; StagePastedFile then gives them the
            // same key.
            if (TempFileManagerPasteKindOf(reference) == TempFileManagerPasteKind::None
                || seen.Lookup(reference))
                continue;
            seen.SetAt(reference, true);
            found.push_back(reference);
        }
    }
    return found;
}

// The path as the file system resolves it; empty when it does not.
CAtlString TempFileManagerPasteRealPath(const CAtlStringA& path)
{
    // With a null buffer realpath allocates the result itself, so it must be released with free
    // and not delete. It fails when a part of the path does not exist, which gives the empty
    // string.
    char* resolved = ::realpath(path.GetString(), nullptr);
    if (!resolved)
        return CAtlString();
    const CAtlString text = MakeWideStringFromUTF8String(CAtlStringA(resolved));
    std::free(resolved);
    return text;
}

// Never destroyed: a lesson a host keeps in a static leaves the list during
// static destruction, after a list of static duration could be gone.
std::vector<CTempFileManager*>& TempFileManagerPasteOpenLessons()
{
    // Every user of the list takes OpenLessonsLock first; the reference handed out is not to be
    // used without it.
    static std::vector<CTempFileManager*>* const lessons = new std::vector<CTempFileManager*>;
    return *lessons;
}

} // namespace

// Guards the list of open lessons, and is kept for the life of the process as the list is:
// LeaveOpenLessons still needs it during static destruction.
std::mutex& CTempFileManager::OpenLessonsLock()
{
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

// The list holds plain pointers and owns nothing, so a lesson has to call LeaveOpenLessons before
// it goes away. Entries keep the order of enlisting, which is the order WithOpenLesson searches.
void CTempFileManager::EnlistOpenLesson(CTempFileManager* lesson)
{
    const std::lock_guard<std::mutex> lock(OpenLessonsLock());
    TempFileManagerPasteOpenLessons().push_back(lesson);
}

// Waits for the lock, so a lesson cannot leave while another thread is copying from it inside
// WithOpenLesson. A lesson that is not listed is ignored.
void CTempFileManager::LeaveOpenLessons(CTempFileManager* lesson)
{
    const std::lock_guard<std::mutex> lock(OpenLessonsLock());
    std::vector<CTempFileManager*>& lessons = TempFileManagerPasteOpenLessons();
    for (auto at = lessons.begin(); at != lessons.end(); ++at) {
        if (*at == lesson) {
            // Erasing invalidates the iterator, hence the return straight after it.
            lessons.erase(at);
            return;
        }
    }
}

// A lesson can be named by its working folder or by the document's file, so a path is tried as
// both. An empty path names no lesson, and without a document only the folder can match.
bool CTempFileManager::NamesThisLesson(const CAtlString& path) const
{
    if (path.IsEmpty())
        return false;
    if (!m_workingFolder.IsEmptyPath() && COrvanDirectoryPath(path).IsEqualPath(m_workingFolder))
        return true;
    if (!m_document)
        return false;
    const COrvanFilePath file = m_document->GetFileName();
    return !file.IsEmptyPath() && file.IsEqualPath(COrvanFilePath(path));
}

// Calls use exactly once, with the first lesson that answers to the path or with nullptr, and
// hands back its result. The lock is held throughout, which keeps the lesson listed while it is
// read. The mutex is not recursive: use must not enlist, leave or look up a lesson on this thread,
// or it would deadlock.
HRESULT CTempFileManager::WithOpenLesson(
    const CAtlString& path, const std::function<HRESULT(CTempFileManager*)>& use)
{
    const std::lock_guard<std::mutex> lock(OpenLessonsLock());
    for (CTempFileManager* lesson : TempFileManagerPasteOpenLessons()) {
        if (lesson->NamesThisLesson(path))
            return use(lesson);
    }
    return use(nullptr);
}

// Copies everything beside the movie along with it, so that resources it loads by relative path
// are still found. If the new folder is called "flash3", the movie "a.swf" gets the token
// "flash/flash3/a.swf". A failed copy removes the new folder and leaves token as it was.
bool CTempFileManager::CopyFlashMovieFolder(const COrvanFilePath& movie, CAtlString& token)
{
    const COrvanDirectoryPath folder = CreateContentFolder(m_flashFolder, L"flash");
    if (folder.IsEmptyPath())
        return false;
    if (FAILED(CDirectoryManipulator::RecursivelyCopyDirectory(movie.GetDirectoryPath(), folder, false))) {
        CDirectoryManipulator::RemoveDirectoryAndContents(folder);
        return false;
    }
    token = NormalizeUnicodeString(
        CAtlString(L"flash/") + folder.GetLastDirectoryName() + L"/" + movie.GetFileName());
    // Registered under the normalized token, the form in which the used-file walk looks it up.
    // Through this entry a save lists the movie's whole folder instead of the single file.
    m_folderFiles.SetAt(token, folder.CreateFilePath(movie.GetFileName()));
    return true;
}

// For a paste within one lesson: each pasted model gets its own copy of its folder and its href is
// pointed there, so the copy and the original no longer share files. This must run before the XML
// is loaded. A model whose folder cannot be copied keeps its old href.
void CTempFileManager::CreateNewFoldersForPastedModels(TiXmlElement* element)
{
    // Depth first without recursion, as the references are found.
    for (TiXmlElement* node = element; node; node = NextElementWithin(node, element)) {
        TiXmlNode* parent = node->Parent();
        const char* href = node->Attribute("xlink:href");
        CAtlString folderName;
        CAtlString rest;
        if (href && node != element && std::strcmp(node->Value(), "collada") == 0 && parent
            && std::strcmp(parent->Value(), "object3d") == 0) {
            // Only a collada element directly under an object3d is taken. The root is left out,
            // since its parent lies outside what was pasted.
            const CAtlString reference = MakeWideStringFromUTF8String(CAtlStringA(href));
            COrvanDirectoryPath from = m_colladaFolder;
            if (TempFileManagerPasteKindOf(reference) == TempFileManagerPasteKind::Model
                && TempFileManagerPasteSplit(reference, folderName, rest) && !rest.IsEmpty()
                && !TempFileManagerPasteHasParent(rest)) {
                from.AddDirectoryToPath(folderName);
                // The target stays empty, and the href unchanged, when the model's folder does not
                // exist or does not really lie inside the working folder.
                const COrvanDirectoryPath target
                    = from.DirectoryExists() && m_workingFolder.ContainsRealPath(from)
                    ? CreateContentFolder(m_colladaFolder, folderName)
                    : COrvanDirectoryPath();
                if (!target.IsEmptyPath()) {
                    // The path inside the folder is kept: "collada/m1/sub/a.dae" becomes
                    // "collada/<new folder>/sub/a.dae". The href is changed only after the copy
                    // succeeded, so it never names a half-filled folder.
                    if (SUCCEEDED(CDirectoryManipulator::RecursivelyCopyDirectory(from, target, false)))
                        node->SetAttribute("xlink:href",
                            MakeUTF8StringFromUnicodeString(
                                NormalizeUnicodeString(
                                    CAtlString(L"collada/") + target.GetLastDirectoryName() + L"/" + rest))
                                .GetString());
                    else
                        CDirectoryManipulator::RemoveDirectoryAndContents(target);
                }
            }
        }
    }
}

// Copies what one reference names out of source into a numbered folder of the stage. Key comes
// back as the real path of the copied file or folder, and staged maps it to that numbered folder.
// It runs under the lock of WithOpenLesson, so it only copies; registering with this lesson is
// left to TakeInStagedPaste.
HRESULT CTempFileManager::StagePastedFile(CTempFileManager& source, const CAtlString& reference,
    const COrvanDirectoryPath& stage, CAtlMap<CAtlString, CAtlString>& staged, CAtlString& key)
{
    const TempFileManagerPasteKind kind = TempFileManagerPasteKindOf(reference);
    // The source's own token table is asked first; a token it does not resolve is tried as a path
    // below its folders. Attachments have no such second try.
    COrvanFilePath path = source.GetPathNameForToken(reference);
    if (path.IsEmptyPath() && kind != TempFileManagerPasteKind::Attachment)
        path = source.CreateAbsoluteFilePathFromToken(reference);
    // The reference is clipboard text, so whatever it resolves to must really lie inside the
    // source's working folder. Otherwise a paste could pull any file of the user into the lesson.
    if (path.IsEmptyPath() || !source.m_workingFolder.ContainsRealPath(path))
        return E_PASTED_FILE_MISSING;
    // What is copied: the file, or a movie's or model's whole folder (its
    // resources and textures lie beside the file), or a web page's folder.
    COrvanDirectoryPath from;
    if (kind == TempFileManagerPasteKind::Flash || kind == TempFileManagerPasteKind::Model) {
        CAtlString folderName;
        CAtlString rest;
        // The rest is appended to the new folder later, so it must name something and may not
        // climb out with "..".
        if (!TempFileManagerPasteSplit(reference, folderName, rest) || rest.IsEmpty()
            || TempFileManagerPasteHasParent(rest))
            return E_PASTED_FILE_MISSING;
        from = kind == TempFileManagerPasteKind::Flash ? source.m_flashFolder : source.m_colladaFolder;
        from.AddDirectoryToPath(folderName);
        // The named file must also lie in the very folder that is copied, or the copy would arrive
        // without the file its reference asks for.
        if (!source.m_workingFolder.ContainsRealPath(from) || !from.DirectoryExists()
            || !from.ContainsRealPath(path))
            return E_PASTED_FILE_MISSING;
    } else if (kind == TempFileManagerPasteKind::Html) {
        // A web page's token resolves to its folder, so the path is read again as a directory.
        from = COrvanDirectoryPath(path.GetFilePathString());
        if (!from.DirectoryExists())
            return E_PASTED_FILE_MISSING;
    }
    // Only a regular file comes: a FIFO would block the copy for good.
    struct stat status { };
    if (from.IsEmptyPath() || kind != TempFileManagerPasteKind::Html) {
        if (CFileManipulator::StatFile(path, &status) != 0 || !S_ISREG(status.st_mode))
            return E_PASTED_FILE_MISSING;
    }
    // Each file or folder comes once, however many references (or
    // spellings of one) lead to it.
    key = TempFileManagerPasteRealPath(
        from.IsEmptyPath() ? path.GetFilePathStringA_UTF8() : from.GetDirectoryPathStringA_UTF8());
    // Key is set before the test below because the caller needs it on a repeat as well:
    // "images/p.png" and "images\p.png" both give the one real path, and the second returns
    // without copying.
    if (key.IsEmpty())
        return E_PASTED_FILE_MISSING;
    if (staged.Lookup(key))
        return S_OK;
    CAtlString number;
    // The count serves as the next folder name: 0, then 1, then 2. It grows only after a
    // successful copy, and the first failure ends the paste, so no number is used twice. Separate
    // folders keep "images/p.png" and "sounds/p.png" from colliding.
    number.Format(L"%u", unsigned(staged.GetCount()));
    COrvanDirectoryPath place = stage;
    place.AddDirectoryToPath(number);
    if (!CDirectoryManipulator::CreateDirectory(place) || !m_workingFolder.ContainsRealPath(place))
        return E_FAIL;
    if (from.IsEmptyPath()) {
        if (!CFileManipulator::CopyFileTo(path, place.CreateFilePath(path.GetFileName()), true))
            return E_FAIL;
    } else {
        // The folder keeps its own name one level down, so each numbered place holds exactly one
        // file or one subfolder. TakeInStagedPaste relies on that count.
        COrvanDirectoryPath copy = place;
        copy.AddDirectoryToPath(from.GetLastDirectoryName());
        if (FAILED(CDirectoryManipulator::RecursivelyCopyDirectory(from, copy, false)))
            return E_FAIL;
    }
    staged.SetAt(key, place.GetDirectoryPathString());
    return S_OK;
}

// Moves a staged item into this lesson and gives the reference's new text in now. An empty brought
// means the item has not been taken in yet; the caller keeps what is returned in it per key and
// passes it again for later references to the same item.
HRESULT CTempFileManager::TakeInStagedPaste(
    const CAtlString& reference, const CAtlString& place, CAtlString& brought, CAtlString& now)
{
    const TempFileManagerPasteKind kind = TempFileManagerPasteKindOf(reference);
    const bool inFolder = kind == TempFileManagerPasteKind::Flash || kind == TempFileManagerPasteKind::Model;
    const CAtlString top = kind == TempFileManagerPasteKind::Flash ? L"flash/" : L"collada/";
    CAtlString folderName;
    CAtlString rest;
    // The result needs no test, because StagePastedFile already refused references that do not
    // split.
    if (inFolder)
        TempFileManagerPasteSplit(reference, folderName, rest);
    // Brought in already for another reference: a file's token, or the
    // folder name a movie's or model's folder took.
    if (brought.IsEmpty()) {
        const COrvanDirectoryPath folder(place);
        CAtlArray<COrvanFilePath> files;
        CAtlArray<COrvanDirectoryPath> subfolders;
        folder.FindFilesInDirectory(L"*", files);
        folder.ListSubDirectories(L"*", subfolders, false);
        switch (kind) {
        case TempFileManagerPasteKind::File: {
            if (files.GetCount() != 1)
                return E_FAIL;
            const HRESULT moved
                = MoveStagingAreaFileToWorkingSet(files[0], files[0].GetBaseFileName(), brought);
            // Cleared so that a token written before the failure cannot pass the common test after
            // the switch.
            if (FAILED(moved))
                brought.Empty();
            break;
        }
        case TempFileManagerPasteKind::Attachment: {
            if (files.GetCount() != 1)
                return E_FAIL;
            // Without a controller the identifier is empty, brought stays empty, and the paste
            // fails below.
            const tagATTACHMENT_ID identifier = m_attachmentsController
                ? m_attachmentsController->AddThisPath(files[0], true)
                : tagATTACHMENT_ID();
            if (!CAtlString(identifier).IsEmpty())
                brought = CAtlString(L"file://") + identifier;
            break;
        }
        case TempFileManagerPasteKind::Html:
            if (subfolders.GetCount() != 1 || FAILED(AddHtmlFolder(subfolders[0], brought, false)))
                brought.Empty();
            break;
        case TempFileManagerPasteKind::Flash:
        case TempFileManagerPasteKind::Model: {
            if (subfolders.GetCount() != 1)
                return E_FAIL;
            const bool flash = kind == TempFileManagerPasteKind::Flash;
            // A movie's new folder is named after "flash", a model's after the folder it had in
            // the other lesson.
            const COrvanDirectoryPath target = CreateContentFolder(
                flash ? m_flashFolder : m_colladaFolder, flash ? CAtlString(L"flash") : folderName);
            if (target.IsEmptyPath())
                return E_FAIL;
            if (FAILED(CDirectoryManipulator::RecursivelyCopyDirectory(subfolders[0], target, true))) {
                CDirectoryManipulator::RemoveDirectoryAndContents(target);
                return E_FAIL;
            }
            brought = target.GetLastDirectoryName();
            // As a folder's files are known when a lesson opens.
            CAtlArray<COrvanFilePath> moved;
            target.FindFilesInDirectory(L"*.*", moved);
            for (size_t i = 0; i < moved.GetCount(); ++i)
                m_folderFiles.SetAt(
                    NormalizeUnicodeString(top + brought + L"/" + moved[i].GetFileName()), moved[i]);
            break;
        }
        case TempFileManagerPasteKind::None:
            break;
        }
        // The one failure exit for the cases that signal trouble by leaving brought empty.
        if (brought.IsEmpty())
            return E_FAIL;
    }
    if (!inFolder) {
        now = brought;
        return S_OK;
    }
    // For movies and models brought is only the folder name, so two references into one folder
    // share the copy and differ in the rest: "flash/m1/a.swf" and "flash/m1/b.swf" become a.swf
    // and b.swf in the same new folder.
    now = NormalizeUnicodeString(top + brought + L"/" + rest);
    COrvanDirectoryPath target = kind == TempFileManagerPasteKind::Flash ? m_flashFolder : m_colladaFolder;
    target.AddDirectoryToPath(brought);
    const COrvanFilePath file(target.GetDirectoryPathString() + L"/" + rest);
    // Checked for every reference, also when the folder was brought in earlier, since each may
    // name a different file in it.
    if (!m_workingFolder.ContainsRealPath(file) || !file.FileExists())
        return E_FAIL;
    // The rest may include a subfolder, so the file is registered here under its full token.
    m_folderFiles.SetAt(now, file);
    return S_OK;
}

// Makes sure every file the pasted XML names is in this lesson. An empty source means this lesson,
// where the files only have to exist. Otherwise they are staged, taken in, and the XML is
// rewritten last, so a failure leaves the element as it was. Copied is true only when files came
// from another lesson.
HRESULT CTempFileManager::TakeInPastedFiles(
    TiXmlElement* element, const CAtlString& sourceLesson, bool& copied)
{
    copied = false;
    const std::vector<CAtlString> references = TempFileManagerPasteReferences(element);
    if (references.empty())
        return S_OK;
    if (sourceLesson.IsEmpty() || NamesThisLesson(sourceLesson)) {
        for (const CAtlString& reference : references) {
            const COrvanFilePath path = GetPathNameForToken(reference);
            // A web page's reference names a folder, so its existence is tested as a directory and
            // the others as files.
            const bool folder = TempFileManagerPasteKindOf(reference) == TempFileManagerPasteKind::Html;
            if (path.IsEmptyPath()
                || !(folder ? COrvanDirectoryPath(path.GetFilePathString()).DirectoryExists()
                            : path.FileExists()))
                return E_PASTED_FILE_MISSING;
        }
        return S_OK;
    }
    // Files are about to be written into the working folder, which requires holding its lock.
    if (!m_folderLock->IsHeld())
        return E_UNEXPECTED;
    const COrvanDirectoryPath stage = CreateContentFolder(m_fixupScratchFolder, L"paste");
    if (stage.IsEmptyPath())
        return E_FAIL;
    // Copied out of the other lesson while the list holds it open, then
    // taken in with the list let go: taking in tells this lesson's
    // listeners, which may open or close lessons.
    CAtlMap<CAtlString, CAtlString> staged;
    // Runs parallel to references: keys[i] tells which staged item references[i] leads to.
    std::vector<CAtlString> keys(references.size());
    HRESULT result = WithOpenLesson(sourceLesson, [&](CTempFileManager* source) {
        // The lesson they came from is not open: no file of it can come.
        if (!source)
            return E_PASTED_FILE_MISSING;
        for (size_t i = 0; i < references.size(); ++i) {
            const HRESULT one = StagePastedFile(*source, references[i], stage, staged, keys[i]);
            if (FAILED(one))
                return one;
        }
        return S_OK;
    });
    CAtlMap<CAtlString, CAtlString> fixups;
    CAtlMap<CAtlString, CAtlString> brought;
    // Taken in by reference, looked up by key. For "images/p.png" and "images\p.png" the first
    // finds an empty entry and moves the file; the second finds the token already stored and only
    // gets its own fixup.
    for (size_t i = 0; SUCCEEDED(result) && i < references.size(); ++i) {
        CAtlString place;
        staged.Lookup(keys[i], place);
        CAtlString done;
        brought.Lookup(keys[i], done);
        CAtlString now;
        result = TakeInStagedPaste(references[i], place, done, now);
        if (FAILED(result))
            break;
        brought.SetAt(keys[i], done);
        // A reference that kept its name needs no rewriting.
        if (now != references[i])
            fixups.SetAt(references[i], now);
    }
    // Ahead of the result test, so that the stage is removed after a failure too.
    CDirectoryManipulator::RemoveDirectoryAndContents(stage);
    if (FAILED(result))
        return result;
    OrvanGalleryFixup(element, fixups);
    copied = true;
    return S_OK;
}

// Without a source the paste counts as coming from this lesson: its files must already be here and
// none are copied in from elsewhere.
HRESULT CTempFileManager::LoadAnnotationsFromPrivateClipboardFormat(
    TiXmlElement* element, CAnnotationArray& objects)
{
    return LoadAnnotationsFromPrivateClipboardFormat(element, objects, CAtlString());
}

HRESULT CTempFileManager::LoadPageFromPrivateClipboardFormat(
    TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page)
{
    return LoadPageFromPrivateClipboardFormat(element, page, CAtlString());
}

// The order matters: the loader reads file names from the XML, so files must be in place and
// references rewritten before it runs. When a file is missing, nothing is loaded.
HRESULT CTempFileManager::LoadAnnotationsFromPrivateClipboardFormat(
    TiXmlElement* element, CAnnotationArray& objects, const CAtlString& sourceLesson)
{
    if (!element)
        return E_INVALIDARG;
    bool copied = false;
    const HRESULT taken = TakeInPastedFiles(element, sourceLesson, copied);
    if (FAILED(taken))
        return taken;
    // Copied from elsewhere, every movie and model already has a folder of
    // its own.
    if (!copied) {
        // Pasted within its own lesson, a movie or model would otherwise share its folder with the
        // original.
        CreateNewFoldersForFlashFiles(element);
        CreateNewFoldersForPastedModels(element);
    }
    return CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, element, this);
}

// Takes the same steps as for objects, but reads into a new page first, so the caller's pointer
// changes only on success.
HRESULT CTempFileManager::LoadPageFromPrivateClipboardFormat(
    TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page, const CAtlString& sourceLesson)
{
    if (!element || !page)
        return E_INVALIDARG;
    bool copied = false;
    const HRESULT taken = TakeInPastedFiles(element, sourceLesson, copied);
    if (FAILED(taken))
        return taken;
    if (!copied) {
        CreateNewFoldersForFlashFiles(element);
        CreateNewFoldersForPastedModels(element);
    }
    boost::shared_ptr<CTemplateInfo> read = boost::make_shared<CTemplateInfo>(this);
    const HRESULT result = read->ReadPageFromXML(element, false, false);
    // Compared with S_OK itself: any other code, even a success code, is returned with the
    // caller's page left alone.
    if (result == S_OK)
        *page = read;
    return result;
}

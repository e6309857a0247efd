/*
 * Keeps the files of one open lesson in a working folder and hands them out by token, a short
 * relative path such as "images/a.png". Files come in through CopyOrMoveToWorkingSet or, when the
 * folder is already filled, InitializeFrom95ZipFile, and are entered in one of four maps: managed
 * files, 3D resources, files in content folders, and HTML folders. GetPathNameForToken goes back
 * from token to path through these maps. Tokens are normalized before a lookup. m_loadedImageCount
 * follows the pictures held in memory and decides how soon FlushFilesIfRequired drops idle ones
 * after a page change.
 */
#include "tempfilemanager.h"

#include "CComPtr.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CompressImageCommand.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "IAnnotation4Base.h"
#include "ManagedImage.h"
#include "SplitAttachmentLink.h"
#include "UnicodeConversion.h"
#include "attachmentscontroller.h"

#include <QCoreApplication>
#include <QFile>
#include <boost/make_shared.hpp>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// Whether a component of the text is "..". The path class turns "\" into
// "/", so "\" separates here as well.
bool TempFileManagerHasParentComponent(const CAtlString& text)
{
    int start = 0;
    const int length = text.GetLength();
    // The loop runs one step past the last character, so the end closes a component as a separator
    // does and a trailing ".." is found. "a/../b" is a hit; "a..b" is not, as its only component
    // has four characters.
    for (int i = 0; i <= length; ++i) {
        if (i == length || text[i] == L'/' || text[i] == L'\\') {
            if (i - start == 2 && text[start] == L'.' && text[start + 1] == L'.')
                return true;
            start = i + 1;
        }
    }
    return false;
}

// A failed stat counts as not regular, so a path that leads nowhere is turned down as well.
bool TempFileManagerIsRegularFile(const COrvanFilePath& path)
{
    struct stat status { };
    return CFileManipulator::StatFile(path, &status) == 0 && S_ISREG(status.st_mode);
}

// A name, a link or anything else takes the name (lstat).
bool TempFileManagerEntryExists(const COrvanFilePath& path)
{
    const CAtlStringA native = path.GetFilePathStringA_UTF8();
    struct stat status { };
    return !native.IsEmpty() && ::lstat(native.GetString(), &status) == 0;
}

// Reads both files in blocks of 65536 bytes, so neither has to fit in memory. A file that cannot
// be opened counts as different, which makes the caller keep both.
bool TempFileManagerSameContent(const COrvanFilePath& first, const COrvanFilePath& second)
{
    std::unique_ptr<QFile> a = CFileManipulator::OpenRegularFile(first);
    std::unique_ptr<QFile> b = CFileManipulator::OpenRegularFile(second);
    if (!a || !b || a->size() != b->size())
        return false;
    for (;;) {
        const QByteArray blockA = a->read(1 << 16);
        const QByteArray blockB = b->read(1 << 16);
        if (blockA != blockB)
            return false;
        // An empty block means the end or a read error. Asking both files for atEnd tells the two
        // apart, so an error does not pass for equal content.
        if (blockA.isEmpty())
            return a->atEnd() && b->atEnd();
    }
}

// Covers 0x00 to 0x1F and 0x7F to 0x9F, so DEL and the second control block are included; the
// space, 0x20, is allowed.
bool TempFileManagerIsControl(wchar_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

// A base name that stays in its folder: "&" (as always), separators, NUL and
// control characters go; nothing left, "." and ".." become "temp". A page
// names its files by the token as it is, and a reader of the saved page
// takes that as an address: "#" and "?" would end its path and "%41" read as
// "A", so these become "_".
CAtlString TempFileManagerPlainBaseName(const CAtlString& name)
{
    CAtlString result;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t ch = name[i];
        if (ch == L'&' || ch == L'/' || ch == L'\\' || TempFileManagerIsControl(ch))
            continue;
        result += (ch == L'#' || ch == L'?' || ch == L'%') ? L'_' : ch;
    }
    // The dot names are tested on the result, because removing characters can produce them: "/.."
    // shrinks to ".." and then becomes "temp". An ordinary case is "a/b#1&", which gives "ab_1".
    if (result.IsEmpty() || result == L"." || result == L"..")
        result = L"temp";
    return result;
}

// The lesson's own files lie at the top of its folder (the gradebook, the
// question metadata, the manifest, the pages); outside files never do.
bool TempFileManagerIsLessonOwnFile(const COrvanDirectoryPath& working, const COrvanFilePath& path)
{
    // The folders are compared as text, so both paths must be spelled alike. With "/w" as working
    // folder, "/w/metadata.rdf" is the lesson's own and "/w/images/metadata.rdf" is not.
    return path.GetDirectoryPath().GetDirectoryPathString() == working.GetDirectoryPathString();
}

// Case is ignored but a leading dot is not. The list must be written like the extension it is
// tested against: ".mp3" in CopyOrMoveToWorkingSet, "mp3" in CreateWorkingFilePathName.
bool TempFileManagerExtensionIn(const CAtlString& extension, std::initializer_list<const wchar_t*> list)
{
    for (const wchar_t* entry : list)
        if (extension.CompareNoCase(entry) == 0)
            return true;
    return false;
}

} // namespace

// Only builds the path and creates nothing on disk, so it can be used without holding the folder
// lock.
COrvanDirectoryPath CTempFileManager::SubFolder(const wchar_t* name) const
{
    COrvanDirectoryPath folder = m_workingFolder;
    folder.AddDirectoryToPath(name);
    return folder;
}

// The lock on the working folder is taken before anything else, because it decides whether this
// object may create the subfolders, enlist the lesson and, in the end, delete the folder.
CTempFileManager::CTempFileManager(CScrivletDocument* document,
    const boost::shared_ptr<CAttachmentsController>& attachments, const COrvanDirectoryPath& workingFolder,
    const COrvanFilePath& videoPlayerFile, const COrvanFilePath& playerSkinFile,
    const COrvanDirectoryPath& titlePageFolder)
    : m_workingFolder(workingFolder)
    , m_folderLock(new CWorkingFolderLock(workingFolder))
{
    // The paths are set even when the lock is not held; only creating the folders depends on it.
    m_imagesFolder = SubFolder(L"images");
    m_videosFolder = SubFolder(L"videos");
    m_soundsFolder = SubFolder(L"sounds");
    m_playingVideosFolder = SubFolder(L"playingvideos");
    m_flashFolder = SubFolder(L"flash");
    m_htmlFolder = SubFolder(L"html");
    m_scratchFolder = SubFolder(L"scratch");
    m_fixupScratchFolder = SubFolder(L"fixupscratch");
    m_annotationMetadataFolder = SubFolder(L"annotationmetadata");
    m_questionsFolder = SubFolder(L"questions");
    m_submissionsFolder = SubFolder(L"submissions");
    m_presentationsFolder = SubFolder(L"presentations");
    m_learningObjectsFolder = SubFolder(L"learningobjects");
    m_colladaFolder = SubFolder(L"collada");

    // Without a working folder every subfolder would hang off the root; a
    // folder held by another working set is that one's.
    if (m_folderLock->IsHeld()) {
        for (const COrvanDirectoryPath* folder : { &m_imagesFolder, &m_videosFolder, &m_soundsFolder,
                 &m_playingVideosFolder, &m_flashFolder, &m_htmlFolder, &m_scratchFolder,
                 &m_fixupScratchFolder, &m_annotationMetadataFolder, &m_questionsFolder, &m_submissionsFolder,
                 &m_presentationsFolder, &m_learningObjectsFolder, &m_colladaFolder })
            CDirectoryManipulator::CreateDirectory(*folder);
    }

    m_videoPlayerFolder = videoPlayerFile.GetDirectoryPath();
    m_playerSkinFile = playerSkinFile;
    m_attachmentsController = attachments;
    m_document = document;

    const CAtlString templateName = L"titlepage_blue.galleryitem";
    // A template in the given folder wins if the file exists. Otherwise the path below the
    // application's own folder is taken without checking for a file there.
    if (!titlePageFolder.IsEmptyPath() && titlePageFolder.CreateFilePath(templateName).FileExists()) {
        m_titlePageTemplate = titlePageFolder.CreateFilePath(templateName);
    } else if (QCoreApplication::instance()) {
        COrvanDirectoryPath resources { CAtlString(QCoreApplication::applicationDirPath()) };
        resources.AddDirectoryToPath(L"Resources");
        resources.AddDirectoryToPath(L"Response");
        m_titlePageTemplate = resources.CreateFilePath(templateName);
    }

    if (m_document && m_document->GetNotifier()) {
        // The callback holds a plain pointer to this object, so it must be removed before the
        // object goes. DetachDocument does that with the number kept here.
        m_listener = m_document->GetNotifier()->CurrentPageChanged.addEventListener(
            [this](PAGE_ID previous, PAGE_ID current) { OnCurrentPageChanged(previous, current); },
            ListenerPriority::PRIORITY_DEFAULT);
    }
    // This comes last because a paste into another lesson can reach the object from here on, and
    // by then it must be fully built.
    if (m_folderLock->IsHeld())
        EnlistOpenLesson(this);
}

// Undoes the constructor from the outside in: first the list of open lessons, then the document's
// listener, then the files. Managed files are let go before the folder they lie in is removed.
CTempFileManager::~CTempFileManager()
{
    // First: a paste into another lesson may be reading this one.
    LeaveOpenLessons(this);
    DetachDocument();
    m_managedFiles.RemoveAll();
    // These folders are removed even when the working folder itself is left in place.
    for (const COrvanDirectoryPath& unpacked : m_unpackedLearningObjects)
        CDirectoryManipulator::RemoveDirectoryAndContents(unpacked);
    // Links inside go as links; their targets stay.
    if (m_folderLock->IsHeld() && !m_leaveFolder)
        CDirectoryManipulator::RemoveDirectoryAndContents(m_workingFolder);
}

// Can be called more than once: afterwards the listener number is -1 and the document is null, so
// a later call, such as the destructor's, finds nothing to remove.
void CTempFileManager::DetachDocument()
{
    if (m_document && m_listener >= 0 && m_document->GetNotifier())
        m_document->GetNotifier()->CurrentPageChanged.removeEventListener(m_listener);
    m_listener = -1;
    // The pointer is cleared under this lock, so code that holds the lock while using the document
    // cannot lose it halfway. The listener is removed before, since that step still needs the
    // document.
    const std::lock_guard<std::mutex> lock(OpenLessonsLock());
    m_document = nullptr;
}

// Attachment links are resolved directly below "attachments"; other tokens are looked up in the
// three special maps and then among the managed files. An empty or unknown token gives an empty
// path.
COrvanFilePath CTempFileManager::GetPathNameForToken(const CAtlString& token)
{
    const CAtlString t = NormalizeUnicodeString(token);
    if (t.IsEmpty())
        return {};
    CAtlString rest;
    if (SplitAttachmentLink(t, &rest)) {
        // The check comes before the path is built: "../images/a.png" would otherwise step out of
        // "attachments" into the rest of the working folder.
        if (TempFileManagerHasParentComponent(rest))
            return {};
        const COrvanDirectoryPath attachments = SubFolder(L"attachments");
        const COrvanFilePath path(attachments.GetDirectoryPathString() + L"/" + rest);
        // A planted link must not lead out either.
        if (!attachments.ContainsRealPath(path))
            return {};
        return path;
    }
    COrvanFilePath path;
    // For an HTML token the path found here is that of the folder, not of a page inside it.
    if (m_resources3D.Lookup(t, path) || m_folderFiles.Lookup(t, path) || m_htmlFolders.Lookup(t, path))
        return path;
    boost::shared_ptr<CManagedTempFile> file;
    if (m_managedFiles.Lookup(t, file) && file)
        return file->GetPath();
    return {};
}

HRESULT CTempFileManager::CopyFileToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
{
    return CopyOrMoveToWorkingSet(source, baseName, token, true);
}

HRESULT CTempFileManager::MoveStagingAreaFileToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
{
    return CopyOrMoveToWorkingSet(source, baseName, token, false);
}

// Looks only among the managed files. Tokens of 3D resources, flash movies and HTML folders give
// null here, although GetPathNameForToken resolves them.
boost::shared_ptr<CManagedTempFile> CTempFileManager::LookupToken(const CAtlString& token)
{
    if (token.IsEmpty())
        return {};
    boost::shared_ptr<CManagedTempFile> file;
    m_managedFiles.Lookup(NormalizeUnicodeString(token), file);
    return file;
}

boost::shared_ptr<GXImage> CTempFileManager::GetImage(const CAtlString& token)
{
    const boost::shared_ptr<CManagedTempFile> file = LookupToken(token);
    if (!file)
        return {};
    // Asking for the picture may load it, so the state is noted before the call; only a change
    // from not loaded to loaded raises the count.
    const bool hadImage = file->HasImage();
    boost::shared_ptr<GXImage> image = file->GetImage();
    // Counted only when a picture came of it: a file that does not decode
    // would otherwise push the count up with every call.
    if (!hadImage && file->HasImage())
        ++m_loadedImageCount;
    return image;
}

boost::shared_ptr<GXBitmap> CTempFileManager::GetThumbnail(const CAtlString& token)
{
    const boost::shared_ptr<CManagedTempFile> file = LookupToken(token);
    return file ? file->GetThumbnail() : boost::shared_ptr<GXBitmap>();
}

// An unknown token gives 0 frames and leaves the dimension untouched, so the caller should look at
// the result before using it.
unsigned CTempFileManager::GetNumberOfFrames(const CAtlString& token, _GUID* dimension)
{
    const boost::shared_ptr<CManagedTempFile> file = LookupToken(token);
    if (!file)
        return 0;
    if (dimension)
        *dimension = file->GetFrameDimension();
    return static_cast<unsigned>(file->GetNumberOfFrames());
}

long CTempFileManager::GetFrameDelay(const CAtlString& token, long frame)
{
    const boost::shared_ptr<CManagedTempFile> file = LookupToken(token);
    return file ? file->GetFrameDelay(frame) : 0;
}

uint32_t CTempFileManager::GetSizeOfWorkingSet()
{
    if (m_workingFolder.IsEmptyPath())
        return 0;
    CAtlArray<COrvanFilePath> files;
    m_workingFolder.FindFilesInDirectory(L"*.*", files);
    uint32_t total = 0;
    for (size_t i = 0; i < files.GetCount(); ++i) {
        const uint32_t size = files[i].GetFileSize();
        // The value 0xFFFFFFFF is no size to add up: in 32-bit arithmetic 100 plus 0xFFFFFFFF
        // wraps to 99.
        if (size != 0xFFFFFFFF)
            total += size;
    }
    return total;
}

// Hands back the template path chosen in the constructor; it is the same for every name, and no
// file is created.
HRESULT CTempFileManager::CreateFlashPanel(const CAtlString& name, COrvanFilePath& path)
{
    path = m_titlePageTemplate;
    return S_OK;
}

COrvanDirectoryPath CTempFileManager::GetStagingAreaPath() const
{
    return m_scratchFolder;
}

COrvanDirectoryPath CTempFileManager::GetImagesDirectoryPath() const
{
    return m_imagesFolder;
}

bool CTempFileManager::hadRdf()
{
    return m_hadRdf;
}

void CTempFileManager::setHadRdf(bool value)
{
    m_hadRdf = value;
}

bool CTempFileManager::isFromCompactGalleryItem()
{
    return m_isFromCompactGalleryItem;
}

void CTempFileManager::setIsFromCompactGalleryItem(bool value)
{
    m_isFromCompactGalleryItem = value;
}

bool CTempFileManager::fromClone()
{
    return m_fromClone;
}

// Takes the file out of the managed map and returns its path. The file stays on disk and is the
// caller's concern from then on.
COrvanFilePath CTempFileManager::UnManageFile(const CAtlString& token)
{
    const CAtlString t = NormalizeUnicodeString(token);
    const boost::shared_ptr<CManagedTempFile> file = LookupToken(t);
    if (file && file->HasImage())
        --m_loadedImageCount;
    // The path has to be found before the key is removed, because for a managed file it is read
    // from that very entry.
    const COrvanFilePath path = GetPathNameForToken(t);
    m_managedFiles.RemoveKey(t);
    return path;
}

// The two arrays run in step: files[i] belongs in subfolders[i], so files needs at least as many
// entries as subfolders.
void CTempFileManager::AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
    CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy)
{
    for (size_t i = 0; i < subfolders.GetCount(); ++i) {
        COrvanDirectoryPath target = m_workingFolder;
        CAtlString token;
        const CAtlString& deepest = subfolders[i];
        // Builds folder path and token side by side: "collada", "m" and "tex" with the file
        // "a.png" give the token "collada/m/tex/a.png". An empty part is left out, so no double
        // slash appears.
        for (const CAtlString* part : { &folder, &subfolder, &deepest }) {
            if (part->IsEmpty())
                continue;
            target.AddDirectoryToPath(*part);
            token += *part;
            token += L"/";
        }
        const CAtlString fileName = files.GetAt(i).GetFileName();
        if (!fileName.IsEmpty())
            token += fileName;
        // The names come from a model's folders: none may lead out.
        if (TempFileManagerHasParentComponent(token) || !m_workingFolder.ContainsRealPath(target))
            continue;
        if (!target.DirectoryExists())
            CDirectoryManipulator::CreateDirectory(target);
        if (copy && (!subfolders[i].IsEmpty() || !fileName.IsEmpty()))
            CFileManipulator::CopyFileTo(files[i], target.CreateFilePath(fileName), true);
        // With copy false the file is only registered, at the place in the working folder that its
        // token names.
        Add3DFileMap(COrvanFilePath(m_workingFolder.GetDirectoryPathString() + L"/" + token), token);
    }
}

// Turns a token into a path without looking in the maps and without asking whether the file
// exists. Tokens are relative, so a leading separator is refused, as is any ".." component or a
// path that resolves outside the working folder.
COrvanFilePath CTempFileManager::CreateAbsoluteFilePathFromToken(const CAtlString& token)
{
    if (token.IsEmpty() || m_workingFolder.IsEmptyPath() || token[0] == L'/' || token[0] == L'\\'
        || TempFileManagerHasParentComponent(token))
        return {};
    const COrvanFilePath path(m_workingFolder.GetDirectoryPathString() + L"/" + token);
    if (!m_workingFolder.ContainsRealPath(path))
        return {};
    return path;
}

bool CTempFileManager::Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path)
{
    return m_resources3D.Lookup(NormalizeUnicodeString(token), path);
}

bool CTempFileManager::isImageCompressible(const COrvanFilePath& path)
{
    return OrvanCompressImage::CCompressImageCommand::ImageIsCompressible(path);
}

void CTempFileManager::FlushFilesIfRequired()
{
    // With 5 loaded pictures each may stay idle for 120000 ticks, with 6 or more only for 1000.
    // The limit is fixed before the loop, so it does not loosen while pictures are being dropped.
    const uint32_t idleLimit = m_loadedImageCount < 6 ? 120000u : 1000u;
    // The difference stays right across a wrap of the counter: a last access at 0xFFFFFF00 and a
    // present tick of 500 give 756.
    const uint32_t now = CManagedTempFile::CurrentTick();
    POSITION position = m_managedFiles.GetStartPosition();
    while (position) {
        const boost::shared_ptr<CManagedTempFile>& file = m_managedFiles.GetNextValue(position);
        // Unsigned arithmetic: the tick counter may wrap.
        if (file && file->HasImage() && now - file->GetLastAccess() > idleLimit) {
            // Only the picture is released. The entry keeps its token, and GetImage can be asked
            // for the picture again.
            file->FlushImage();
            --m_loadedImageCount;
        }
    }
}

// Fills the maps from a working folder that already has its files. Nothing is copied or moved;
// tokens are derived from where the files lie.
HRESULT CTempFileManager::InitializeFrom95ZipFile()
{
    if (m_workingFolder.IsEmptyPath())
        return E_UNEXPECTED;
    // Only what lies inside the working folder as the file system sees it.
    const auto inside = [this](const COrvanFilePath& file) { return m_workingFolder.ContainsRealPath(file); };
    // Files directly in such a folder become managed files with two-part tokens, for example
    // "images/a.png".
    const auto registerFolder = [&](const COrvanDirectoryPath& folder) {
        CAtlArray<COrvanFilePath> files;
        folder.FindFilesInDirectory(L"*", files);
        for (size_t i = 0; i < files.GetCount(); ++i)
            if (inside(files[i]))
                AddNewFileToMap(files[i]);
    };
    const auto registerFolderFiles = [&](const COrvanDirectoryPath& parent, const wchar_t* pattern) {
        CAtlArray<COrvanDirectoryPath> folders;
        parent.ListSubDirectories(L"*", folders, false);
        for (size_t i = 0; i < folders.GetCount(); ++i) {
            CAtlArray<COrvanFilePath> files;
            folders[i].FindFilesInDirectory(pattern, files);
            for (size_t j = 0; j < files.GetCount(); ++j) {
                if (!inside(files[j]))
                    continue;
                // Files one folder deeper get three-part tokens such as "flash/flash1/a.swf", the
                // same form AddFlashFile produces, and go into m_folderFiles instead of the
                // managed files.
                const CAtlString token = parent.GetLastDirectoryName() + L"/"
                    + folders[i].GetLastDirectoryName() + L"/" + files[j].GetFileName();
                m_folderFiles.SetAt(NormalizeUnicodeString(token), files[j]);
            }
        }
    };

    registerFolder(m_imagesFolder);
    registerFolder(m_soundsFolder);
    registerFolder(m_videosFolder);
    registerFolderFiles(m_flashFolder, L"*.swf");
    registerFolder(m_annotationMetadataFolder);
    registerFolder(m_learningObjectsFolder);
    registerFolderFiles(m_colladaFolder, L"*.*");

    CAtlArray<COrvanDirectoryPath> pages;
    m_htmlFolder.ListSubDirectories(L"*", pages, false);
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        if (!m_workingFolder.ContainsRealPath(pages[i]))
            continue;
        // An HTML folder is entered as one unit under a token like "html/html1"; the files in it
        // get no tokens of their own.
        const CAtlString token = CAtlString(L"html/") + pages[i].GetLastDirectoryName();
        m_htmlFolders.SetAt(NormalizeUnicodeString(token), COrvanFilePath(pages[i].GetDirectoryPathString()));
    }
    return S_OK;
}

// A page change is the moment to drop idle pictures, since those of the page just left may no
// longer be needed.
void CTempFileManager::OnCurrentPageChanged(PAGE_ID previous, PAGE_ID current)
{
    FlushFilesIfRequired();
}

// Sorts an incoming file by what it is. The copy flag matters only for the extensions listed
// below; folders, flash movies and other content are copied either way, so their source stays in
// place.
HRESULT CTempFileManager::CopyOrMoveToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token, bool copy)
{
    if (!source.IsEmptyPath() && source.IsDirectory())
        return AddHtmlFolder(COrvanDirectoryPath(source.GetFilePathString()), token, true);
    // A FIFO, device or dangling link is no file to take in: reading a FIFO
    // would block for good.
    if (source.IsEmptyPath() || !source.FileExists() || !TempFileManagerIsRegularFile(source))
        return E_INVALIDARG;

    const CAtlString extension = source.GetFileExtension();
    // Listed extensions go to a media folder and become managed files. Of the rest, ".swf" gets a
    // folder below "flash", a 3D file is registered where it lies under the token the caller
    // passed in, and anything else is taken as HTML content.
    if (!TempFileManagerExtensionIn(extension,
            { L".jpeg", L".jpg", L".gif", L".png", L".mp3", L".wav", L".ogg", L".flv", L".xml",
                L".galleryitem", L".zip", L".rdf" })) {
        if (extension.CompareNoCase(L".swf") == 0)
            return AddFlashFile(source, token, true);
        if (CFileManipulator::Is3DFileExtension(extension))
            return Add3DFileMap(source, token);
        return AddHtmlFile(source, token, true);
    }

    // Outside names always go to a media folder under a free name: the
    // lesson's own files at the top of the folder ("assessment.xml",
    // "metadata.rdf", the manifest, the pages) are written by the lesson.
    const COrvanFilePath destination = CreateWorkingFilePathName(baseName, extension.GetString());
    if (destination.IsEmptyPath() || !m_workingFolder.ContainsRealPath(destination))
        return E_UNEXPECTED;

    // The file is put in place before it is compared with the others, because IsFileAlreadyManaged
    // reads size, checksum and bytes from the destination.
    const bool done = copy ? CFileManipulator::CopyFileTo(source, destination, false)
                           : CFileManipulator::MoveFileTo(source, destination);
    if (!done)
        return E_UNEXPECTED;

    boost::shared_ptr<CManagedTempFile> earlier;
    // Equal content is not kept twice: the new file is deleted and the caller gets the earlier
    // token. For ".xml" this holds only if the earlier file also has the source's name, so equal
    // XML files with different names keep separate tokens.
    if (IsFileAlreadyManaged(destination, earlier)
        && (extension.CompareNoCase(L".xml") != 0
            || earlier->GetPath().GetFileName() == source.GetFileName())) {
        token = earlier->GetToken();
        CFileManipulator::DeleteFile(destination);
    } else {
        token = AddNewFileToMap(destination);
    }
    return S_OK;
}

// Returns a free path in the folder that suits the extension, or an empty path if the name cannot
// be used. The file is not created, so the name is taken only once the caller writes it.
COrvanFilePath CTempFileManager::CreateWorkingFilePathName(
    const CAtlString& baseName, const wchar_t* extension)
{
    // Base names come from outside file names, where "\" is an ordinary
    // character that the path class would turn into a separator.
    const CAtlString base = TempFileManagerPlainBaseName(baseName);
    CAtlString ext = extension ? extension : L"";
    if (!ext.IsEmpty() && ext[0] == L'.')
        ext = ext.Mid(1);

    const COrvanDirectoryPath* folder = &m_imagesFolder;
    // The extension alone decides the folder. What none of these tests knows stays in the images
    // folder, ".rdf" among them.
    if (TempFileManagerExtensionIn(ext, { L"mp3", L"wav", L"ogg" }))
        folder = &m_soundsFolder;
    else if (ext.CompareNoCase(L"flv") == 0)
        folder = &m_videosFolder;
    else if (ext.CompareNoCase(L"xml") == 0)
        folder = &m_annotationMetadataFolder;
    else if (ext.CompareNoCase(L"galleryitem") == 0)
        folder = &m_submissionsFolder;
    else if (ext.CompareNoCase(L"zip") == 0)
        folder = &m_learningObjectsFolder;
    else if (CFileManipulator::Is3DFileExtension(ext))
        folder = &m_colladaFolder;
    // The name is tested as a whole, since only the base name was cleaned and the extension was
    // not.
    if (folder->IsEmptyPath() || !IsPlainFileName(base + L"." + ext))
        return {};

    CAtlString name = base + L"." + ext;
    // Counts up until a name is free: "a.png", then "a(1).png", then "a(2).png". A dangling link
    // counts as taken too, as the test does not follow links.
    for (int n = 1; TempFileManagerEntryExists(folder->CreateFilePath(name)); ++n)
        name.Format(L"%ls(%i).%ls", base.GetString(), n, ext.GetString());
    return folder->CreateFilePath(name);
}

CAtlString CTempFileManager::AddNewFileToMap(const COrvanFilePath& path)
{
    // The lesson's own files go by their bare names; "images/metadata.rdf"
    // is a picture folder's file like any other.
    const CAtlString name = path.GetFileName();
    CAtlString token = name;
    // With "/w" as working folder, "/w/images/a.png" gets the token "images/a.png", and
    // "/w/metadata.rdf" just "metadata.rdf".
    if (!TempFileManagerIsLessonOwnFile(m_workingFolder, path))
        token = path.GetDirectoryPath().GetLastDirectoryName() + L"/" + name;
    token = NormalizeUnicodeString(token);

    // An entry already under this token is about to be replaced together with its loaded picture,
    // so the count is lowered first.
    boost::shared_ptr<CManagedTempFile> replaced;
    if (m_managedFiles.Lookup(token, replaced) && replaced && replaced->HasImage())
        --m_loadedImageCount;
    const boost::shared_ptr<CManagedTempFile> file = boost::make_shared<CManagedTempFile>(path, token);
    m_managedFiles.SetAt(token, file);
    if (file->HasImage())
        ++m_loadedImageCount;
    return token;
}

// Looks for a managed file elsewhere with the same content as path. The cheap tests on size and
// checksum come first, so files are read in full only when both agree. If nothing matches, found
// is null.
bool CTempFileManager::IsFileAlreadyManaged(
    const COrvanFilePath& path, boost::shared_ptr<CManagedTempFile>& found)
{
    found.reset();
    const int size = static_cast<int>(path.GetFileSize());
    const int checksum = static_cast<int>(path.GetFileChecksum());
    POSITION position = m_managedFiles.GetStartPosition();
    while (position) {
        const boost::shared_ptr<CManagedTempFile>& file = m_managedFiles.GetNextValue(position);
        if (!file || file->GetSize() != size || file->GetChecksum() != checksum)
            continue;
        // An outside file equal to the lesson's gradebook would otherwise
        // take the gradebook's token, and change whenever the lesson writes it.
        if (file->GetPath().GetFilePathString() == path.GetFilePathString()
            || TempFileManagerIsLessonOwnFile(m_workingFolder, file->GetPath()))
            continue;
        // Equal size and CRC-32 can be forged or happen by chance: the bytes
        // decide, so a different picture is never dropped for an old one.
        if (!TempFileManagerSameContent(file->GetPath(), path))
            continue;
        found = file;
        return true;
    }
    return false;
}

// The token is an input here, although its type would allow changing it: the caller must have
// filled it. A second call with the same token replaces the path.
HRESULT CTempFileManager::Add3DFileMap(const COrvanFilePath& path, CAtlString& token)
{
    m_resources3D.SetAt(token, path);
    const CAtlString bare = NormalizeUnicodeString(path.GetFileName());
    boost::shared_ptr<CManagedTempFile> file;
    // The same file may already be managed under its bare name; that entry is dropped so the file
    // is not listed twice. Comparing the paths keeps the entry of another file that merely has the
    // same name.
    if (m_managedFiles.Lookup(bare, file) && file && file->GetPath().IsEqualPath(path)) {
        if (file->HasImage())
            --m_loadedImageCount;
        m_managedFiles.RemoveKey(bare);
    }
    return S_OK;
}

// Gives content a new folder of its own, so files with equal names from different sources do not
// meet. An empty path means failure.
COrvanDirectoryPath CTempFileManager::CreateContentFolder(
    const COrvanDirectoryPath& parent, const CAtlString& name)
{
    const COrvanDirectoryPath folder = COrvanDirectoryPath::CreateUniqueSubDirectoryPath(parent, name);
    if (folder.IsEmptyPath() || !m_workingFolder.ContainsRealPath(folder))
        return {};
    // The place is checked again after creation, because only then does the folder exist and
    // resolve to a real location. The check before it keeps anything from being created outside.
    if (!CDirectoryManipulator::CreateDirectory(folder) || !m_workingFolder.ContainsRealPath(folder))
        return {};
    return folder;
}

// Puts a single file into a new folder below "html". The token names the folder, for example
// "html/html1", and not the file inside.
HRESULT CTempFileManager::AddHtmlFile(const COrvanFilePath& file, CAtlString& token, bool copy)
{
    const CAtlString name = file.GetFileName();
    if (!IsPlainFileName(name))
        return E_FAIL;
    const COrvanDirectoryPath folder = CreateContentFolder(m_htmlFolder, L"html");
    if (folder.IsEmptyPath())
        return E_FAIL;
    const COrvanFilePath target = folder.CreateFilePath(name);
    if (copy)
        CFileManipulator::CopyFileTo(file, target, false);
    else
        CFileManipulator::MoveFileTo(file, target);
    token = NormalizeUnicodeString(CAtlString(L"html/") + folder.GetLastDirectoryName());
    m_htmlFolders.SetAt(token, COrvanFilePath(folder.GetDirectoryPathString()));
    return S_OK;
}

HRESULT CTempFileManager::AddHtmlFolder(const COrvanDirectoryPath& folder, CAtlString& token, bool copy)
{
    // A folder carrying the lesson-API script below its top is refused.
    CAtlArray<COrvanDirectoryPath> subfolders;
    folder.ListSubDirectories(L"*", subfolders, true);
    for (size_t i = 0; i < subfolders.GetCount(); ++i) {
        CAtlArray<COrvanFilePath> scripts;
        subfolders[i].FindFilesInDirectory(L"sv-*.*.*.js", scripts);
        if (!scripts.IsEmpty())
            return E_FAIL;
    }
    // The target is created after the scan above, so a refused folder leaves nothing behind in the
    // lesson.
    const COrvanDirectoryPath target = CreateContentFolder(m_htmlFolder, folder.GetLastDirectoryName());
    if (target.IsEmptyPath())
        return E_FAIL;
    CDirectoryManipulator::RecursivelyCopyDirectory(folder, target, !copy);
    // Scripts at the top of the source do not lead to a refusal; they are taken out of the copy
    // instead, and the source keeps them.
    CDirectoryManipulator::RemoveFilesFromDirectory(target, L"sv-*.*.*.js");
    token = NormalizeUnicodeString(CAtlString(L"html/") + target.GetLastDirectoryName());
    m_htmlFolders.SetAt(token, COrvanFilePath(target.GetDirectoryPathString()));
    return S_OK;
}

// Unlike an HTML token, the token of a movie includes the file name, as in "flash/flash1/a.swf",
// and leads straight to the file.
HRESULT CTempFileManager::AddFlashFile(const COrvanFilePath& file, CAtlString& token, bool copy)
{
    const COrvanDirectoryPath folder = CreateContentFolder(m_flashFolder, L"flash");
    if (folder.IsEmptyPath())
        return E_FAIL;

    // The name is narrowed to its low bytes and read back as UTF-8; what that
    // makes of wide characters (U+012F gives "/", U+0100 a NUL) must not lead
    // out of the folder.
    const CAtlString base = file.GetBaseFileName();
    std::string bytes;
    for (int i = 0; i < base.GetLength(); ++i) {
        // A name that carries UTF-8 bytes as single characters is put right this way: U+00C3 and
        // U+00A9 become the bytes C3 A9, which read back as U+00E9.
        const char byte = static_cast<char>(base[i] & 0xFF);
        if (byte != '\0')
            bytes += byte;
    }
    const CAtlString widened = MakeWideStringFromUTF8String(CAtlStringA(bytes.c_str()));
    CAtlString name = TempFileManagerPlainBaseName(widened) + file.GetFileExtension();
    // Falls back in two steps: first "temp" with the file's own extension, then the fixed
    // "temp.swf" in case the extension is what spoils the name.
    if (!IsPlainFileName(name))
        name = CAtlString(L"temp") + file.GetFileExtension();
    if (!IsPlainFileName(name))
        name = L"temp.swf";

    const COrvanFilePath target = folder.CreateFilePath(name);
    if (copy)
        CFileManipulator::CopyFileTo(file, target, false);
    else
        CFileManipulator::MoveFileTo(file, target);
    // The token is built from the folder and file names actually used, which can differ from those
    // of the source.
    token = NormalizeUnicodeString(CAtlString(L"flash/") + folder.GetLastDirectoryName() + L"/" + name);
    m_folderFiles.SetAt(token, target);
    return S_OK;
}

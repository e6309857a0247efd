/*
 * Collects the files an object depends on into a package folder and makes the temporary files and
 * work folders this needs. The page-object library first lists the files; pictures, sounds,
 * attachments, metadata and HTML folders are then copied here, while Flash, video and 3-D files
 * are looked up where the library put them. Real paths are checked against the package folder, so
 * links cannot lead a recorded copy elsewhere. Work folders carry a lock for as long as they are
 * in use, and cleaning up relies on it to leave them alone.
 */
#include "GalleryItemFiles.h"

#include "CAnnotationManipulator.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "FileAge.h"
#include "PathNameFunctions.h"
#include "PrivateDirectory.h"

#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kGalleryItemWorkFolderStem = "orvangallery.";

// Compares whole path parts: "a/../b" is caught at its second part, while "a..b" passes. The loop
// runs to i == length so that the last part, which has no slash after it, is tested as well.
bool GalleryItemFilesHasDotDot(const CAtlString& text)
{
    int start = 0;
    const int length = text.GetLength();
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != L'/')
            continue;
        if (text.Mid(start, i - start) == L"..")
            return true;
        start = i + 1;
    }
    return false;
}

// Keeps the order of first appearance. Two sources with the same name share one copy, which must
// be listed once.
void GalleryItemFilesAddOnce(COrvanFilePathArray& files, const COrvanFilePath& path)
{
    for (size_t i = 0; i < files.GetCount(); ++i) {
        if (files[i].IsEqualPath(path))
            return;
    }
    files.Add(path);
}

// Copies each new entry of the list (from index first on) into folder/sub
// under its name; a file already there stays.
void GalleryItemFilesCopy(const COrvanDirectoryPath& folder, const wchar_t* sub,
    const COrvanFilePathArray& list, size_t first, COrvanFilePathArray& copies)
{
    if (list.GetCount() <= first)
        return;
    COrvanDirectoryPath target = folder;
    target.AddDirectoryToPath(CAtlString(sub));
    // The subfolder is made at the first usable entry, so a list without one leaves no empty
    // folder behind.
    bool created = false;
    for (size_t i = first; i < list.GetCount(); ++i) {
        const CAtlString name = GalleryItemEntryName(list[i]);
        if (name.IsEmpty())
            continue;
        if (!created) {
            // Checked before and after it is made: a link on the way must
            // not lead the copies out of the package folder.
            created = folder.ContainsRealPath(target) && CDirectoryManipulator::CreateDirectory(target)
                && folder.ContainsRealPath(target);
            // Later entries would need the same folder, so the rest of the list is given up.
            if (!created)
                return;
        }
        const COrvanFilePath copy = target.CreateFilePath(name);
        if (!folder.ContainsRealPath(copy))
            continue;
        // The outcome is judged by whether the file exists, so a copy made for an earlier object
        // is recorded as well and a failed one is left out.
        if (!copy.FileExists())
            CFileManipulator::CopyFileTo(list[i], copy, true);
        if (copy.FileExists())
            GalleryItemFilesAddOnce(copies, copy);
    }
}

// Works like GalleryItemFilesCopy, but for whole folders: each entry gets a directory of its own
// below "html", even when two share a name. The directory's path is therefore new and can be added
// without looking for duplicates.
void GalleryItemFilesCopyFolders(const COrvanDirectoryPath& folder, const COrvanFilePathArray& list,
    size_t first, COrvanFilePathArray& copies)
{
    if (list.GetCount() <= first)
        return;
    COrvanDirectoryPath html = folder;
    html.AddDirectoryToPath(CAtlString(L"html"));
    bool created = false;
    for (size_t i = first; i < list.GetCount(); ++i) {
        const CAtlString name = GalleryItemEntryName(list[i]);
        if (name.IsEmpty())
            continue;
        if (!created) {
            created = folder.ContainsRealPath(html) && CDirectoryManipulator::CreateDirectory(html)
                && folder.ContainsRealPath(html);
            if (!created)
                return;
        }
        const COrvanDirectoryPath copy = COrvanDirectoryPath::CreateUniqueSubDirectoryPath(html, name);
        if (copy.IsEmptyPath() || !folder.ContainsRealPath(copy)
            || !CDirectoryManipulator::CreateDirectory(copy) || !folder.ContainsRealPath(copy))
            continue;
        CDirectoryManipulator::RecursivelyCopyDirectory(
            COrvanDirectoryPath(list[i].GetFilePathString()), copy, false);
        copies.Add(COrvanFilePath(copy.GetDirectoryPathString()));
    }
}

// Where the page-object library put a Flash or video file: below
// base/<one of the file's folders>, keeping the path below that folder.
COrvanFilePath GalleryItemFilesPlaced(
    const COrvanDirectoryPath& folder, const COrvanDirectoryPath& base, const COrvanFilePath& file)
{
    if (folder.ContainsRealPath(file))
        return file;
    // For "/tmp/ws/a/b.swf" this tries base/a/b.swf, then base/ws/a/b.swf, then
    // base/tmp/ws/a/b.swf. The shortest match wins, and 16 levels bound the climb.
    CAtlString below = file.GetFileName();
    COrvanDirectoryPath parent = file.GetDirectoryPath();
    for (int depth = 0; depth < 16 && !parent.IsEmptyPath(); ++depth) {
        const CAtlString name = parent.GetLastDirectoryName();
        if (name.IsEmpty())
            break;
        COrvanDirectoryPath candidate = base;
        candidate.AddDirectoryToPath(name);
        const COrvanFilePath copy = candidate.CreateFilePath(below);
        if (copy.FileExists() && folder.ContainsRealPath(copy))
            return copy;
        below = name + L"/" + below;
        if (!parent.RemoveLastSubdirectoryFromPath())
            break;
    }
    return COrvanFilePath();
}

// A 3-D file lies somewhere below folder/collada under its own name.
COrvanFilePath GalleryItemFilesPlaced3D(const COrvanDirectoryPath& folder, const COrvanFilePath& file)
{
    if (folder.ContainsRealPath(file))
        return file;
    COrvanDirectoryPath collada = folder;
    collada.AddDirectoryToPath(CAtlString(L"collada"));
    CAtlArray<COrvanDirectoryPath> below;
    below.Add(collada);
    collada.ListSubDirectories(CAtlString(L"*"), below, true);
    // Only the file's own name is compared, so of two equal names the first in the list is
    // returned.
    for (size_t i = 0; i < below.GetCount(); ++i) {
        const COrvanFilePath copy = below[i].CreateFilePath(file.GetFileName());
        if (copy.FileExists() && folder.ContainsRealPath(copy))
            return copy;
    }
    return COrvanFilePath();
}

// Copies nothing: it finds what the library already placed and records it. Entries that cannot be
// found are left out without an error.
void GalleryItemFilesPlace(const COrvanDirectoryPath& folder, const COrvanDirectoryPath& base,
    const COrvanFilePathArray& list, size_t first, bool model, COrvanFilePathArray& copies)
{
    for (size_t i = first; i < list.GetCount(); ++i) {
        const COrvanFilePath copy = model ? GalleryItemFilesPlaced3D(folder, list[i])
                                          : GalleryItemFilesPlaced(folder, base, list[i]);
        if (!copy.IsEmptyPath())
            GalleryItemFilesAddOnce(copies, copy);
    }
}

} // namespace

// Turns a listed path into the name its copy gets, or an empty string, which makes callers skip
// the entry. The path must be absolute and free of ".." parts: "\srv\a.png" gives "a.png", while
// "a.png" and "/srv/../a.png" give nothing.
CAtlString GalleryItemEntryName(const COrvanFilePath& entry)
{
    CAtlString text = entry.GetFilePathString();
    text.Replace(L'\\', L'/');
    if (text.IsEmpty() || text[0] != L'/' || GalleryItemFilesHasDotDot(text))
        return CAtlString();
    const CAtlString name = text.Mid(text.ReverseFind(L'/') + 1);
    return IsPlainFileName(name) ? name : CAtlString();
}

// On success the caller owns the folder and the descriptor in lock, and must keep the descriptor
// open while it uses the folder. On failure the path is empty and lock is -1.
COrvanDirectoryPath GalleryItemNewWorkFolder(int& lock)
{
    lock = -1;
    const std::string temporary = PrivateTemporaryDirectory();
    if (temporary.empty())
        return COrvanDirectoryPath();
    // Each new work folder is also the occasion to clear away those left by processes that ended
    // early.
    GalleryItemRemoveStaleWorkFolders(temporary);
    std::string pattern = temporary + "/" + kGalleryItemWorkFolderStem + "XXXXXX";
    // mkdtemp writes the final name over the six X's, so it needs a writable, NUL-terminated
    // buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return COrvanDirectoryPath();
    const COrvanDirectoryPath folder(MakePathFromFileSystemString(buffer.data()));
    // O_CLOEXEC keeps the descriptor out of started programs; one that inherited it would hold the
    // lock after this process had ended. O_NOFOLLOW refuses a link put in the folder's place.
    lock = ::open(buffer.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (lock >= 0)
            ::close(lock);
        lock = -1;
        CDirectoryManipulator::RemoveDirectoryAndContents(folder);
        return COrvanDirectoryPath();
    }
    return folder;
}

// Returns how many folders were removed. Each candidate must have the right name, be a real
// directory of the effective user, be old enough, and be unlocked.
int GalleryItemRemoveStaleWorkFolders(const std::string& temporary, std::chrono::seconds olderThan)
{
    DIR* list = ::opendir(temporary.c_str());
    if (!list)
        return 0;
    const std::string stem = kGalleryItemWorkFolderStem;
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(list)) {
        const std::string name = entry->d_name;
        // The 6 matches the X's in GalleryItemNewWorkFolder; both must change together, or old
        // folders are no longer recognized.
        if (name.size() != stem.size() + 6 || name.compare(0, stem.size(), stem) != 0)
            continue;
        const std::string path = temporary + "/" + name;
        struct stat st;
        // lstat does not follow links, so a link with a fitting name is passed over. The age also
        // spares a folder that another process has just made but not yet locked.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
            || FileAgeSeconds(st.st_mtime, now) < olderThan.count())
            continue;
        // A save at work holds the lock; the kernel drops it with the save's
        // process, however that ends.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The lock is held until the removal is done, and taking it without waiting means that a
        // folder in use is skipped.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0
            && CDirectoryManipulator::RemoveDirectoryAndContents(
                COrvanDirectoryPath(MakePathFromFileSystemString(path.c_str()))))
            ++removed;
        ::close(fd);
    }
    ::closedir(list);
    return removed;
}

// Leaves an empty file on disk that the caller has to delete, which reserves the name. An empty
// path reports failure.
COrvanFilePath GalleryItemNewTempFile(const CAtlString& base, const CAtlString& extension)
{
    const std::string temporary = PrivateTemporaryDirectory();
    if (temporary.empty() || !IsPlainFileName(base + extension))
        return COrvanFilePath();
    const CAtlStringA suffix = MakeFileSystemStringFromPath(extension);
    const CAtlStringA name = MakeFileSystemStringFromPath(base);
    if (name.IsEmpty())
        return COrvanFilePath();
    std::string pattern = temporary + "/" + name.GetString() + ".XXXXXX" + suffix.GetString();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // The suffix length tells the call where the X's end: base "bell" with ".mp3" gives
    // "bell.XXXXXX.mp3" and 4. It must be counted in file system bytes, hence the converted
    // string.
    const int fd = ::mkostemps(buffer.data(), suffix.GetLength(), O_CLOEXEC);
    if (fd < 0)
        return COrvanFilePath();
    ::close(fd);
    return COrvanFilePath(MakePathFromFileSystemString(buffer.data()));
}

// Can be called for one object after another with the same three sets: lists and copies grow, and
// copied remembers how far each list has been handled. After a first object with 3 pictures
// copied.pictures is 3, so a second one that adds 2 handles entries 3 and 4.
HRESULT GalleryItemCollectFiles(IAnnotation4Base* object, const COrvanDirectoryPath& folder,
    GalleryItemFileLists& lists, GalleryItemFileLists& copies, GalleryItemCopied& copied)
{
    if (!object)
        return S_OK;
    // Has to come first, as it fills the lists and the lookups below expect its Flash, video and
    // 3-D files to be in place. On failure the marks stay unchanged, so a later call still handles
    // the entries added here.
    const HRESULT result = CAnnotationManipulator::GetDependenciesForAnnotation(object, folder,
        lists.pictures, lists.sounds, lists.flash, lists.videos, lists.attachments, lists.models3D,
        lists.htmlFolders, lists.objectMetadata);
    if (FAILED(result))
        return result;
    GalleryItemFilesCopy(folder, L"images", lists.pictures, copied.pictures, copies.pictures);
    GalleryItemFilesCopy(folder, L"sounds", lists.sounds, copied.sounds, copies.sounds);
    GalleryItemFilesCopy(folder, L"attachments", lists.attachments, copied.attachments, copies.attachments);
    GalleryItemFilesCopyFolders(folder, lists.htmlFolders, copied.htmlFolders, copies.htmlFolders);
    GalleryItemFilesCopy(
        folder, L"annotationmetadata", lists.objectMetadata, copied.objectMetadata, copies.objectMetadata);
    COrvanDirectoryPath flashBase = folder;
    flashBase.AddDirectoryToPath(CAtlString(L"flash"));
    // Flash files are searched below "flash", videos directly below the package folder; for models
    // the base is not used.
    GalleryItemFilesPlace(folder, flashBase, lists.flash, copied.flash, false, copies.flash);
    GalleryItemFilesPlace(folder, folder, lists.videos, copied.videos, false, copies.videos);
    GalleryItemFilesPlace(folder, folder, lists.models3D, copied.models3D, true, copies.models3D);
    // Set after all steps, since each of them needs the old marks as its starting index.
    copied.pictures = lists.pictures.GetCount();
    copied.sounds = lists.sounds.GetCount();
    copied.flash = lists.flash.GetCount();
    copied.videos = lists.videos.GetCount();
    copied.attachments = lists.attachments.GetCount();
    copied.models3D = lists.models3D.GetCount();
    copied.htmlFolders = lists.htmlFolders.GetCount();
    copied.objectMetadata = lists.objectMetadata.GetCount();
    return S_OK;
}

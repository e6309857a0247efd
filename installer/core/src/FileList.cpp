/*
 * Keeps files and directories as pairs of a relative key and an absolute source, and copies,
 * moves, checks or deletes what they name. An empty source means that the entry lies at its key
 * below m_root; MakeAbsolutePath settles this for the other methods. Entries are added first,
 * CopyToLocation then lays them out below a target by their keys, and MoveToLocation also makes
 * that target the new root. Copying and deleting go on past a failing entry and return false at
 * the end, while Verify stops at the first missing place.
 */
#include "FileList.h"

#include "CAtlArray.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "PathNameFunctions.h"

#include <sys/stat.h>

bool operator<(const COrvanFilePath& a, const COrvanFilePath& b)
{
    return a.GetFilePathString().Compare(b.GetFilePathString()) < 0;
}

bool operator<(const COrvanDirectoryPath& a, const COrvanDirectoryPath& b)
{
    return a.GetDirectoryPathString().Compare(b.GetDirectoryPathString()) < 0;
}

namespace {

// lstat looks at the entry itself, so a link whose target is gone still counts. A place that does
// not exist is not a link.
bool isLink(const CAtlString& path)
{
    const CAtlStringA bytes = MakeFileSystemStringFromPath(path);
    struct stat status;
    return !bytes.IsEmpty() && ::lstat(bytes.GetString(), &status) == 0 && S_ISLNK(status.st_mode);
}

CAtlString lastName(const CAtlString& path)
{
    const int slash = path.ReverseFind(L'/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

} // namespace

// The key is the relative folder plus the file's own name: "/a/logo.png" added under "img" gets
// "img/logo.png". With an empty folder text the key is "/logo.png", a form CopyToLocation allows
// for.
bool FileList::AddAbsoluteFilePath(const COrvanFilePath& file, const COrvanDirectoryPath& relativeFolder)
{
    if (!file.FileExists())
        return false;
    const COrvanFilePath key(relativeFolder.GetDirectoryPathString() + L"/" + file.GetFileName());
    m_files.insert(std::make_pair(key, file));
    return true;
}

// The empty source marks the entry as relative to the root. Whether the file exists is not asked
// here but in Verify.
bool FileList::AddRelativeFilePath(const COrvanFilePath& file)
{
    if (file.IsEmptyPath())
        return false;
    m_files.insert(std::make_pair(file, COrvanFilePath()));
    return true;
}

bool FileList::AddAbsoluteDirectoryPath(const COrvanDirectoryPath& folder, COrvanDirectoryPath relativeParent)
{
    if (!folder.DirectoryExists())
        return false;
    // The folder's own name becomes part of the key: "/a/img" added under "res" is kept as
    // "res/img". The parameter is a copy, so the caller's path does not change.
    relativeParent.AddDirectoryToPath(folder.GetLastDirectoryName());
    m_directories.insert(std::make_pair(relativeParent, folder));
    return true;
}

bool FileList::AddRelativeDirectoryPath(const COrvanDirectoryPath& folder)
{
    if (folder.IsEmptyPath())
        return false;
    m_directories.insert(std::make_pair(folder, COrvanDirectoryPath()));
    return true;
}

// Enters the files one by one and no directories, so a subfolder without a matching file leaves no
// trace in the list. The pattern filters files only; subfolders are searched whatever their name.
// The root must exist, and a folder below it is refused.
bool FileList::RecursivelyAddDirectoryContent(
    const COrvanDirectoryPath& folder, const COrvanDirectoryPath& relativeFolder, CAtlString pattern)
{
    if (!m_root.DirectoryExists())
        return false;
    if (!folder.DirectoryExists() || folder.IsSubdirectoryOf(m_root))
        return false;

    bool result = true;
    CAtlArray<COrvanFilePath> files;
    folder.FindFilesInDirectory(pattern, files);
    // The call stands before "&& result" so that it still runs after an earlier failure; the other
    // way round, the first failure would skip all later files.
    for (size_t i = 0; i < files.GetCount(); ++i)
        result = AddAbsoluteFilePath(files[i], relativeFolder) && result;

    CAtlArray<COrvanDirectoryPath> folders;
    folder.ListSubDirectories(CAtlString(L"*"), folders, false);
    for (size_t i = 0; i < folders.GetCount(); ++i) {
        const CAtlString name = folders[i].GetLastDirectoryName();
        COrvanDirectoryPath subfolder = folder;
        subfolder.AddDirectoryToPath(name);
        COrvanDirectoryPath relativeSubfolder = relativeFolder;
        relativeSubfolder.AddDirectoryToPath(name);
        result = RecursivelyAddDirectoryContent(subfolder, relativeSubfolder, pattern) && result;
    }
    return result;
}

COrvanFilePath FileList::MakeAbsolutePath(const std::pair<const COrvanFilePath, COrvanFilePath>& entry) const
{
    if (!entry.second.IsEmptyPath())
        return entry.second;
    // Without a root the key would be read from "/".
    if (m_root.IsEmptyPath())
        return COrvanFilePath();
    return m_root.CreateFilePath(entry.first.GetFilePathString());
}

COrvanDirectoryPath FileList::MakeAbsolutePath(
    const std::pair<const COrvanDirectoryPath, COrvanDirectoryPath>& entry) const
{
    if (!entry.second.IsEmptyPath())
        return entry.second;
    if (m_root.IsEmptyPath())
        return COrvanDirectoryPath();
    COrvanDirectoryPath place = m_root;
    place.AddDirectoryToPath(entry.first.GetDirectoryPathString());
    return place;
}

COrvanFilePath FileList::GetAbsoluteFilePath(const CAtlString& relative) const
{
    return m_root.CreateFilePath(relative);
}

COrvanDirectoryPath FileList::GetAbsoluteDirectoryPath(const CAtlString& relative) const
{
    COrvanDirectoryPath place = m_root;
    place.AddDirectoryToPath(relative);
    return place;
}

bool FileList::Verify() const
{
    for (const auto& entry : m_files) {
        if (!MakeAbsolutePath(entry).FileExists())
            return false;
    }
    for (const auto& entry : m_directories) {
        if (!MakeAbsolutePath(entry).DirectoryExists())
            return false;
    }
    return true;
}

bool FileList::IsInsideRoot(const COrvanFilePath& place) const
{
    return !place.IsEmptyPath() && m_root.ContainsRealPath(place);
}

bool FileList::IsInsideRoot(const COrvanDirectoryPath& place) const
{
    return !place.IsEmptyPath() && m_root.ContainsRealPath(place);
}

bool FileList::CanDeleteInsideRoot(const CAtlString& place) const
{
    // The entry itself is removed without following it (a link goes as a
    // link), so only the folder it lies in must resolve inside the root;
    // the root itself is never an entry to delete.
    const int slash = place.ReverseFind(L'/');
    // Refuses a bare name and a place directly under "/", such as "/etc", because neither leaves a
    // parent folder to check against the root.
    if (slash <= 0 || m_root.IsEmptyPath())
        return false;
    const CAtlString name = place.Mid(slash + 1);
    return IsPlainFileName(name) && m_root.ContainsRealPath(COrvanDirectoryPath(place.Left(slash)));
}

// May leave a partial copy behind when it returns false, since entries that passed are not taken
// back.
bool FileList::CopyToLocation(const COrvanDirectoryPath& target) const
{
    if (target.IsEmptyPath())
        return false;
    if (!target.DirectoryExists() && !CDirectoryManipulator::CreateDirectory(target))
        return false;

    bool result = true;
    for (const auto& entry : m_files) {
        const CAtlString key = entry.first.GetFilePathString();
        const int slash = key.ReverseFind(L'/');
        const CAtlString name = lastName(key);
        COrvanDirectoryPath folder = target;
        // The key "img/logo.png" has its slash at 3 and goes to "img" below the target;
        // "/logo.png" has it at 0 and goes into the target itself.
        if (slash > 0)
            folder.AddDirectoryToPath(key.Left(slash));
        const COrvanFilePath source = MakeAbsolutePath(entry);
        // Entries named by a configuration (relative ones) come only from
        // inside its folder; places the caller gave (absolute ones) as given.
        bool ok = IsPlainFileName(name) && !source.IsEmptyPath() && target.ContainsRealPath(folder)
            && (!entry.second.IsEmptyPath() || IsInsideRoot(source));
        if (ok) {
            // Created only after the checks, so a key that resolves outside the target makes no
            // folder there.
            CDirectoryManipulator::CreateDirectory(folder);
            const COrvanFilePath destination = folder.CreateFilePath(name);
            // An existing link at the destination is refused, because writing through it would
            // change the file it points to.
            ok = !isLink(destination.GetFilePathString())
                && CFileManipulator::CopyFileTo(source, destination, false);
        }
        result = ok && result;
    }
    for (const auto& entry : m_directories) {
        COrvanDirectoryPath destination = target;
        destination.AddDirectoryToPath(entry.first.GetDirectoryPathString());
        const COrvanDirectoryPath source = MakeAbsolutePath(entry);
        // The same conditions as for files, but the link test comes before CreateDirectory, as the
        // whole tree would otherwise be copied to where the link leads.
        bool ok = !source.IsEmptyPath() && target.ContainsRealPath(destination)
            && !isLink(destination.GetDirectoryPathString())
            && (!entry.second.IsEmptyPath() || IsInsideRoot(source));
        if (ok) {
            CDirectoryManipulator::CreateDirectory(destination);
            ok = SUCCEEDED(CDirectoryManipulator::RecursivelyCopyDirectory(source, destination, false));
        }
        result = ok && result;
    }
    return result;
}

// Copies first and deletes last, so the old files are still there if copying or the check of the
// new place fails. In both cases the list ends up with its old root and sources, though copies
// already made stay in the target.
bool FileList::MoveToLocation(const COrvanDirectoryPath& target, bool removeOld)
{
    const FileList kept(*this);
    if (!CopyToLocation(target))
        return false;

    m_root = target;
    // With their sources emptied, the entries are looked up by key below the new root, which is
    // what Verify then checks.
    for (auto& entry : m_files)
        entry.second.Empty();
    for (auto& entry : m_directories)
        entry.second.Empty();

    if (Verify()) {
        if (removeOld) {
            // The saved list still has the old root and sources, so Uninstall works on the old
            // places. Sources outside the old root are refused there and stay, and its result does
            // not affect the move.
            FileList old(kept);
            old.Uninstall();
        }
        return true;
    }
    *this = kept;
    return false;
}

// Removes places from disk but keeps the entries in the list. An entry with an absolute source is
// deleted at that source, and only if CanDeleteInsideRoot accepts it; otherwise it stays and the
// result is false.
bool FileList::Uninstall()
{
    bool result = true;
    for (const auto& entry : m_files) {
        const COrvanFilePath place = MakeAbsolutePath(entry);
        const bool ok = CanDeleteInsideRoot(place.GetFilePathString()) && CFileManipulator::DeleteFile(place);
        result = ok && result;
    }
    for (const auto& entry : m_directories) {
        const COrvanDirectoryPath place = MakeAbsolutePath(entry);
        const bool ok = CanDeleteInsideRoot(place.GetDirectoryPathString())
            && CDirectoryManipulator::RemoveDirectoryAndContents(place);
        result = ok && result;
    }
    return result;
}

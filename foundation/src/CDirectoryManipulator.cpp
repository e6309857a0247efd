#include "CDirectoryManipulator.h"

#include "CFileManipulator.h"
#include "PathSystem.h"
#include "Win32File.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A link inside a copied tree is copied as a link: following it could pull in
// (or, moved, empty) a folder outside the tree, or never end on a cycle.
bool copySymbolicLink(const CAtlStringA& source, const CAtlStringA& target)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(source, buffer.data(), buffer.size() - 1);
    if (length < 0)
        return false;
    buffer[static_cast<size_t>(length)] = '\0';
    if (pathsystem::entryExists(target) && ::unlink(target) != 0)
        return false;
    return ::symlink(buffer.data(), target) == 0;
}

bool transferEntry(const COrvanFilePath& source, const COrvanFilePath& target, bool move)
{
    const CAtlStringA nativeSource = source.GetFilePathStringA_UTF8();
    const CAtlStringA nativeTarget = target.GetFilePathStringA_UTF8();
    if (pathsystem::isSymbolicLink(nativeSource)) {
        if (move && ::rename(nativeSource, nativeTarget) == 0)
            return true;
        return copySymbolicLink(nativeSource, nativeTarget) && (!move || ::unlink(nativeSource) == 0);
    }
    // Never write through a link that sits in the target's place.
    if (pathsystem::isSymbolicLink(nativeTarget) && ::unlink(nativeTarget) != 0)
        return false;
    return move ? CFileManipulator::MoveFileTo(source, target)
                : CFileManipulator::CopyFileTo(source, target, false);
}

} // namespace

bool CDirectoryManipulator::CreateDirectory(const COrvanDirectoryPath& path)
{
    if (path.DirectoryExists())
        return true;
    COrvanDirectoryPath parent = path;
    if (parent.RemoveLastSubdirectoryFromPath())
        CreateDirectory(parent);
    return ::CreateDirectory(path.GetDirectoryPathString(), nullptr);
}

bool CDirectoryManipulator::RemoveDirectory(const COrvanDirectoryPath& path)
{
    if (!path.DirectoryExists())
        return true;
    return ::RemoveDirectory(path.GetDirectoryPathString());
}

bool CDirectoryManipulator::RemoveFilesFromDirectory(
    const COrvanDirectoryPath& directory, const CAtlString& pattern)
{
    CAtlArray<COrvanFilePath> files;
    directory.FindFilesInDirectory(pattern, files);
    bool removed = true;
    for (size_t i = 0; i < files.GetCount(); ++i) {
        if (!CFileManipulator::DeleteFile(files[i]))
            removed = false;
    }
    return removed;
}

bool CDirectoryManipulator::RemoveAllFilesAndSubDirectories(const COrvanDirectoryPath& directory)
{
    CAtlArray<COrvanDirectoryPath> subdirectories;
    directory.ListSubDirectories(L"*", subdirectories, true);
    bool removed = true;
    for (size_t i = 0; i < subdirectories.GetCount(); ++i) {
        if (!RemoveAllFilesAndSubDirectories(subdirectories[i]))
            removed = false;
        if (!RemoveDirectory(subdirectories[i]))
            removed = false;
    }
    if (!RemoveFilesFromDirectory(directory, L"*"))
        removed = false;
    return removed;
}

bool CDirectoryManipulator::RemoveDirectoryAndContents(const COrvanDirectoryPath& directory)
{
    // A link in the folder's place goes by itself; its target is not emptied.
    const CAtlStringA native = MakeUTF8StringFromUnicodeString(directory.GetDirectoryPathString());
    if (pathsystem::isSymbolicLink(native))
        return ::unlink(native) == 0;
    RemoveAllFilesAndSubDirectories(directory);
    return RemoveDirectory(directory);
}

HRESULT CDirectoryManipulator::RecursivelyCopyDirectory(
    const COrvanDirectoryPath& source, const COrvanDirectoryPath& target, bool move)
{
    if (source.IsEmptyPath() || target.IsEmptyPath())
        return E_INVALIDARG;
    if (!source.DirectoryExists())
        return E_FAIL;
    // A target inside the source would be copied into itself without end.
    if (target.IsSubdirectoryOf(source) && !target.IsEqualPath(source))
        return E_INVALIDARG;

    CreateDirectory(target);
    bool failed = false;

    CAtlArray<COrvanFilePath> files;
    source.FindFilesInDirectory(L"*", files);
    for (size_t i = 0; i < files.GetCount(); ++i) {
        if (!transferEntry(files[i], target.CreateFilePath(files[i].GetFileName()), move))
            failed = true;
    }

    CAtlArray<COrvanDirectoryPath> subdirectories;
    source.ListSubDirectories(L"*", subdirectories, false);
    for (size_t i = 0; i < subdirectories.GetCount(); ++i) {
        COrvanDirectoryPath targetSubdirectory = target;
        targetSubdirectory.AddDirectoryToPath(subdirectories[i].GetLastDirectoryName());
        CreateDirectory(targetSubdirectory);
        // Never descend into a link that sits in the target's place.
        if (pathsystem::isSymbolicLink(
                MakeUTF8StringFromUnicodeString(targetSubdirectory.GetDirectoryPathString())))
            return E_FAIL;
        const HRESULT result = RecursivelyCopyDirectory(subdirectories[i], targetSubdirectory, move);
        if (FAILED(result))
            return result;
    }
    return failed ? E_FAIL : S_OK;
}

#include "CDirectoryManipulator.h"

#include "CFileManipulator.h"
#include "PathSystem.h"
#include "Win32File.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A descriptor closed on every way out, an allocation failing in a walk too.
class ManipulatorOwnedDescriptor {
public:
    explicit ManipulatorOwnedDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~ManipulatorOwnedDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ManipulatorOwnedDescriptor(const ManipulatorOwnedDescriptor&) = delete;
    ManipulatorOwnedDescriptor& operator=(const ManipulatorOwnedDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The names in an open folder other than "." and "..", read before anything
// is removed (removing while reading may make readdir skip entries). Takes
// the descriptor; false when the folder cannot be read.
bool readNames(int fd, std::vector<std::string>& names)
{
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    // Closed on every way out, a name that cannot be kept too.
    const std::unique_ptr<DIR, int (*)(DIR*)> closeDir(dir, ::closedir);
    errno = 0;
    while (const struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.emplace_back(name);
    }
    return errno == 0;
}

// Removes what the open folder fd holds, taking fd. Names beginning with "."
// stay unless hidden is set. Every folder is opened relative to its parent
// without following links, so nothing outside is reached, not even when a
// folder is swapped for a link during the walk; a link is removed as a link.
// Names are the bytes on disk, so every name can be removed. True when
// everything meant to go went.
bool emptyFolder(int fd, bool hidden, std::vector<FolderIdentity>& ancestors)
{
    const ManipulatorOwnedDescriptor ownDescriptor(::dup(fd));
    const int own = ownDescriptor.get();
    std::vector<std::string> names;
    bool removed = readNames(fd, names);
    if (own < 0)
        return false;
    for (const std::string& name : names) {
        if (!hidden && name[0] == '.')
            continue;
        struct stat st;
        if (::fstatat(own, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                removed = false;
            continue;
        }
        int flags = 0;
        if (S_ISDIR(st.st_mode)) {
            flags = AT_REMOVEDIR;
            const FolderIdentity identity { st.st_dev, st.st_ino };
            // A folder that is one of its own ancestors (a bind mount) would
            // never end.
            if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) {
                removed = false;
                continue;
            }
            // Grown before the folder is opened: nothing may fail between
            // the opening and the call that takes the descriptor.
            ancestors.push_back(identity);
            const int child = ::openat(own, name.c_str(), kFolderFlags);
            if (child < 0) {
                ancestors.pop_back();
                removed = false;
                continue;
            }
            if (!emptyFolder(child, hidden, ancestors))
                removed = false;
            ancestors.pop_back();
        }
        if (::unlinkat(own, name.c_str(), flags) != 0 && errno != ENOENT)
            removed = false;
    }
    return removed;
}

// Opens the named folder for a walk; -1 with errno set when that fails.
// The folder the caller names may itself be reached through links.
int openFolder(const COrvanDirectoryPath& directory, bool followLink)
{
    const CAtlStringA native = directory.GetDirectoryPathStringA_UTF8();
    if (native.IsEmpty()) {
        errno = ENOENT;
        return -1;
    }
    return ::open(native, followLink ? (kFolderFlags & ~O_NOFOLLOW) : kFolderFlags);
}

bool emptyNamedFolder(const COrvanDirectoryPath& directory, bool hidden, bool followLink)
{
    // Room made before the folder is opened: nothing may fail between the
    // opening and the call that takes the descriptor.
    std::vector<FolderIdentity> ancestors;
    ancestors.reserve(8);
    const int fd = openFolder(directory, followLink);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    if (::fstat(fd, &st) == 0)
        ancestors.push_back({ st.st_dev, st.st_ino });
    return emptyFolder(fd, hidden, ancestors);
}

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
    struct stat st;
    if (::lstat(nativeSource, &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        if (move && ::rename(nativeSource, nativeTarget) == 0)
            return true;
        return copySymbolicLink(nativeSource, nativeTarget) && (!move || ::unlink(nativeSource) == 0);
    }
    // A FIFO, socket or device has no content to copy.
    if (!S_ISREG(st.st_mode))
        return false;
    // Never write through a link that sits in the target's place.
    if (pathsystem::isSymbolicLink(nativeTarget) && ::unlink(nativeTarget) != 0)
        return false;
    return move ? CFileManipulator::MoveFileTo(source, target)
                : CFileManipulator::CopyFileTo(source, target, false);
}

// Copies (or moves the entries of) source into target, going on after a
// failed entry at every depth; false when any entry failed.
bool copyTree(const COrvanDirectoryPath& source, const COrvanDirectoryPath& target, bool move,
    std::vector<FolderIdentity>& ancestors)
{
    CDirectoryManipulator::CreateDirectory(target);
    const CAtlStringA nativeSource = source.GetDirectoryPathStringA_UTF8();
    DIR* dir = nativeSource.IsEmpty() ? nullptr : ::opendir(nativeSource);
    if (dir == nullptr)
        return false;
    std::unique_ptr<DIR, int (*)(DIR*)> closeDir(dir, ::closedir);
    std::string entryPath(nativeSource.GetString());
    entryPath += '/';
    const size_t prefix = entryPath.size();
    std::vector<std::pair<std::string, struct stat>> entries;
    bool copied = true;
    while (const struct dirent* entry = ::readdir(dir)) {
        // Hidden names are neither copied nor moved.
        if (entry->d_name[0] == '.')
            continue;
        entryPath.replace(prefix, std::string::npos, entry->d_name);
        struct stat st;
        if (::lstat(entryPath.c_str(), &st) != 0) {
            copied = false;
            continue;
        }
        // A name with "\" cannot be held by a path (it would be another one).
        if (std::strchr(entry->d_name, '\\') != nullptr) {
            copied = false;
            continue;
        }
        entries.emplace_back(entry->d_name, st);
    }
    closeDir.reset();
    // Files first, then folders by name.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const bool aFolder = S_ISDIR(a.second.st_mode);
        const bool bFolder = S_ISDIR(b.second.st_mode);
        return aFolder != bFolder ? bFolder : aFolder && a.first < b.first;
    });

    for (const auto& [bytes, st] : entries) {
        const CAtlString name = MakePathFromFileSystemString(bytes.c_str());
        if (!S_ISDIR(st.st_mode)) {
            if (!transferEntry(source.CreateFilePath(name), target.CreateFilePath(name), move))
                copied = false;
            continue;
        }
        const FolderIdentity identity { st.st_dev, st.st_ino };
        if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) {
            copied = false; // a bind mount of its own ancestor
            continue;
        }
        COrvanDirectoryPath sourceFolder = source;
        sourceFolder.AddDirectoryToPath(name);
        COrvanDirectoryPath targetFolder = target;
        targetFolder.AddDirectoryToPath(name);
        CDirectoryManipulator::CreateDirectory(targetFolder);
        // Never descend into a link (or a file) in the target folder's place.
        struct stat placed;
        if (::lstat(targetFolder.GetDirectoryPathStringA_UTF8(), &placed) != 0 || !S_ISDIR(placed.st_mode)) {
            copied = false;
            continue;
        }
        ancestors.push_back(identity);
        if (!copyTree(sourceFolder, targetFolder, move, ancestors))
            copied = false;
        ancestors.pop_back();
    }
    return copied;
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
    const CAtlStringA nativePattern = MakeFileSystemStringFromPath(pattern);
    const int fd = openFolder(directory, true);
    if (fd < 0)
        return errno == ENOENT;
    const ManipulatorOwnedDescriptor ownDescriptor(::dup(fd));
    const int own = ownDescriptor.get();
    std::vector<std::string> names;
    bool removed = readNames(fd, names);
    if (own < 0)
        return false;
    for (const std::string& name : names) {
        if (name[0] == '.' || ::fnmatch(nativePattern, name.c_str(), 0) != 0)
            continue;
        struct stat st;
        if (::fstatat(own, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                removed = false;
            continue;
        }
        // Everything but a real folder goes; a link goes as a link.
        if (!S_ISDIR(st.st_mode) && ::unlinkat(own, name.c_str(), 0) != 0 && errno != ENOENT)
            removed = false;
    }
    return removed;
}

bool CDirectoryManipulator::RemoveAllFilesAndSubDirectories(const COrvanDirectoryPath& directory)
{
    return emptyNamedFolder(directory, false, true);
}

bool CDirectoryManipulator::RemoveDirectoryAndContents(const COrvanDirectoryPath& directory)
{
    // A link in the folder's place goes by itself; its target is not emptied.
    const CAtlStringA native = directory.GetDirectoryPathStringA_UTF8();
    if (native.IsEmpty())
        return true;
    if (pathsystem::isSymbolicLink(native))
        return ::unlink(native) == 0;
    emptyNamedFolder(directory, true, false);
    return RemoveDirectory(directory);
}

HRESULT CDirectoryManipulator::RecursivelyCopyDirectory(
    const COrvanDirectoryPath& source, const COrvanDirectoryPath& target, bool move)
{
    if (source.IsEmptyPath() || target.IsEmptyPath())
        return E_INVALIDARG;
    if (!source.DirectoryExists())
        return E_FAIL;
    // A target inside the source would be copied into itself without end,
    // also when it is reached through a link. The source itself is allowed.
    if (source.ContainsRealPath(target) && !target.ContainsRealPath(source))
        return E_INVALIDARG;

    std::vector<FolderIdentity> ancestors;
    struct stat st;
    if (::stat(source.GetDirectoryPathStringA_UTF8(), &st) == 0)
        ancestors.push_back({ st.st_dev, st.st_ino });
    return copyTree(source, target, move, ancestors) ? S_OK : E_FAIL;
}

#include "GalleryStagedCopy.h"

#include "CAtomicTemporary.h"
#include "ProcessUmask.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool stagedWriteAll(int fd, const char* data, size_t count)
{
    while (count) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        count -= size_t(written);
    }
    return true;
}

bool stagedCopyBytes(int in, int out)
{
    char buffer[128 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!stagedWriteAll(out, buffer, size_t(got)))
            return false;
    }
}

} // namespace

namespace GalleryStagedCopy {

bool Copy(const COrvanFilePath& from, const COrvanFilePath& to)
{
    if (from.IsEmptyPath() || to.IsEmptyPath())
        return false;
    const std::string source(from.GetFilePathStringA_UTF8().GetString());
    const std::string target(to.GetFilePathStringA_UTF8().GetString());
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash + 1 >= target.size())
        return false;
    const std::string folder = slash == 0 ? std::string("/") : target.substr(0, slash);
    const std::string name = target.substr(slash + 1);

    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0)
        return false;
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        ::close(in);
        return false;
    }
    // Unlike the atomic writer's, the file is opened without following a
    // link: the name is replaced, never written through.
    std::string temp;
    const int out = CAtomicTemporary::Create(folderFd, name, O_WRONLY | O_NOFOLLOW, temp);
    bool ok = out >= 0 && stagedCopyBytes(in, out);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    ::close(in);
    if (ok)
        ok = ::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) == 0;
    if (!ok && out >= 0)
        ::unlinkat(folderFd, temp.c_str(), 0);
    ::close(folderFd);
    return ok;
}

bool Move(const COrvanFilePath& from, const COrvanFilePath& to)
{
    if (from.IsEmptyPath() || to.IsEmptyPath())
        return false;
    const std::string source(from.GetFilePathStringA_UTF8().GetString());
    const std::string target(to.GetFilePathStringA_UTF8().GetString());
    // Only a plain file of this user, known by no other name. The scratch
    // folder is the caller's own (mode 0700): nothing changes it meanwhile.
    struct stat info {};
    bool own = ::lstat(source.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1
        && info.st_uid == ::geteuid();
    // What the archive said of mode and time does not come along.
    const mode_t mode = NewFileMode();
    if (own && (info.st_mode & 07777) != mode)
        own = ::chmod(source.c_str(), mode) == 0;
    const struct timespec now[2] = { { 0, UTIME_NOW }, { 0, UTIME_NOW } };
    own = own && ::utimensat(AT_FDCWD, source.c_str(), now, AT_SYMLINK_NOFOLLOW) == 0;
    if (own && ::rename(source.c_str(), target.c_str()) == 0)
        return true;
    return Copy(from, to);
}

bool MayMoveInto(const COrvanDirectoryPath& folder)
{
    const CAtlStringA path = folder.GetDirectoryPathStringA_UTF8();
    struct stat info {};
    if (path.IsEmpty() || ::stat(path.GetString(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & S_ISGID))
        return false;
    const ssize_t acl = ::getxattr(path.GetString(), "system.posix_acl_default", nullptr, 0);
    return acl < 0 && (errno == ENODATA || errno == ENOTSUP);
}

void SyncFileSystem(const COrvanDirectoryPath& folder)
{
    if (folder.IsEmptyPath())
        return;
    const int fd = ::open(folder.GetDirectoryPathStringA_UTF8().GetString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

} // namespace GalleryStagedCopy

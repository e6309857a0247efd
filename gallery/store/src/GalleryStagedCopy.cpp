/*
 * Puts a file at its target in two steps: a copy, or the source itself renamed, first takes a
 * temporary name in the target's folder, then a rename lays it over the target. Stage, StageBytes
 * and StageMove do the first step and fill a Staged; Publish or Drop finishes with it, and Copy
 * chains the steps. Move tries a direct rename first and falls back to Copy. The reason for a
 * failure is kept per thread until TakeLastFailure collects it. Syncing is a separate call, for
 * the caller to make after its last file.
 */
#include "GalleryStagedCopy.h"

#include "CAtomicTemporary.h"
#include "ProcessUmask.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool stagedWriteAll(int fd, const char* data, size_t count)
{
    // A write may take fewer bytes than offered, so the rest is offered again: of 100 bytes with
    // 60 taken, the next round writes the last 40.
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

// Copies until read reports the end of the file. A false return can leave part of the data in out,
// so the caller must remove that file.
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

// One per thread, so parallel installs do not mix their reasons; empty means nothing has been
// noted.
thread_local std::string lastFailure;

// The folder part and the name of a target path; false for a path without
// a name.
bool stagedSplit(const std::string& target, std::string& folder, std::string& name)
{
    // "/a/b.txt" gives "/a" and "b.txt", and "/b.txt" gives "/" and "b.txt". Both "b.txt" and
    // "/a/" are refused.
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos || slash + 1 >= target.size())
        return false;
    folder = slash == 0 ? std::string("/") : target.substr(0, slash);
    name = target.substr(slash + 1);
    return true;
}

std::string stagedJoin(const std::string& folder, const std::string& name)
{
    // The root already ends in a slash; adding another would give "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Whether from is a plain file of this user, known by no other name, given
// the mode and time a new file gets: what may be renamed into place.
bool stagedMakeOwn(const std::string& source)
{
    // The scratch folder is the caller's own (mode 0700): nothing changes
    // it meanwhile.
    struct stat info { };
    // lstat so that a link is seen as itself and refused. A second hard link would share the mode
    // and time changed below, and any later change to the contents.
    bool own = ::lstat(source.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1
        && info.st_uid == ::geteuid();
    // What the archive said of mode and time does not come along.
    const mode_t mode = NewFileMode();
    if (own && (info.st_mode & 07777) != mode)
        own = ::chmod(source.c_str(), mode) == 0;
    const struct timespec now[2] = { { 0, UTIME_NOW }, { 0, UTIME_NOW } };
    return own && ::utimensat(AT_FDCWD, source.c_str(), now, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

namespace GalleryStagedCopy {

void NoteFailure(const std::string& path, int error, const char* what)
{
    // The first failure is the cause; what fails after it follows from it.
    if (!lastFailure.empty())
        return;
    // In English, as every other line of the installer's log.
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    // An error of 0 means no errno is known; the text then ends after the path.
    const char* reason = !error ? nullptr : (english ? ::strerror_l(error, english) : std::strerror(error));
    lastFailure = std::string("could not ") + what + " " + path
        + (reason ? std::string(": ") + reason : std::string());
}

void NoteRefusal(const std::string& href, const char* why)
{
    if (lastFailure.empty())
        lastFailure = "could not place " + href + ": " + why;
}

std::string TakeLastFailure()
{
    std::string taken;
    // The swap leaves the stored text empty, which lets the next failure be noted.
    taken.swap(lastFailure);
    return taken;
}

bool Stage(const COrvanFilePath& from, const COrvanFilePath& to, Staged& staged)
{
    // Cleared before anything can fail: with an empty temp, Publish refuses and Drop does nothing.
    staged = Staged();
    if (from.IsEmptyPath() || to.IsEmptyPath())
        return false;
    return StageBytes(std::string(from.GetFilePathStringA_UTF8().GetString()),
        std::string(to.GetFilePathStringA_UTF8().GetString()), staged);
}

bool StageBytes(const std::string& source, const std::string& target, Staged& staged)
{
    staged = Staged();
    std::string folder;
    std::string name;
    if (!stagedSplit(target, folder, name))
        return false;

    // O_NONBLOCK keeps the open from waiting for a writer if the source is a FIFO; the fstat below
    // then turns away what is not a regular file.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0)
        return false;
    struct stat info { };
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    // The temporary file is created and, on failure, removed through this descriptor, so both
    // steps act on the same folder even if its path changes meanwhile.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        NoteFailure(target, errno);
        ::close(in);
        return false;
    }
    // Unlike the atomic writer's, the file is opened without following a
    // link: the name is replaced, never written through.
    std::string temp;
    const int out = CAtomicTemporary::Create(folderFd, name, O_WRONLY | O_NOFOLLOW, temp);
    if (out < 0) {
        NoteFailure(target, errno);
        ::close(in);
        ::close(folderFd);
        return false;
    }
    // Cleared so that a copy that stops without an error code, as when write returns 0, is not
    // noted with a stale reason.
    errno = 0;
    bool ok = stagedCopyBytes(in, out);
    int error = errno;
    // Some file systems report a failed write at close, so that counts as a failed copy too. After
    // an earlier failure the file is still closed, but the first error is kept.
    if (::close(out) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok)
        NoteFailure(target, error);
    ::close(in);
    if (!ok)
        ::unlinkat(folderFd, temp.c_str(), 0);
    ::close(folderFd);
    if (ok) {
        staged.target = target;
        staged.temp = stagedJoin(folder, temp);
    }
    return ok;
}

bool StageMove(const COrvanFilePath& from, const COrvanFilePath& to, Staged& staged)
{
    staged = Staged();
    if (from.IsEmptyPath() || to.IsEmptyPath())
        return false;
    const std::string source(from.GetFilePathStringA_UTF8().GetString());
    const std::string target(to.GetFilePathStringA_UTF8().GetString());
    std::string folder;
    std::string name;
    if (!stagedSplit(target, folder, name))
        return false;
    if (stagedMakeOwn(source)) {
        // A name of the temporary kind is taken first, then the file is
        // renamed over it.
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string temp;
        // Creating the file reserves a name that nothing else holds; the rename then replaces this
        // empty file with the source.
        const int reserved
            = folderFd >= 0 ? CAtomicTemporary::Create(folderFd, name, O_WRONLY | O_NOFOLLOW, temp) : -1;
        if (reserved >= 0)
            ::close(reserved);
        const bool moved = reserved >= 0 && ::renameat(AT_FDCWD, source.c_str(), folderFd, temp.c_str()) == 0;
        // The reserved empty file must go before the fallback below stages a copy under a
        // temporary name of its own.
        if (reserved >= 0 && !moved)
            ::unlinkat(folderFd, temp.c_str(), 0);
        if (folderFd >= 0)
            ::close(folderFd);
        if (moved) {
            staged.target = target;
            staged.temp = stagedJoin(folder, temp);
            return true;
        }
    }
    // Reached when the source is not fit to be moved or the rename fails, for instance with EXDEV
    // across file systems. The source is still at its old name then.
    return Stage(from, to, staged);
}

bool Publish(const Staged& staged)
{
    if (staged.temp.empty())
        return false;
    // Both names are in one folder, so the rename swaps the target in one step. On failure the
    // temporary file stays, and the caller has to Drop it.
    if (::rename(staged.temp.c_str(), staged.target.c_str()) == 0)
        return true;
    NoteFailure(staged.target, errno);
    return false;
}

void Drop(const Staged& staged)
{
    if (!staged.temp.empty())
        ::unlink(staged.temp.c_str());
}

bool Copy(const COrvanFilePath& from, const COrvanFilePath& to)
{
    Staged staged;
    if (!Stage(from, to, staged))
        return false;
    if (Publish(staged))
        return true;
    Drop(staged);
    return false;
}

bool Move(const COrvanFilePath& from, const COrvanFilePath& to)
{
    if (from.IsEmptyPath() || to.IsEmptyPath())
        return false;
    const std::string source(from.GetFilePathStringA_UTF8().GetString());
    const std::string target(to.GetFilePathStringA_UTF8().GetString());
    // A failed rename is not noted here, since the copy may still succeed; if that fails as well,
    // it notes its own reason.
    if (stagedMakeOwn(source) && ::rename(source.c_str(), target.c_str()) == 0)
        return true;
    return Copy(from, to);
}

bool MayMoveInto(const COrvanDirectoryPath& folder)
{
    const CAtlStringA path = folder.GetDirectoryPathStringA_UTF8();
    struct stat info { };
    if (path.IsEmpty() || ::stat(path.GetString(), &info) != 0 || !S_ISDIR(info.st_mode)
        || (info.st_mode & S_ISGID))
        return false;
    // A size of 0 asks just for the attribute's length. ENODATA means the folder has no default
    // ACL and ENOTSUP that there are no such attributes here; any other error counts as no, which
    // is the cautious answer.
    const ssize_t acl = ::getxattr(path.GetString(), "system.posix_acl_default", nullptr, 0);
    return acl < 0 && (errno == ENODATA || errno == ENOTSUP);
}

void SyncFileSystem(const COrvanDirectoryPath& folder)
{
    if (!folder.IsEmptyPath())
        SyncFileSystemAt(std::string(folder.GetDirectoryPathStringA_UTF8().GetString()));
}

void SyncFileSystemAt(const std::string& folder)
{
    if (folder.empty())
        return;
    // syncfs takes any descriptor on the file system, so the folder's own will do. The flush is
    // best effort: no result reaches the caller.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

} // namespace GalleryStagedCopy

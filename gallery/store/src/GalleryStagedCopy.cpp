#include "GalleryStagedCopy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room left in a 255-byte name for the dot, the number and ".tmp".
constexpr size_t StagedStemLimit = 200;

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
    static thread_local std::mt19937 random { std::random_device {}() };
    const std::string stem = "." + name.substr(0, StagedStemLimit);
    std::string temp;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        char number[16];
        std::snprintf(number, sizeof number, ".%08x", unsigned(random()));
        temp = stem + number + ".tmp";
        out = ::openat(folderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    bool ok = out >= 0;
    // Locked while written: a clean-up running meanwhile leaves it alone.
    if (ok)
        ok = ::flock(out, LOCK_EX | LOCK_NB) == 0 && stagedCopyBytes(in, out);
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

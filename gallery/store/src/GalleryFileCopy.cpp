/*
 * Copies a file's bytes into a new temporary file in the target's folder, then gives that file the
 * target's name in one step. Copy opens the source, the folder and the temporary in turn, and
 * copyBytes fills the last. The folder descriptor is held throughout, so creating, renaming and
 * removing act on the same directory even if its path changes meanwhile.
 */
#include "GalleryFileCopy.h"

#include "COrvanDirectoryPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    bool close()
    {
        // The field is cleared first so the destructor cannot close the number again, when another
        // open may have reused it.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool copyBytes(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take fewer bytes than asked: with 65536 read and 40000 written, the next turn
        // writes the remaining 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
    }
}

// A new file of our own in the folder: O_EXCL and O_NOFOLLOW, so nothing
// that was there, a link least of all, is ever opened.
int createTemporary(int folder, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        char candidate[48];
        std::snprintf(candidate, sizeof candidate, ".gallery-copy-%d-%08x", static_cast<int>(::getpid()),
            static_cast<unsigned>(std::rand()));
        const int fd
            = ::openat(folder, candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// True when the temporary name is gone (renamed).
bool placeWithoutReplacing(int folder, const std::string& from, const std::string& to, bool& placed)
{
    placed = false;
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
        placed = true;
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails just as surely on
    // anything already at the name; the temporary name then stays to go.
    placed = ::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0;
    return false;
}

} // namespace

bool GalleryFileCopy::Copy(const COrvanFilePath& source, const COrvanFilePath& target, bool overwrite)
{
    const std::string full = target.GetFilePathStringA_UTF8().GetString();
    // Without a slash, npos + 1 wraps to 0 and the whole text is the name; "/a/b/" gives an empty
    // name, refused below.
    const std::string name = full.substr(full.rfind('/') + 1);
    if (source.IsEmptyPath() || target.IsEmptyPath() || name.empty() || name == "." || name == "..")
        return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; fstat then refuses what
    // is not a regular file.
    Fd in(::open(source.GetFilePathStringA_UTF8().GetString(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!in.valid() || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    Fd folder(::open(target.GetDirectoryPath().GetDirectoryPathStringA_UTF8().GetString(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return false;

    std::string temporary;
    Fd out(createTemporary(folder.get(), temporary));
    if (!out.valid())
        return false;
    // fsync comes before the rename, so the target's name is not given to bytes still unwritten on
    // disk.
    bool ok = copyBytes(in.get(), out.get()) && ::fsync(out.get()) == 0;
    // close stands first so that it runs after a failed copy too; its own error also stops the
    // placing.
    ok = out.close() && ok;
    bool placed = false;
    bool renamed = false;
    if (ok && overwrite)
        placed = renamed = ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0;
    else if (ok)
        renamed = placeWithoutReplacing(folder.get(), temporary, name, placed);
    // After the hard-link path placed is true but renamed is false: the data keeps the target name
    // and only the temporary one goes.
    if (!renamed)
        ::unlinkat(folder.get(), temporary.c_str(), 0);
    return placed;
}

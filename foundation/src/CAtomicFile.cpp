#include "CAtomicFile.h"

#include "CAtomicTemporary.h"
#include "FileAge.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> g_syncedByDefault { true };

// Links followed at most, as the kernel does before it gives ELOOP.
constexpr int kMaxLinkDepth = 40;
// Room left in a 255-byte name for the backup's device and inode numbers.
constexpr size_t kMaxTempStem = 200;

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Follows a chain of this user's links to the name that is finally written,
// so that a link stays a link and a dangling one gets its file created where
// it points. A link of another user is where the chain ends: in a folder
// others may write, it may have been planted to make this process (root)
// write a file of its choosing, so the link itself is replaced.
bool followLinks(std::string& path)
{
    const uid_t user = ::geteuid();
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != user)
            return true;
        std::vector<char> text(PATH_MAX);
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<size_t>(length) >= text.size())
            return false;
        const std::string link(text.data(), static_cast<size_t>(length));
        path = link[0] == '/' ? link : folderOf(path) + "/" + link;
    }
    return false;
}

bool writeAllAt(int fd, const char* data, size_t count, off_t offset)
{
    while (count) {
        const ssize_t written = ::pwrite(fd, data, count, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        count -= static_cast<size_t>(written);
        offset += written;
    }
    return true;
}

// Removes the left temporary files of the target called name inside the
// folder, sparing keep (the caller's own).
int removeStaleTemporaries(
    int folderFd, const std::string& name, const std::string& keep, long long olderThan)
{
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return 0;
    DIR* folder = ::fdopendir(listFd);
    if (!folder) {
        ::close(listFd);
        return 0;
    }
    // Closed on every way out, an allocation failing in the walk too.
    const std::unique_ptr<DIR, int (*)(DIR*)> closeFolder(folder, ::closedir);
    const std::string stem = name.empty() ? std::string() : CAtomicTemporary::Stem(name);
    const uid_t user = ::geteuid();
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string candidate = entry->d_name;
        if (candidate == keep || !CAtomicTemporary::IsTemporaryName(candidate, stem))
            continue;
        struct stat st;
        if (::fstatat(folderFd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != user || FileAgeSeconds(st.st_mtime, now) < olderThan)
            continue;
        // A writer that is still at work holds the lock on its file; the
        // kernel drops it when the writer dies, however it dies.
        const int fd = ::openat(
            folderFd, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(folderFd, candidate.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

// "$XDG_STATE_HOME/orvan/save-backups" (XDG_STATE_HOME only when absolute,
// else "$HOME/.local/state"), made with mode 0700 and owned by this user;
// empty when it cannot be had.
std::string backupFolder()
{
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return {};
        base = std::string(home) + "/.local/state";
    }
    std::string path;
    for (const std::string& part : { base, std::string("orvan"), std::string("save-backups") }) {
        path = path.empty() ? part : path + "/" + part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (own && (st.st_mode & 077) != 0)
        own = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return own ? path : std::string();
}

// What every backup of one file starts with: its name (no slash can be in
// it) and the device and inode that tell it from same-named files.
std::string backupStem(const std::string& name, const struct stat& st)
{
    return name.substr(0, kMaxTempStem) + "." + std::to_string(static_cast<unsigned long long>(st.st_dev))
        + "-" + std::to_string(static_cast<unsigned long long>(st.st_ino)) + ".";
}

// Backups an interrupted in-place save of the same file left behind: they
// hold its bytes from before that save, and stay for the user.
void reportLeftBackups(const std::string& folder, const std::string& stem, const std::string& target)
{
    DIR* list = ::opendir(folder.c_str());
    if (!list)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> closeList(list, ::closedir);
    while (const dirent* entry = ::readdir(list)) {
        const std::string name = entry->d_name;
        if (name.compare(0, stem.size(), stem) != 0)
            continue;
        // A copy cut short by a crash holds nothing the file does not.
        if (name.size() > stem.size() + 8 && name.compare(name.size() - 8, 8, ".partial") == 0)
            ::unlink((folder + "/" + name).c_str());
        else if (name.size() > stem.size() + 7 && name.compare(name.size() - 7, 7, ".backup") == 0)
            std::fprintf(stderr,
                "An earlier save of %s was interrupted; the file's content from before it is kept in %s/%s\n",
                target.c_str(), folder.c_str(), name.c_str());
    }
}

bool copyAll(int from, int to, off_t length)
{
    std::vector<char> buffer(static_cast<size_t>(std::min<off_t>(std::max<off_t>(length, 1), 1 << 16)));
    off_t offset = 0;
    while (offset < length) {
        const size_t want
            = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(buffer.size()), length - offset));
        const ssize_t got = ::pread(from, buffer.data(), want, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !writeAllAt(to, buffer.data(), static_cast<size_t>(got), offset))
            return false;
        offset += got;
    }
    return true;
}

} // namespace

CAtomicFile::~CAtomicFile()
{
    Discard();
}

void CAtomicFile::SetSyncedByDefault(bool synced)
{
    g_syncedByDefault = synced;
}

bool CAtomicFile::SyncedByDefault()
{
    return g_syncedByDefault;
}

bool CAtomicFile::Open(const std::string& target)
{
    Discard();
    m_failed = false;
    m_mode = Mode::Replace;
    if (target.empty())
        return false;

    m_target = target;
    if (!followLinks(m_target))
        return false;
    struct stat st { };
    // A link still here is another user's: never looked through.
    bool exists = ::lstat(m_target.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode))
        exists = false;
    if (exists && S_ISDIR(st.st_mode))
        return false;
    if (exists && !S_ISREG(st.st_mode)) {
        m_mode = Mode::Direct;
        m_file = ::fopen(m_target.c_str(), "w+be");
        return m_file != nullptr;
    }

    const size_t slash = m_target.rfind('/');
    m_name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    if (m_name.empty())
        return false;
    // Every later step works inside this one folder, whatever happens to
    // the path that led to it.
    const std::string folder = folderOf(m_target);
    m_folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder this user may enter and write but not list still takes new
    // files; only the sync of the folder after the rename is lost.
    if (m_folderFd < 0 && errno == EACCES)
        m_folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
        return false;
    if (exists) {
        // Opening is the one true test of whether this process may write the
        // file: access() asks about the real user, and mode bits know nothing
        // of root or ACLs.
        m_targetFd = ::openat(m_folderFd, m_name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_targetFd < 0 || ::fstat(m_targetFd, &st) != 0 || !S_ISREG(st.st_mode)) {
            CloseHandles();
            return false;
        }
    }

    int fd = CAtomicTemporary::Create(m_folderFd, m_name, O_RDWR, m_temp, exists ? 0600 : m_newFileMode);
    const int error = fd < 0 ? errno : 0;

    if (fd < 0) {
        if (!exists || (error != EACCES && error != EPERM)) {
            CloseHandles();
            return false;
        }
        // The file may be written but its folder may not: stage the bytes
        // in memory and write them over the file at Commit.
        fd = ::memfd_create("mosaiq-save", MFD_CLOEXEC);
        m_file = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
        if (!m_file) {
            if (fd >= 0)
                ::close(fd);
            CloseHandles();
            return false;
        }
        m_mode = Mode::InPlace;
        return true;
    }

    // Held by the object at once: from here on whatever fails, an
    // allocation too, leaves the destructor to close and remove it.
    m_file = ::fdopen(fd, "w+b");
    if (!m_file) {
        ::close(fd);
        Discard();
        return false;
    }

    // The lock Create took is held until the file is closed: the mark of a
    // save still at work, which no clean-up of left temporary files touches.
    if (m_removesStale)
        removeStaleTemporaries(m_folderFd, m_name, m_temp, StaleTemporaryAge.count());

    if (exists) {
        // Keep the owner and group of the file being replaced where the
        // process may (root replacing a user's file). A user replacing a
        // colleague's file in a shared folder cannot keep the owner, but
        // keeps the group when a member of it. Before fchmod: chown clears
        // set-id bits.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            if (::fchown(fd, st.st_uid, st.st_gid) != 0
                && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
                // Neither: the new file keeps this user's group.
            }
        }
        ::fchmod(fd, st.st_mode & 07777);
    }
    return true;
}

bool CAtomicFile::Write(const void* data, size_t count)
{
    if (!m_file) {
        m_failed = true;
        return false;
    }
    if (count == 0)
        return true;
    if (std::fwrite(data, 1, count, m_file) != count) {
        m_failed = true;
        return false;
    }
    return true;
}

bool CAtomicFile::Commit()
{
    if (!m_file)
        return false;
    bool ok = !m_failed && !std::ferror(m_file) && std::fflush(m_file) == 0;
    switch (m_mode) {
    case Mode::Direct:
        ok = (std::fclose(m_file) == 0) && ok;
        m_file = nullptr;
        break;
    case Mode::InPlace:
        ok = ok && CommitInPlace();
        std::fclose(m_file);
        m_file = nullptr;
        break;
    case Mode::Replace:
        ok = ok && (!m_synced || ::fsync(::fileno(m_file)) == 0);
        if (ok && ::renameat(m_folderFd, m_temp.c_str(), m_folderFd, m_name.c_str()) == 0) {
            m_temp.clear();
            if (m_synced)
                ::fsync(m_folderFd);
        } else if (ok) {
            // In a sticky folder only a file's owner may replace it: a
            // colleague's file that may be written is written in place.
            ok = (errno == EPERM || errno == EACCES) && m_targetFd >= 0 && CommitInPlace();
        }
        // Synced already: closing cannot lose what was written.
        std::fclose(m_file);
        m_file = nullptr;
        break;
    }
    Discard();
    if (!ok)
        m_failed = true;
    return ok;
}

// Writes the staged (or temporary) bytes over the existing file. Room for
// the new length is claimed first, so that a full disk or a size limit shows
// before any old byte changes; after that only an I/O error can leave the
// file half written.
bool CAtomicFile::CommitInPlace()
{
    const int source = ::fileno(m_file);
    struct stat staged;
    struct stat current;
    if (::fstat(source, &staged) != 0 || ::fstat(m_targetFd, &current) != 0)
        return false;
    // A crash while the file is written over would leave old and new bytes
    // mixed: the old ones go to a private backup first, synced, and stay
    // there until the new ones are.
    std::string backup;
    if (!BackUpBeforeInPlace(current, backup))
        return false;
    bool touched = false;
    const bool written = WriteInPlace(source, staged, current, touched);
    if (written || !touched) {
        ::unlink(backup.c_str());
    } else {
        std::fprintf(stderr, "Saving %s failed part way; the file's content from before is kept in %s\n",
            m_target.c_str(), backup.c_str());
    }
    return written;
}

// The old bytes of the target into a new backup file, synced; false, with
// the target untouched, when no backup can be made (an unreadable file, no
// state folder), since writing over the file would then risk them.
bool CAtomicFile::BackUpBeforeInPlace(const struct stat& current, std::string& backup)
{
    const std::string folder = backupFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "Not saving %s in place: no private folder for a backup of its content\n",
            m_target.c_str());
        return false;
    }
    const std::string stem = backupStem(m_name, current);
    reportLeftBackups(folder, stem, m_target);
    const int reader = ::openat(m_folderFd, m_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat readable;
    if (reader < 0 || ::fstat(reader, &readable) != 0 || readable.st_dev != current.st_dev
        || readable.st_ino != current.st_ino) {
        if (reader >= 0)
            ::close(reader);
        std::fprintf(
            stderr, "Not saving %s in place: its content cannot be read for a backup\n", m_target.c_str());
        return false;
    }
    static thread_local std::mt19937 random { std::random_device {}() };
    // Written under a ".partial" name and renamed once whole and synced, so
    // that a ".backup" always holds the complete old content.
    std::string partial;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, "%lld-%08x", static_cast<long long>(std::time(nullptr)),
            static_cast<unsigned>(random()));
        backup = folder + "/" + stem + suffix + ".backup";
        partial = folder + "/" + stem + suffix + ".partial";
        fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    bool ok = fd >= 0 && copyAll(reader, fd, current.st_size) && ::fsync(fd) == 0;
    ::close(reader);
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(partial.c_str(), backup.c_str()) == 0;
    if (ok) {
        // The backup's name must be on disk before any old byte changes.
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = folderFd >= 0 && ::fsync(folderFd) == 0;
        if (folderFd >= 0)
            ::close(folderFd);
    }
    if (!ok) {
        if (fd >= 0) {
            ::unlink(partial.c_str());
            ::unlink(backup.c_str());
        }
        std::fprintf(stderr, "Not saving %s in place: its backup could not be written\n", m_target.c_str());
    }
    return ok;
}

bool CAtomicFile::WriteInPlace(
    int source, const struct stat& staged, const struct stat& current, bool& touched)
{
    const off_t length = staged.st_size;
    if (length > current.st_size) {
        const int error = ::posix_fallocate(m_targetFd, 0, length);
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
            if (::ftruncate(m_targetFd, current.st_size) != 0) {
                // The old bytes are whole; only the length may have grown.
            }
            return false;
        }
    }
    std::vector<char> buffer(static_cast<size_t>(std::min<off_t>(length, 1 << 16)) + 1);
    off_t offset = 0;
    while (offset < length) {
        const size_t want
            = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(buffer.size()), length - offset));
        const ssize_t got = ::pread(source, buffer.data(), want, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        touched = true;
        if (!writeAllAt(m_targetFd, buffer.data(), static_cast<size_t>(got), offset))
            return false;
        offset += got;
    }
    touched = true;
    return ::ftruncate(m_targetFd, length) == 0 && ::fsync(m_targetFd) == 0;
}

void CAtomicFile::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty() && m_folderFd >= 0)
        ::unlinkat(m_folderFd, m_temp.c_str(), 0);
    m_temp.clear();
    CloseHandles();
}

int CAtomicFile::RemoveStaleTemporaryFiles(const std::string& target, std::chrono::seconds olderThan)
{
    std::string path = target;
    if (path.empty() || !followLinks(path))
        return 0;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return 0;
    const int folderFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    const int removed = removeStaleTemporaries(folderFd, name, std::string(), olderThan.count());
    ::close(folderFd);
    return removed;
}

int CAtomicFile::RemoveStaleTemporaryFilesIn(const std::string& folder, std::chrono::seconds olderThan)
{
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    const int removed = removeStaleTemporaries(folderFd, std::string(), std::string(), olderThan.count());
    ::close(folderFd);
    return removed;
}

void CAtomicFile::CloseHandles()
{
    if (m_targetFd >= 0)
        ::close(m_targetFd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    m_targetFd = -1;
    m_folderFd = -1;
}

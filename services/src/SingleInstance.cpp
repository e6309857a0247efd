#include "SingleInstance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A folder only this user can write: owned by the user, no write for group
// or others, not a link.
bool isPrivateFolder(const std::string& folder)
{
    struct stat info { };
    return !folder.empty() && folder[0] == '/' && ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && !(info.st_mode & (S_IWGRP | S_IWOTH));
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Made when missing (0700), one level at a time below an existing folder.
bool singleInstanceMakePrivateFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(folder);
}

std::string lockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && isPrivateFolder(runtime))
        return runtime;
    std::string state;
    const char* xdgState = std::getenv("XDG_STATE_HOME");
    if (xdgState && *xdgState == '/') {
        state = xdgState;
    } else {
        const std::string home = homeFolder();
        if (home.empty())
            return std::string();
        ::mkdir((home + "/.local").c_str(), 0700);
        state = home + "/.local/state";
    }
    ::mkdir(state.c_str(), 0700);
    const std::string folder = state + "/mosaiq";
    return singleInstanceMakePrivateFolder(folder) ? folder : std::string();
}

// 64-bit FNV-1a: the lock file's name stands for the program's path.
uint64_t pathHash(const char* text)
{
    uint64_t hash = 1469598103934665603ull;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        hash ^= *c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string SingleInstance::LockFilePath(const CAtlStringA& path, char id)
{
    struct stat info { };
    if (path.IsEmpty() || ::stat(path.GetString(), &info) != 0)
        return std::string();
    const std::string folder = lockFolder();
    if (folder.empty())
        return std::string();
    char name[64];
    std::snprintf(name, sizeof name, "/mosaiq-%016llx-%02x.lock",
        static_cast<unsigned long long>(pathHash(path.GetString())),
        static_cast<unsigned>(static_cast<unsigned char>(id)));
    return folder + name;
}

SingleInstance::SingleInstance(const CAtlStringA& path, char id)
{
    const std::string file = LockFilePath(path, id);
    if (file.empty())
        return;
    // A holder that ends removes the file; one that opened it just before
    // would lock a name no longer there, so the lock counts only while the
    // name still leads to the locked file.
    for (int attempt = 0; attempt < 8 && !m_held; ++attempt) {
        m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        struct stat info { };
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        // Kept private whatever the umask made of it.
        if ((info.st_mode & 0777) != 0600)
            ::fchmod(m_fd, 0600);
        int rc;
        do {
            rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        struct stat named { };
        if (rc == 0 && ::lstat(file.c_str(), &named) == 0 && named.st_dev == info.st_dev
            && named.st_ino == info.st_ino) {
            m_held = true;
            m_file = file;
            break;
        }
        ::close(m_fd);
        m_fd = -1;
        if (rc != 0)
            return;
    }
}

SingleInstance::~SingleInstance()
{
    // Removed while still locked: nothing of the guard outlives the run.
    if (m_held)
        ::unlink(m_file.c_str());
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SingleInstance::LockSemaphore(int semaphoreSetId)
{
    if (::semctl(semaphoreSetId, 0, SETVAL, 0) == -1)
        return false;
    sembuf op = {};
    op.sem_num = 0;
    op.sem_op = 1;
    op.sem_flg = SEM_UNDO;
    return ::semop(semaphoreSetId, &op, 1) == 0;
}

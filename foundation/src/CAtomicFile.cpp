#include "CAtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

CAtomicFile::~CAtomicFile()
{
    Discard();
}

bool CAtomicFile::Open(const std::string& target)
{
    Discard();
    m_failed = false;
    m_direct = false;
    if (target.empty())
        return false;

    m_target = target;
    struct stat st { };
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode))
            return false;
        if (!S_ISREG(st.st_mode)) {
            m_direct = true;
            m_file = ::fopen(target.c_str(), "w+b");
            return m_file != nullptr;
        }
        if (::access(target.c_str(), W_OK) != 0)
            return false;
        // Replace the file a link points to, not the link.
        struct stat lst;
        if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            char resolved[PATH_MAX];
            if (::realpath(target.c_str(), resolved))
                m_target = resolved;
        }
    }

    const size_t slash = m_target.rfind('/');
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    const std::string folder = folderOf(m_target);
    static thread_local std::mt19937 random { std::random_device {}() };
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        std::string candidate = folder + "/." + name + suffix + ".tmp";
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (exists) {
            // Keep the owner and group of the file being replaced, where the
            // process may (root replacing a user's file); others get EPERM
            // and keep their own. Before fchmod: chown clears set-id bits.
            if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
                const int kept = ::fchown(fd, st.st_uid, st.st_gid);
                (void)kept;
            }
            // Keep the permissions of the file being replaced.
            ::fchmod(fd, st.st_mode & 07777);
        }
        m_file = ::fdopen(fd, "w+b");
        if (!m_file) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return false;
        }
        m_temp = candidate;
        return true;
    }
    return false;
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
    if (ok && !m_direct)
        ok = ::fsync(::fileno(m_file)) == 0;
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    if (m_direct) {
        m_failed = m_failed || !ok;
        return ok;
    }
    if (ok)
        ok = ::rename(m_temp.c_str(), m_target.c_str()) == 0;
    if (!ok) {
        ::unlink(m_temp.c_str());
        m_failed = true;
    } else {
        syncFolder(folderOf(m_target));
    }
    m_temp.clear();
    return ok;
}

void CAtomicFile::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

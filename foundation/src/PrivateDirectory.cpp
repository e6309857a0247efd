#include "PrivateDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Opening without following a link and checking the open descriptor leaves no
// window in which the folder can be swapped for a link.
bool makeSafe(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool safe = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (safe && (st.st_mode & 07777) != 0700)
        safe = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return safe;
}

std::mutex g_fallbackMutex;
std::map<std::string, std::string> g_fallbacks;

std::mutex g_systemTemporaryMutex;
std::string g_systemTemporary = "/tmp";

// The login name of the real user; the user number when there is no entry
// (containers).
std::string loginName()
{
    struct passwd record;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &record, buffer, sizeof buffer, &found) == 0 && found && found->pw_name) {
        const std::string name(found->pw_name);
        // Becomes one folder name: never "", ".", ".." or a path.
        if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos)
            return name;
    }
    return std::to_string(::getuid());
}

// An absolute folder name without trailing "/"; empty for anything else and
// for the root itself, which is no place for a per-user folder.
std::string usableBase(const char* text)
{
    if (text == nullptr || text[0] != '/')
        return std::string();
    std::string base(text);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

std::string EnsurePrivateDirectory(const std::string& wanted)
{
    if (wanted.empty())
        return std::string();
    {
        std::lock_guard<std::mutex> lock(g_fallbackMutex);
        const auto it = g_fallbacks.find(wanted);
        if (it != g_fallbacks.end()) {
            if (makeSafe(it->second))
                return it->second;
            g_fallbacks.erase(it);
        }
    }

    if (::mkdir(wanted.c_str(), 0700) == 0 || errno == EEXIST) {
        if (makeSafe(wanted))
            return wanted;
    }

    std::string pattern = wanted + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        return std::string();
    std::string fallback(buffer.data());
    std::lock_guard<std::mutex> lock(g_fallbackMutex);
    g_fallbacks[wanted] = fallback;
    return fallback;
}

std::string PrivateTemporaryDirectory()
{
    std::string system;
    {
        std::lock_guard<std::mutex> lock(g_systemTemporaryMutex);
        system = g_systemTemporary;
    }
    const std::string login = loginName();
    for (const std::string& base : { usableBase(std::getenv("TMPDIR")), usableBase(system.c_str()) }) {
        if (base.empty())
            continue;
        const std::string folder = EnsurePrivateDirectory(base + "/" + login);
        if (!folder.empty())
            return folder;
    }
    return std::string();
}

void SetSystemTemporaryDirectory(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_systemTemporaryMutex);
    g_systemTemporary = folder.empty() ? std::string("/tmp") : folder;
}

#include "PrivateDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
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

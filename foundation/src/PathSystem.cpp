#include "PathSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pathsystem {

namespace {

const int kMaxLinks = 40; // as the kernel's own limit

// Appends the components of text to the front of parts, keeping their order.
void prependComponents(const std::string& text, std::deque<std::string>& parts)
{
    std::vector<std::string> split;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t slash = text.find('/', start);
        const size_t end = slash == std::string::npos ? text.size() : slash;
        if (end > start)
            split.push_back(text.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    parts.insert(parts.begin(), split.begin(), split.end());
}

bool readLink(const std::string& path, std::string& target)
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return false;
    target.assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

// The common case, answered without resolving either path: path is the
// directory's own absolute text followed by plain names (none empty, "."
// or ".."), none of which is a link, every one but a missing rest a folder
// where more follow. Such a path lies below the directory wherever the
// directory really is, so only those names are looked up. Anything else
// (a link, an error, another spelling) is left to the full resolution.
bool plainNamesBelow(const std::string& directory, const std::string& path)
{
    if (directory.empty() || directory[0] != '/')
        return false;
    size_t length = directory.size();
    while (length > 1 && directory[length - 1] == '/')
        --length;
    const size_t start = length == 1 ? 1 : length + 1;
    if (path.size() <= start || path.compare(0, length, directory, 0, length) != 0
        || (length > 1 && path[length] != '/'))
        return false;
    std::vector<size_t> ends;
    for (size_t at = start; at <= path.size();) {
        const size_t slash = path.find('/', at);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        const size_t size = end - at;
        if (size == 0 || (size == 1 && path[at] == '.')
            || (size == 2 && path[at] == '.' && path[at + 1] == '.'))
            return false;
        ends.push_back(end);
        at = end + 1;
    }
    for (size_t i = 0; i < ends.size(); ++i) {
        const std::string prefix = path.substr(0, ends[i]);
        struct stat st;
        if (::lstat(prefix.c_str(), &st) != 0)
            return errno == ENOENT; // the rest is not there yet: taken as it reads
        if (S_ISLNK(st.st_mode) || (i + 1 < ends.size() && !S_ISDIR(st.st_mode)))
            return false;
    }
    return true;
}

} // namespace

bool entryExists(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}

bool isSymbolicLink(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

bool resolveRealPath(const std::string& path, std::string& resolved)
{
    if (path.empty())
        return false;
    // resolved holds "" for the root, else "/a/b" without a trailing "/".
    std::string current;
    if (path[0] != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (cwd == nullptr)
            return false;
        current = cwd;
        std::free(cwd);
        if (current == "/")
            current.clear();
    }
    std::deque<std::string> parts;
    prependComponents(path, parts);
    int links = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            // current is a real folder or a missing name, never a link, so
            // its text parent is its real parent.
            const size_t slash = current.rfind('/');
            current.erase(slash == std::string::npos ? 0 : slash);
            continue;
        }
        const std::string next = current + "/" + part;
        struct stat st;
        if (::lstat(next.c_str(), &st) != 0) {
            // A missing name is taken as it stands; every later component is
            // still looked up, as a creator of the missing one would find it.
            if (errno != ENOENT)
                return false;
        } else if (S_ISLNK(st.st_mode)) {
            std::string target;
            if (++links > kMaxLinks || !readLink(next, target))
                return false;
            if (target[0] == '/')
                current.clear();
            prependComponents(target, parts);
            continue;
        } else if (!S_ISDIR(st.st_mode) && !parts.empty()) {
            return false; // the kernel would refuse it: not a folder
        }
        current = next;
    }
    resolved = current.empty() ? std::string("/") : current;
    return true;
}

bool realPathContains(const std::string& directory, const std::string& path)
{
    if (plainNamesBelow(directory, path))
        return true;
    std::string folder;
    std::string inner;
    if (!resolveRealPath(directory, folder) || !resolveRealPath(path, inner))
        return false;
    if (folder == "/" || inner == folder
        || (inner.size() > folder.size() && inner.compare(0, folder.size(), folder) == 0
            && inner[folder.size()] == '/'))
        return true;
    // The same folder reached another way (a bind mount) has another name
    // but the same identity.
    struct stat target;
    if (::stat(folder.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
        return false;
    std::string ancestor = inner;
    for (;;) {
        struct stat st;
        if (::stat(ancestor.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
            return true;
        if (ancestor == "/")
            return false;
        const size_t slash = ancestor.rfind('/');
        ancestor.erase(slash == 0 ? 1 : slash);
    }
}

bool canCreateFileIn(const std::string& directory)
{
    if (directory.empty())
        return false;
    static std::atomic<unsigned> counter { 0 };
    const std::string stem = directory + (directory.back() == '/' ? "" : "/") + ".write-probe-"
        + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string probe = stem + std::to_string(counter++);
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

int openRegularFile(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace pathsystem

/*
 * Makes a uniquely named folder under the temporary directory and removes it with its contents
 * when the object dies, unless Release has handed it over. The process id in the name lets a later
 * process recognize folders whose maker is gone; these are swept before the first folder of a
 * given stem is made. A failed construction leaves the path empty, so callers must check for that.
 */
#include "GalleryScratchFolder.h"

#include "CDirectoryManipulator.h"
#include "PathNameFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The process id in "<stem>-<pid>-XXXXXX", or 0 when the name is not of
// that form.
pid_t ScratchFolderOwner(const char* name, const std::string& stem)
{
    // The hyphen is part of the comparison, so stem "tmp" does not match "tmpx-12-abcdef".
    if (std::string(name).compare(0, stem.size() + 1, stem + "-") != 0)
        return 0;
    const char* digits = name + stem.size() + 1;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    // For stem "tmp", "tmp-4321-Ab12Cd" gives 4321, while "tmp-4321-Ab1" gives 0 because mkdtemp
    // fills in exactly six characters.
    if (errno || end == digits || *digits == '-' || *digits == '+' || pid <= 0 || pid > 0x7fffffff
        || *end != '-' || std::string(end + 1).size() != 6)
        return 0;
    return static_cast<pid_t>(pid);
}

} // namespace

void GalleryScratchFolder::RemoveLeftovers(const std::string& temporary, const std::string& stem)
{
    DIR* dir = ::opendir(temporary.c_str());
    if (!dir)
        return;
    // Paths are gathered first and removed after closedir, so the directory does not change while
    // it is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = ScratchFolderOwner(entry->d_name, stem);
        if (owner == 0 || owner == ::getpid())
            continue;
        // Alive, or someone else's: kept.
        if (::kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = temporary + "/" + entry->d_name;
        struct stat st;
        // lstat does not follow links, so a symbolic link to a directory is left alone, as is a
        // folder of another user.
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
            stale.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : stale)
        CDirectoryManipulator::RemoveDirectoryAndContents(
            COrvanDirectoryPath(MakePathFromFileSystemString(path.c_str())));
}

GalleryScratchFolder::GalleryScratchFolder(const char* stem)
{
    const COrvanDirectoryPath temporary = COrvanDirectoryPath::GetTempDirectoryPath();
    // A hyphen in the stem would blur where the process id begins.
    if (temporary.IsEmptyPath() || !stem || !IsPlainFileName(CAtlString(stem))
        || std::string(stem).find('-') != std::string::npos)
        return;
    std::string pattern = temporary.GetDirectoryPathStringA_UTF8().GetString();
    if (pattern.empty())
        return;
    {
        static std::mutex lock;
        static std::set<std::string> swept;
        std::lock_guard<std::mutex> guard(lock);
        // The insert succeeds once per directory and stem, so the sweep runs once per process. The
        // lock is held throughout, making other threads wait for it to finish.
        if (swept.insert(pattern + '/' + stem).second)
            RemoveLeftovers(pattern, stem);
    }
    pattern += '/';
    pattern += stem;
    pattern += '-';
    pattern += std::to_string(::getpid());
    pattern += "-XXXXXX";
    // mkdtemp overwrites the X characters in place and needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()))
        m_path = COrvanDirectoryPath(MakePathFromFileSystemString(buffer.data()));
}

GalleryScratchFolder::~GalleryScratchFolder()
{
    if (!m_path.IsEmptyPath())
        CDirectoryManipulator::RemoveDirectoryAndContents(m_path);
}

// The caller now owns the folder, and the destructor finds an empty path. The name still carries
// this process id, so a sweep after this process ends may remove the folder if it stays there.
COrvanDirectoryPath GalleryScratchFolder::Release()
{
    COrvanDirectoryPath path = m_path;
    m_path.Empty();
    return path;
}

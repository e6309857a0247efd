/*
 * Creates a working folder if needed, checks that it is a real directory of this user, and holds
 * an exclusive lock on it through an open descriptor for as long as the object lives.
 */
#include "CWorkingFolderLock.h"

#include "CDirectoryManipulator.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CWorkingFolderLock::CWorkingFolderLock(const COrvanDirectoryPath& folder)
{
    const CAtlStringA native = folder.GetDirectoryPathStringA_UTF8();
    if (folder.IsEmptyPath() || native.IsEmpty())
        return;
    COrvanDirectoryPath parent = folder;
    parent.RemoveLastSubdirectoryFromPath();
    if (!parent.IsEmptyPath())
        CDirectoryManipulator::CreateDirectory(parent);
    // A folder left from an earlier run is fine; the checks below decide about it.
    if (::mkdir(native.GetString(), 0700) != 0 && errno != EEXIST)
        return;

    // Checked on the open folder, so it cannot be swapped for a link between
    // the check and the lock.
    const int fd = ::open(native.GetString(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        // Something is there but cannot be opened as a folder, for example a link.
        if (::lstat(native.GetString(), &st) == 0)
            m_state = Refused;
        return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH)) {
        ::close(fd);
        m_state = Refused;
        return;
    }
    // Does not wait: a lock held elsewhere gives Busy at once.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_state = errno == EWOULDBLOCK ? Busy : Unusable;
        ::close(fd);
        return;
    }
    // Other modes, such as 0755, are tightened once the lock is held.
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return;
    }
    m_folder = fd;
    m_state = Held;
}

CWorkingFolderLock::~CWorkingFolderLock()
{
    // Closing the descriptor releases the lock.
    if (m_folder >= 0)
        ::close(m_folder);
}

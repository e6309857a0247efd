#include "CLinuxFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool LinuxFileLockSet(int descriptor, short type)
{
    struct flock record = {};
    record.l_type = type;
    record.l_whence = SEEK_SET;
    record.l_start = 0;
    record.l_len = 0; // the whole file, also what is added later
    record.l_pid = 0; // must be 0 for description locks
    int result;
    do
        result = fcntl(descriptor, F_OFD_SETLK, &record);
    while (result == -1 && errno == EINTR);
    return result == 0;
}

} // namespace

CLinuxFileLock::~CLinuxFileLock()
{
    Close();
}

long long CLinuxFileLock::GetLength()
{
    if (m_name.IsEmpty())
        return 0;
    if (m_file.isOpen()) {
        struct stat status;
        return fstat(m_file.handle(), &status) == 0 ? (long long)status.st_size : 0;
    }
    struct stat status;
    return stat(m_name.GetString(), &status) == 0 ? (long long)status.st_size : 0;
}

bool CLinuxFileLock::Open(const COrvanFilePath& file, int /*mode*/)
{
    Close();
    const CAtlStringA path = file.GetFilePathStringA_UTF8();
    m_name = path;
    if (path.IsEmpty())
        return false;
    // Never create: a lock probe must not leave an empty file behind. A
    // FIFO must not block the open, and only regular files are lessons.
    const int descriptor = ::open(path.GetString(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return TakeDescriptor(descriptor);
}

bool CLinuxFileLock::Adopt(int descriptor, const COrvanFilePath& file)
{
    Close();
    try {
        m_name = file.GetFilePathStringA_UTF8();
    } catch (...) {
        if (descriptor >= 0)
            ::close(descriptor);
        throw;
    }
    if (descriptor < 0)
        return false;
    return TakeDescriptor(descriptor);
}

bool CLinuxFileLock::TakeDescriptor(int descriptor)
{
    // The descriptor is this object's from here, whatever fails: also an
    // allocation inside the file object, which owns it only once open.
    bool opened = false;
    try {
        opened = m_file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
    } catch (...) {
        if (!m_file.isOpen())
            ::close(descriptor);
        throw;
    }
    if (!opened) {
        ::close(descriptor);
        return false;
    }
    return LockOpenFile();
}

bool CLinuxFileLock::LockOpenFile()
{
    // No wait: a holder elsewhere answers "in use" at once instead of
    // blocking the caller for as long as it keeps the file.
    m_locked = LinuxFileLockSet(m_file.handle(), F_WRLCK);
    return m_locked;
}

void CLinuxFileLock::Close()
{
    if (!m_file.isOpen())
        return;
    if (m_locked)
        LinuxFileLockSet(m_file.handle(), F_UNLCK);
    m_locked = false;
    m_file.close();
}

long long CLinuxFileLock::Read(char* buffer, long long maxLength)
{
    return m_file.read(buffer, maxLength);
}

bool CLinuxFileLock::HoldsLockOn(const COrvanFilePath& file) const
{
    if (!m_locked || !m_file.isOpen())
        return false;
    struct stat held;
    struct stat named;
    return fstat(m_file.handle(), &held) == 0 && stat(file.GetFilePathStringA_UTF8().GetString(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

boost::shared_ptr<IFileLock> CreateFileLock()
{
    return boost::shared_ptr<IFileLock>(new CLinuxFileLock());
}

HRESULT IsFileWriteable(const CAtlString& path)
{
    const COrvanFilePath file(path);
    if (path.IsEmpty())
        return E_FAIL;
    if (!file.FileExists())
        return file.GetDirectoryPath().CanDirectoryBeWrittenTo() ? S_OK : E_FAIL;
    const boost::shared_ptr<IFileLock> probe = CreateFileLock();
    const bool locked = probe->Open(file, 32);
    probe->Close();
    return locked ? S_OK : E_FAIL;
}

#include "Win32File.h"

#include "CAtomicFile.h"
#include "PrivateDirectory.h"
#include "UnicodeConversion.h"
#include "Utf8Path.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<DWORD> g_lastError { 0 };

int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    // Programs the launcher starts must not inherit our open files.
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, const char* data, size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Copies from onto to through the atomic writer: the bytes go to a new file
// beside the target, which replaces it only once complete, so a copy that
// fails (a full disc, a size limit, a kill) leaves an existing target whole
// and no half file. A new target gets the source's permission bits less the
// umask; an existing one keeps its owner, group and mode. Links at the
// target are taken as the atomic writer takes them: this user's own
// followed, another user's replaced. The source is open already.
bool copyOpenedFile(int source, const char* to)
{
    struct stat status;
    // Only a regular file has content to copy (a folder, FIFO or device has
    // none): fail before the target is touched.
    if (::fstat(source, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    struct stat target;
    const bool foreignLink
        = ::lstat(to, &target) == 0 && S_ISLNK(target.st_mode) && target.st_uid != ::geteuid();
    bool replaces = false;
    if (!foreignLink && ::stat(to, &target) == 0) {
        // Another spelling of the same file (a/./b, a link) is no copy, and
        // what is not a regular file (a FIFO would block) is not written.
        if (!S_ISREG(target.st_mode) || (target.st_dev == status.st_dev && target.st_ino == status.st_ino))
            return false;
        replaces = true;
    }

    CAtomicFile file;
    // Many new files into one folder must not cost a listing each; an
    // overwrite clears what a killed copy of the same target left.
    file.SetRemovesStaleTemporaries(replaces);
    // Nothing old to keep: a power loss may cost the new file, as any
    // unsynced write, but never an old one.
    file.SetSynced(replaces);
    // Permission bits only: a set-user-ID bit must not pass to a copy made
    // by root.
    file.SetNewFileMode(int(status.st_mode & 0777));
    if (!file.Open(to))
        return false;
    const int destination = ::fileno(file.File());

    const off_t size = status.st_size;
    off_t done = 0;
    bool firstCall = true;
    while (done < size) {
        // sendfile moves at most about 2 GiB per call.
        const ssize_t n = ::sendfile(destination, source, nullptr, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EINVAL && firstCall) {
            // Not supported for these files: copy in blocks.
            char block[1024];
            while (done < size) {
                const ssize_t r = ::read(source, block, sizeof block);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0 || !writeAll(destination, block, static_cast<size_t>(r)))
                    return false;
                done += r;
            }
            break;
        }
        if (n <= 0)
            return false;
        done += n;
        firstCall = false;
    }
    return file.Commit();
}

bool fastCopy(const char* from, const char* to)
{
    if (std::strcmp(from, to) == 0)
        return false;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
    const int source = openRetrying(from, O_RDONLY | O_NONBLOCK);
    if (source < 0)
        return false;
    const bool copied = copyOpenedFile(source, to);
    ::close(source);
    return copied;
}

bool pathExists(const char* path)
{
    struct stat status;
    return ::lstat(path, &status) == 0;
}

void fillSystemTime(_SYSTEMTIME* time, const struct tm& broken, unsigned milliseconds)
{
    time->wYear = static_cast<WORD>(broken.tm_year + 1900);
    time->wMonth = static_cast<WORD>(broken.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(broken.tm_wday);
    time->wDay = static_cast<WORD>(broken.tm_mday);
    time->wHour = static_cast<WORD>(broken.tm_hour);
    time->wMinute = static_cast<WORD>(broken.tm_min);
    time->wSecond = static_cast<WORD>(broken.tm_sec);
    time->wMilliseconds = static_cast<WORD>(milliseconds);
}

} // namespace

// ---- Handles

namespace win32 {

HANDLE NewFileHandle(int fd)
{
    auto* record = new HandleRecord(FileHandleKind);
    record->fd = fd;
    return HandleToWin32(record);
}

} // namespace win32

BOOL CloseHandle(HANDLE handle)
{
    win32::HandleRecord* record = win32::HandleFromWin32(handle);
    if (!record)
        return FALSE;
    BOOL result = TRUE;
    {
        std::lock_guard<std::mutex> lock(record->mutex);
        if (record->kind == win32::FileHandleKind) {
            result = record->fd >= 0 && ::close(record->fd) == 0;
            record->fd = -1;
        } else {
            if (record->pipeRead >= 0)
                ::close(record->pipeRead);
            if (record->pipeWrite >= 0)
                ::close(record->pipeWrite);
            record->pipeRead = record->pipeWrite = -1;
        }
    }
    delete record;
    return result;
}

// ---- File system

FILE* _tfopen(const wchar_t* path, const wchar_t* mode)
{
    if (!path || !mode)
        return nullptr;
    Utf8Path name(path);
    Utf8Path how(mode);
    if (!name.valid() || !how.valid())
        return nullptr;
    return std::fopen(name.get(), how.get());
}

BOOL CreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    Utf8Path name(path);
    return name.valid() && ::mkdir(name.get(), 0777) == 0;
}

BOOL RemoveDirectory(LPCWSTR path)
{
    Utf8Path name(path);
    return name.valid() && ::rmdir(name.get()) == 0;
}

BOOL DeleteFile(LPCWSTR path)
{
    Utf8Path name(path);
    return name.valid() && ::unlink(name.get()) == 0;
}

BOOL MoveFile(LPCWSTR from, LPCWSTR to)
{
    Utf8Path source(from);
    Utf8Path target(to);
    if (!source.valid() || !target.valid())
        return FALSE;
    if (std::strcmp(source.get(), target.get()) == 0)
        return TRUE;
    if (::rename(source.get(), target.get()) == 0)
        return TRUE;
    if (errno != EXDEV)
        return FALSE;
    if (!fastCopy(source.get(), target.get()))
        return FALSE;
    ::unlink(source.get());
    return TRUE;
}

BOOL CopyFile(LPCWSTR from, LPCWSTR to, BOOL failIfExists)
{
    Utf8Path source(from);
    Utf8Path target(to);
    if (!source.valid() || !target.valid())
        return FALSE;
    if (std::strcmp(source.get(), target.get()) == 0)
        return FALSE;
    if (failIfExists && pathExists(target.get()))
        return FALSE;
    return fastCopy(source.get(), target.get());
}

DWORD GetFileAttributes(LPCWSTR path)
{
    Utf8Path name(path);
    struct stat status;
    if (!name.valid() || ::stat(name.get(), &status) != 0)
        return INVALID_FILE_ATTRIBUTES;
    const bool readOnly = (status.st_mode & 0222) == 0;
    if (S_ISDIR(status.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | (readOnly ? FILE_ATTRIBUTE_READONLY : 0);
    return readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributes(LPCWSTR path, DWORD attributes)
{
    Utf8Path name(path);
    struct stat status;
    if (!name.valid() || ::stat(name.get(), &status) != 0)
        return FALSE;
    const mode_t mode = status.st_mode & 07777;
    const bool writable = (mode & 0222) != 0;
    if (attributes == FILE_ATTRIBUTE_NORMAL && !writable)
        return ::chmod(name.get(), mode | 0220) == 0;
    if ((attributes & FILE_ATTRIBUTE_READONLY) && writable)
        return ::chmod(name.get(), mode & ~mode_t(0222)) == 0;
    return TRUE;
}

DWORD GetTempPath(DWORD size, LPWSTR buffer)
{
    // The name is predictable in a folder everyone can write to: use it only
    // when it is (or can be made) a private folder of ours, else a fresh one.
    std::string path = PrivateTemporaryDirectory();
    if (path.empty())
        return 0;
    path += '/';

    std::wstring wide(path.size(), L'\0');
    wide.resize(static_cast<size_t>(DecodeFileSystemName(path.data(), path.size(), &wide[0])));
    const DWORD length = static_cast<DWORD>(wide.size());
    if (size < length || !buffer)
        return length;
    std::wmemcpy(buffer, wide.c_str(), length + 1);
    return length;
}

UINT GetTempFileName(LPCWSTR folder, LPCWSTR prefix, UINT number, LPWSTR buffer)
{
    if (!buffer)
        return 0;
    std::wstring base = folder ? folder : L"";
    // An empty folder names a file in the current directory, not in "/".
    if (!base.empty() && base.back() != L'/')
        base += L'/';
    if (prefix)
        base.append(prefix, std::wcslen(prefix) < 3 ? std::wcslen(prefix) : 3);

    for (const UINT first = number;;) {
        const std::wstring candidate = base + std::to_wstring(number);
        // A name cut to fit would be another name (and the same one on
        // every turn): refuse it, with an empty buffer.
        if (candidate.size() > MAX_PATH - 1) {
            buffer[0] = L'\0';
            return 0;
        }
        std::wmemcpy(buffer, candidate.c_str(), candidate.size() + 1);
        Utf8Path name(buffer);
        if (!name.valid() || !pathExists(name.get()))
            return number;
        if (++number == first) {
            buffer[0] = L'\0';
            return 0;
        }
    }
}

HANDLE FindFirstFile(LPCWSTR, LPWIN32_FIND_DATAW)
{
    return INVALID_HANDLE_VALUE;
}

BOOL FindNextFile(HANDLE, LPWIN32_FIND_DATAW)
{
    return -1;
}

BOOL FindClose(HANDLE)
{
    return TRUE;
}

// ---- File handles

HANDLE CreateFile(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creationDisposition,
    DWORD flagsAndAttributes, HANDLE)
{
    int flags;
    mode_t mode;
    if (flagsAndAttributes & FILE_ATTRIBUTE_NORMAL) {
        flags = O_RDWR;
        mode = 0666;
    } else if (access == GENERIC_READ || access == 8) {
        flags = O_RDONLY;
        mode = 0444;
    } else if (access == GENERIC_WRITE) {
        flags = O_WRONLY;
        mode = 0222;
    } else {
        flags = O_RDWR;
        mode = 0666;
    }

    Utf8Path name(path);
    if (!path || !name.valid())
        return INVALID_HANDLE_VALUE;

    int fd = -1;
    switch (creationDisposition) {
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // The mode (less the umask) is for a file made here; an existing
        // file keeps its permission bits.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            fd = openRetrying(name.get(), flags | O_CREAT | O_EXCL, mode);
            if (fd >= 0 || errno != EEXIST)
                break;
            fd = openRetrying(name.get(), flags);
            if (fd < 0 && errno != ENOENT)
                break; // ENOENT: removed meanwhile, try creating again
        }
        break;
    case CREATE_NEW:
        fd = openRetrying(name.get(), flags | O_CREAT | O_EXCL, mode);
        break;
    case TRUNCATE_EXISTING:
        fd = openRetrying(name.get(), flags | O_TRUNC);
        break;
    default: // OPEN_EXISTING and anything else
        fd = openRetrying(name.get(), flags);
        break;
    }
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    return win32::NewFileHandle(fd);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD countRead, LPOVERLAPPED)
{
    win32::HandleRecord* record = win32::HandleFromWin32(handle, win32::FileHandleKind);
    if (!record)
        return FALSE;
    std::lock_guard<std::mutex> lock(record->mutex);
    char* data = static_cast<char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = ::read(record->fd, data + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (countRead)
        *countRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID data, DWORD count, LPDWORD countWritten, LPOVERLAPPED)
{
    win32::HandleRecord* record = win32::HandleFromWin32(handle, win32::FileHandleKind);
    if (!record)
        return FALSE;
    std::lock_guard<std::mutex> lock(record->mutex);
    const char* bytes = static_cast<const char*>(data);
    DWORD done = 0;
    while (done < count) {
        const ssize_t n = ::write(record->fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (countWritten)
        *countWritten = done;
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD)
{
    win32::HandleRecord* record = win32::HandleFromWin32(handle, win32::FileHandleKind);
    if (!record)
        return 0;
    std::lock_guard<std::mutex> lock(record->mutex);
    struct stat status;
    if (::fstat(record->fd, &status) != 0)
        return 0;
    return static_cast<DWORD>(status.st_size);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG*, DWORD method)
{
    win32::HandleRecord* record = win32::HandleFromWin32(handle, win32::FileHandleKind);
    if (!record)
        return INVALID_SET_FILE_POINTER;
    int whence;
    switch (method) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        return 0;
    }
    std::lock_guard<std::mutex> lock(record->mutex);
    const off_t position = ::lseek(record->fd, static_cast<off_t>(distance), whence);
    if (position < 0)
        return INVALID_SET_FILE_POINTER;
    return static_cast<DWORD>(position);
}

int64_t filelength(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return -1;
    return status.st_size;
}

// ---- Errors

DWORD GetLastError()
{
    return g_lastError.load(std::memory_order_relaxed);
}

void SetLastError(DWORD code)
{
    g_lastError.store(code, std::memory_order_relaxed);
}

HRESULT HRESULT_FROM_WIN32(LONG code)
{
    if (code <= 0)
        return code;
    return static_cast<HRESULT>((static_cast<uint32_t>(code) & 0xFFFFu) | 0x80070000u);
}

HRESULT GetLastErrorAsHRESULT()
{
    return HRESULT_FROM_WIN32(static_cast<LONG>(GetLastError()));
}

// ---- Clocks, time and the user

DWORD GetTickCount()
{
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    return static_cast<DWORD>(now.tv_sec) * 1000u + static_cast<DWORD>(now.tv_usec / 1000);
}

void Sleep(DWORD milliseconds)
{
    ::usleep(static_cast<useconds_t>(static_cast<uint32_t>(milliseconds * 1000u)));
}

void GetLocalTime(_SYSTEMTIME* time)
{
    if (!time)
        return;
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    struct tm broken;
    if (!::localtime_r(&seconds, &broken))
        return;
    fillSystemTime(time, broken, static_cast<unsigned>(now.tv_usec / 1000));
}

void GetSystemTime(_SYSTEMTIME* time)
{
    if (!time)
        return;
    const time_t now = ::time(nullptr);
    struct tm broken;
    if (!::gmtime_r(&now, &broken))
        return;
    fillSystemTime(time, broken, 0);
}

BOOL SystemTimeToFileTime(const _SYSTEMTIME* systemTime, _FILETIME* fileTime)
{
    if (!systemTime || !fileTime)
        return FALSE;
    struct tm broken = {};
    broken.tm_year = systemTime->wYear - 1900;
    broken.tm_mon = systemTime->wMonth - 1;
    broken.tm_mday = systemTime->wDay;
    broken.tm_hour = systemTime->wHour;
    broken.tm_min = systemTime->wMinute;
    broken.tm_sec = systemTime->wSecond;
    broken.tm_isdst = -1;
    const time_t seconds = ::mktime(&broken);
    if (seconds < 0)
        return FALSE;
    fileTime->dwLowDateTime = static_cast<DWORD>(seconds);
    fileTime->dwHighDateTime = 0;
    return TRUE;
}

BOOL GetUserName(LPWSTR buffer, LPDWORD size)
{
    if (!size)
        return FALSE;
    const char* login = std::getenv("LOGNAME");
    wchar_t* name = makeWCA32fromCA(login ? login : "");
    if (!name)
        return FALSE;
    const DWORD length = static_cast<DWORD>(std::wcslen(name));
    const bool fits = buffer && *size > length;
    if (fits) {
        std::wmemcpy(buffer, name, length + 1);
        *size = length + 1;
    }
    free(name);
    return fits;
}

// ---- Memory and storage

LPVOID CoTaskMemAlloc(SIZE_T size)
{
    return std::malloc(size);
}

LPVOID CoTaskMemRealloc(LPVOID pointer, SIZE_T size)
{
    return std::realloc(pointer, size);
}

void CoTaskMemFree(LPVOID pointer)
{
    std::free(pointer);
}

HGLOBAL GlobalAlloc(UINT, SIZE_T)
{
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL)
{
    return nullptr;
}

HGLOBAL GlobalFree(HGLOBAL)
{
    return nullptr;
}

BOOL GlobalUnlock(HGLOBAL)
{
    return 0;
}

SIZE_T GlobalSize(HGLOBAL)
{
    return 0;
}

UINT GlobalFlags(HGLOBAL)
{
    return 0;
}

HRESULT StgCreateDocfile(const WCHAR*, DWORD, DWORD, IStorage**)
{
    return E_NOTIMPL;
}

HRESULT StgOpenStorage(const WCHAR*, IStorage*, DWORD, SNB, DWORD, IStorage**)
{
    return E_NOTIMPL;
}

HRESULT StgIsStorageFile(const WCHAR*)
{
    return E_NOTIMPL;
}

/*
 * Holds one file path as text, splits and rewrites it, and asks the file system about the file it
 * names. The text methods cut the path at its last slash or dot and need no disk, while the disk
 * methods look the file up afresh on each call, so no answer is cached. Failure shows only in the
 * return value: false, zero, an empty text or all bits set. Temporary names are left to
 * COrvanDirectoryPath, which supplies the folder and a name not yet taken there.
 */
#include "COrvanFilePath.h"

#include "AfxSupport.h"
#include "CFileManipulator.h"
#include "Crc32.h"
#include "PathSystem.h"
#include "Win32File.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Static storage, so the pointer returned when there is no time to report stays valid and must not
// be freed.
const char kEmptyFileText[] = "";

const char kNarrowingNotice[]
    = "\r\n\r\nIMPORTANT: you are calling %s.\r\n"
      "This function may cause problems if the path contains Unicode characters.\r\n"
      "Please rewrite your code not to use this function.";

const wchar_t* const kReservedWindowsNames[]
    = { L"CON", L"PRN", L"AUX", L"NUL", L"COM1", L"COM2", L"COM3", L"COM4", L"COM5", L"COM6", L"COM7",
          L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9" };

} // namespace

COrvanFilePath::COrvanFilePath(const CAtlString& path)
    : m_path(FixFilePathForPlatform(path))
{
}

CAtlStringA COrvanFilePath::GetFilePathStringA() const
{
    ATLTRACE(kNarrowingNotice, "COrvanFilePath::GetFilePathStringA()");
    return CAtlStringA(m_path);
}

CAtlStringA COrvanFilePath::GetFilePathStringA_UTF8() const
{
    return MakeFileSystemStringFromPath(m_path);
}

// Returns false and keeps the old path when "file:" does not occur in the text.
bool COrvanFilePath::createFromFileURL(CAtlString url)
{
    const int start = url.Find(L"file:");
    if (start < 0)
        return false;
    // No percent-decoding and no host part: "file:///a" gives "/a".
    m_path = FixFilePathForPlatform(url.Mid(start + 7));
    return true;
}

bool COrvanFilePath::IsEqualPath(const COrvanFilePath& other) const
{
    return m_path.CompareNoCase(other.m_path) == 0;
}

CAtlString COrvanFilePath::GetFileName() const
{
    const int slash = m_path.ReverseFind(L'/');
    return slash < 0 ? m_path : m_path.Mid(slash + 1);
}

CAtlStringA COrvanFilePath::GetFileNameA() const
{
    ATLTRACE(kNarrowingNotice, "COrvanFilePath::GetFileNameA()");
    return CAtlStringA(GetFileName());
}

// Cuts at the last dot: "b.tar.gz" gives "b.tar", while ".profile" gives an empty text and
// GetFileExtension() returns all of it.
CAtlString COrvanFilePath::GetBaseFileName() const
{
    const CAtlString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CAtlString COrvanFilePath::GetFileExtension() const
{
    const CAtlString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CAtlString() : name.Mid(dot);
}

void COrvanFilePath::RenameFileExtension(const CAtlString& extension)
{
    const int slash = m_path.ReverseFind(L'/');
    const int dot = m_path.ReverseFind(L'.');
    // A dot before the last slash belongs to a folder: "/a.d/b" has its dot at 2 and its slash at
    // 4, so the extension is appended. The caller supplies the leading dot.
    if (dot > slash)
        m_path = m_path.Left(dot) + extension;
    else
        m_path += extension;
}

COrvanDirectoryPath COrvanFilePath::GetDirectoryPath() const
{
    const int slash = m_path.ReverseFind(L'/');
    return slash < 0 ? COrvanDirectoryPath() : COrvanDirectoryPath(m_path.Left(slash));
}

bool COrvanFilePath::IsShortCut() const
{
    return GetFileExtension().CompareNoCase(L".lnk") == 0;
}

bool COrvanFilePath::IsURLShortCut() const
{
    return GetFileExtension().CompareNoCase(L".url") == 0;
}

bool COrvanFilePath::FileExists() const
{
    if (IsEmptyPath())
        return false;
    // access follows links, so a dangling link counts as missing.
    return ::access(GetFilePathStringA_UTF8(), F_OK) == 0;
}

bool COrvanFilePath::IsDirectory() const
{
    struct stat st;
    return ::stat(GetFilePathStringA_UTF8(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool COrvanFilePath::IsExecutable() const
{
    // On a folder the execute bit means permission to search it, so folders are ruled out first.
    if (IsDirectory())
        return false;
    struct stat st;
    return ::stat(GetFilePathStringA_UTF8(), &st) == 0 && (st.st_mode & S_IXUSR);
}

// All bits set means the size could not be read; an empty file gives 0.
uint32_t COrvanFilePath::GetFileSize() const
{
    if (IsEmptyPath())
        return 0xFFFFFFFFu;
    const int fd = pathsystem::openRegularFile(GetFilePathStringA_UTF8());
    if (fd < 0)
        return 0xFFFFFFFFu;
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    // The low 32 bits for files of 4 GiB or more.
    return known ? static_cast<uint32_t>(st.st_size) : 0xFFFFFFFFu;
}

int COrvanFilePath::GetNumberOfDaysOld() const
{
    struct stat st;
    if (::stat(GetFilePathStringA_UTF8(), &st) != 0)
        return 0;
    // Counts from the last access, not from creation, and drops the fraction: 129600 seconds is
    // 1.5 days and gives 1. An unreadable path gives 0 as well.
    return static_cast<int>(static_cast<double>(::time(nullptr) - st.st_atime) / 86400.0);
}

const char* COrvanFilePath::GetLastModificationTime() const
{
    struct stat st;
    if (::stat(GetFilePathStringA_UTF8(), &st) != 0)
        return kEmptyFileText;
    // ctime returns a shared static buffer that ends in a newline; copy the text before anything
    // calls ctime again.
    const char* text = ::ctime(&st.st_mtime);
    return text ? text : kEmptyFileText;
}

const char* COrvanFilePath::GetCreationTime() const
{
    ATLTRACE("\r\n\r\nIMPORTANT: You are calling COrvanDirectoryPath::GetCreationTime.\r\n"
             "This method is NOT implemented on Linux.");
    return kEmptyFileText;
}

uint32_t COrvanFilePath::GetFileChecksum() const
{
    if (IsEmptyPath())
        return 0;
    const int fd = pathsystem::openRegularFile(GetFilePathStringA_UTF8());
    if (fd < 0)
        return 0;
    uint32_t crc = 0;
    struct stat st;
    // mmap refuses a length of zero, so an empty file skips the mapping and keeps the checksum 0,
    // the same value that a failed open or mapping gives.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const size_t size = static_cast<size_t>(st.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            crc = CalculateCRC32(mapped, static_cast<int>(st.st_size));
            ::munmap(mapped, size);
        }
    }
    ::close(fd);
    return crc;
}

bool COrvanFilePath::CanFileBeWrittenTo() const
{
    // A missing file answers true without its folder being tested.
    if (!FileExists())
        return true;
    if (::GetFileAttributes(m_path) & FILE_ATTRIBUTE_READONLY)
        return false;
    // Write bits alone do not say whether this user may write (another
    // owner, ACLs, a read-only mount): ask the file system. Opened without
    // truncation, and without waiting on a FIFO.
    const int fd = ::open(GetFilePathStringA_UTF8(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool COrvanFilePath::ClearFileReadOnly() const
{
    if (!FileExists())
        return true;
    // NORMAL replaces the whole attribute set, whereas SetFileReadOnly() adds its bit to the
    // attributes already there.
    return ::SetFileAttributes(m_path, FILE_ATTRIBUTE_NORMAL);
}

bool COrvanFilePath::SetFileReadOnly() const
{
    if (!FileExists())
        return true;
    return ::SetFileAttributes(m_path, ::GetFileAttributes(m_path) | FILE_ATTRIBUTE_READONLY);
}

bool COrvanFilePath::IsValidForCrossPlatform() const
{
    return FileNameIsValidForAllPlatforms(GetFileName());
}

bool COrvanFilePath::IsValidWindowsFileName() const
{
    if (!IsValidForCrossPlatform())
        return false;
    CAtlString name = GetBaseFileName();
    // For ".profile" the base name is empty; taking the full name lets the leading dot be seen and
    // refused below.
    if (name.IsEmpty())
        name = GetFileName();
    if (!name.IsEmpty() && name[0] == L'.')
        return false;
    for (const wchar_t* reserved : kReservedWindowsNames) {
        if (name.CompareNoCase(reserved) == 0)
            return false;
    }
    return true;
}

// Only the last component changes. With the default name "Untitled", "/a/.txt" becomes
// "/a/Untitled.txt", and a name left empty by the clean-up becomes "Untitled".
void COrvanFilePath::MakeValidForCrossPlatform(const CAtlString& defaultName)
{
    const int slash = m_path.ReverseFind(L'/');
    CAtlString name = slash < 0 ? m_path : m_path.Mid(slash + 1);
    FixFileNameInvalidCharacters(name);
    if (name.IsEmpty())
        name = defaultName;
    else if (name[0] == L'.')
        name = defaultName + name;
    // A bare name stays relative rather than moving to the root.
    m_path = slash < 0 ? name : m_path.Left(slash) + L"/" + name;
}

// Both separators are dropped, so the result is a single path component; it can be empty.
CAtlString COrvanFilePath::MakeNameLegal(const CAtlString& name)
{
    CAtlString legal(name);
    FixFileNameInvalidCharacters(legal);
    legal.Remove(L'/');
    legal.Remove(L'\\');
    return legal;
}

// Only chooses a name and creates no file, so a second call may return the same one until the
// caller creates it. With process 4242 and tick count 255 the default name is "SVK-4242-ff".
COrvanFilePath COrvanFilePath::CreateTempFileName(const CAtlString& extension, const CAtlString& baseName)
{
    CAtlString name = baseName;
    if (name.IsEmpty())
        name.Format(L"SVK-%d-%x", static_cast<int>(::getpid()), static_cast<unsigned>(::GetTickCount()));
    // Empty when there is no temporary folder or the name would leave it.
    return COrvanDirectoryPath::GetTempFileDirectoryPath().CreateTempFileNameInDirectory(name, extension);
}

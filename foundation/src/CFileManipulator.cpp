/*
 * Deletes, copies, moves, opens, reads and writes files named by path objects, and builds two
 * kinds of shortcut file on top of that. Whole-file writes go through writeWholeFile, and
 * whole-file reads through readFully on a descriptor from openRegularFile. A shortcut is either a
 * bare path, written by CreateShortcut and read by ResolveShortcut, or a marker followed by an
 * address, handled by the URL pair. Nothing is kept between calls, so each result is told by the
 * return value and the output arguments alone.
 */
#include "CFileManipulator.h"

#include "CAtomicFile.h"
#include "Hyperlink.h"
#include "PathSystem.h"
#include "Win32File.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used both to write and to find the address. It holds a bare line feed, so a reader must fold CR
// LF before searching for it.
const char kInternetShortcutMarker[] = "[InternetShortcut]\nURL=";

// Commit comes last, so the new bytes take the file's place only after all of them were written.
HRESULT writeWholeFile(const COrvanFilePath& path, const char* data, size_t length)
{
    CAtomicFile file;
    if (!file.Open(path.GetFilePathStringA_UTF8().GetString()))
        return E_FAIL;
    if (!file.Write(data, length))
        return E_FAIL;
    return file.Commit() ? S_OK : E_FAIL;
}

// Reads up to count bytes, fewer only at the end of the file or on an error.
size_t readFully(int fd, void* buffer, size_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // A single read may deliver less than asked, so each round asks for the rest, placed
        // behind what is already there.
        const ssize_t n = ::read(fd, bytes + done, count - done);
        // A signal interrupted the call before any byte came: this is no error, and the same read
        // is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

} // namespace

// A path with nothing at it counts as success, so deleting twice is harmless to the caller.
bool CFileManipulator::DeleteFile(const COrvanFilePath& path)
{
    const CAtlStringA native = path.GetFilePathStringA_UTF8();
    // A link goes by itself: making "it" writable would change its target.
    if (!pathsystem::entryExists(native))
        return true;
    if (pathsystem::isSymbolicLink(native))
        return ::unlink(native) == 0;
    if (!::SetFileAttributes(path.GetFilePathString(), FILE_ATTRIBUTE_NORMAL))
        return false;
    return ::DeleteFile(path.GetFilePathString());
}

// With nothing at the path the answer is true whatever the flags; an entry that exists is refused
// when either flag is set.
bool CFileManipulator::DeleteFile(COrvanFilePath path, bool flag1, bool flag2)
{
    if (!pathsystem::entryExists(path.GetFilePathStringA_UTF8()))
        return true;
    if (flag1 || flag2)
        return false;
    return DeleteFile(path);
}

bool CFileManipulator::CopyFileTo(
    const COrvanFilePath& source, const COrvanFilePath& target, bool failIfExists)
{
    return ::CopyFile(source.GetFilePathString(), target.GetFilePathString(), failIfExists);
}

bool CFileManipulator::CopyFileTo(
    const COrvanFilePath& source, const COrvanDirectoryPath& directory, bool failIfExists)
{
    // The copy keeps the source's file name inside the given directory.
    return CopyFileTo(source, directory.CreateFilePath(source.GetFileName()), failIfExists);
}

bool CFileManipulator::CopyFile(COrvanFilePath source, COrvanFilePath target, bool flag)
{
    if (!source.FileExists() || flag)
        return false;
    // An existing target does not stop this copy, as failIfExists is false.
    return CopyFileTo(source, target, false);
}

bool CFileManipulator::MoveFileTo(const COrvanFilePath& source, const COrvanFilePath& target)
{
    return ::MoveFile(source.GetFilePathString(), target.GetFilePathString());
}

// The caller owns the stream and must close it with fclose.
FILE* CFileManipulator::OpenFile(const COrvanFilePath& path, const char* mode)
{
    if (mode == nullptr)
        return nullptr;
    return std::fopen(path.GetFilePathStringA_UTF8(), mode);
}

std::unique_ptr<QFile> CFileManipulator::OpenRegularFile(const COrvanFilePath& path)
{
    if (path.IsEmptyPath())
        return nullptr;
    const int fd = pathsystem::openRegularFile(path.GetFilePathStringA_UTF8());
    if (fd < 0)
        return nullptr;
    std::unique_ptr<QFile> file(new QFile);
    // AutoCloseHandle hands the descriptor to the QFile, which closes it when destroyed. If open
    // fails the descriptor still belongs to this method, hence the close below.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// Returns the number of bytes read and hands over an array the caller must free with delete[]. A
// result of 0 covers an empty file as well as every failure, and then there is no array to free.
// The count can be less than the file's size if reading stopped early.
uint32_t CFileManipulator::ReadFileIntoBuffer(const COrvanFilePath& path, unsigned char** buffer)
{
    if (buffer == nullptr)
        return 0;
    *buffer = nullptr;
    if (path.IsEmptyPath())
        return 0;
    const int fd = pathsystem::openRegularFile(path.GetFilePathStringA_UTF8());
    if (fd < 0)
        return 0;
    struct stat st;
    uint32_t read = 0;
    // Sizes of 4 GiB or more do not fit the count.
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size < 0xFFFFFFFF) {
        const auto size = static_cast<uint32_t>(st.st_size);
        // A failed allocation gives null here instead of throwing, and the method then returns 0
        // with the descriptor closed as usual.
        auto* bytes = new (std::nothrow) unsigned char[size];
        if (bytes != nullptr) {
            read = static_cast<uint32_t>(readFully(fd, bytes, size));
            // Nothing read: no buffer, so a caller testing the count cannot leak it.
            if (read == 0)
                delete[] bytes;
            else
                *buffer = bytes;
        }
    }
    ::close(fd);
    return read;
}

// Follows symbolic links, so the status is the target's; returns 0 or -1 as stat does.
int CFileManipulator::StatFile(const COrvanFilePath& path, struct stat* status)
{
    return ::stat(path.GetFilePathStringA_UTF8(), status);
}

// Puts prefix, which may be null, and then the file's bytes into text. E_INVALIDARG means the file
// could not be opened or examined; E_UNEXPECTED means it is too long or came up short, and in the
// second case text holds what was read.
HRESULT CFileManipulator::ReadAsciiFileIntoAsciiString(
    const COrvanFilePath& path, CAtlStringA& text, const char* prefix)
{
    if (path.IsEmptyPath())
        return E_INVALIDARG;
    const int fd = pathsystem::openRegularFile(path.GetFilePathStringA_UTF8());
    if (fd < 0)
        return E_INVALIDARG;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return E_INVALIDARG;
    }
    const size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    const auto fileLength = static_cast<unsigned long long>(st.st_size);
    // The string's length is an int, so prefix and file together must fit one. Subtracting on the
    // right keeps the sum from overflowing before it is tested.
    if (fileLength > static_cast<unsigned long long>(INT_MAX) - prefixLength) {
        ::close(fd);
        return E_UNEXPECTED;
    }
    // A prefix of 2 characters and a file of 3 bytes make a length of 5, with the file's bytes
    // starting at buffer + 2.
    char* buffer = text.GetBufferSetLength(static_cast<int>(prefixLength + fileLength));
    if (prefixLength)
        std::memcpy(buffer, prefix, prefixLength);
    const size_t read = readFully(fd, buffer + prefixLength, static_cast<size_t>(fileLength));
    ::close(fd);
    // After a short read the text must end where the bytes ended, not at the length reserved.
    buffer[prefixLength + read] = '\0';
    text.ReleaseBuffer(); // up to the first NUL
    return read == fileLength ? S_OK : E_UNEXPECTED;
}

// Empty data is refused, so this cannot be used to empty a file. A failed write also comes back as
// E_INVALIDARG.
HRESULT CFileManipulator::WriteAsciiStringToFile(
    const COrvanFilePath& path, const char* data, unsigned int length)
{
    if (data == nullptr || length == 0 || path.IsEmptyPath())
        return E_INVALIDARG;
    // Written beside the file and renamed over it: a failed write never
    // leaves a truncated file behind.
    return SUCCEEDED(writeWholeFile(path, data, length)) ? S_OK : E_INVALIDARG;
}

COrvanDirectoryPath CFileManipulator::GetSpecialDirectory(int, const CAtlString& application)
{
    return COrvanDirectoryPath::GetApplicationTempFileDirectoryPath(application);
}

bool CFileManipulator::Is3DFileExtension(const CAtlString& extension)
{
    // The whole extension must match, with or without its dot and in either case.
    for (const wchar_t* known : { L".dae", L"dae", L".obj", L"obj", L".fbx", L"fbx" }) {
        if (extension.CompareNoCase(known) == 0)
            return true;
    }
    return false;
}

// Looks anywhere in the text, not just at its end: "scene.FBX.zip" matches with withDot set.
bool CFileManipulator::Has3DFileExtString(const CAtlString& text, bool withDot)
{
    CAtlString lower(text);
    lower.MakeLower();
    if (withDot)
        return lower.Find(L".dae") >= 0 || lower.Find(L".obj") >= 0 || lower.Find(L".fbx") >= 0;
    return lower.Find(L"dae") >= 0 || lower.Find(L"obj") >= 0 || lower.Find(L"fbx") >= 0;
}

// The file holds the target's path and nothing else, not even a line end, because ResolveShortcut
// takes the whole content as the path.
HRESULT CFileManipulator::CreateShortcut(const COrvanFilePath& shortcut, const COrvanFilePath& target)
{
    const CAtlStringA text = target.GetFilePathStringA_UTF8();
    return WriteAsciiStringToFile(shortcut, text.GetString(), static_cast<unsigned int>(text.GetLength()));
}

// An empty path means the shortcut is missing or unreadable. The target itself is not checked for
// existence.
COrvanFilePath CFileManipulator::ResolveShortcut(const COrvanFilePath& shortcut)
{
    if (!shortcut.FileExists())
        return COrvanFilePath();
    CAtlStringA text;
    if (FAILED(ReadAsciiFileIntoAsciiString(shortcut, text, nullptr)))
        return COrvanFilePath();
    // The target's bytes as CreateShortcut wrote them, names that are not
    // UTF-8 included.
    return COrvanFilePath(MakePathFromFileSystemString(text));
}

HRESULT CFileManipulator::CreateURLShortcut(const CAtlString& address, const COrvanFilePath& shortcut)
{
    if (shortcut.IsEmptyPath() || shortcut.IsDirectory())
        return E_INVALIDARG;
    // An existing file is left as it is and reported as success, even if it holds another address.
    if (shortcut.FileExists())
        return S_OK;
    CAtlString link(address);
    MakeValidHyperlink(link);
    CAtlStringA text(kInternetShortcutMarker);
    text += MakeUTF8StringFromUnicodeString(link);
    text += "\n";
    return writeWholeFile(shortcut, text.GetString(), static_cast<size_t>(text.GetLength()));
}

CAtlString CFileManipulator::ResolveURLShortcut(const COrvanFilePath& shortcut)
{
    if (!shortcut.FileExists())
        return CAtlString();
    CAtlStringA text;
    if (FAILED(ReadAsciiFileIntoAsciiString(shortcut, text, nullptr)))
        return CAtlString();
    // Read as text: CR LF line ends count as line feeds.
    text.Replace("\r\n", "\n");
    const int marker = text.Find(kInternetShortcutMarker);
    if (marker < 0)
        return CAtlString();
    // sizeof counts the terminating NUL, hence the -1: the marker is 23 characters, so one found
    // at 0 puts the address at 23.
    const int start = marker + static_cast<int>(sizeof kInternetShortcutMarker - 1);
    const int end = text.Find('\n', start);
    // The address runs to the end of its line, or to the end of the text if no line feed follows.
    return MakeWideStringFromUTF8String(end < 0 ? text.Mid(start) : text.Mid(start, end - start));
}

#pragma once

// Operations on single files: delete, copy, move, open, whole-file reads and
// writes, and the two small shortcut formats (".lnk" holds the target path as
// UTF-8, ".url" is an Internet shortcut). A missing file counts as deleted.

#include "COrvanFilePath.h"
#include "WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class QFile;

struct stat;

class CFileManipulator {
public:
    // Makes a read-only file writable first. A link is removed, not its target.
    static bool DeleteFile(const COrvanFilePath& path);
    // Refused (false) when either flag is set.
    static bool DeleteFile(COrvanFilePath path, bool flag1, bool flag2);

    static bool CopyFileTo(const COrvanFilePath& source, const COrvanFilePath& target, bool failIfExists);
    static bool CopyFileTo(
        const COrvanFilePath& source, const COrvanDirectoryPath& directory, bool failIfExists);
    // Overwrites the target; refused (false) when the flag is set.
    static bool CopyFile(COrvanFilePath source, COrvanFilePath target, bool flag);
    static bool MoveFileTo(const COrvanFilePath& source, const COrvanFilePath& target);

    static FILE* OpenFile(const COrvanFilePath& path, const char* mode);
    // Open for reading, or null: only a regular file (or a link to one), so a
    // FIFO put in a file's place cannot block the reader.
    static std::unique_ptr<QFile> OpenRegularFile(const COrvanFilePath& path);
    // The whole file in a new[] buffer the caller deletes; 0 and a null
    // buffer for a missing, empty or unreadable file, and for anything but a
    // regular file (a directory, a FIFO).
    static uint32_t ReadFileIntoBuffer(const COrvanFilePath& path, unsigned char** buffer);
    static int StatFile(const COrvanFilePath& path, struct stat* status);

    // The prefix (when given) followed by the file's bytes, cut at the first
    // NUL. Regular files only: E_INVALIDARG for a directory or a FIFO.
    static HRESULT ReadAsciiFileIntoAsciiString(
        const COrvanFilePath& path, CAtlStringA& text, const char* prefix);
    // Replaces the file with exactly these bytes, or leaves it as it was.
    static HRESULT WriteAsciiStringToFile(const COrvanFilePath& path, const char* data, unsigned int length);

    static COrvanDirectoryPath GetSpecialDirectory(int folder, const CAtlString& application);
    static bool Is3DFileExtension(const CAtlString& extension);
    static bool Has3DFileExtString(const CAtlString& text, bool withDot);

    static HRESULT CreateShortcut(const COrvanFilePath& shortcut, const COrvanFilePath& target);
    static COrvanFilePath ResolveShortcut(const COrvanFilePath& shortcut);
    // Never replaces an existing file.
    static HRESULT CreateURLShortcut(const CAtlString& address, const COrvanFilePath& shortcut);
    static CAtlString ResolveURLShortcut(const COrvanFilePath& shortcut);
};

#pragma once

// A file location held as one wide string in normal form: "/" is the only
// separator and one trailing "/" is dropped (so the root is the empty path).
// Nothing else is normalised: no case folding, "." and ".." stay. Equality
// ignores case. Nothing here changes the file system (see CFileManipulator).

#include "CAtlString.h"
#include "PathNameFunctions.h"

#include <cstdint>

class COrvanDirectoryPath;

class COrvanFilePath {
public:
    COrvanFilePath() = default;
    COrvanFilePath(const CAtlString& path);

    bool IsEmptyPath() const { return m_path.IsEmpty(); }
    void Empty() { m_path.Empty(); }

    CAtlString GetFilePathString() const { return m_path; }
    // Low byte of each character: wrong for non-Latin-1 paths.
    CAtlStringA GetFilePathStringA() const;
    // The bytes the path names on disk: UTF-8, with U+DC80..U+DCFF standing
    // for the bytes of names that are not (MakeFileSystemStringFromPath).
    CAtlStringA GetFilePathStringA_UTF8() const;

    // Takes the text after "file://"; false and no change without "file:".
    bool createFromFileURL(CAtlString url);

    bool IsEqualPath(const COrvanFilePath& other) const;

    CAtlString GetFileName() const;
    CAtlStringA GetFileNameA() const;
    CAtlString GetBaseFileName() const;
    // From the last "." of the last component, the "." included.
    CAtlString GetFileExtension() const;
    void RenameFileExtension(const CAtlString& extension);
    COrvanDirectoryPath GetDirectoryPath() const;

    bool IsShortCut() const;
    bool IsURLShortCut() const;

    bool FileExists() const;
    bool IsDirectory() const;
    bool IsExecutable() const;
    // Regular files (or links to them) only: 0xFFFFFFFF for a missing file,
    // a directory, a FIFO or device, or an unreadable file.
    uint32_t GetFileSize() const;
    int GetNumberOfDaysOld() const;
    // ctime() text in a buffer shared by all callers; "" on failure.
    const char* GetLastModificationTime() const;
    // Not available on this platform: always "".
    const char* GetCreationTime() const;
    // CalculateCRC32 of the content of a regular file; 0 on failure, for an
    // empty file and for anything else.
    uint32_t GetFileChecksum() const;

    // True for a missing file; else false when it is read-only, or when this
    // user cannot open it for writing.
    bool CanFileBeWrittenTo() const;
    bool ClearFileReadOnly() const;
    bool SetFileReadOnly() const;

    bool IsValidForCrossPlatform() const;
    bool IsValidWindowsFileName() const;
    void MakeValidForCrossPlatform(const CAtlString& defaultName);
    static CAtlString MakeNameLegal(const CAtlString& name);

    // A name not yet taken in the temporary-file directory; creates nothing.
    // Empty when there is no temporary folder or the base name (with the
    // extension) is not a plain file name.
    static COrvanFilePath CreateTempFileName(const CAtlString& extension, const CAtlString& baseName);

private:
    CAtlString m_path;
};

#include "COrvanDirectoryPath.h"

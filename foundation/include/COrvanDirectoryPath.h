#pragma once

// A directory location in the same normal form as COrvanFilePath, with the
// program's well-known working directories and the listing functions the
// recursive file operations stand on. Listings never show names beginning
// with "." and never descend through symbolic links. Names on disk that are
// not UTF-8 are held without loss (see MakePathFromFileSystemString).

#include "CAtlArray.h"
#include "CAtlString.h"
#include "PathNameFunctions.h"

class COrvanFilePath;

class COrvanDirectoryPath {
public:
    COrvanDirectoryPath() = default;
    COrvanDirectoryPath(const CAtlString& path);
    static COrvanDirectoryPath CreateDirectoryPath(const CAtlString& path);

    bool IsEmptyPath() const { return m_path.IsEmpty(); }
    void Empty() { m_path.Empty(); }

    CAtlString GetDirectoryPathString() const { return m_path; }
    // Low byte of each character: wrong for non-Latin-1 paths.
    CAtlStringA GetDirectoryPathStringA() const;
    // The bytes the path names on disk (MakeFileSystemStringFromPath).
    CAtlStringA GetDirectoryPathStringA_UTF8() const;

    bool IsEqualPath(const COrvanDirectoryPath& other) const;
    // Inside or equal to parent by text alone, ignoring case; "Gallery2" is
    // not inside "Gallery". For comparing names only: a guard against
    // leaving a folder uses ContainsRealPath.
    bool IsSubdirectoryOf(const COrvanDirectoryPath& parent) const;
    // Whether path is this directory or lies inside it as the file system
    // sees both: links, "." and ".." resolved first, names compared byte for
    // byte (case matters) and by whole components, and the same folder
    // reached another way (a bind mount) counts too. The part of path that
    // does not exist yet is taken as it reads, so a name about to be created
    // can be checked. False for an empty path, or when either path cannot
    // be resolved (a link loop, a folder that cannot be searched).
    bool ContainsRealPath(const COrvanDirectoryPath& path) const;
    bool ContainsRealPath(const COrvanFilePath& path) const;
    CAtlString GetLastDirectoryName() const;
    void AddDirectoryToPath(const CAtlString& component);
    bool RemoveLastSubdirectoryFromPath();
    COrvanFilePath CreateFilePath(const CAtlString& name) const;

    // True for an existing file as well.
    bool DirectoryExists() const;
    // Whether this user can create files here, found by creating and
    // removing one (O_EXCL): the one answer that holds for root, ACLs and
    // read-only mounts alike.
    bool CanDirectoryBeWrittenTo() const;
    int GetNumberOfDaysOld() const;
    const char* GetCreationTime() const;

    bool IsValidForCrossPlatform() const;
    void MakeValidForCrossPlatform();

    // A name not yet taken in this directory (lstat: a dangling link takes
    // it too); creates nothing. Empty when this path is empty or name plus
    // extension is not a plain file name (IsPlainFileName).
    COrvanFilePath CreateTempFileNameInDirectory(const CAtlString& name, const CAtlString& extension) const;

    // "$TMPDIR/<login>" or "/tmp/<login>", created private to this user when
    // missing. Empty when no private folder can be had, and so are the
    // folders below that are built on it: callers test for that.
    static COrvanDirectoryPath GetTempDirectoryPath();
    static COrvanDirectoryPath GetTempFileDirectoryPath();
    static void SetTempFileDirectoryPath(COrvanDirectoryPath& path);
    static COrvanDirectoryPath GetORVANDirectoryPath();
    static COrvanDirectoryPath GetScrivletTempDirectoryPath();
    static COrvanDirectoryPath GetApplicationTempFileDirectoryPath(const CAtlString& application);
    // Free names (lstat, links count as taken); empty when the name (with its
    // extension) is not a plain file name.
    static COrvanDirectoryPath CreateUniqueSubDirectoryPath(
        const COrvanDirectoryPath& parent, const CAtlString& name);
    static COrvanFilePath CreateUniqueFilePath(
        const COrvanDirectoryPath& directory, const CAtlString& name, const CAtlString& extension);

    // Appends the regular files and links to regular files whose names match
    // the fnmatch pattern (on the names' bytes). Names holding "\" cannot be
    // held by a path and are left out.
    void FindFilesInDirectory(const CAtlString& pattern, CAtlArray<COrvanFilePath>& files) const;
    // The path text of the first file or real subdirectory, its name not
    // beginning with ".", that the two listings leave out because its name
    // holds "\"; empty when there is none. For callers that must take every
    // file of a folder or fail.
    CAtlString FindUnlistableEntry() const;
    // Appends the matching real subdirectories (never links to folders),
    // deeper levels too when asked, then sorts the whole array by last
    // directory name.
    void ListSubDirectories(
        const CAtlString& pattern, CAtlArray<COrvanDirectoryPath>& directories, bool recursive) const;
    void SortPaths(CAtlArray<COrvanDirectoryPath>& directories) const;

private:
    CAtlString m_path;

    // Overrides the temporary-file directory when not empty.
    static COrvanDirectoryPath my_GlobalTempFilePath;
};

// qsort comparison of two COrvanDirectoryPath by last directory name, case-sensitive.
int compareDirfunc(const void* a, const void* b);

#include "COrvanFilePath.h"

#pragma once

// A directory location in the same normal form as COrvanFilePath, with the
// program's well-known working directories and the listing functions the
// recursive file operations stand on. Listings never show names beginning
// with "." and never follow symbolic links.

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

    bool IsEqualPath(const COrvanDirectoryPath& other) const;
    // Inside or equal to parent, ignoring case; "Gallery2" is not inside "Gallery".
    bool IsSubdirectoryOf(const COrvanDirectoryPath& parent) const;
    CAtlString GetLastDirectoryName() const;
    void AddDirectoryToPath(const CAtlString& component);
    bool RemoveLastSubdirectoryFromPath();
    COrvanFilePath CreateFilePath(const CAtlString& name) const;

    // True for an existing file as well.
    bool DirectoryExists() const;
    bool CanDirectoryBeWrittenTo() const;
    int GetNumberOfDaysOld() const;
    const char* GetCreationTime() const;

    bool IsValidForCrossPlatform() const;
    void MakeValidForCrossPlatform();

    // A name not yet taken in this directory; creates nothing.
    COrvanFilePath CreateTempFileNameInDirectory(const CAtlString& name, const CAtlString& extension) const;

    // "/tmp/<login>", created private to this user when missing.
    static COrvanDirectoryPath GetTempDirectoryPath();
    static COrvanDirectoryPath GetTempFileDirectoryPath();
    static void SetTempFileDirectoryPath(COrvanDirectoryPath& path);
    static COrvanDirectoryPath GetORVANDirectoryPath();
    static COrvanDirectoryPath GetScrivletTempDirectoryPath();
    static COrvanDirectoryPath GetApplicationTempFileDirectoryPath(const CAtlString& application);
    static COrvanDirectoryPath CreateUniqueSubDirectoryPath(
        const COrvanDirectoryPath& parent, const CAtlString& name);
    static COrvanFilePath CreateUniqueFilePath(
        const COrvanDirectoryPath& directory, const CAtlString& name, const CAtlString& extension);

    // Appends the files (symbolic links included, directories not) whose
    // names match the fnmatch pattern.
    void FindFilesInDirectory(const CAtlString& pattern, CAtlArray<COrvanFilePath>& files) const;
    // Appends the matching real subdirectories, deeper levels too when asked,
    // then sorts the whole array by last directory name.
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

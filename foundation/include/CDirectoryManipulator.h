#pragma once

// Operations on directories and whole trees. The walks skip names beginning
// with "." and never follow symbolic links: a link inside a tree is deleted,
// moved or copied as a link. A missing directory counts as removed.

#include "COrvanDirectoryPath.h"
#include "WinTypes.h"

class CDirectoryManipulator {
public:
    // Creates missing parents first; true when the path already exists.
    static bool CreateDirectory(const COrvanDirectoryPath& path);
    // Only an empty directory goes.
    static bool RemoveDirectory(const COrvanDirectoryPath& path);
    // Every listed file is attempted; false when any could not be deleted.
    static bool RemoveFilesFromDirectory(const COrvanDirectoryPath& directory, const CAtlString& pattern);
    // Empties the directory but keeps it; false when anything stayed behind.
    static bool RemoveAllFilesAndSubDirectories(const COrvanDirectoryPath& directory);
    static bool RemoveDirectoryAndContents(const COrvanDirectoryPath& directory);
    // Copies (or moves the files of) a tree; E_FAIL when any entry failed.
    static HRESULT RecursivelyCopyDirectory(
        const COrvanDirectoryPath& source, const COrvanDirectoryPath& target, bool move);
};

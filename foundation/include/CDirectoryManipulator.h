#pragma once

// Operations on directories and whole trees. The walks skip names beginning
// with "." (but RemoveDirectoryAndContents removes them too) and never
// descend through symbolic links: a link inside a tree is deleted, moved or
// copied as a link. Every name on disk is handled, UTF-8 or not. A missing
// directory counts as removed. A walk goes on after a failed entry and
// reports the failure at the end.

#include "COrvanDirectoryPath.h"
#include "WinTypes.h"

class CDirectoryManipulator {
public:
    // Creates missing parents first; true when the path already exists.
    static bool CreateDirectory(const COrvanDirectoryPath& path);
    // Only an empty directory goes.
    static bool RemoveDirectory(const COrvanDirectoryPath& path);
    // Deletes every entry but a real folder (files, links, FIFOs) whose name
    // matches the fnmatch pattern; all are attempted; false when any could
    // not be deleted.
    static bool RemoveFilesFromDirectory(const COrvanDirectoryPath& directory, const CAtlString& pattern);
    // Empties the directory but keeps it and its hidden names; false when
    // anything else stayed behind.
    static bool RemoveAllFilesAndSubDirectories(const COrvanDirectoryPath& directory);
    // Everything goes, hidden names included; a link in the folder's place
    // is removed as a link.
    static bool RemoveDirectoryAndContents(const COrvanDirectoryPath& directory);
    // Copies (or moves the entries of) a tree; E_FAIL when any entry failed
    // (a FIFO or device cannot be copied, a name holding "\" cannot be held
    // by a path), E_INVALIDARG for a target inside the source as the file
    // system sees them.
    static HRESULT RecursivelyCopyDirectory(
        const COrvanDirectoryPath& source, const COrvanDirectoryPath& target, bool move);
};

#pragma once

// The files and folders that make up one gallery-set configuration, keyed
// by their path relative to the list's root. An entry either remembers where
// it lies now (an absolute path) or lies at the root joined with its key.
// The list copies, moves, checks and deletes its files as one set.
//
// It writes only inside the folder it copies to and deletes only inside its
// root, both as the file system resolves them, so a key with "..", or a link
// in a configuration folder, can neither bring outside files in nor let a
// copy or deletion land outside.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

#include <map>
#include <utility>

// Path texts ordered by character code (case-sensitive), as the maps need.
bool operator<(const COrvanFilePath& a, const COrvanFilePath& b);
bool operator<(const COrvanDirectoryPath& a, const COrvanDirectoryPath& b);

class FileList {
public:
    typedef std::map<COrvanFilePath, COrvanFilePath> FileMap;
    typedef std::map<COrvanDirectoryPath, COrvanDirectoryPath> DirectoryMap;

    FileList() = default;
    FileList(const FileList&) = default;
    FileList& operator=(const FileList&) = default;
    virtual ~FileList() = default;

    void SetRoot(const COrvanDirectoryPath& root) { m_root = root; }
    const COrvanDirectoryPath& GetRoot() const { return m_root; }
    const FileMap& GetFiles() const { return m_files; }
    const DirectoryMap& GetDirectories() const { return m_directories; }

    // Adding a key that is already present keeps the first entry.
    // False when the file does not exist; the key is relativeFolder + "/" + name.
    bool AddAbsoluteFilePath(const COrvanFilePath& file, const COrvanDirectoryPath& relativeFolder);
    // False for an empty path.
    bool AddRelativeFilePath(const COrvanFilePath& file);
    bool AddAbsoluteDirectoryPath(const COrvanDirectoryPath& folder, COrvanDirectoryPath relativeParent);
    bool AddRelativeDirectoryPath(const COrvanDirectoryPath& folder);
    // The folder's files matching the pattern, then its subfolders in name
    // order, as absolute entries below relativeFolder. False when the root
    // or the folder is missing or the folder lies inside the root.
    bool RecursivelyAddDirectoryContent(
        const COrvanDirectoryPath& folder, const COrvanDirectoryPath& relativeFolder, CAtlString pattern);

    // Where the entry lies now; empty for a relative entry while there is no root.
    COrvanFilePath MakeAbsolutePath(const std::pair<const COrvanFilePath, COrvanFilePath>& entry) const;
    COrvanDirectoryPath MakeAbsolutePath(
        const std::pair<const COrvanDirectoryPath, COrvanDirectoryPath>& entry) const;
    // The root joined with the text, whether or not it is an entry.
    COrvanFilePath GetAbsoluteFilePath(const CAtlString& relative) const;
    COrvanDirectoryPath GetAbsoluteDirectoryPath(const CAtlString& relative) const;

    // Every entry exists where it lies now.
    bool Verify() const;
    // Copies every entry below target (created when missing) by its key,
    // replacing files there; every entry is tried even after a failure.
    // A relative entry is copied only when it lies inside the root, and
    // nothing is written outside target or through a link at the target.
    bool CopyToLocation(const COrvanDirectoryPath& target) const;
    // Copies, then makes target the root with every entry relative to it;
    // when the copies verify and removeOld is set, deletes the former
    // places. On failure the list is as it was and nothing is deleted.
    bool MoveToLocation(const COrvanDirectoryPath& target, bool removeOld);
    // Deletes every entry where it lies now, but only inside the root;
    // the entries stay. Every entry is tried.
    bool Uninstall();

private:
    bool IsInsideRoot(const COrvanFilePath& place) const;
    bool IsInsideRoot(const COrvanDirectoryPath& place) const;
    bool CanDeleteInsideRoot(const CAtlString& place) const;

    COrvanDirectoryPath m_root;
    FileMap m_files;
    DirectoryMap m_directories;
};

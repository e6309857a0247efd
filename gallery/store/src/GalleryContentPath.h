#pragma once

// Item files are copied and deleted through hrefs that come from outside
// (collections, uninstall copies). Every such operation first resolves the
// href here, against the content folder as the file system sees it, so that
// neither ".." nor a link leads it anywhere else, nor to the gallery's own
// files (its manifest, the manifest's compressed copy, the uninstall
// copies): those are never an item's file.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

#include <map>
#include <string>
#include <sys/stat.h>

namespace GalleryContentPath {

// The href with "\" read as "/" and empty and "." components dropped;
// empty when the href is absolute, climbs with "..", or names nothing.
// Two hrefs naming the same file in a folder normalise equal.
CAtlString NormalizeHref(const wchar_t* href);

// The gallery's own files of one content folder, by name and on disk: an
// href names them when GalleryManifestHref::NamesGalleryFile says so, and
// also when, read in the folder as the file system sees it, it leads there:
// through a link to the content folder, into "Uninstall" or to the manifest,
// under another letter case the folder ignores, or as a second (hard) name
// of the manifest or its copy. An href that cannot be checked (the folder
// or part of the path cannot be resolved) counts as naming them; one that
// leaves the folder does not (it is refused as leaving); in a folder that
// does not exist yet the names alone decide. Answers for the folders an
// href passes through are kept while the object lives.
class OwnFiles {
public:
    explicit OwnFiles(const COrvanDirectoryPath& folder);

    bool Names(const wchar_t* href);

private:
    enum class Place { Inside, Outside, Unknown };
    // Where folder/part leads: its real path relative to the real folder
    // (the part not on disk yet taken as written).
    Place RelativeFolder(const std::string& part, std::string& relative);
    bool IsManifestFile(const struct stat& info) const;

    std::string m_folder; // as given, the bytes that name it on disk
    std::string m_real; // links resolved; empty when that failed
    bool m_missing = false; // the folder does not exist (yet)
    dev_t m_device[2] = { 0, 0 };
    ino_t m_inode[2] = { 0, 0 };
    bool m_known[2] = { false, false };
    std::map<std::string, std::pair<Place, std::string>> m_places;
};

// The file the href names inside the folder. False, with file emptied, for
// an empty folder, a refused href, a path that leaves the folder once links
// are resolved (a part that does not exist yet is taken as written) or one
// of the gallery's own files (OwnFiles).
bool Resolve(const COrvanDirectoryPath& folder, const wchar_t* href, COrvanFilePath& file);
// The same for a file about to be replaced: only the folder it goes into
// must stay inside, since whatever stands at the name itself (a link too)
// is removed, never written through.
bool ResolveTarget(const COrvanDirectoryPath& folder, const wchar_t* href, COrvanFilePath& file);

// Resolve and ResolveTarget for the many hrefs of one collection, with the
// same answers: each folder an href names is checked once, and a file whose
// own name is a plain file in a checked folder lies where its folder lies.
// Anything else (a link, a folder, a missing file) takes the full check.
// The answers hold while the folders do not change between calls.
class Resolver {
public:
    explicit Resolver(const COrvanDirectoryPath& folder);

    bool Resolve(const wchar_t* href, COrvanFilePath& file);
    // ownChecked: OwnFiles of this folder refused the href just before
    // (a collection's hrefs are all checked so before anything is placed).
    bool ResolveTarget(const wchar_t* href, COrvanFilePath& file, bool ownChecked = false);
    // Whether the href names one of the folder's own gallery files.
    bool NamesOwnFile(const wchar_t* href) { return m_own.Names(href); }

private:
    bool FolderInside(const CAtlString& subfolder);

    COrvanDirectoryPath m_folder;
    std::map<std::wstring, bool> m_inside;
    OwnFiles m_own;
};

} // namespace GalleryContentPath

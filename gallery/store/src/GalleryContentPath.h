#pragma once

// Item files are copied and deleted through hrefs that come from outside
// (collections, uninstall copies). Every such operation first resolves the
// href here, against the content folder as the file system sees it, so that
// neither ".." nor a link leads it anywhere else.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

#include <map>
#include <string>

namespace GalleryContentPath {

// The href with "\" read as "/" and empty and "." components dropped;
// empty when the href is absolute, climbs with "..", or names nothing.
// Two hrefs naming the same file in a folder normalise equal.
CAtlString NormalizeHref(const wchar_t* href);

// The file the href names inside the folder. False, with file emptied, for
// an empty folder, a refused href, or a path that leaves the folder once
// links are resolved (a part that does not exist yet is taken as written).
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
    bool ResolveTarget(const wchar_t* href, COrvanFilePath& file);

private:
    bool FolderInside(const CAtlString& subfolder);

    COrvanDirectoryPath m_folder;
    std::map<std::wstring, bool> m_inside;
};

} // namespace GalleryContentPath

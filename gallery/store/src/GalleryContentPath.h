#pragma once

// Item files are copied and deleted through hrefs that come from outside
// (collections, uninstall copies). Every such operation first resolves the
// href here, against the content folder as the file system sees it, so that
// neither ".." nor a link leads it anywhere else.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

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

} // namespace GalleryContentPath

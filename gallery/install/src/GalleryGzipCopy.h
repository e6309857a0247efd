#pragma once

// The ".gz" copy kept beside a manifest file. The manifest reader takes the
// copy in place of the file whenever it is not older, so a copy must never
// be seen half written or left behind when the file changes.

#include "COrvanFilePath.h"

namespace GalleryGzipCopy {

// The file's name with ".gz" added.
COrvanFilePath PathOf(const COrvanFilePath& file);

// Writes the copy into a new temporary file in the same folder, syncs it and
// renames it over the old copy. False, with the old copy as it was and no
// temporary file left, when anything fails or the file is missing.
bool Write(const COrvanFilePath& file);

// Removes the copy (a link as a link); true when none is left.
bool Remove(const COrvanFilePath& file);

} // namespace GalleryGzipCopy

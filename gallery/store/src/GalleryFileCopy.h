#pragma once

// File copies and deletions of the gallery's edits. The caller has checked
// both paths against their content folders; these functions make sure the
// copy itself cannot be turned aside: the bytes go into a fresh file made
// beside the target, which then takes the target's name, so a link planted
// at that name is replaced (or, without overwrite, refuses the copy), never
// written through.

#include "COrvanFilePath.h"

namespace GalleryFileCopy {

// Copies a regular file. Without overwrite, anything at the target name (a
// dangling link too) makes it fail. The copy gets the default permissions,
// not the source's: it is the gallery's own, to be updated later. False,
// with no trace left at the target, on any failure.
bool Copy(const COrvanFilePath& source, const COrvanFilePath& target, bool overwrite);

} // namespace GalleryFileCopy

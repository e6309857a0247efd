#pragma once

// Item files and uninstall copies are put in place by copying them to a
// temporary name beside their final one and renaming that over it: a
// process killed at any moment leaves either the old file or the new one
// whole, never a truncated one, and a link standing at the name is replaced,
// never written through. The temporary files are the atomic writer's kind
// (CAtomicTemporary: ".<name>.XXXXXXXX.tmp", locked while written), so its
// clean-up and the installer's know them. Nothing is synced per file: a
// caller that copies many syncs the file system once when done.

#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

namespace GalleryStagedCopy {

// Copies from over to, replacing whatever stands at to. False, with to
// unchanged and no temporary file left, on any failure.
bool Copy(const COrvanFilePath& from, const COrvanFilePath& to);

// Flushes what was written to the file system that holds folder.
void SyncFileSystem(const COrvanDirectoryPath& folder);

} // namespace GalleryStagedCopy

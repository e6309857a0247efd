#pragma once

// Where a page named by an unpacked lesson's manifest or a preview record
// lies. The name is data from the file: it may only name a file inside the
// folder, so that reading the page never reads anything else.

#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

// True with file set when name is relative, has no ".." component, ends in
// a plain file name and lies inside folder as the file system sees it (links
// resolved). False, file untouched, otherwise; such a page counts as one
// that cannot be read.
bool UnpackedPagePath(const COrvanDirectoryPath& folder, const CAtlString& name, COrvanFilePath& file);

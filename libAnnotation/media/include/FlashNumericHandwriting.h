#pragma once

// Which Flash movies expect handwriting to be recognised as numbers: a
// process-wide set of MD5 digests of such files, filled at start-up.

#include "CAtlString.h"
#include "COrvanFilePath.h"

#include <set>

// Replaces the whole set with the given entries.
void SetFlashNumericHandwritingChecksums(const std::set<CAtlString>& checksums);
// Whether the file's MD5 digest is in the set (any letter case). The file is
// mapped and digested at every call; a file that cannot be mapped (missing,
// empty, 2 GiB or larger) answers false.
bool FlashUsesNumericHandwriting(const COrvanFilePath& path);

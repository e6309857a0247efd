#pragma once

// Which outside files a page may name. A reference in a page that is no
// working-set token and no embedded data names a file on this computer; a
// shared lesson could otherwise pull any file the user can read (a key, a
// mail folder) into itself. Such a file is taken only when its real path
// (links followed) lies inside this program's private temporary folder,
// where the program itself puts files it hands to pages. Callers treat a
// refused reference as a missing file: nothing is read or copied.

#include "COrvanFilePath.h"

bool IsPageFileReferenceAllowed(const COrvanFilePath& file);

#pragma once

// The start file of a Flash package unpacked into a folder: the plain file
// name that "startingfile.txt" holds, else the folder's only ".swf" movie.
// E_INVALIDARG when there is none, or the name leads out of the folder.

#include "COrvanFilePath.h"
#include "WinTypes.h"

HRESULT UnpackZWGToFolder(
    const COrvanFilePath& package, const COrvanDirectoryPath& folder, COrvanFilePath& startFile);

#pragma once

// The lesson's working set as page objects see it: tokens name files kept in
// the document's working folder. The working set itself lives in the lesson
// library, which implements this.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "WinTypes.h"

class ITempFileManager {
public:
    virtual ~ITempFileManager() = default;
    // The file or folder a token names; an empty path for an unknown token.
    virtual COrvanFilePath GetPathNameForToken(const CAtlString& token) = 0;
    // Copies the file in under a name derived from baseName and hands back
    // its token.
    virtual HRESULT CopyFileToWorkingSet(
        const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
        = 0;
    virtual COrvanDirectoryPath GetImagesDirectoryPath() const = 0;
    // The working folder, "/" and the token, whether or not the file exists.
    virtual COrvanFilePath CreateAbsoluteFilePathFromToken(const CAtlString& token) = 0;
};

/*
 * Accepts a page's file reference only when it names an existing file, not a folder, inside the
 * temp directory.
 */
#include "PageFileReference.h"

#include "COrvanDirectoryPath.h"

bool IsPageFileReferenceAllowed(const COrvanFilePath& file)
{
    if (file.IsEmptyPath())
        return false;
    const COrvanDirectoryPath privateFolder = COrvanDirectoryPath::GetTempFileDirectoryPath();
    return !privateFolder.IsEmptyPath() && privateFolder.ContainsRealPath(file) && file.FileExists()
        && !file.IsDirectory();
}

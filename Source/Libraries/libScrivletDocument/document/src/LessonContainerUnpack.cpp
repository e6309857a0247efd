/*
 * Unpacks a lesson container into a folder and turns a failure into an HRESULT; errno values go
 * through a separate mapping whose default is a write fault.
 */
#include "LessonContainerUnpack.h"

#include "CZipException.h"
#include "Win32File.h"

#include <cerrno>

HRESULT UnpackLessonContainer(const COrvanFilePath& container, const COrvanDirectoryPath& folder,
    const CZipHelper::UnpackLimits& limits)
{
    int cause = CZipException::noError;
    int systemError = 0;
    if (CZipHelper::UnzipToFolder(container, folder, limits, &cause, &systemError))
        return S_OK;
    // A system error takes precedence over the cause found in the archive.
    if (systemError != 0)
        return LessonUnpackWriteFailure(systemError);
    if (cause == CZipException::tooManyEntries || cause == CZipException::tooLargeInTotal)
        return E_INVALIDARG;
    // S_FALSE passes SUCCEEDED, so a caller has to compare with S_OK to notice this failure.
    return S_FALSE;
}

HRESULT LessonUnpackWriteFailure(int systemError)
{
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return HRESULT_FROM_WIN32(112); // ERROR_DISK_FULL
    case EACCES:
    case EPERM:
        return E_ACCESSDENIED;
    case EROFS:
        return HRESULT_FROM_WIN32(19); // ERROR_WRITE_PROTECT
    case EMFILE:
    case ENFILE:
        return HRESULT_FROM_WIN32(4); // ERROR_TOO_MANY_OPEN_FILES
    case ENOMEM:
        return E_OUTOFMEMORY;
    default:
        return HRESULT_FROM_WIN32(29); // ERROR_WRITE_FAULT
    }
}

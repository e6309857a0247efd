#pragma once

// Unpacking a lesson container, or a package made like one, into a folder:
// the one answer every reader of one gives. A write the folder refuses
// (a full disc, a file-size limit) fails the read with its reason; read on,
// the lesson would lack what did not fit and a save would drop it for good.

#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CZipHelper.h"
#include "WinTypes.h"

// S_OK: every entry unpacked. S_FALSE: entries refused (outside the folder,
// links, too large) or damaged, or the archive did not open; what they
// break shows. E_INVALIDARG: over the limits, nothing unpacked. Otherwise
// the folder took no more: LessonUnpackWriteFailure of its errno. For a
// lesson's container the caller holds fileAccess_mutex and the code-page
// helper.
HRESULT UnpackLessonContainer(const COrvanFilePath& container, const COrvanDirectoryPath& folder,
    const CZipHelper::UnpackLimits& limits);

// The result a write that failed with the errno answers: the disc full
// (0x80070070) for no room, a file-size limit or a quota; access denied,
// write-protected, too many open files, out of memory; a write fault
// (0x8007001D) for the rest.
HRESULT LessonUnpackWriteFailure(int systemError);

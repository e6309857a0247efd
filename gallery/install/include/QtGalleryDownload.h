#pragma once

#include "CAtlString.h"
#include "WinTypes.h"

class CGalleryInstallationMetaObserver;

// Fetches url into localPath on the calling thread, resuming an interrupted
// earlier attempt, with progress through the observer (may be null). S_OK
// when the file arrived and is not empty, else E_FAIL.
HRESULT QtGalleryDownload(
    const CAtlString& url, const CAtlString& localPath, CGalleryInstallationMetaObserver* observer);
// Why the calling thread's last QtGalleryDownload failed: the address
// (without user information) and the transport's reason; empty after a
// success.
CAtlString QtGalleryDownloadFailure();

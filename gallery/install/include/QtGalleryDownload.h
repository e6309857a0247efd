#pragma once

#include "CAtlString.h"
#include "WinTypes.h"

#include <QtGlobal>

class CGalleryInstallationMetaObserver;

// Fetches url into localPath on the calling thread, resuming an interrupted
// earlier attempt, with progress through the observer (may be null). S_OK
// when the file arrived and is not empty, else E_FAIL. No more than maxBytes
// are taken (see QHttpWithResume::SetMaxBytes; 0: the cap the gallery keeps
// for what the address names, GalleryDownloadCap).
HRESULT QtGalleryDownload(const CAtlString& url, const CAtlString& localPath,
    CGalleryInstallationMetaObserver* observer, qint64 maxBytes = 0);
// The gallery's cap for a download of url that names no cap of its own: a
// source's category list ("gallery_categories.xml", whoever fetches it)
// takes CGalleryInstallation::MaxCategoriesFileSize; other files (collections,
// language packs) none but their deadline.
qint64 GalleryDownloadCap(const CAtlString& url);
// Why the calling thread's last QtGalleryDownload failed: the address
// (without user information) and the transport's reason; empty after a
// success.
CAtlString QtGalleryDownloadFailure();

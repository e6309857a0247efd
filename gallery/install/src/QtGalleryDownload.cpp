#include "QtGalleryDownload.h"

#include "QtDownloader.h"

HRESULT QtGalleryDownload(
    const CAtlString& url, const CAtlString& localPath, CGalleryInstallationMetaObserver* observer)
{
    QtDownloader::QtDownloader downloader;
    return downloader.Download(url, localPath, observer);
}

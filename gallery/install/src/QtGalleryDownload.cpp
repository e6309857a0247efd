#include "QtGalleryDownload.h"

#include "CGalleryInstallation.h"
#include "QtDownloader.h"

#include <QUrl>

namespace {

thread_local CAtlString t_downloadFailure;

} // namespace

qint64 GalleryDownloadCap(const CAtlString& url)
{
    const QUrl address(QString(url), QUrl::TolerantMode);
    if (address.fileName(QUrl::FullyDecoded)
        == QString::fromWCharArray(CGalleryInstallation::GalleryCategoriesXml))
        return qint64(CGalleryInstallation::MaxCategoriesFileSize);
    return 0;
}

HRESULT QtGalleryDownload(const CAtlString& url, const CAtlString& localPath,
    CGalleryInstallationMetaObserver* observer, qint64 maxBytes)
{
    QtDownloader::QtDownloader downloader;
    // Outside input is bounded while it arrives, not once it is all on disc.
    downloader.transport().SetMaxBytes(maxBytes > 0 ? maxBytes : GalleryDownloadCap(url));
    const HRESULT hr = downloader.Download(url, localPath, observer);
    t_downloadFailure.Empty();
    if (FAILED(hr)) {
        const QString address = QUrl(QString(url), QUrl::TolerantMode).toDisplayString(QUrl::RemoveUserInfo);
        // A transfer that ended without an error of its own left no file.
        const QString reason = downloader.transport().GetErrorCode() != 0
            ? downloader.transport().GetErrorString()
            : QStringLiteral("nothing arrived");
        t_downloadFailure = CAtlString(address + QStringLiteral(": ") + reason);
    }
    return hr;
}

CAtlString QtGalleryDownloadFailure()
{
    return t_downloadFailure;
}

#include "QtGalleryDownload.h"

#include "QtDownloader.h"

#include <QUrl>

namespace {

thread_local CAtlString t_downloadFailure;

} // namespace

HRESULT QtGalleryDownload(
    const CAtlString& url, const CAtlString& localPath, CGalleryInstallationMetaObserver* observer)
{
    QtDownloader::QtDownloader downloader;
    const HRESULT hr = downloader.Download(url, localPath, observer);
    t_downloadFailure.Empty();
    if (FAILED(hr)) {
        const QString address = QUrl(QString(url), QUrl::TolerantMode).toDisplayString(QUrl::RemoveUserInfo);
        // A transfer that ended without an error of its own left no file.
        const QString reason = downloader.transport().GetErrorCode() != 0 ? downloader.transport().GetErrorString()
                                                                          : QStringLiteral("nothing arrived");
        t_downloadFailure = CAtlString(address + QStringLiteral(": ") + reason);
    }
    return hr;
}

CAtlString QtGalleryDownloadFailure()
{
    return t_downloadFailure;
}

/*
 * Fetches one URL into a fresh temporary file and returns that file's path. An empty path means
 * failure, with the reason in m_error, which the next call clears. The limits are set on the
 * downloader's transport before the transfer starts, and a local observer ties it to
 * m_pProxyObserver. On success the file stays on disc for the caller.
 */
#include "GalleryDownloader.h"

#include "CFileManipulator.h"
#include "CGalleryInstallationMetaObserver.h"
#include "QtDownloader.h"

namespace NGallerySet {

COrvanFilePath GalleryDownloader::DownloadFile(const CAtlString& url, const Limits& limits)
{
    m_error.clear();
    COrvanFilePath target
        = COrvanFilePath::CreateTempFileName(COrvanFilePath(url).GetFileExtension(), CAtlString());
    if (target.IsEmptyPath()) {
        m_error = QStringLiteral("Cannot make a temporary file.");
        return COrvanFilePath();
    }
    CGalleryInstallationMetaObserver observer;
    observer.SetProxyObserver(m_pProxyObserver);

    QtDownloader::QtDownloader downloader;
    QtDownloader::QHttpWithResume& transport = downloader.transport();
    if (limits.deadlineMs > 0)
        transport.SetDeadline(limits.deadlineMs);
    // The transport stops at the cap and keeps nothing of the download.
    transport.SetMaxBytes(limits.maxBytes);
    const int result = downloader.Download(url, target.GetFilePathString(), &observer);

    // A fresh name is never resumed: the transport's side files only litter.
    for (const wchar_t* side : { L".part", L".st" }) {
        const COrvanFilePath file(target.GetFilePathString() + side);
        if (file.FileExists())
            CFileManipulator::DeleteFile(file);
    }
    if (result != 0) {
        CFileManipulator::DeleteFile(target);
        // The transfer can fail with no transport error code; the fixed text keeps m_error from
        // being empty then.
        m_error = transport.GetErrorCode() != 0 ? transport.GetErrorString()
                                                : QStringLiteral("Nothing was downloaded.");
        return COrvanFilePath();
    }
    return target;
}

} // namespace NGallerySet

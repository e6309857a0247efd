#include "GalleryDownloader.h"

#include "CFileManipulator.h"
#include "CGalleryInstallationMetaObserver.h"
#include "QtDownloader.h"

namespace NGallerySet {

COrvanFilePath GalleryDownloader::DownloadFile(const CAtlString& url, const Limits& limits)
{
    m_error.clear();
    COrvanFilePath target = COrvanFilePath::CreateTempFileName(COrvanFilePath(url).GetFileExtension(), CAtlString());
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
    // Stopped as soon as the announced length or the bytes so far pass the
    // cap: at most one chunk beyond it is ever written, and it goes below.
    bool tooLarge = false;
    if (limits.maxBytes > 0) {
        QObject::connect(&transport, &QtDownloader::QHttpWithResume::ResumeDataReadProgress, &downloader,
            [&](qint64 done, qint64 total) {
                if (!tooLarge && (done > limits.maxBytes || total > limits.maxBytes)) {
                    tooLarge = true;
                    transport.abort();
                }
            });
    }
    const int result = downloader.Download(url, target.GetFilePathString(), &observer);

    // A fresh name is never resumed: the transport's side files only litter.
    for (const wchar_t* side : { L".part", L".st" }) {
        const COrvanFilePath file(target.GetFilePathString() + side);
        if (file.FileExists())
            CFileManipulator::DeleteFile(file);
    }
    if (result != 0 || tooLarge) {
        CFileManipulator::DeleteFile(target);
        if (tooLarge)
            m_error = QStringLiteral("The download is larger than %1 bytes.").arg(limits.maxBytes);
        else
            m_error = transport.GetErrorCode() != 0 ? transport.GetErrorString()
                                                    : QStringLiteral("Nothing was downloaded.");
        return COrvanFilePath();
    }
    return target;
}

} // namespace NGallerySet

#include "QtGalleryDownloadHttpPost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <memory>

HRESULT QtGalleryDownloadHttpPost(const CAtlString& url, uint32_t r, uint32_t l, int timeoutMs)
{
    // The event loop comes first: it gives a thread without one the
    // dispatcher that the manager and the timer need.
    QEventLoop loop;
    QNetworkAccessManager manager;
    QNetworkRequest request { QUrl(QString(url)) };
    // The server reads the two numbers from the content type, not the body.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
        QStringLiteral("application/x-www-form-urlencoded; r=%1&l=%2").arg(r).arg(l));
    request.setRawHeader("Content-Length", "0");

    std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArray()));
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A server that takes the connection and never answers must not hold
    // the caller for ever.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(timeoutMs < 0 ? 0 : timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    return reply->error() == QNetworkReply::NoError ? S_OK : E_FAIL;
}

#pragma once

#include "CAtlString.h"
#include "QHttpWithResume.h"

#include <QEventLoop>
#include <QFile>
#include <QMutex>

class CGalleryInstallationMetaObserver;
class QAuthenticator;
class QNetworkProxy;

namespace QtDownloader {

// One blocking download into a file: Download runs a local event loop (the
// calling thread's other events keep flowing) until the transport reports
// the end, resuming an interrupted earlier attempt. Proxy credentials the
// user gives are kept in Qt's application proxy for the rest of the
// process; server credentials are never kept. Serves one download.
class QtDownloader : public QObject {
    Q_OBJECT
public:
    QtDownloader();
    ~QtDownloader() override;

    // 0 when the target exists and is not empty afterwards, else E_FAIL.
    int Download(CAtlString url, CAtlString file, CGalleryInstallationMetaObserver* observer);
    void Get(const QUrl& url);
    void OnDataReadProgress(qint64 done, qint64 total);

    QHttpWithResume& transport() { return m_http; }

    // Serialises the proxy-credentials procedure of every downloader; never
    // held while the user is asked.
    static QMutex global_mutex;

protected Q_SLOTS:
    void OnRequestFinished(int id, bool error, QNetworkReply* resp, const QByteArray& hashValue);
    void httpDataReadProgress(qint64 done, qint64 total);
    void proxyAuthenticationNeeded(const QNetworkProxy& proxy, QAuthenticator* auth);
    void AuthenticationRequired(const QString& hostname, quint16 port, QAuthenticator* authenticator);

private:
    CGalleryInstallationMetaObserver* m_observer = nullptr;
    QHttpWithResume m_http;
    QFile m_target;
    QEventLoop m_loop;
};

} // namespace QtDownloader

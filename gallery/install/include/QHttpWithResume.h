#pragma once

#include "IContentDecoder.h"
#include "QtDownloaderHash.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

class QAuthenticator;
class QBuffer;
class QFile;
class QIODevice;
class QNetworkAccessManager;
class QNetworkProxy;
#include <QNetworkReply>
class QNetworkRequest;
class QSslError;

namespace QtDownloader {

// HTTP(S) GET into a memory buffer (Get) or into a file that survives
// interruptions (ResumeGet: "<target>.part" holds the body so far,
// "<target>.st" the validators of the response it belongs to). Redirects are
// followed here, to http and https only and never from https to http. Every
// transfer ends with exactly one ResumeRequestFinished, always delivered
// through the event loop of the transport's thread.
//
// One transfer at a time: the counters, the time-out and the error text
// belong to the transport.
class QHttpWithResume : public QObject {
    Q_OBJECT
public:
    using Decoders = std::vector<std::shared_ptr<IContentDecoder>>;

    // One transfer. Shared by the map and the reply's handlers, so a
    // redirect can hand it on without losing what the chain counted.
    struct ManagedId {
        std::shared_ptr<QIODevice> output;
        std::shared_ptr<QFile> partFile; // ResumeGet only
        QString partPath; // its name (the file is opened by descriptor)
        QString target; // absolute, ResumeGet only
        std::shared_ptr<QBuffer> buffer; // Get only
        QNetworkReply* firstReply = nullptr;
        QString pendingRedirect;
        QUrl url;
        qint32 restartCount = 0;
        QStringList redirectsFollowed;
        bool notModified = false;
        Decoders decoders;
        Hash::Algorithm algorithm = Hash::None;
        std::shared_ptr<QCryptographicHash> digest;
        // Whether the current response's body is the content (a redirect's
        // or an error page's body never lands in the part file).
        bool storeBody = true;
        // Set when the response can never complete the transfer.
        QString failure;
        // The failure is the size cap: nothing of the transfer is kept.
        bool tooLarge = false;
        // The whole file's length as the state file recorded it when the
        // request resumes (0: not resuming), and as a partial answer
        // announced it (-1: not a partial answer).
        qint64 stateLength = 0;
        qint64 expectedSize = -1;
    };

    static constexpr int DefaultTimeoutMs = 30000;
    // Unless set otherwise, a transfer must end within two minutes plus
    // the time its bytes take at 4 KiB/s: a body that keeps coming, but
    // slower than that, is ended.
    static constexpr qint64 DefaultDeadlineMs = 120000;
    static constexpr qint64 DefaultMinimumRate = 4096;
    static constexpr int DefaultRedirectLimit = 10;
    static constexpr int FinishedId = 42;

    explicit QHttpWithResume(std::shared_ptr<QNetworkAccessManager> manager, QObject* parent = nullptr);
    ~QHttpWithResume() override;

    QNetworkReply* Get(const QUrl& url, std::shared_ptr<QBuffer> buffer, const Decoders& decoders,
        Hash::Algorithm algorithm);
    QNetworkReply* ResumeGet(
        const QUrl& url, const QString& target, const Decoders& decoders, Hash::Algorithm algorithm);

    // The inactivity time-out: a transfer that receives nothing for this long
    // is aborted.
    void SetTimeout(int milliseconds);
    // The overall deadline: a transfer (its redirects and restarts
    // included) still running milliseconds after its start, plus the time
    // the bytes it received take at bytesPerSecond, is aborted however
    // steadily bytes arrive. A rate of 0 makes the deadline fixed; 0
    // milliseconds: no deadline. Time spent asking for credentials does
    // not count.
    void SetDeadline(qint64 milliseconds, qint64 bytesPerSecond = 0);
    // The most bytes a transfer may bring, counted over the whole file a
    // resume completes (0: no cap). An answer that announces more, or a
    // body that grows beyond it, ends the transfer as failed ("The
    // download is larger than N bytes."); nothing beyond the cap is
    // written, and nothing of the transfer is kept (a ResumeGet's target,
    // part and resume record go).
    void SetMaxBytes(qint64 bytes) { m_maxBytes = std::max<qint64>(bytes, 0); }
    qint64 MaxBytes() const { return m_maxBytes; }
    void HandleRedirects(bool on) { m_redirectLimit = on ? DefaultRedirectLimit : 0; }
    static int GetPort(const QUrl& url);
    int GetErrorCode() const { return m_errorText.isEmpty() ? 0 : 99; }
    QString GetErrorString() const;
    void SetErrorString(const QString& text) { m_errorText = text; }
    void ResetErrorStatus() { m_errorText.clear(); }
    QNetworkRequest createRequest(const QUrl& url) const;
    QNetworkAccessManager* manager() const { return m_manager.get(); }
    // The proxy requests go through: the manager's, else the application's.
    QNetworkProxy configuredProxy() const;
    // Whether asking names this proxy (host and port): a 407 from an origin
    // inside a CONNECT tunnel comes with an empty proxy and never matches.
    static bool isSameProxy(const QNetworkProxy& asking, const QNetworkProxy& proxy);

public Q_SLOTS:
    void abort() { Q_EMIT abortDownloads(); }
    void SetInternetAccessBlocked(bool blocked) { m_internetAccessBlocked = blocked; }

Q_SIGNALS:
    void ResumeDataReadProgress(qint64 done, qint64 total);
    void ResumeRequestFinished(int id, bool error, QNetworkReply* resp, const QByteArray& hashValue);
    void DelayedResumeRequestFinished(int id, bool error, QNetworkReply* resp, const QByteArray& hashValue);
    void ProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void AuthenticationRequired(const QString& hostname, quint16 port, QAuthenticator* authenticator);
    void QNetworkReplyChanged(QNetworkReply* oldOne, QNetworkReply* newOne);
    void abortDownloads();

private Q_SLOTS:
    void httpRequestStarted(QNetworkReply* response);
    void httpDataReadProgress(qint64 done, qint64 total);
    void onSslErrors(const QList<QSslError>& errors);
    void OnProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* authenticator);
    void OnAuthenticationRequired(QNetworkReply* response, QAuthenticator* authenticator);
    void httpResponseHeaderReceived(QNetworkReply* resp);
    void httpRequestFinished(QNetworkReply* response, bool error, const QByteArray& hashValue);

private:
    using Record = std::shared_ptr<ManagedId>;

    QNetworkReply* refuse(const QString& text);
    QNetworkReply* start(const QNetworkRequest& request, const Record& record);
    void readBody(QNetworkReply* reply, const Record& record);
    void handleRedirect(QNetworkReply* reply, const Record& record, int status);
    void finishTransfer(QNetworkReply* reply, const Record& record, bool error, const QByteArray& hashValue);
    bool beyondCap(qint64 bytes) const { return m_maxBytes > 0 && bytes > m_maxBytes; }
    void stopTooLarge(QNetworkReply* reply, const Record& record, bool queued);
    QString describeFailure(QNetworkReply* reply) const;
    QString closedEarly(QNetworkReply* reply) const;
    qint64 allowedMs() const;
    void armDeadline();
    void pauseDeadline();
    void resumeDeadline();
    void onDeadline();

    bool m_internetAccessBlocked = false;
    QMap<QNetworkReply*, Record> m_transfers;
    qint64 m_resumeOffset = 0;
    qint64 m_bytesReceived = 0;
    QTimer m_timer;
    // The overall deadline; the clock runs from a transfer's first request
    // to its end.
    QTimer m_deadline;
    QElapsedTimer m_deadlineClock;
    qint64 m_deadlineMs = DefaultDeadlineMs;
    qint64 m_deadlineRate = DefaultMinimumRate;
    qint64 m_pausedMs = 0;
    qint64 m_pausedAt = -1;
    int m_redirectLimit = DefaultRedirectLimit;
    qint64 m_maxBytes = 0;
    QString m_errorText;
    qint32 m_refusedCounter = -1;
    std::shared_ptr<QNetworkAccessManager> m_manager;
};

} // namespace QtDownloader

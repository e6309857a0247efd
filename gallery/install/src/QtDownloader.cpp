/*
 * Fetches one address into a file while the caller waits: Download starts the request through
 * m_http, runs an event loop until the finished signal ends it, and judges success by the file on
 * disc. Progress goes to the observer, whose cancel flag is polled and turned into an abort. A
 * proxy that wants a login is served from its own credentials, then from the application proxy,
 * and last by asking the user. s_round, shared by the downloads of the process, keeps those
 * questions from overlapping.
 */
#include "QtDownloader.h"

#include "CGalleryInstallationMetaObserver.h"
#include "QtDownloaderSignalProxy.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

namespace QtDownloader {

QMutex QtDownloader::global_mutex;

namespace {

constexpr int Failure = int(0x80004005);

// One question to the user at a time for the proxy. Under global_mutex.
struct ProxyRound {
    bool asking = false;
    // Goes up as each round ends, so a waiter can tell its own round from a later one: having seen
    // 5, it stops waiting once the count is 6, even if asking is true again by then.
    quint64 generation = 0;
    bool lastDeclined = false;
};
ProxyRound s_round;
QWaitCondition s_roundEnded;

bool onPromptThread()
{
    QtDownloaderSignalProxy* proxy = QtDownloaderSignalProxy::Instance();
    return proxy && proxy->thread() == QThread::currentThread();
}

// Waits, global_mutex held, until the round of another thread ends. The
// prompt thread must keep its events flowing meanwhile, since the other
// thread's question is shown there.
void waitForRoundEnd(quint64 generation)
{
    if (!onPromptThread()) {
        while (s_round.asking && s_round.generation == generation)
            s_roundEnded.wait(&QtDownloader::global_mutex);
        return;
    }
    while (s_round.asking && s_round.generation == generation) {
        // The caller holds this mutex through a QMutexLocker, which knows nothing of this unlock,
        // so it must be locked again before returning. While it is free, the asking thread can end
        // its round.
        QtDownloader::global_mutex.unlock();
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        QtDownloader::global_mutex.lock();
    }
}

bool hasCredentials(const QNetworkProxy& proxy)
{
    return !proxy.user().isEmpty() && !proxy.password().isEmpty();
}

} // namespace

QtDownloader::QtDownloader()
    : QObject(nullptr)
    , m_http(nullptr, this)
{
    // Both authentication slots fill in the QAuthenticator they are handed, so they must run
    // inside the emission; a queued connection would answer too late.
    connect(&m_http, &QHttpWithResume::ProxyAuthenticationRequired, this,
        &QtDownloader::proxyAuthenticationNeeded);
    connect(&m_http, &QHttpWithResume::AuthenticationRequired, this, &QtDownloader::AuthenticationRequired);
    connect(&m_http, &QHttpWithResume::ResumeDataReadProgress, this, &QtDownloader::httpDataReadProgress);
    connect(&m_http, &QHttpWithResume::ResumeRequestFinished, this, &QtDownloader::OnRequestFinished);
}

QtDownloader::~QtDownloader() = default;

int QtDownloader::Download(CAtlString url, CAtlString file, CGalleryInstallationMetaObserver* observer)
{
    m_observer = observer;
    m_target.setFileName(QString(file));
    const QNetworkProxy applicationProxy = QNetworkProxy::applicationProxy();
    if (applicationProxy != QNetworkProxy())
        m_http.manager()->setProxy(applicationProxy);
    if (observer && observer->IsCancelled())
        return Failure;
    Get(QUrl(QString(url), QUrl::TolerantMode));
    // A stalled server sends nothing to report progress on, so the cancel
    // flag is looked at on a timer as well.
    QTimer cancelWatch;
    if (observer) {
        connect(&cancelWatch, &QTimer::timeout, this, [this] {
            if (m_observer->IsCancelled())
                m_http.abort();
        });
        cancelWatch.start(100);
    }
    m_loop.exec();
    return m_target.exists() && m_target.size() > 0 ? 0 : Failure;
}

void QtDownloader::Get(const QUrl& url)
{
    // An older target has to go first, or the size test in Download could take it for the result
    // of a failed request.
    if (m_target.exists())
        m_target.remove();
    m_http.ResumeGet(url, m_target.fileName(), {}, Hash::None);
}

void QtDownloader::OnRequestFinished(int, bool, QNetworkReply*, const QByteArray&)
{
    m_loop.quit();
}

void QtDownloader::httpDataReadProgress(qint64 done, qint64 total)
{
    OnDataReadProgress(done, total);
}

void QtDownloader::OnDataReadProgress(qint64 done, qint64 total)
{
    if (m_observer)
        m_observer->OnProgress(done, total, 0, "%f");
}

void QtDownloader::proxyAuthenticationNeeded(const QNetworkProxy& proxy, QAuthenticator* auth)
{
    if (hasCredentials(proxy)) {
        auth->setUser(proxy.user());
        auth->setPassword(proxy.password());
        return;
    }
    QMutexLocker lock(&global_mutex);
    for (;;) {
        // Kept credentials belong to the proxy they were given for.
        const QNetworkProxy stored = QNetworkProxy::applicationProxy();
        if (hasCredentials(stored) && QHttpWithResume::isSameProxy(proxy, stored)) {
            auth->setUser(stored.user());
            auth->setPassword(stored.password());
            return;
        }
        if (!s_round.asking)
            break;
        // Another download is asking already: take its answer.
        const quint64 generation = s_round.generation;
        waitForRoundEnd(generation);
        // A refusal counts for this download too, which goes on without a login. After an accepted
        // round the loop looks at the stored proxy again, and asks for itself if the answer was
        // for a different proxy.
        if (s_round.generation != generation && s_round.lastDeclined)
            return;
    }

    QtDownloaderSignalProxy* prompt = QtDownloaderSignalProxy::Instance();
    if (!prompt)
        return;
    s_round.asking = true;
    // Ask blocks until the user answers; the mutex is free meanwhile so that other downloads can
    // see asking and wait.
    lock.unlock();
    QString user;
    QString password;
    const bool answered = prompt->Ask({ proxy.hostName(), proxy.port(), true }, user, password);
    lock.relock();
    if (answered) {
        auth->setUser(user);
        auth->setPassword(password);
        QNetworkProxy keep = proxy;
        keep.setUser(user);
        keep.setPassword(password);
        QNetworkProxy::setApplicationProxy(keep);
    }
    s_round.asking = false;
    s_round.lastDeclined = !answered;
    ++s_round.generation;
    s_roundEnded.wakeAll();
}

void QtDownloader::AuthenticationRequired(
    const QString& hostname, quint16 port, QAuthenticator* authenticator)
{
    QtDownloaderSignalProxy* prompt = QtDownloaderSignalProxy::Instance();
    QString user;
    QString password;
    // Without a prompt, or on a refusal, the authenticator stays untouched.
    if (prompt && prompt->Ask({ hostname, port, false }, user, password)) {
        authenticator->setUser(user);
        authenticator->setPassword(password);
    }
}

} // namespace QtDownloader

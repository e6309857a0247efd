/*
 * Runs an HTTP and an HTTPS listener on one background thread while the test works from its own.
 * The first listener starts the thread, and stop() ends it together with both listeners.
 * Resources, proxy settings, the request log and byte counts are in a shared state that both
 * threads reach under its mutex. That state belongs to the server object, not the thread, so it
 * survives stop() and serves a later start.
 */
#include "HttpTestServer.h"

#include "HttpConnection.h"
#include "HttpServerState.h"
#include "TestCertificates.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <future>
#include <utility>

namespace mosaiq::test {

namespace {

// Hands out sockets on which TLS has been started. It holds its own certificate and key because
// connections arrive long after the TestCertificates passed to listen() may be gone.
class TlsServer : public QTcpServer {
public:
    TlsServer(const QSslCertificate& certificate, const QSslKey& key, QObject* parent)
        : QTcpServer(parent)
        , m_certificate(certificate)
        , m_key(key)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key must be in place before startServerEncryption() begins the
        // handshake. VerifyNone means that no certificate is requested from the client.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // An override has to queue the socket itself, otherwise nextPendingConnection() would
        // never return it.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Everything of the server lives in run(): the listeners and connections are
// made, used and destroyed on this thread only. Its start and end are handed
// over through standard futures, which ThreadSanitizer sees: QThread::wait
// and QSemaphore hand over inside an uninstrumented Qt, so what the thread
// did (TLS keys it used, connections it closed) would look unordered with
// what the test does after.
class ServerThread : public QThread {
public:
    QObject* context()
    {
        // m_context is written on the server thread, so it may be read only after this wait. Later
        // calls return at once.
        m_ready.wait();
        return m_context;
    }
    // Returns once run() has left everything it made behind.
    void finish()
    {
        quit();
        wait();
        // get_future() works once per promise, so finish() may be called only once for each thread
        // object; stop() discards the thread right after.
        m_ended.get_future().wait();
    }

protected:
    void run() override
    {
        {
            // Made inside run(), the object belongs to this thread, so calls queued to it execute
            // here. Listeners are its children and die with it.
            QObject context;
            m_context = &context;
            m_readySet.set_value();
            exec();
            // Leaving the scope closes the listeners and connections on this thread.
        }
        m_ended.set_value();
    }

private:
    std::promise<void> m_readySet;
    const std::shared_future<void> m_ready = m_readySet.get_future().share();
    std::promise<void> m_ended;
    QObject* m_context = nullptr;
};

} // namespace

class HttpTestServer::Private {
public:
    std::shared_ptr<HttpServerState> state = std::make_shared<HttpServerState>();
    std::unique_ptr<ServerThread> thread;
    quint16 port = 0;
    quint16 httpsPort = 0;
    QString error;

    // Opens a listener on the server thread; 0 on failure, with error set.
    quint16 listen(const TestCertificates* tls)
    {
        if (!thread) {
            thread = std::make_unique<ServerThread>();
            thread->start();
        }
        // The answer comes back through a future, not a blocking queued
        // call, for the same reason as the thread's start and end.
        std::promise<std::pair<quint16, QString>> answer;
        std::future<std::pair<quint16, QString>> answered = answer.get_future();
        QObject* context = thread->context();
        // The connections get their own reference to the state, independent of this object.
        const auto shared = state;
        QMetaObject::invokeMethod(
            context,
            [&answer, tls, context, shared] {
                // answer and tls refer to the caller's side, which is blocked only until
                // set_value(); after that the lambda must not touch them.
                QTcpServer* server = tls ? new TlsServer(tls->serverCertificate(), tls->serverKey(), context)
                                         : new QTcpServer(context);
                const bool https = tls != nullptr;
                QObject::connect(server, &QTcpServer::newConnection, server, [server, https, shared] {
                    // One signal may stand for several waiting connections, so the queue is
                    // emptied each time.
                    while (QTcpSocket* socket = server->nextPendingConnection())
                        new HttpConnection(socket, https, shared, server);
                });
                // Port 0 lets the system choose a free port, which allows several servers to run
                // side by side.
                if (!server->listen(QHostAddress::LocalHost, 0)) {
                    answer.set_value({ 0, server->errorString() });
                    delete server;
                    return;
                }
                answer.set_value({ server->serverPort(), QString() });
            },
            Qt::QueuedConnection);
        // Blocks until the lambda has run on the server thread. A port of 0 marks failure.
        const auto [result, failure] = answered.get();
        if (!result)
            error = failure;
        return result;
    }
};

HttpTestServer::HttpTestServer()
    : d(std::make_unique<Private>())
{
}

HttpTestServer::~HttpTestServer()
{
    // Destroying a QThread that is still running aborts the program, so the thread is ended first.
    stop();
}

bool HttpTestServer::start()
{
    // Repeated calls keep the open listener and its port.
    if (d->port)
        return true;
    d->port = d->listen(nullptr);
    return d->port != 0;
}

bool HttpTestServer::startHttps(const TestCertificates& certificates)
{
    if (d->httpsPort)
        return true;
    if (!certificates.isValid()) {
        d->error = QStringLiteral("no usable certificates: ") + certificates.errorString();
        return false;
    }
    if (!QSslSocket::supportsSsl()) {
        d->error = QStringLiteral("Qt has no TLS support");
        return false;
    }
    d->httpsPort = d->listen(&certificates);
    return d->httpsPort != 0;
}

// Does nothing harmful when the server was never started. The ports go back to 0 so that the next
// start opens new listeners, probably on other ports; URLs fetched before are then stale.
void HttpTestServer::stop()
{
    if (d->thread) {
        d->thread->finish();
        d->thread.reset();
    }
    d->port = 0;
    d->httpsPort = 0;
}

QString HttpTestServer::errorString() const
{
    return d->error;
}

quint16 HttpTestServer::port() const
{
    return d->port;
}

quint16 HttpTestServer::httpsPort() const
{
    return d->httpsPort;
}

QUrl HttpTestServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(d->port) + path);
}

QUrl HttpTestServer::httpsUrl(const QString& path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:") + QString::number(d->httpsPort) + path);
}

// Points at the plain HTTP listener, so start() has to come first; the credentials given to
// setProxyMode() are not filled in.
QNetworkProxy HttpTestServer::proxy() const
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), d->port);
}

void HttpTestServer::setResource(const QString& path, const HttpResource& resource)
{
    const std::lock_guard<std::mutex> lock(d->state->mutex);
    d->state->resources.insert(path, resource);
}

void HttpTestServer::removeResource(const QString& path)
{
    const std::lock_guard<std::mutex> lock(d->state->mutex);
    d->state->resources.remove(path);
}

void HttpTestServer::setProxyMode(bool on, const QByteArray& user, const QByteArray& password)
{
    // One lock covers all three fields, so the server thread cannot pair the new mode with old
    // credentials.
    const std::lock_guard<std::mutex> lock(d->state->mutex);
    d->state->proxyMode = on;
    d->state->proxyUser = user;
    d->state->proxyPassword = password;
}

// Returns a copy taken under the lock; requests logged later do not show up in it.
QVector<HttpRequestRecord> HttpTestServer::requests() const
{
    const std::lock_guard<std::mutex> lock(d->state->mutex);
    return d->state->log;
}

QVector<HttpRequestRecord> HttpTestServer::requests(const QString& path) const
{
    const std::lock_guard<std::mutex> lock(d->state->mutex);
    QVector<HttpRequestRecord> out;
    for (const HttpRequestRecord& r : d->state->log) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

qint64 HttpTestServer::bodyBytesSent(const QString& path) const
{
    const std::lock_guard<std::mutex> lock(d->state->mutex);
    // A path without an entry counts as 0.
    return d->state->bodyBytes.value(path);
}

void HttpTestServer::clearLog()
{
    // Log and counts are emptied under one lock, so no reader sees one cleared without the other.
    const std::lock_guard<std::mutex> lock(d->state->mutex);
    d->state->log.clear();
    d->state->bodyBytes.clear();
}

} // namespace mosaiq::test

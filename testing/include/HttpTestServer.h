#pragma once

#include "HttpRequestRecord.h"
#include "HttpResource.h"

#include <QString>
#include <QUrl>
#include <QVector>
#include <memory>

class QNetworkProxy;

namespace mosaiq::test {

class TestCertificates;

// An HTTP/1.1 server on 127.0.0.1 for tests. It runs on a thread of its own,
// so a test can block in its own event loop (a QNetworkAccessManager reply,
// a downloader) while the server answers. Configuration, the request log and
// the byte counts may be used from the test thread at any time.
//
//     HttpTestServer server;
//     ASSERT_TRUE(server.start()) << server.errorString().toStdString();
//     HttpResource file = HttpResource::generated(1 << 20, 7);
//     file.etag = "\"v1\"";
//     server.setResource("/gallery/a b.bin", file);
//     ... fetch server.url("/gallery/a%20b.bin") ...
//     EXPECT_EQ(server.requests("/gallery/a b.bin").size(), 1);
//     EXPECT_EQ(server.bodyBytesSent("/gallery/a b.bin"), 1 << 20);
//
// HTTPS: start the TLS endpoint with certificates made by TestCertificates
// and fetch httpsUrl(); the same resources answer on both endpoints.
// Proxy: setProxyMode(true, user, password) and give clients proxy(); requests
// in absolute form ("GET http://any.host/path") are answered by path, after a
// 407 until the Basic Proxy-Authorization matches.
//
// Unknown paths get 404, requests that cannot be parsed 400 (both logged).
// The server stops, closing every connection, when it is destroyed.
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Listens on a free port of 127.0.0.1. False, with errorString(), when it cannot.
    bool start();
    // Listens for TLS on another free port, presenting the certificates' server certificate.
    bool startHttps(const TestCertificates& certificates);
    // Closes the endpoints and every connection; the log stays readable.
    void stop();
    QString errorString() const;

    quint16 port() const; // 0 until start()
    quint16 httpsPort() const; // 0 until startHttps()
    // path is put into the URL as given, so it may hold %-escapes.
    QUrl url(const QString& path = QStringLiteral("/")) const;
    QUrl httpsUrl(const QString& path = QStringLiteral("/")) const;
    QNetworkProxy proxy() const; // this server as an HTTP proxy

    // path is the decoded path ("/a b.bin"); the query does not take part.
    void setResource(const QString& path, const HttpResource& resource);
    void removeResource(const QString& path);
    // Empty user: proxy mode without authentication.
    void setProxyMode(
        bool on, const QByteArray& user = QByteArray(), const QByteArray& password = QByteArray());

    QVector<HttpRequestRecord> requests() const;
    QVector<HttpRequestRecord> requests(const QString& path) const;
    // Body bytes handed to connections for a path, over all its answers. A
    // client that leaves early may have received fewer.
    qint64 bodyBytesSent(const QString& path) const;
    void clearLog(); // the requests and the byte counts

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace mosaiq::test

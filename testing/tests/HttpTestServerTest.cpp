/*
 * Drives an HttpTestServer over loopback connections and checks both what a client receives and
 * what the server logs. Each fixture test starts its own server, registers resources by path and
 * sends requests through fetch(), or through plain sockets where the bytes must be malformed,
 * pipelined or cut short. Tests that loop over a table keep one server for all cases and clear its
 * log before each, so the counts belong to one case. The HTTPS tests add two certificate sets that
 * are made once for the suite.
 */
#include "HttpTestServer.h"

#include "HttpFetch.h"
#include "TestCertificates.h"
#include "TestEnvironment.h"

#include <QAuthenticator>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace mosaiq::test;

namespace {

QNetworkRequest requestFor(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers = {})
{
    QNetworkRequest request(url);
    // setRawHeader() overwrites, so a name listed twice keeps its last value.
    for (const auto& h : headers)
        request.setRawHeader(h.first, h.second);
    return request;
}

// Formats a time as HTTP writes it. The C locale keeps day and month names English on every
// machine, and toUTC() is needed because the GMT in the pattern is plain text, not a conversion. 4
// May 2023, 10:20:30 UTC becomes "Thu, 04 May 2023 10:20:30 GMT".
QByteArray httpDate(const QDateTime& t)
{
    return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

// Sends raw bytes on a new connection and returns everything the server
// answered before it closed (or before the wait ran out).
QByteArray exchangeRaw(quint16 port, const QByteArray& bytes)
{
    // The waits below block this thread without running its event loop, so an answer can come only
    // if the server works independently of that loop.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return QByteArray();
    socket.write(bytes);
    socket.waitForBytesWritten(10000);
    QByteArray answer;
    // Ends when the server closes or stays silent for ten seconds. An answer on a connection left
    // open therefore costs the full wait, which is why some requests below carry "Connection:
    // close".
    while (socket.waitForReadyRead(10000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

// A failed assertion in SetUp() makes gtest skip the test body, so the tests can take a listening
// server for granted.
class HttpTestServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    HttpTestServer server;
    // Declared after the server, so it is destroyed first and its connections go before the server
    // does.
    QNetworkAccessManager manager;
};

// A generated body depends only on seed and offset, so a slice made alone equals the same slice of
// the whole. The range and fault tests rely on this for their expected bytes. Mind the argument
// order: generatedBytes() takes the seed first, generated() the size first. The last check asks
// for 50 bytes at offset 990 of 1000 and gets the 10 that exist.
TEST(HttpResourceTest, GeneratedBodiesCanBeMadePieceByPiece)
{
    const QByteArray whole = HttpResource::generatedBytes(9, 0, 1000);
    EXPECT_EQ(HttpResource::generatedBytes(9, 3, 10), whole.mid(3, 10));
    EXPECT_EQ(HttpResource::generatedBytes(9, 517, 483), whole.mid(517));
    EXPECT_NE(HttpResource::generatedBytes(10, 0, 1000), whole);
    EXPECT_EQ(HttpResource::generated(1000, 9).bytes(990, 50), whole.mid(990));
}

// The fields first and length select the slice of the generated body that must arrive; a length of
// 0 means an empty body. An empty contentRange also matches a missing header, since
// Fetched::header() returns an empty array for one.
struct RangeCase {
    const char* name;
    QList<QPair<QByteArray, QByteArray>> headers;
    int status;
    qint64 first;
    qint64 length;
    QByteArray contentRange;
};

TEST_F(HttpTestServerTest, RangesAndValidators)
{
    // Whole seconds, because HTTP dates carry no fractions and the If-Range date case sends this
    // very time back.
    const QDateTime modified(QDate(2023, 5, 4), QTime(10, 20, 30), Qt::UTC);
    HttpResource file = HttpResource::generated(100, 3);
    file.etag = "\"v2\"";
    file.lastModified = modified;
    server.setResource("/file.bin", file);

    // Range ends are inclusive and cut to the body: "90-500" of 100 bytes yields 90 to 99, and the
    // suffix "-5" yields 95 to 99. A stale If-Range gets the whole body with 200, so a client
    // never joins parts of two versions. If-Range must match the date exactly, as one second
    // earlier already gives 200. If-None-Match accepts a list and ignores the weak W/ mark.
    const RangeCase cases[] = {
        { "no range", {}, 200, 0, 100, {} },
        { "open range", { { "Range", "bytes=0-" } }, 206, 0, 100, "bytes 0-99/100" },
        { "middle", { { "Range", "bytes=10-19" } }, 206, 10, 10, "bytes 10-19/100" },
        { "suffix", { { "Range", "bytes=-5" } }, 206, 95, 5, "bytes 95-99/100" },
        { "end past the body", { { "Range", "bytes=90-500" } }, 206, 90, 10, "bytes 90-99/100" },
        { "start beyond the end", { { "Range", "bytes=100-" } }, 416, 0, 0, "bytes */100" },
        { "several ranges are ignored", { { "Range", "bytes=0-1,5-6" } }, 200, 0, 100, {} },
        { "stale If-Range", { { "Range", "bytes=10-" }, { "If-Range", "\"v1\"" } }, 200, 0, 100, {} },
        { "current If-Range", { { "Range", "bytes=10-" }, { "If-Range", "\"v2\"" } }, 206, 10, 90,
            "bytes 10-99/100" },
        { "If-Range date", { { "Range", "bytes=10-" }, { "If-Range", httpDate(modified) } }, 206, 10, 90,
            "bytes 10-99/100" },
        { "older If-Range date", { { "Range", "bytes=10-" }, { "If-Range", httpDate(modified.addSecs(-1)) } },
            200, 0, 100, {} },
        { "If-None-Match", { { "If-None-Match", "\"v1\", W/\"v2\"" } }, 304, 0, 0, {} },
        { "If-None-Match changed", { { "If-None-Match", "\"v1\"" } }, 200, 0, 100, {} },
        { "If-Modified-Since", { { "If-Modified-Since", httpDate(modified) } }, 304, 0, 0, {} },
        { "modified since", { { "If-Modified-Since", httpDate(modified.addDays(-1)) } }, 200, 0, 100, {} },
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearLog();
        const Fetched f = fetch(manager, requestFor(server.url("/file.bin"), c.headers));
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.body, HttpResource::generatedBytes(3, c.first, c.length));
        EXPECT_EQ(f.header("Content-Range"), c.contentRange);
        // Counts body bytes only, so for the 304 and 416 answers both sides are zero.
        EXPECT_EQ(server.bodyBytesSent("/file.bin"), f.body.size());
        ASSERT_EQ(server.requests("/file.bin").size(), 1);
        EXPECT_EQ(server.requests("/file.bin").front().status, c.status);
    }

    // A changed validator takes effect for the next request.
    file.etag = "\"v3\"";
    // Replaces the resource under the same path. The If-Range value "v2" that earned a 206 in the
    // table is now stale and must bring the whole body.
    server.setResource("/file.bin", file);
    const Fetched f = fetch(
        manager, requestFor(server.url("/file.bin"), { { "Range", "bytes=10-" }, { "If-Range", "\"v2\"" } }));
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.header("ETag"), "\"v3\"");
}

// What faultBytes means depends on the fault: for the closing and stalling ones it is how much of
// the body is sent first, for ShortBody how far Content-Length overstates the body. The field
// received is what the client must hold in the end, also when fails is set.
struct FaultCase {
    const char* name;
    HttpResource::Fault fault;
    qint64 faultBytes;
    qint64 size;
    bool fails;
    qint64 received;
    QByteArray contentLength;
};

TEST_F(HttpTestServerTest, FaultsAsAClientSeesThem)
{
    // The short body announces 10000 + 50 = 10050 bytes and delivers 10000, so all the data
    // arrives and the reply still fails. The fault-free case is 3 * 1048576 + 5 = 3145733 bytes
    // long.
    const FaultCase cases[] = {
        { "close after K bytes", HttpResource::Fault::CloseAfterBytes, 1000, 10000, true, 1000, "10000" },
        { "stall after headers", HttpResource::Fault::Stall, 0, 10000, true, 0, "10000" },
        { "stall after K bytes", HttpResource::Fault::Stall, 700, 10000, true, 700, "10000" },
        { "no Content-Length", HttpResource::Fault::NoContentLength, 0, 10000, false, 10000, {} },
        { "short body", HttpResource::Fault::ShortBody, 50, 10000, true, 10000, "10050" },
        { "large body, no fault", HttpResource::Fault::None, 0, 3 * 1024 * 1024 + 5, false,
            3 * 1024 * 1024 + 5, "3145733" },
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearLog();
        HttpResource file = HttpResource::generated(c.size, 5);
        file.fault = c.fault;
        file.faultBytes = c.faultBytes;
        server.setResource("/fault.bin", file);

        QNetworkRequest request = requestFor(server.url("/fault.bin"));
        request.setTransferTimeout(500); // a stalled server ends the reply from this side
        const Fetched f = fetch(manager, request);
        EXPECT_EQ(f.error != QNetworkReply::NoError, c.fails) << f.error;
        EXPECT_EQ(f.body, HttpResource::generatedBytes(5, 0, c.received));
        EXPECT_EQ(f.header("Content-Length"), c.contentLength);
        // Qt resends a GET when the server's close overtakes its own write
        // of the request, and a resent request can meet a connection that is
        // already going: each request got the whole faulty answer or nothing.
        const qint64 sent = server.bodyBytesSent("/fault.bin");
        // Kept apart because the remainder below would divide by zero.
        if (c.received == 0) {
            EXPECT_EQ(sent, 0);
        } else {
            // With 1000 expected bytes and one resend, a total of 1000 or 2000 passes and 1500
            // does not. The upper bound allows one full answer for each logged request.
            EXPECT_EQ(sent % c.received, 0) << sent;
            EXPECT_GE(sent, c.received);
            EXPECT_LE(sent, c.received * qint64(server.requests("/fault.bin").size()));
        }

        // Whatever the fault did, the server answers the next request.
        server.setResource("/ok.txt", HttpResource::content("fine"));
        EXPECT_EQ(fetch(manager, requestFor(server.url("/ok.txt"))).body, "fine");
    }
}

// Sends 5000 bytes in steps of 1000 and checks only that they arrive complete and in order. No
// time is measured, so a slow machine does not fail it.
TEST_F(HttpTestServerTest, PacedBodyArrivesWhole)
{
    HttpResource file = HttpResource::generated(5000, 8);
    file.paceBytes = 1000;
    file.paceIntervalMs = 5;
    server.setResource("/slow.bin", file);
    const Fetched f = fetch(manager, requestFor(server.url("/slow.bin")));
    EXPECT_EQ(f.error, QNetworkReply::NoError);
    EXPECT_EQ(f.body, HttpResource::generatedBytes(8, 0, 5000));
}

// The host gallery.example never has to resolve: the client hands the absolute URL to its proxy,
// and the server answers from its own resources by path. The log is searched by path too, although
// the request line keeps the absolute form.
TEST_F(HttpTestServerTest, ProxyModeAsksForCredentialsAndLogsAbsoluteForm)
{
    server.setProxyMode(true, "proxyuser", "s3cret");
    server.setResource("/gallery/file.bin", HttpResource::content("through the proxy"));
    const QUrl url(QStringLiteral("http://gallery.example/gallery/file.bin"));

    {
        // A separate manager with no handler for the credentials signal, so the 407 ends the
        // fetch. It also keeps this attempt's connection and authentication state away from the
        // second one.
        QNetworkAccessManager noCredentials;
        noCredentials.setProxy(server.proxy());
        const Fetched f = fetch(noCredentials, requestFor(url));
        EXPECT_EQ(f.error, QNetworkReply::ProxyAuthenticationRequiredError);
        EXPECT_EQ(server.requests().back().status, 407);
        EXPECT_FALSE(server.requests().back().hasHeader("Proxy-Authorization"));
    }

    // Leaves only the next exchange in the log: the 407 and the retry with credentials.
    server.clearLog();
    manager.setProxy(server.proxy());
    int asked = 0;
    QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired,
        [&asked](const QNetworkProxy&, QAuthenticator* auth) {
            ++asked;
            auth->setUser(QStringLiteral("proxyuser"));
            auth->setPassword(QStringLiteral("s3cret"));
        });
    const Fetched f = fetch(manager, requestFor(url));
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, "through the proxy");
    // Qt emits the signal again when a proxy refuses the credentials, so a count of one shows the
    // first answer was accepted.
    EXPECT_EQ(asked, 1);

    const QVector<HttpRequestRecord> log = server.requests("/gallery/file.bin");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].status, 407);
    EXPECT_EQ(log[1].status, 200);
    EXPECT_EQ(log[1].requestLine, "GET http://gallery.example/gallery/file.bin HTTP/1.1");
    EXPECT_TRUE(log[1].hasHeader("Proxy-Authorization"));
}

TEST_F(HttpTestServerTest, BasicAuthenticationOfAResource)
{
    HttpResource secret = HttpResource::content("secret body");
    secret.user = "teacher";
    // The colon is deliberate. Basic authentication sends "teacher:p:ss", which the server must
    // split at the first colon only.
    secret.password = "p:ss";
    server.setResource("/secret.txt", secret);

    EXPECT_EQ(fetch(manager, requestFor(server.url("/secret.txt"))).error,
        QNetworkReply::AuthenticationRequiredError);

    // The first manager has no handler and must fail with 401; this one supplies the credentials
    // when challenged.
    QNetworkAccessManager withCredentials;
    QObject::connect(&withCredentials, &QNetworkAccessManager::authenticationRequired,
        [](QNetworkReply*, QAuthenticator* auth) {
            auth->setUser(QStringLiteral("teacher"));
            auth->setPassword(QStringLiteral("p:ss"));
        });
    const Fetched f = fetch(withCredentials, requestFor(server.url("/secret.txt")));
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, "secret body");
    EXPECT_EQ(server.requests("/secret.txt").back().status, 200);
}

TEST_F(HttpTestServerTest, PostsAreRecorded)
{
    server.setResource("/stats", HttpResource::content("thanks", "text/plain"));
    // The first case has no body and must still send "Content-Length: 0", and its content type
    // must arrive with its parameters untouched. The second holds a NUL byte: the explicit length
    // of 10 (6 + 1 + 3) keeps the "two" behind it, where a plain string literal would stop.
    const struct {
        QByteArray contentType;
        QByteArray body;
    } cases[] = {
        { "application/x-www-form-urlencoded; r=3&l=7", QByteArray() },
        { "application/octet-stream", QByteArray("a=1&b=\0two", 10) },
    };
    for (const auto& c : cases) {
        server.clearLog();
        QNetworkRequest request = requestFor(server.url("/stats"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, c.contentType);
        const Fetched f = fetch(manager, request, "POST", c.body);
        EXPECT_EQ(f.body, "thanks");
        ASSERT_EQ(server.requests().size(), 1);
        const HttpRequestRecord r = server.requests().front();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.header("Content-Type"), c.contentType);
        EXPECT_EQ(r.header("Content-Length"), QByteArray::number(c.body.size()));
        EXPECT_EQ(r.body, c.body);
    }
}

TEST_F(HttpTestServerTest, BadRequestsGetAnAnswerAndALogEntry)
{
    // Broken syntax gets 400. Requests that parse but ask for an unsupported version, method or
    // path get 505, 501 or 404, and 70 KiB of header gets 431. The request line must be logged
    // even when the fault lies in a later header.
    const struct {
        QByteArray request;
        QByteArray statusLine;
        QByteArray loggedLine;
    } cases[] = {
        { "GARBAGE\r\n\r\n", "HTTP/1.1 400 ", "GARBAGE" },
        { "GET  / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 ", "GET  / HTTP/1.1" },
        { "GET / HTTP/1.1\r\nNoColon\r\n\r\n", "HTTP/1.1 400 ", "GET / HTTP/1.1" },
        { "GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", "HTTP/1.1 400 ", "GET / HTTP/1.1" },
        { "GET / HTTP/1.1\r\n folded: x\r\n\r\n", "HTTP/1.1 400 ", "GET / HTTP/1.1" },
        { "GET /\x01 HTTP/1.1\r\n\r\n", "HTTP/1.1 400 ", "GET /\x01 HTTP/1.1" },
        { "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", "HTTP/1.1 400 ", "POST / HTTP/1.1" },
        { "GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 505 ", "GET / HTTP/2.0" },
        { "GET nowhere HTTP/1.1\r\n\r\n", "HTTP/1.1 400 ", "GET nowhere HTTP/1.1" },
        { "DELETE /a HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 501 ", "DELETE /a HTTP/1.1" },
        { "GET /missing HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404 ", "GET /missing HTTP/1.1" },
        { "GET / HTTP/1.1\r\n" + QByteArray(70 * 1024, 'a') + "\r\n\r\n", "HTTP/1.1 431 ", "GET / HTTP/1.1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loggedLine.left(40).toStdString());
        server.clearLog();
        EXPECT_TRUE(exchangeRaw(server.port(), c.request).startsWith(c.statusLine));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests().front().requestLine, c.loggedLine);
        // Cuts the code out of the expected status line: "HTTP/1.1 400 " from position 9, three
        // characters, is "400".
        EXPECT_EQ(QByteArray::number(server.requests().front().status), c.statusLine.mid(9, 3));
    }
}

TEST_F(HttpTestServerTest, UnfinishedAndAbandonedRequestsDoNotHoldTheServerUp)
{
    // 64 MiB is far more than the socket buffers are expected to take, so the server is still
    // sending when the client leaves.
    server.setResource("/big.bin", HttpResource::generated(64 * 1024 * 1024, 2));
    server.setResource("/ok.txt", HttpResource::content("fine"));

    // A request that never completes stays open beside the others.
    QTcpSocket unfinished;
    unfinished.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(unfinished.waitForConnected(10000));
    // The blank line that ends the headers is missing, so the server has to keep waiting for the
    // rest.
    unfinished.write("GET /ok.txt HTTP/1.1\r\nHost: x\r\n");
    unfinished.waitForBytesWritten(10000);

    // A client that leaves in the middle of a large body.
    {
        QTcpSocket leaver;
        leaver.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(leaver.waitForConnected(10000));
        leaver.write("GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
        // Waits for the first bytes, so the answer has begun before the client goes. abort() then
        // drops the connection at once.
        ASSERT_TRUE(leaver.waitForReadyRead(10000));
        leaver.abort();
    }

    const Fetched f = fetch(manager, requestFor(server.url("/ok.txt")));
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.body, "fine");
    // A count below the full size shows that the server gave up on the abandoned body.
    EXPECT_LT(server.bodyBytesSent("/big.bin"), 64 * 1024 * 1024);
}

// All three requests go out in one write. Only the last asks to close, which ends exchangeRaw()
// without its ten second wait.
TEST_F(HttpTestServerTest, PipelinedRequestsAreAnsweredInOrder)
{
    server.setResource("/a", HttpResource::content("first"));
    server.setResource("/b", HttpResource::content("second"));
    const QByteArray answer = exchangeRaw(server.port(),
        "GET /a HTTP/1.1\r\nHost: x\r\n\r\n"
        "HEAD /b HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /b HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const int first = answer.indexOf("first");
    // Searching from the first body skips the first status line and finds the one answering HEAD.
    // The positions must then rise: first body, HEAD's status line, second body.
    const int head = answer.indexOf("HTTP/1.1 200", first);
    const int second = answer.indexOf("second");
    EXPECT_GT(first, 0);
    EXPECT_GT(head, first);
    EXPECT_GT(second, head);
    EXPECT_EQ(answer.count("second"), 1); // HEAD sends no body
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(HttpTestServerTest, StopClosesListenerAndStalledConnections)
{
    HttpResource stall = HttpResource::generated(100, 1);
    stall.fault = HttpResource::Fault::Stall;
    server.setResource("/stall", stall);

    QTcpSocket stalled;
    stalled.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(stalled.waitForConnected(10000));
    stalled.write("GET /stall HTTP/1.1\r\nHost: x\r\n\r\n");
    // Some of the answer has arrived, so stop() meets a connection in the middle of a response and
    // not one still waiting to be accepted.
    ASSERT_TRUE(stalled.waitForReadyRead(10000));

    // Read before stop(), since port() returns 0 afterwards and the probe needs the old number.
    const quint16 port = server.port();
    server.stop();
    EXPECT_EQ(server.port(), 0);
    // The stalled connection was closed by the server...
    EXPECT_TRUE(stalled.state() == QAbstractSocket::UnconnectedState || stalled.waitForDisconnected(10000));
    // ...and nothing listens any more.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(probe.waitForConnected(10000));
    EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError);
    // The log outlives the server.
    EXPECT_EQ(server.requests("/stall").size(), 1);
}

// Builds the certificates once for the suite, since each create() runs openssl twice. The
// inherited SetUp() still starts the plain server for each test, and the test adds HTTPS to it.
class HttpsTest : public HttpTestServerTest {
protected:
    static void SetUpTestSuite()
    {
        // A failure here is only recorded in the object, so the test checks isValid() before using
        // it.
        s_trusted = new TestCertificates(TestCertificates::create(tempDir() + QStringLiteral("/tls")));
        // Needs its own folder, because the file names inside are fixed and would overwrite the
        // first set. Both CAs carry the same subject name, so the name alone does not tell them
        // apart.
        s_other = new TestCertificates(TestCertificates::create(tempDir() + QStringLiteral("/tls-other")));
    }
    static void TearDownTestSuite()
    {
        delete s_trusted;
        delete s_other;
    }

    static TestCertificates* s_trusted;
    static TestCertificates* s_other;
};

TestCertificates* HttpsTest::s_trusted = nullptr;
TestCertificates* HttpsTest::s_other = nullptr;

TEST_F(HttpsTest, HandshakeDependsOnTheTrustedCa)
{
    ASSERT_TRUE(s_trusted->isValid()) << s_trusted->errorString().toStdString();
    ASSERT_TRUE(s_other->isValid()) << s_other->errorString().toStdString();
    ASSERT_TRUE(server.startHttps(*s_trusted)) << server.errorString().toStdString();
    server.setResource("/secure.txt", HttpResource::content("over tls"));

    // A manager of its own: Qt reuses a connection to the same host whatever
    // configuration a later request carries.
    QNetworkAccessManager otherManager;
    QNetworkRequest untrusted = requestFor(server.httpsUrl("/secure.txt"));
    untrusted.setSslConfiguration(s_other->clientConfiguration());
    // fetch() records the SSL errors but does not ignore them, so a failed verification ends the
    // request.
    const Fetched refused = fetch(otherManager, untrusted);
    EXPECT_EQ(refused.error, QNetworkReply::SslHandshakeFailedError);
    ASSERT_FALSE(refused.sslErrors.isEmpty());
    EXPECT_EQ(refused.sslErrors.front().error(), QSslError::UnableToGetLocalIssuerCertificate);
    // The client breaks off during the handshake, before it sends any HTTP, so there is nothing to
    // log.
    EXPECT_TRUE(server.requests().isEmpty());

    QNetworkRequest trusted = requestFor(server.httpsUrl("/secure.txt"));
    trusted.setSslConfiguration(s_trusted->clientConfiguration());
    const Fetched f = fetch(manager, trusted);
    EXPECT_EQ(f.error, QNetworkReply::NoError)
        << (f.sslErrors.isEmpty() ? QString() : f.sslErrors.front().errorString()).toStdString();
    EXPECT_EQ(f.body, "over tls");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().front().https);

    // The plain endpoint serves the same resources.
    EXPECT_EQ(fetch(manager, requestFor(server.url("/secure.txt"))).body, "over tls");
}

} // namespace

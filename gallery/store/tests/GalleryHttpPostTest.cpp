/*
 * Runs the POST helper against a loopback server to check what it sends, which outcomes become
 * S_OK or E_FAIL, and that events are handled while it waits. The fixture starts a server for each
 * test; a test registers a resource under a path, calls the helper with that address and looks at
 * the result or the recorded requests. Two situations come from plain sockets instead: a port that
 * refuses and a listener that never answers.
 */
#include "HttpTestServer.h"
#include "QtGalleryDownloadHttpPost.h"

#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;

namespace {

CAtlString address(const QUrl& url)
{
    return CAtlString(url.toString());
}

// A loopback socket that takes connections (the kernel completes them) but
// never reads or answers. Closed with the object.
class SilentListener {
public:
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port lets the kernel choose a free one; getsockname then overwrites it with
        // the number chosen.
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        // The calls depend on each other in this order, and the first failure skips the rest.
        // m_port then stays 0, which is how the caller learns that there is no listener.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
            || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return;
        m_port = ntohs(local.sin_port);
    }
    ~SilentListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// A port nothing listens on: bound once, then given back.
quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname takes the size of the buffer in and gives the size of the address out, so it
    // needs a variable.
    socklen_t length = sizeof local;
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(fd);
    return ntohs(local.sin_port);
}

class GalleryHttpPost : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests use the server's
    // address without checking it.
    void SetUp() override { ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString(); }

    HttpTestServer m_server;
};

TEST_F(GalleryHttpPost, TheNumbersTravelInTheContentType)
{
    m_server.setResource(
        QStringLiteral("/gallery/form"), HttpResource::content("ignored body", "text/plain"));
    EXPECT_EQ(QtGalleryDownloadHttpPost(address(m_server.url(QStringLiteral("/gallery/form"))), 1, 2), S_OK);
    // 4294967295 is the largest 32-bit unsigned value; a signed conversion on the way would show
    // up as -1. The query string does not matter to the lookup below, which finds both requests
    // under the bare path.
    EXPECT_EQ(
        QtGalleryDownloadHttpPost(address(m_server.url(QStringLiteral("/gallery/form?x=1"))), 4294967295u, 0),
        S_OK);

    const auto requests = m_server.requests(QStringLiteral("/gallery/form"));
    // The elements are indexed next, so a wrong count has to stop the test.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, QByteArray("POST"));
    EXPECT_EQ(requests[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded; r=1&l=2"));
    EXPECT_EQ(requests[0].header("Content-Length"), QByteArray("0"));
    EXPECT_TRUE(requests[0].body.isEmpty());
    // Plain decimal, never grouped.
    EXPECT_EQ(requests[1].header("Content-Type"),
        QByteArray("application/x-www-form-urlencoded; r=4294967295&l=0"));
}

TEST_F(GalleryHttpPost, EveryFailureIsEFail)
{
    m_server.setResource(QStringLiteral("/broken"), HttpResource::error(500));
    const struct {
        const char* what;
        QString url;
    } cases[] = {
        { "unknown path", m_server.url(QStringLiteral("/missing")).toString() },
        { "server error", m_server.url(QStringLiteral("/broken")).toString() },
        { "refused port", QStringLiteral("http://127.0.0.1:%1/form").arg(closedPort()) },
        { "no address", QString() },
        { "not a URL", QStringLiteral("::not a url") },
    };
    // The addresses are kept as strings, since the last two rows, an empty one and "::not a url",
    // are there to be unusable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QtGalleryDownloadHttpPost(CAtlString(c.url), 1, 2), E_FAIL);
    }
}

// A server that never answers: the short test deadline ends the wait.
TEST_F(GalleryHttpPost, AStalledServerTimesOut)
{
    // Two kinds of silence are tried: here the server takes the request and holds back the reply,
    // while SilentListener below does not even read the request.
    HttpResource stalled = HttpResource::content("never finished");
    stalled.fault = HttpResource::Fault::Stall;
    stalled.faultBytes = 0;
    m_server.setResource(QStringLiteral("/stalled"), stalled);
    EXPECT_EQ(
        QtGalleryDownloadHttpPost(address(m_server.url(QStringLiteral("/stalled"))), 1, 2, 300), E_FAIL);
    // One request and no more: the timeout is not followed by another attempt.
    EXPECT_EQ(m_server.requests(QStringLiteral("/stalled")).size(), 1);

    SilentListener silent;
    // Without a listener the call would fail as well, but for the wrong reason.
    ASSERT_NE(silent.port(), 0);
    EXPECT_EQ(QtGalleryDownloadHttpPost(
                  CAtlString(QStringLiteral("http://127.0.0.1:%1/form").arg(silent.port())), 1, 2, 300),
        E_FAIL);
}

// The reply needs the local loop to turn, so an event queued before the
// call is handled before the call returns.
TEST_F(GalleryHttpPost, TheCallersEventsKeepFlowingWhileItWaits)
{
    m_server.setResource(QStringLiteral("/form"), HttpResource::content(QByteArray()));
    bool handled = false;
    // A zero timer only queues its handler. The test runs no event loop of its own, so the flag
    // can be set only while the call below waits.
    QTimer::singleShot(0, [&handled] { handled = true; });
    EXPECT_EQ(QtGalleryDownloadHttpPost(address(m_server.url(QStringLiteral("/form"))), 3, 4), S_OK);
    EXPECT_TRUE(handled);
}

} // namespace

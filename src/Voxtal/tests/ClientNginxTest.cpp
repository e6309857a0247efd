// Outgoing connections against Debian's nginx on 127.0.0.1: plain requests,
// a chunked answer, the peer's close with the queue kept, and TLS with a
// trusted certificate and with one made out for another host.

#include "HttpTestSupport.h"
#include "PeerProcess.h"

#include "NginxPeer.h"

#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"

#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <boost/thread/thread.hpp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Voxtal;
using namespace voxtaltest;
using mosaiq::test::NginxPeer;

namespace {

// A partial write counts as failure. The file is closed on return, so nginx finds the full
// contents.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A port free a moment ago, for a second listen line of nginx.
int FreePort()
{
    // The port is left zero, so bind lets the kernel choose one and getsockname reads it back. The
    // socket is closed to let nginx listen there; until then another process could take the port.
    // A failure gives 0, which the caller checks.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A self-signed certificate for host (an IP address or a DNS name); false
// when openssl failed.
bool MakeCertificate(const std::string& dir, const std::string& host, bool ip)
{
    // TLS host checks compare an IP address with IP entries and a name with DNS entries, so the
    // kind must fit the host.
    const std::string san = (ip ? "IP:" : "DNS:") + host;
    // The script stops at its first failing command, so its exit status covers each step. It
    // writes a small configuration of its own, so the system's openssl settings play no part, and
    // -subj replaces the placeholder name in it. Paths stand in single quotes and must not contain
    // any.
    const std::string script = "set -e; mkdir -p '" + dir + "'; cd '" + dir
        + "'; printf '[req]\\ndistinguished_name = dn\\nprompt = no\\n[dn]\\nCN = unused\\n' > openssl.cnf; "
          "OPENSSL_CONF=openssl.cnf openssl req -config openssl.cnf -x509 -newkey ec "
          "-pkeyopt ec_paramgen_curve:prime256v1 -noenc -days 2 -keyout key.pem -out cert.pem "
          "-subj /CN="
        + host + " -addext subjectAltName=" + san + " >/dev/null 2>&1";
    return std::system(script.c_str()) == 0;
}

// Gives each test a fresh client and a record of the states it reports. The record is filled by a
// slot that can run on the daemon thread, so it has its own mutex.
class ClientNginx : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!NginxPeer::isAvailable())
            GTEST_SKIP() << NginxPeer::missingMessage().toStdString();
        client.reset(new Client(true, nullptr, nullptr));
        // The slot holds the record by shared ownership and not through the fixture, so a late
        // report cannot write to a destroyed object.
        std::shared_ptr<Seen> log = seen;
        client->StateChanged.connect([log](ClientPtr& c) {
            // The client's mutex is taken first, to read State, and the record's second. Code that
            // reads the record takes only the latter, so the two cannot block each other.
            boost::unique_lock<boost::recursive_mutex> lock(c->Mutex());
            std::lock_guard<std::mutex> guard(log->mutex);
            log->states.push_back(c->State);
        });
    }
    void TearDown() override
    {
        // After a skip in SetUp there is no client, but TearDown still runs.
        if (client)
            client->Abort(true);
        client.reset();
        ::unsetenv("SSL_CERT_FILE");
    }

    // nginx with the test's locations; false (with the reason) when it did
    // not start.
    ::testing::AssertionResult StartNginx(NginxPeer& nginx, const QString& extra = QString())
    {
        const QString root = nginx.documentRoot();
        QDir().mkpath(root + QStringLiteral("/ssi"));
        if (!WriteFile(root + QStringLiteral("/hello.txt"), "hello")
            || !WriteFile(root + QStringLiteral("/ssi/page.html"),
                "chunked <!--# echo var=\"ssi_missing\" default=\"answer\" -->"))
            return ::testing::AssertionFailure() << "cannot write the documents";
        // Server side includes change the length of the page while it is sent, so nginx cannot
        // announce it and answers in chunks. A keepalive timeout of 0 makes it close the
        // connection after the answer.
        nginx.setServerDirectives(
            QStringLiteral("        location = /post { return 200 \"posted\"; }\n"
                           "        location /ssi/ { ssi on; }\n"
                           "        location = /close { keepalive_timeout 0; return 200 \"closing\"; }\n")
            + extra);
        if (!nginx.start())
            return ::testing::AssertionFailure() << nginx.errorString().toStdString();
        return ::testing::AssertionSuccess();
    }

    static MessagePtr Request(Methods::Enumeration method, const std::string& path)
    {
        MessagePtr message(new Message);
        message->Open(method, Text(path).getTerminatedBuffer());
        return message;
    }

    std::string Exchange(const MessagePtr& message)
    {
        // The marker cannot equal an expected answer, since those begin with a status code, so a
        // refused message shows up as such in the failure.
        return client->Send(message) ? Answer(message) : "<not sent>";
    }

    // Waiters wake before StateChanged is delivered: the report of the first
    // connection is awaited before the record starts afresh.
    void ClearStates()
    {
        // Polls for at most 2000 x 10 ms = 20 seconds. The guard is released before each sleep, or
        // the slot could not add the awaited state. If Connected never comes, the record is left
        // as it is and the test's later comparison shows it.
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> guard(seen->mutex);
                if (!seen->states.empty() && seen->states.back() == ClientStates::Connected) {
                    seen->states.clear();
                    return;
                }
            }
            boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
        }
    }
    std::vector<int> States()
    {
        std::lock_guard<std::mutex> guard(seen->mutex);
        return seen->states;
    }

    struct Seen {
        std::mutex mutex;
        std::vector<int> states;
    };
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    ClientPtr client;
};

TEST_F(ClientNginx, GetPostChunkedAndMissingOnOneConnection)
{
    NginxPeer nginx(QString::fromStdString(voxtaltest::TempDir()) + QStringLiteral("/nginx-plain"));
    ASSERT_TRUE(StartNginx(nginx));
    client->Connect(Text("http://127.0.0.1:" + std::to_string(nginx.port()) + "/").getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    // From here on a recorded state means that the connection changed; the last check of this test
    // relies on that.
    ClearStates();

    EXPECT_EQ("200 hello", Exchange(Request(Methods::GET, "/hello.txt")));
    MessagePtr post = Request(Methods::POST, "/post");
    const std::string body(100000, 'p');
    post->Request->Content.reset(
        new Content(reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size())));
    EXPECT_EQ("200 posted", Exchange(post));
    MessagePtr chunked = Request(Methods::GET, "/ssi/page.html");
    // The variable in the page is not set, so its default "answer" is inserted after "chunked ".
    EXPECT_EQ("200 chunked answer", Exchange(chunked));
    EXPECT_TRUE(chunked->Response->Headers.Contains(u"Transfer-Encoding"));
    MessagePtr missing = Request(Methods::GET, "/missing");
    // Only the status is compared, because the rest is nginx's own error page.
    EXPECT_EQ(0u, Exchange(missing).find("404 "));
    EXPECT_TRUE(missing->Failure());
    // All of it over the first connection.
    EXPECT_EQ(std::vector<int> {}, States());
}

TEST_F(ClientNginx, ThePeersCloseReconnectsWithTheQueueKept)
{
    NginxPeer nginx(QString::fromStdString(voxtaltest::TempDir()) + QStringLiteral("/nginx-close"));
    ASSERT_TRUE(StartNginx(nginx));
    client->Connect(Text("http://127.0.0.1:" + std::to_string(nginx.port()) + "/").getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    ClearStates();

    // Queued the moment the answer that announces the close is read (on the
    // daemon thread, before the connection goes): both wait for the next
    // connection.
    MessagePtr closing = Request(Methods::GET, "/close");
    MessagePtr second = Request(Methods::GET, "/hello.txt");
    MessagePtr third = Request(Methods::GET, "/missing");
    auto queued = std::make_shared<std::vector<bool>>();
    // The slot owns copies of the three messages and of the result list. It acts only on the first
    // answer to the closing request; the answers to the other two come through here as well and
    // must not queue them again.
    client->ResponseReceived.connect([closing, second, third, queued](ClientPtr& c, MessagePtr& m) {
        if (m != closing || !queued->empty())
            return;
        queued->push_back(c->Send(second));
        queued->push_back(c->Send(third));
    });
    EXPECT_EQ("200 closing", Exchange(closing));
    EXPECT_EQ("200 hello", Answer(second));
    EXPECT_EQ(0u, Answer(third).find("404 "));
    // Both sends were accepted although the close had already been announced.
    EXPECT_EQ((std::vector<bool> { true, true }), *queued);
    // One full round, with no second attempt: a further reconnect would add to the list.
    const std::vector<int> expected = { ClientStates::Disconnecting, ClientStates::Disconnected,
        ClientStates::Connecting, ClientStates::Connected };
    EXPECT_EQ(expected, States());
    // The daemon thread changes State, so it is read under the client's mutex.
    boost::unique_lock<boost::recursive_mutex> lock(client->Mutex());
    EXPECT_EQ(ClientStates::Connected, client->State);
}

TEST_F(ClientNginx, TlsWithATrustedCertificateAndWithOneForAnotherHost)
{
    const std::string dir = voxtaltest::TempDir() + "/nginx-tls";
    const struct {
        const char* name;
        std::string host;
        bool ip;
    } rows[] = {
        { "for 127.0.0.1", "127.0.0.1", true },
        { "for another host", "other.example", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own folder, so the second certificate and nginx setup do not overwrite
        // the first.
        const std::string certs = dir + "/" + (row.ip ? "ip" : "name");
        ASSERT_TRUE(MakeCertificate(certs, row.host, row.ip));
        const int tlsPort = FreePort();
        ASSERT_GT(tlsPort, 0);
        NginxPeer nginx(QString::fromStdString(certs + "/nginx"));
        // The extra directives add a TLS listen line to the same server, which therefore serves
        // the same documents on both ports.
        ASSERT_TRUE(StartNginx(nginx,
            QStringLiteral("        listen 127.0.0.1:%1 ssl;\n        ssl_certificate \"%2/cert.pem\";\n"
                           "        ssl_certificate_key \"%2/key.pem\";\n")
                .arg(tlsPort)
                .arg(QString::fromStdString(certs))));
        // The certificate is trusted either way: only its host differs.
        ::setenv("SSL_CERT_FILE", (certs + "/cert.pem").c_str(), 1);
        client.reset(new Client(true, nullptr, nullptr));
        client->Connect(Text("https://127.0.0.1:" + std::to_string(tlsPort) + "/").getTerminatedBuffer());
        if (row.ip) {
            ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
            EXPECT_EQ("200 hello", Exchange(Request(Methods::GET, "/hello.txt")));
        } else {
            // The wait for Connected ends with Disconnected: a trusted certificate for the wrong
            // host must never be reported as a connection.
            EXPECT_EQ(ClientStates::Disconnected, client->BlockUntil(ClientStates::Connected, 20));
            boost::unique_lock<boost::recursive_mutex> lock(client->Mutex());
            EXPECT_EQ(SocketExceptions::ProtocolViolation, client->LastException);
        }
        // Ends the connection while this row's nginx is still there; nginx is destroyed at the end
        // of the loop body.
        client->Abort(true);
    }
}

} // namespace

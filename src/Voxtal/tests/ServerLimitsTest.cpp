// What a started server does against peers that misbehave on purpose: one
// that pipelines and never reads its answers, connections that stay silent,
// stop half-way through a TLS handshake or drip a body, a renegotiation
// (openssl s_client), a certificate that cannot be loaded, and
// "Expect: 100-continue" from curl. The times are set short, so a deadline
// passes within a tick or two; nothing here measures speed.

#include "FreshProcess.h"
#include "HttpTestSupport.h"
#include "LoopbackConnect.h"
#include "PythonHttpServer.h"
#include "TestCertificates.h"
#include "Voxtal/Address.h"
#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"

#include <atomic>
#include <boost/thread/thread.hpp>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Voxtal;
using namespace voxtaltest;

namespace {

// True once the peer's connection fd has ended (closed or reset) within
// seconds; with drip, one byte goes out every tenth of a second meanwhile.
bool Ends(int fd, int seconds, bool drip = false)
{
    for (int i = 0; i < seconds * 10; ++i) {
        pollfd item { fd, POLLIN, 0 };
        if (::poll(&item, 1, 100) == 1) {
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return true;
            continue; // an answer (408) before the end
        }
        if (drip && ::send(fd, "x", 1, MSG_NOSIGNAL) < 0)
            return true;
    }
    return false;
}

// Pipelines GETs of a 4 KiB answer without reading for as long as the
// server takes them (at most 2 MB), then waits longer than the send deadline
// before it reads what came and says how the connection ended.
const char* kGreedyPeer = R"PY(
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.connect(("127.0.0.1", int(sys.argv[1])))
batch = b"GET /big HTTP/1.1\r\nHost: localhost\r\n\r\n" * 1000
s.settimeout(3)
sent = 0
try:
    while sent < 2000000:
        sent += s.send(batch)
except socket.timeout:
    pass
print("sent", sent, flush=True)
time.sleep(4)
s.settimeout(20)
try:
    while s.recv(65536):
        pass
    print("closed", flush=True)
except ConnectionResetError:
    print("closed", flush=True)
except socket.timeout:
    print("still open", flush=True)
)PY";

TEST(ServerLimits, APeerThatPipelinesAndNeverReadsCannotGrowTheServer)
{
    // A process of its own: its peak size is the server's alone.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        ServerPtr server(new Server(true, nullptr, nullptr));
        server->SetSendTimeout(1.0);
        server->AddHandler(u"/big", [](ServerPtr&, ClientPtr&, MessagePtr& m) {
            static const std::string answer(4096, 'a');
            m->Response->Content.reset(new Content(
                reinterpret_cast<const unsigned char*>(answer.data()), static_cast<int>(answer.size())));
        });
        server->Start(u"http://127.0.0.1:0/", false);
        ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
        const long before = StatusKilobytes("VmRSS");
        const std::string script = TempDir() + "/greedy.py";
        ASSERT_TRUE(WriteText(script, kGreedyPeer));
        PeerProcess peer;
        ASSERT_TRUE(peer.Start({ "/usr/bin/python3", script, std::to_string(server->LocalAddress->Port) }));
        const std::string sent = peer.ReadLine(30000);
        EXPECT_EQ(0u, sent.find("sent ")) << sent;
        // Answers that are not read cost the connection after the send
        // deadline.
        EXPECT_EQ("closed", peer.ReadLine(30000));
        const long peak = StatusKilobytes("VmHWM");
        // Today's figure without the bound would be hundreds of MB.
        EXPECT_LT(peak - before, 48 * 1024) << "grew from " << before << " kB to a peak of " << peak << " kB";
        EXPECT_TRUE(WaitFor([&] {
            boost::unique_lock<boost::recursive_mutex> lock(server->Mutex());
            return server->Clients.Count == 0;
        }));
        server->Stop(5);
    });
}

// 250,000 parts of seven bytes: a 4 MB body.
std::string TinyParts()
{
    std::string body;
    body.reserve(4100000);
    for (int i = 0; i < 250000; ++i)
        body += "--b\r\n\r\nxxxxxxx\r\n";
    return body + "--b--\r\n";
}

// Run in a process of its own: its peak size is the server's alone.
void PostTinyParts()
{
    ServerPtr server(new Server(true, nullptr, nullptr));
    const auto summary = [](ServerPtr&, ClientPtr&, MessagePtr& m) {
        const int length = m->Request->Content ? m->Request->Content->Length : 0;
        m->Response->Content.reset(new Content(
            Text("parts=" + std::to_string(*m->Request->Parts.Count) + " bytes=" + std::to_string(length))));
    };
    server->AddHandler(u"/whole", summary);
    server->AddHandler(u"/parts", summary, Server::Reads::Parts);
    server->Start(u"http://127.0.0.1:0/", false);
    ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
    const std::string base = "http://127.0.0.1:" + std::to_string(server->LocalAddress->Port);
    const std::string file = TempDir() + "/tiny-parts.bin";
    const std::string body = TinyParts();
    ASSERT_TRUE(WriteText(file, body));
    const std::vector<std::string> post
        = { "-H", "Content-Type: multipart/mixed; boundary=b", "--data-binary", "@" + file };
    const auto to = [&](const std::string& path, std::vector<std::string> more) {
        std::vector<std::string> arguments = post;
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(base + path);
        return Curl(arguments);
    };
    const long before = StatusKilobytes("VmRSS");
    // Nobody reads the parts: the body stays whole.
    EXPECT_EQ("parts=0 bytes=" + std::to_string(body.size()), to("/whole", {}));
    // A handler that reads them gets 413: they are far too many.
    EXPECT_EQ("413", to("/parts", { "-o", "/dev/null", "-w", "%{http_code}" }));
    const long peak = StatusKilobytes("VmHWM");
    // Cut into parts, the body took about 418 MB.
    EXPECT_LT(peak - before, 48 * 1024) << "grew from " << before << " kB to a peak of " << peak << " kB";
    // Parts within the bounds are cut for their reader.
    EXPECT_EQ("parts=2 bytes=", Curl({ "-F", "a=1", "-F", "b=two", base + "/parts" }).substr(0, 14));
    EXPECT_EQ("parts=0 bytes=", Curl({ "-F", "a=1", "-F", "b=two", base + "/whole" }).substr(0, 14));
    ::unlink(file.c_str());
    server->Stop(5);
}

TEST(ServerLimits, AMultipartBodyCostsWhatItsBytesCost)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(PostTinyParts());
}

// Twelve connections each announce a body of 60 MB; the first that is let
// in sends all of it but its last byte, a refused one stops. Prints how
// many were refused before they sent their body, with the first answer
// head, then closes the rest two seconds later and prints "closed".
const char* kLargeBodies = R"PY(
import select, socket, sys, time
port = int(sys.argv[1])
head = b"POST /length HTTP/1.1\r\nHost: localhost\r\nContent-Length: 60000000\r\n\r\n"
block = b"b" * (1 << 20)
refused, answer, kept = 0, "", []
for i in range(12):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(head)
    if select.select([s], [], [], 0.5)[0]:
        refused += 1
        answer = answer or s.recv(4096).decode(errors="replace").split("\r\n\r\n")[0]
        s.close()
        continue
    s.settimeout(20)
    for j in range(57):
        s.sendall(block)
    kept.append(s)
print("refused", refused, repr(answer), flush=True)
time.sleep(2)
for s in kept:
    s.close()
print("closed", flush=True)
)PY";

void PostLargeBodies()
{
    ServerPtr server(new Server(true, nullptr, nullptr));
    server->AddHandler(u"/length", [](ServerPtr&, ClientPtr&, MessagePtr& m) {
        const int length = m->Request->Content ? m->Request->Content->Length : 0;
        m->Response->Content.reset(new Content(Text(std::to_string(length))));
    });
    EXPECT_EQ(256LL << 20, server->MaxBodyMemory());
    server->Start(u"http://127.0.0.1:0/", false);
    ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
    const int port = server->LocalAddress->Port;
    const long before = StatusKilobytes("VmRSS");
    const std::string script = TempDir() + "/large-bodies.py";
    ASSERT_TRUE(WriteText(script, kLargeBodies));
    PeerProcess peer;
    ASSERT_TRUE(peer.Start({ "/usr/bin/python3", script, std::to_string(port) }));
    const std::string refused = peer.ReadLine(60000);
    // Three times 60 MB fits once in 256 MiB: the others are turned away.
    EXPECT_EQ(0u, refused.find("refused 11 'HTTP/1.1 503 Service Unavailable\\r\\nRetry-After: 1"))
        << refused;
    const long peak = StatusKilobytes("VmHWM");
    // Without a budget: about 690 MB.
    EXPECT_LT(peak - before, 128 * 1024) << "grew from " << before << " kB to a peak of " << peak << " kB";
    EXPECT_EQ("closed", peer.ReadLine(30000));
    // Given back once the connections are gone.
    EXPECT_TRUE(WaitFor([&] { return server->BodyMemoryHeld() == 0; }));
    EXPECT_EQ(
        "5", Curl({ "--data-binary", "hello", "http://127.0.0.1:" + std::to_string(port) + "/length" }));
    ::unlink(script.c_str());
    server->Stop(5);
}

TEST(ServerLimits, BodiesHeldAtOnceStayWithinTheServersBudget)
{
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(PostLargeBodies());
}

// A started server with an "/app" answer and an echo of the length of what
// is posted, with the times of a test.
class Limits : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = MakeServer(nullptr);
        dir = TempDir() + "/limits";
        ::mkdir(dir.c_str(), 0700);
    }
    void TearDown() override
    {
        server->Stop(5);
        server.reset();
    }
    ServerPtr MakeServer(const char16_t* certificate)
    {
        ServerPtr made(new Server(true, certificate, nullptr));
        made->AddHandler(u"/app", [](ServerPtr&, ClientPtr&, MessagePtr& m) {
            m->Response->Content.reset(new Content(u"hello"));
            m->Response->Headers[u"Content-Type"] = u"text/plain";
        });
        made->AddHandler(u"/length", [](ServerPtr&, ClientPtr&, MessagePtr& m) {
            const int length = m->Request->Content ? m->Request->Content->Length : 0;
            m->Response->Content.reset(new Content(Text(std::to_string(length))));
        });
        return made;
    }
    void Start(const std::string& scheme = "http")
    {
        server->Start(Text(scheme + "://127.0.0.1:0/").getTerminatedBuffer(), false);
        ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
        port = server->LocalAddress->Port;
        base = scheme + "://127.0.0.1:" + std::to_string(port);
    }
    int ClientCount()
    {
        boost::unique_lock<boost::recursive_mutex> lock(server->Mutex());
        return server->Clients.Count;
    }
    // Certificates of a private authority, and the ".pem" the server takes
    // (its certificate followed by its key).
    std::string Certificates()
    {
        certificates = mosaiq::test::TestCertificates::create(QString::fromStdString(dir + "/tls"));
        EXPECT_TRUE(certificates.isValid()) << certificates.errorString().toStdString();
        const std::string both = dir + "/tls/both.pem";
        WriteText(both,
            ReadText(certificates.serverCertificatePath().toStdString())
                + ReadText(certificates.serverKeyPath().toStdString()));
        return both;
    }
    std::string Authority() const { return certificates.caCertificatePath().toStdString(); }

    ServerPtr server;
    std::string dir;
    int port = 0;
    std::string base;
    mosaiq::test::TestCertificates certificates;
};

TEST_F(Limits, SilentAndDrippingConnectionsLoseTheirSlots)
{
    server->SetMaxConnections(2);
    server->SetFirstByteTimeout(0.5);
    server->SetBodyTimeout(0.5, 1000);
    Start();
    const int silent = ConnectTo(port);
    const int dripping = ConnectTo(port);
    ASSERT_GE(silent, 0);
    ASSERT_GE(dripping, 0);
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 2; }));
    const std::string head = "POST /length HTTP/1.1\r\nHost: localhost\r\nContent-Length: 100000\r\n\r\n";
    ASSERT_EQ(static_cast<ssize_t>(head.size()), ::send(dripping, head.data(), head.size(), MSG_NOSIGNAL));
    EXPECT_TRUE(Ends(dripping, 20, true)) << "a body of ten bytes a second";
    EXPECT_TRUE(Ends(silent, 20)) << "a connection that sends nothing";
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 0; }));
    EXPECT_EQ("hello", Curl({ base + "/app" }));
    ::close(silent);
    ::close(dripping);
}

TEST_F(Limits, AnIdleConnectionIsReportedThenClosed)
{
    server->SetIdleTimeout(0.5);
    auto idle = std::make_shared<std::atomic<int>>(0);
    server->ClientIdle.connect([idle](ServerPtr&, ClientPtr&) { ++*idle; });
    Start();
    const int fd = ConnectTo(port);
    const std::string request = "GET /app HTTP/1.1\r\nHost: localhost\r\n\r\n";
    ASSERT_EQ(static_cast<ssize_t>(request.size()), ::send(fd, request.data(), request.size(), MSG_NOSIGNAL));
    const std::string answer = ReadUntilClosed(fd);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_EQ("hello<closed>", answer.substr(answer.size() - std::min<size_t>(13, answer.size())));
    EXPECT_EQ(1, idle->load());
    ::close(fd);
}

// Opens TLS with the authority, then either stops after its first bytes
// ("half") or sends nothing once the handshake is done ("quiet"); prints how
// the server ended it.
const char* kTlsPeer = R"PY(
import socket, ssl, sys
port, case, authority = int(sys.argv[1]), sys.argv[2], sys.argv[3]
raw = socket.create_connection(("127.0.0.1", port), timeout=20)
if case == "half":
    raw.sendall(b"\x16\x03\x01\x00")
    s = raw
else:
    context = ssl.create_default_context(cafile=authority)
    s = context.wrap_socket(raw, server_hostname="127.0.0.1")
    print("handshake done", flush=True)
try:
    print("ended" if not s.recv(100) else "data", flush=True)
except (ConnectionResetError, ssl.SSLError):
    print("ended", flush=True)
except socket.timeout:
    print("still open", flush=True)
)PY";

TEST_F(Limits, AHalfHandshakeAndAQuietTlsConnectionLoseTheirSlots)
{
    const std::string pem = Certificates();
    server = MakeServer(Text(pem).getTerminatedBuffer());
    server->SetMaxConnections(1);
    server->SetHandshakeTimeout(0.5);
    server->SetFirstByteTimeout(0.5);
    Start("https");
    const std::string script = dir + "/tls.py";
    ASSERT_TRUE(WriteText(script, kTlsPeer));
    for (const char* which : { "half", "quiet" }) {
        SCOPED_TRACE(which);
        PeerProcess peer;
        ASSERT_TRUE(peer.Start({ "/usr/bin/python3", script, std::to_string(port), which, Authority() }));
        std::string line = peer.ReadLine(30000);
        if (line == "handshake done")
            line = peer.ReadLine(30000);
        EXPECT_EQ("ended", line);
        ASSERT_TRUE(WaitFor([&] { return ClientCount() == 0; }));
        // The one slot is free again.
        EXPECT_EQ("hello", Curl({ "--cacert", Authority(), base + "/app" }));
    }
}

TEST_F(Limits, HttpsCertificateIsLoadedOnceWhenTheServerStarts)
{
    const std::string pem = Certificates();
    server = MakeServer(Text(pem).getTerminatedBuffer());
    Start("https");
    EXPECT_EQ("hello", Curl({ "--cacert", Authority(), base + "/app" }));
    // Every connection shares what Start loaded: the file is not read again.
    ASSERT_TRUE(WriteText(pem, "no longer a certificate"));
    EXPECT_EQ("hello", Curl({ "--cacert", Authority(), base + "/app" }));

    // A server whose certificate cannot be loaded does not start.
    std::vector<int> states;
    ServerPtr broken = MakeServer(Text(pem).getTerminatedBuffer());
    broken->StateChanged.connect([&](ServerPtr& s) { states.push_back(s->State); });
    broken->Start(u"https://127.0.0.1:0/", false);
    EXPECT_EQ(ServerStates::Stopped, broken->BlockUntil(ServerStates::Started, 20));
    EXPECT_EQ(SocketExceptions::Default, broken->LastException);
    EXPECT_EQ((std::vector<int> { ServerStates::Starting, ServerStates::Stopped }), states);
}

// Drives openssl s_client over TLS 1.2: a request, then a renegotiation;
// prints "ended" once s_client has given up the connection, "stalled" when
// it still waits after 15 seconds.
const char* kRenegotiation = R"PY(
import subprocess, sys, time
port, authority = sys.argv[1], sys.argv[2]
p = subprocess.Popen(["openssl", "s_client", "-tls1_2", "-connect", "127.0.0.1:" + port, "-CAfile", authority],
                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
p.stdin.write(b"GET /app HTTP/1.1\r\nHost: localhost\r\n\r\n")
p.stdin.flush()
time.sleep(1)
p.stdin.write(b"R\n")
p.stdin.flush()
try:
    p.wait(15)
    print("ended", flush=True)
except subprocess.TimeoutExpired:
    print("stalled", flush=True)
    p.kill()
out = p.stdout.read().decode(errors="replace")
print("answered" if "HTTP/1.1 200 OK" in out else "no answer", flush=True)
)PY";

TEST_F(Limits, ARenegotiationIsRefusedNotLeftHanging)
{
    const std::string pem = Certificates();
    server = MakeServer(Text(pem).getTerminatedBuffer());
    Start("https");
    const std::string script = dir + "/renegotiate.py";
    ASSERT_TRUE(WriteText(script, kRenegotiation));
    PeerProcess peer;
    ASSERT_TRUE(peer.Start({ "/usr/bin/python3", script, std::to_string(port), Authority() }));
    EXPECT_EQ("ended", peer.ReadLine(30000));
    EXPECT_EQ("answered", peer.ReadLine(30000));
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 0; }));
    EXPECT_EQ("hello", Curl({ "--cacert", Authority(), base + "/app" }));
}

// Opens 31 keep-alive connections in turn, then asks again on each; every
// answer names the thread that served it. Prints how many connections were
// served by another thread the second time, and "kept" when the 31st was
// served by the thread that served the first ones; "failed ..." otherwise.
const char* kKeepAliveRounds = R"PY(
import http.client, ssl, sys
port, authority = int(sys.argv[1]), sys.argv[2]
def connect():
    if authority:
        return http.client.HTTPSConnection("127.0.0.1", port, timeout=10,
                                           context=ssl.create_default_context(cafile=authority))
    return http.client.HTTPConnection("127.0.0.1", port, timeout=10)
conns, threads = [], [[], []]
try:
    for turn in range(2):
        for i in range(31):
            if turn == 0:
                conns.append(connect())
            conns[i].request("GET", "/thread")
            answer = conns[i].getresponse()
            threads[turn].append(answer.read())
            if answer.status != 200 or answer.will_close:
                raise Exception("status %d on %d" % (answer.status, i))
except Exception as e:
    print("failed", turn, i, e, flush=True)
    sys.exit(1)
moved = sum(1 for a, b in zip(threads[0], threads[1]) if a != b)
print(moved, "kept" if threads[0][30] == threads[0][0] else "handed on", flush=True)
)PY";

TEST_F(Limits, KeepAliveConnectionsMovedToAnotherThreadGoOnAnswering)
{
    // With the accepting thread full, the 31st connection stays with it and
    // the oldest quiet one, TLS state and all, goes to another thread.
    const std::string script = dir + "/rounds.py";
    ASSERT_TRUE(WriteText(script, kKeepAliveRounds));
    const std::string pem = Certificates();
    for (const std::string scheme : { "http", "https" }) {
        SCOPED_TRACE(scheme);
        if (server)
            server->Stop(5);
        server = MakeServer(scheme == "https" ? Text(pem).getTerminatedBuffer() : nullptr);
        server->AddHandler(u"/thread", [](ServerPtr&, ClientPtr&, MessagePtr& m) {
            std::ostringstream id;
            id << boost::this_thread::get_id();
            m->Response->Content.reset(new Content(Text(id.str())));
        });
        Start(scheme);
        PeerProcess peer;
        ASSERT_TRUE(peer.Start(
            { "/usr/bin/python3", script, std::to_string(port), scheme == "https" ? Authority() : "" }));
        EXPECT_EQ("1 kept", peer.ReadLine(60000));
    }
}

TEST_F(Limits, ExpectContinueIsAnsweredAtOnce)
{
    server->SetMaxBodySize(4 << 20);
    Start();
    const std::string upload = dir + "/upload.bin";
    ASSERT_TRUE(WriteText(upload, std::string(2 << 20, 'u')));
    // -D - prints every answer head curl receives, interim ones too.
    const std::string heads = Curl({ "-D", "-", "-H", "Expect: 100-continue", "--data-binary", "@" + upload,
        "-H", "Content-Type: application/octet-stream", base + "/length" });
    EXPECT_EQ(0u, heads.find("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n")) << heads;
    EXPECT_EQ("2097152", heads.substr(heads.size() - std::min<size_t>(7, heads.size()))) << heads;

    // A body that would be refused is refused before it is sent.
    server->SetMaxBodySize(1000);
    Start();
    const std::string refused
        = Curl({ "-D", "-", "-H", "Expect: 100-continue", "--data-binary", "@" + upload, base + "/length" });
    EXPECT_EQ(0u, refused.find("HTTP/1.1 413 Payload Too Large\r\n")) << refused;
    EXPECT_EQ(std::string::npos, refused.find("100 Continue")) << refused;
}

} // namespace

// The server listening, accepting and stopping on real sockets, and outgoing
// connections made by their daemon: curl and raw sockets against our
// server, our client against python3's http.server. 127.0.0.1 only, ports
// chosen by the system.

#include "HttpTestSupport.h"
#include "PythonHttpServer.h"

#include "LoopbackConnect.h"
#include "Voxtal/Address.h"
#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Daemon.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/Url.h"

#include <arpa/inet.h>
#include <atomic>
#include <boost/thread/thread.hpp>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Voxtal;
using namespace voxtaltest;

namespace {

// A started server with a "/hello" handler; the events its slots saw.
class Listening : public ::testing::Test {
protected:
    // The server is built but not started, so a test can still add handlers, slots and limits
    // before it calls Start.
    void SetUp() override
    {
        server.reset(new Server(true, nullptr, nullptr));
        server->AddHandler(u"/app", [](ServerPtr&, ClientPtr&, MessagePtr& m) {
            m->Response->Content.reset(new Content(u"hello"));
            m->Response->Headers[u"Content-Type"] = u"text/plain";
        });
        // The daemon may still be delivering a signal when a test ends (a
        // waiter wakes before StateChanged goes out): the slots own what
        // they write to.
        std::shared_ptr<Seen> log = seen;
        server->ClientConnected.connect([log](ServerPtr&, ClientPtr&) { log->Note("connected"); });
        server->ClientDisconnected.connect([log](ServerPtr&, ClientPtr&) { log->Note("disconnected"); });
        // State is read under the server's mutex, and Note then takes the log's mutex inside it.
        // Events takes the log's mutex alone, so the two are not locked in the opposite order.
        server->StateChanged.connect([log](ServerPtr& s) {
            boost::unique_lock<boost::recursive_mutex> lock(s->Mutex());
            log->Note("state " + std::to_string(s->State));
        });
    }
    void TearDown() override
    {
        // Stopped while the slots' fixture lives.
        server->Stop(5);
        server.reset();
    }

    // Port 0 lets the system pick a free port; the real one is read from LocalAddress once the
    // server is Started, and base is built from it. A failed ASSERT here leaves this helper, not
    // the test that called it.
    void Start(const std::string& url = "http://127.0.0.1:0/app")
    {
        server->Start(Text(url).getTerminatedBuffer(), false);
        ASSERT_EQ(ServerStates::Started, server->BlockUntil(ServerStates::Started, 20));
        ASSERT_TRUE(server->LocalAddress);
        port = server->LocalAddress->Port;
        ASSERT_GT(port, 0);
        base = "http://127.0.0.1:" + std::to_string(port);
    }
    // The slots write from daemon threads while the test thread reads, so the list has a mutex of
    // its own.
    struct Seen {
        void Note(const std::string& event)
        {
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back(event);
        }
        std::mutex mutex;
        std::vector<std::string> events;
    };
    // Returns a copy made under the lock, so the caller can compare it while further events
    // arrive.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(seen->mutex);
        return seen->events;
    }
    // The daemon threads change the list of clients, so it is counted under the server's mutex.
    int ClientCount()
    {
        boost::unique_lock<boost::recursive_mutex> lock(server->Mutex());
        return server->Clients.Count;
    }

    ServerPtr server;
    int port = 0;
    std::string base;
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

TEST_F(Listening, CurlIsServedAndEveryConnectionIsReportedBothWays)
{
    Start();
    EXPECT_EQ("hello|200", Curl({ "-w", "|%{http_code}", base + "/app/hello" }));
    EXPECT_EQ("|404", Curl({ "-w", "|%{http_code}", base + "/missing" }));
    // States 1 and 2 are Starting and Started. Each curl run is a process of its own with its own
    // connection, hence two pairs of connection reports, the 404 included.
    const std::vector<std::string> expected
        = { "state 1", "state 2", "connected", "disconnected", "connected", "disconnected" };
    // A connection leaves the list before it is reported gone: the reports
    // themselves are waited for.
    ASSERT_TRUE(WaitFor([&] { return Events().size() >= expected.size(); }));
    EXPECT_EQ(expected, Events());
    EXPECT_EQ(0, ClientCount());
}

TEST_F(Listening, LargePostMultipartAndCookiesOverCurl)
{
    // The handler answers with a summary of what it was given, so the checks on the parsed request
    // can be made from curl's output. It is registered with Reads::Parts, which has the multipart
    // body split into Parts before the handler runs.
    server->AddHandler(
        u"/echo",
        [](ServerPtr&, ClientPtr&, MessagePtr& m) {
            std::string summary;
            if (m->Request->Content)
                summary += "bytes=" + std::to_string(m->Request->Content->Length);
            summary += " parts=" + std::to_string(*m->Request->Parts.Count);
            if (m->Request->Cookies.Contains(u"seen"))
                summary += " seen";
            m->Response->Content.reset(new Content(Text(summary)));
            m->Response->Headers[u"Content-Type"] = u"text/plain";
            // Naming a cookie that is not there yet creates it, so the value can be set directly.
            m->Response->Cookies[u"session"]->Value = u"abc";
        },
        Server::Reads::Parts);
    Start();
    const std::string dir = voxtaltest::TempDir() + "/endpoint-post";
    ::mkdir(dir.c_str(), 0700);
    // 10 MiB, that is 10 * 1024 * 1024 = 10485760 bytes, the number expected in the answer. Every
    // 4096th byte is a letter that moves from 'a' to 'z' and round again, so the blocks are not
    // all alike.
    std::string big(10 * 1024 * 1024, 'x');
    for (size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>('a' + (i / 4096) % 26);
    ASSERT_TRUE(voxtaltest::WriteText(dir + "/big.bin", big));
    EXPECT_EQ("bytes=10485760 parts=0",
        Curl({ "--data-binary", "@" + dir + "/big.bin", "-H", "Content-Type: application/octet-stream",
            base + "/echo" }));
    const std::string jar = dir + "/jar.txt";
    // The -b option sends the cookie "seen" that the handler looks for, and -c writes the cookie
    // set by the answer to the jar.
    const std::string multipart
        = Curl({ "-F", "a=1", "-F", "b=two", "-c", jar, "-b", "seen=yes", base + "/echo" });
    EXPECT_NE(std::string::npos, multipart.find("parts=2 seen")) << multipart;
    voxtaltest::PeerProcess cat;
    ASSERT_TRUE(cat.Start({ "/bin/cat", jar }));
    // The jar separates its fields with tabs, so name and value are looked for with a tab between
    // them.
    EXPECT_NE(std::string::npos, cat.ReadAll().find("session\tabc"));
}

TEST_F(Listening, StopWithTwoOpenConnectionsWaitsForBothToClose)
{
    Start();
    const int a = ConnectTo(port), b = ConnectTo(port);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // A connect succeeds as soon as the kernel queues it, before the server has accepted it.
    // Without this wait Stop could run while the server knows of fewer than two clients.
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 2; }));
    // Stop comes back while connections are still open, which is why the state is Stopping on the
    // next line.
    server->Stop(3);
    EXPECT_EQ(ServerStates::Stopping, server->State);
    // Disconnecting closes our sending side: each end sees the close.
    EXPECT_EQ("<closed>", ReadUntilClosed(a));
    // The test has read the end of the stream but has not closed its own side, so the server still
    // counts the connection.
    EXPECT_EQ(ServerStates::Stopping, server->State);
    EXPECT_LT(ConnectTo(port), 0) << "the listening socket is closed";
    ::close(a);
    // Closing one end takes away one client; the server stays in Stopping until the second is gone
    // too.
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 1; }));
    EXPECT_EQ(ServerStates::Stopping, server->State);
    ::close(b);
    EXPECT_EQ(ServerStates::Stopped, server->BlockUntil(ServerStates::Stopped, 20));
    const std::vector<std::string> seen = Events();
    // Guards the index below: size() - 2 would wrap round on a shorter list.
    ASSERT_GE(seen.size(), 2u);
    // The last client is reported gone before the change to state 0, so a slot that sees Stopped
    // has already been told of each client.
    EXPECT_EQ("disconnected", seen[seen.size() - 2]);
    EXPECT_EQ("state 0", seen.back());
    // Stopping a stopped server does nothing.
    server->Stop(3);
    // The same number of events as before shows that the second Stop reported no state change.
    EXPECT_EQ(seen.size(), Events().size());
}

TEST_F(Listening, PortInUseIsRetriedOnAPortTheSystemChooses)
{
    // A plain socket occupies a port first: bound to port 0, it is given a free one, and
    // getsockname then tells which.
    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(0, ::bind(other, reinterpret_cast<sockaddr*>(&address), size));
    // The socket has to listen as well, so that the port is truly in use when the server tries to
    // bind it.
    ASSERT_EQ(0, ::listen(other, 1));
    ASSERT_EQ(0, ::getsockname(other, reinterpret_cast<sockaddr*>(&address), &size));
    const int taken = ntohs(address.sin_port);
    Start("http://127.0.0.1:" + std::to_string(taken) + "/app");
    EXPECT_NE(taken, port);
    // The retry asks for port 0, and that is what Url holds afterwards. The port really in use is
    // in LocalAddress, where Start read it.
    EXPECT_EQ(0, *server->Url->Port);
    EXPECT_EQ("hello", Curl({ base + "/app/hello" }));
    ::close(other);
}

TEST_F(Listening, BothBindsFailingStopsWithPortOccupied)
{
    // An address no interface of this host has: neither bind can succeed.
    server->Start(u"http://192.0.2.1:8080/", true);
    // The wait is for Started, but it ends with the state the server fell back to, so a failed
    // start does not have to be told apart by a timeout.
    EXPECT_EQ(ServerStates::Stopped, server->BlockUntil(ServerStates::Started, 20));
    EXPECT_EQ(SocketExceptions::PortOccupied, server->LastException);
    // With a timeout of 0 the call returns the current state at once, even though it is not the
    // one asked for.
    EXPECT_EQ(ServerStates::Stopped, server->BlockUntil(ServerStates::Starting, 0));
}

TEST_F(Listening, AcceptedSocketsAreCloseOnExecAndSendAtOnce)
{
    Start();
    const int peer = ConnectTo(port);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 1; }));
    int checked = 0;
    // The server runs in this process, so its sockets are among this process's descriptors. Each
    // number is tried, and those that are not open IPv4 sockets bound to the server's port are
    // skipped.
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in local {};
        socklen_t size = sizeof local;
        // The test's own end is left out; its local port is not the server's, but its flags are
        // not what is being checked.
        if (fd == peer || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0
            || local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        SCOPED_TRACE(fd);
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        int listening = 0;
        size = sizeof listening;
        ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size);
        // TCP_NODELAY matters on a connection that carries data, so the listening socket is not
        // asked for it.
        if (!listening) {
            int delay = 0;
            size = sizeof delay;
            ASSERT_EQ(0, ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &delay, &size));
            EXPECT_NE(0, delay);
        }
        ++checked;
    }
    // The count also keeps the test from passing when the loop matched no socket at all.
    EXPECT_EQ(2, checked) << "the listening socket and the accepted one";
    ::close(peer);
}

TEST_F(Listening, ConnectionsPastTheCapAreClosedAtOnce)
{
    // Set before Start, so that the cap holds from the first connection.
    server->SetMaxConnections(2);
    Start();
    const int a = ConnectTo(port), b = ConnectTo(port);
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 2; }));
    // The connect itself still succeeds, because the kernel completes it before the server can
    // turn it away; the refusal shows as an immediate close.
    const int c = ConnectTo(port);
    ASSERT_GE(c, 0);
    EXPECT_EQ("<closed>", ReadUntilClosed(c));
    // The two connections within the cap are left alone when the third is closed.
    EXPECT_EQ(2, ClientCount());
    ::close(a);
    ::close(b);
    ::close(c);
}

TEST_F(Listening, SlowHeadersGet408WhileOthersAreServed)
{
    // Short enough for the test to wait out, yet long enough for the curl request below to be
    // served while the slow connections are still pending.
    server->SetHeaderTimeout(1.5);
    Start();
    std::vector<int> slow;
    for (int i = 0; i < 50; ++i) {
        const int fd = ConnectTo(port);
        ASSERT_GE(fd, 0);
        // Five bytes of a request line without its end: the headers stay incomplete, so the header
        // timeout is what ends these connections.
        ASSERT_EQ(5, ::send(fd, "GET /", 5, MSG_NOSIGNAL));
        slow.push_back(fd);
    }
    // More than one daemon serves them now.
    EXPECT_EQ("hello", Curl({ base + "/app/hello" }));
    for (int fd : slow) {
        const std::string answer = ReadUntilClosed(fd);
        // A find result of 0 means that the answer starts with this status line, not merely that
        // it contains it.
        EXPECT_EQ(0u, answer.find("HTTP/1.1 408 Request Timeout\r\n")) << answer;
        ::close(fd);
    }
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 0; }));
}

TEST_F(Listening, TheThirtyFirstConnectionIsServedByASecondDaemon)
{
    Start();
    // The count is the process's: spare daemons of earlier tests end a
    // second after their last connection, so it is read once it holds.
    int before = Daemon::DaemonCount();
    // Each round sleeps 1.5 seconds, longer than the one second a spare daemon lives on, and the
    // loop ends when two readings agree. Ten rounds limit the wait to about 15 seconds.
    for (int settle = 0; settle < 10; ++settle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const int now = Daemon::DaemonCount();
        if (now == before)
            break;
        before = now;
    }
    std::vector<int> open;
    // Fills one daemon exactly to its limit, which must not yet start another.
    for (int i = 0; i < Daemon::MaxClientsPerDaemon; ++i)
        open.push_back(ConnectTo(port));
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == Daemon::MaxClientsPerDaemon; }));
    EXPECT_EQ(before, Daemon::DaemonCount());
    const int last = ConnectTo(port);
    ASSERT_GE(last, 0);
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == Daemon::MaxClientsPerDaemon + 1; }));
    // One client over the limit adds one daemon. The comparison is with the settled count, since
    // the total depends on the tests that ran earlier.
    EXPECT_EQ(before + 1, Daemon::DaemonCount());
    // Connection: close makes the server end the connection after its answer, which is what
    // ReadUntilClosed waits for.
    const std::string request = "GET /app HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    ::send(last, request.data(), request.size(), MSG_NOSIGNAL);
    const std::string answer = ReadUntilClosed(last, 2000);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n")) << answer;
    ::close(last);
    for (int fd : open)
        ::close(fd);
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 0; }));
}

TEST_F(Listening, BadInputClosesThatConnectionOnly)
{
    Start();
    const struct {
        const char* name;
        // A std::string with a given length can hold the NUL of the third row; a C string would
        // end there. The 44 is 25 for the request line, 9 for Host, 6 for the X field and 4 for
        // the two line ends.
        std::string bytes;
    } rows[] = {
        { "request line of 16 KiB", "GET /" + std::string(16384, 'a') + " HTTP/1.1\r\n\r\n" },
        { "other version", "GET / HTTP/1.0\r\n\r\n" },
        { "NUL in a field", std::string("GET /app/hello HTTP/1.1\r\nHost: x\r\nX: a\0b\r\n\r\n", 44) },
        { "length past int", "POST /app/hello HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n" },
        // Decoded, "/app\0x" would reach the handler of "/app" if the look-up
        // stopped at the NUL.
        { "NUL in the decoded path", "GET /app%00x HTTP/1.1\r\nHost: x\r\n\r\n" },
        { "both framings",
            "POST /app HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
            "0\r\n\r\n" },
        { "closed at once", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int fd = ConnectTo(port);
        ASSERT_GE(fd, 0);
        // The empty row stands for a peer that connects and leaves without a word; there is no
        // answer to check, just the request after the loop.
        if (row.bytes.empty()) {
            ::close(fd);
            continue;
        }
        ::send(fd, row.bytes.data(), row.bytes.size(), MSG_NOSIGNAL);
        const std::string answer = ReadUntilClosed(fd);
        // Matches any 4xx status, as the rows are not all refused with the same code.
        EXPECT_EQ(0u, answer.find("HTTP/1.1 4")) << answer;
        // The last 8 characters must be "<closed>". The min keeps the start from wrapping below
        // zero when the answer is shorter than that.
        EXPECT_EQ("<closed>", answer.substr(answer.size() - std::min<size_t>(8, answer.size())));
        ::close(fd);
    }
    // An ordinary request after all the bad ones shows that the server itself is still running.
    EXPECT_EQ("hello", Curl({ base + "/app/hello" }));
}

TEST_F(Listening, ARequestAskingToCloseIsAnsweredAndThenClosed)
{
    Start();
    const int fd = ConnectTo(port);
    ASSERT_GE(fd, 0);
    // Two requests in one send: the first keeps the connection, the second
    // asks to close it.
    const std::string requests = "GET /app/hello HTTP/1.1\r\nHost: localhost\r\n\r\n"
                                 "GET /app/hello HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    // The count sent is checked because a partial send would leave the second request cut short.
    ASSERT_EQ(
        static_cast<ssize_t>(requests.size()), ::send(fd, requests.data(), requests.size(), MSG_NOSIGNAL));
    const std::string answer = ReadUntilClosed(fd, 10000);
    ::close(fd);
    // The search starts at 1 to pass over the status line at 0 and find that of the second answer.
    const size_t second = answer.find("HTTP/1.1 200 OK\r\n", 1);
    ASSERT_NE(std::string::npos, second) << answer;
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n")) << answer;
    // Everything before the second status line belongs to the first answer, which must not
    // announce a close.
    EXPECT_EQ(std::string::npos, answer.substr(0, second).find("Connection: close")) << answer;
    EXPECT_NE(std::string::npos, answer.find("Connection: close\r\n", second)) << answer;
    // The last 13 characters are "hello" (5) and "<closed>" (8), so the body arrives whole before
    // the connection ends.
    EXPECT_EQ("hello<closed>", answer.substr(answer.size() - 13)) << answer;
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 0; }));
    EXPECT_EQ("hello", Curl({ "-H", "Connection: close", base + "/app/hello" }));
}

TEST(Sockets, ErrnoMapsToTheSocketExceptions)
{
    // The codes for a network, host or peer that cannot be reached share one value, as do those
    // for a broken connection. EINVAL stands for the codes without a value of their own, which
    // become Default.
    const struct {
        int error;
        SocketExceptions::Enumeration ex;
    } rows[] = {
        { 0, SocketExceptions::None },
        { EADDRINUSE, SocketExceptions::PortOccupied },
        { ENETUNREACH, SocketExceptions::HostNotFound },
        { ETIMEDOUT, SocketExceptions::HostNotFound },
        { EHOSTUNREACH, SocketExceptions::HostNotFound },
        { ECONNRESET, SocketExceptions::DataRefused },
        { ESHUTDOWN, SocketExceptions::DataRefused },
        { ECONNREFUSED, SocketExceptions::ConnectionRefused },
        { EINVAL, SocketExceptions::Default },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.ex, excepfromerrno(row.error)) << row.error;
}

// python3's handler: "got <path>"; "/close" answers with "Connection:
// close" and closes.
const char* kPythonServer = R"PY(
    def do_GET(self):
        body = ("got " + self.path).encode()
        self.send_response(200 if self.path != "/missing" else 404)
        self.send_header("Content-Length", str(len(body)))
        if self.path == "/close":
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
)PY";

// A client with a python3 server as its peer. Slots and test share the Seen log, so a report that
// arrives late still has somewhere to write.
class Outgoing : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = voxtaltest::TempDir() + "/outgoing";
        ::mkdir(dir.c_str(), 0700);
        // The script is written to the folder and started; port is filled in with the one the peer
        // listens on.
        ASSERT_TRUE(StartPythonPeer(peer, dir + "/server.py", PythonHttpScript("", kPythonServer), port));
        client.reset(new Client(true, nullptr, nullptr));
        // The daemon may still be in this slot when the test ends (Abort
        // does not wait for a report under way): it owns what it writes to.
        std::shared_ptr<Seen> log = seen;
        // The client's mutex is taken before the log's. Code that holds the log's mutex must not
        // go on to lock the client, or the two threads could block each other.
        client->StateChanged.connect([log](ClientPtr& c) {
            boost::unique_lock<boost::recursive_mutex> lock(c->Mutex());
            std::lock_guard<std::mutex> guard(log->mutex);
            log->states.push_back(c->State);
        });
    }
    void TearDown() override
    {
        // The slots go first: the daemon thread may still hold the client.
        client->Abort(true);
        client.reset();
    }

    // Sends a GET and waits for its answer: "status body", or the ready
    // state it ended in.
    std::string Get(const std::string& path)
    {
        MessagePtr message(new Message);
        // Just the path is given here; host and port come from the client's Connect.
        message->Open(Methods::GET, Text(path));
        return client->Send(message) ? Answer(message) : "<not sent>";
    }

    struct Seen {
        std::mutex mutex;
        std::vector<int> states;
    };

    voxtaltest::PeerProcess peer;
    int port = 0;
    ClientPtr client;
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

TEST_F(Outgoing, ConnectsSendsAndReconnectsAfterThePeerAsksToClose)
{
    client->Connect(Text("http://127.0.0.1:" + std::to_string(port) + "/").getTerminatedBuffer());
    // Waiting here keeps the first request from being sent while the connection is still being
    // made.
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    ASSERT_TRUE(client->LocalAddress);
    EXPECT_EQ("200 got /one", Get("/one"));
    EXPECT_EQ("404 got /missing", Get("/missing"));
    {
        std::lock_guard<std::mutex> guard(seen->mutex);
        // Forgets the states of the first connect, so that the list compared below holds the
        // reconnect alone.
        seen->states.clear();
    }
    EXPECT_EQ("200 got /close", Get("/close"));
    // The peer's close brings the connection back at the next sweep.
    for (int i = 0; i < 2000; ++i) {
        {
            // The log is locked for one look at a time and released before the 10 ms sleep, or the
            // slot could not add to it. With 2000 rounds the wait is about 20 seconds at most.
            std::lock_guard<std::mutex> guard(seen->mutex);
            if (!seen->states.empty() && seen->states.back() == ClientStates::Connected)
                break;
        }
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    }
    {
        std::lock_guard<std::mutex> guard(seen->mutex);
        // The full sequence is compared, so a skipped or repeated state fails the test even if the
        // client ends up connected.
        const std::vector<int> expected = { ClientStates::Disconnecting, ClientStates::Disconnected,
            ClientStates::Connecting, ClientStates::Connected };
        EXPECT_EQ(expected, seen->states);
    }
    // The flag is still set after the connection is back, and the peer's orderly close has left no
    // exception behind.
    EXPECT_TRUE(client->Reconnecting);
    EXPECT_EQ(SocketExceptions::None, client->LastException);
    EXPECT_EQ("200 got /again", Get("/again"));
}

TEST_F(Outgoing, AnswerArrivingWhileTheSenderReportsSentIsReadWhole)
{
    client->Connect(Text("http://127.0.0.1:" + std::to_string(port) + "/").getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    // The sending thread is held in its Sent report until the daemon thread
    // announces the answer's headers, lock released; the daemon stays there
    // while the sender goes on to look for the answer itself.
    // Shared with the slots, which the daemon may still run after the test.
    struct Steps {
        // Set by the daemon thread and polled by the sending thread, hence atomic.
        std::atomic<bool> announcing { false };
        std::atomic<bool> heldSender { false };
        // Initialised where Steps is created, on the test's own thread, which is also the one that
        // calls Send.
        const boost::thread::id sender = boost::this_thread::get_id();
    };
    const std::shared_ptr<Steps> steps = std::make_shared<Steps>();
    // The order matters: the flag frees the sender first, and the sleep then keeps the daemon
    // inside its report for 300 ms while the sender moves on.
    client->HeadersReceived.connect([steps](ClientPtr&, MessagePtr&, boost::shared_ptr<Part>&, int) {
        steps->announcing = true;
        boost::this_thread::sleep_for(boost::chrono::milliseconds(300));
    });
    MessagePtr message(new Message);
    message->Open(Methods::GET, Text("/held"));
    message->ReadyStateChanged.connect([steps](MessagePtr&) {
        // Reports on the daemon thread return at once and leave heldSender alone. On the sending
        // thread exchange gives false the first time and true afterwards, so just the first report
        // is held.
        if (boost::this_thread::get_id() != steps->sender || steps->heldSender.exchange(true))
            return;
        // Gives up after about 5 seconds (500 times 10 ms), so that a missing answer fails the
        // test instead of hanging it.
        for (int i = 0; i < 500 && !steps->announcing; ++i)
            boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    });
    ASSERT_TRUE(client->Send(message));
    // Without this check the test could pass although the two threads had not met in the way it is
    // meant to arrange.
    ASSERT_TRUE(steps->heldSender) << "the request was not written by the sending thread";
    ASSERT_EQ(ReadyStates::Loaded, message->BlockUntil(ReadyStates::Loaded, 20));
    // The daemon thread may still be busy with the message, so the response is read under the
    // message's mutex.
    boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
    ASSERT_TRUE(message->Response->Content);
    EXPECT_EQ("got /held",
        std::string(static_cast<const char*>(message->Response->Content->Bytes),
            static_cast<size_t>(message->Response->Content->Length)));
}

TEST_F(Outgoing, RefusedAndUnknownHostsEndDisconnected)
{
    // Makes sure that nothing listens on port 1 of this machine; otherwise the refusal expected
    // below would not come.
    const int unused = ConnectTo(1) < 0 ? 1 : -1;
    ASSERT_EQ(1, unused);
    client->Connect(u"http://127.0.0.1:1/");
    // A failed connect ends the wait with Disconnected, and LastException tells why.
    EXPECT_EQ(ClientStates::Disconnected, client->BlockUntil(ClientStates::Connected, 20));
    EXPECT_EQ(SocketExceptions::ConnectionRefused, client->LastException);
    // The same client is used again after the refusal. Names under .invalid are reserved and do
    // not resolve, so the look-up fails on any network with a conforming resolver.
    client->Connect(u"http://no-such-host.invalid/");
    EXPECT_EQ(ClientStates::Disconnected, client->BlockUntil(ClientStates::Connected, 30));
    EXPECT_EQ(SocketExceptions::HostNotFound, client->LastException);
}

} // namespace

namespace {

// A certificate for 127.0.0.1 only, made for the test; false when openssl
// failed.
bool MakeCertificate(const std::string& dir)
{
    // With set -e the first failing command ends the script. The small config file spares openssl
    // the system's own, and subjectAltName carries the address because TLS clients check an IP
    // address against it. Certificate and key are also joined in server.pem, the one file the
    // server is given, while cert.pem alone serves as the root the clients check against.
    const std::string script = "set -e; mkdir -p '" + dir + "'; cd '" + dir
        + "'; printf '[req]\\ndistinguished_name = dn\\nprompt = no\\n[dn]\\nCN = unused\\n' > openssl.cnf; "
          "OPENSSL_CONF=openssl.cnf openssl req -config openssl.cnf -x509 -newkey ec "
          "-pkeyopt ec_paramgen_curve:prime256v1 -noenc -days 2 -keyout key.pem -out cert.pem "
          "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1; cat cert.pem key.pem > "
          "server.pem";
    return std::system(script.c_str()) == 0;
}

TEST_F(Listening, HttpsServerAnswersCurlAndReportsTheHandshake)
{
    const std::string dir = voxtaltest::TempDir() + "/endpoint-tls";
    ASSERT_TRUE(MakeCertificate(dir));
    // Replaces the fixture's server, and its handler and slots go with it; that is why the handler
    // is added again here. TearDown stops this one.
    server.reset(new Server(true, Text(dir + "/server.pem").getTerminatedBuffer(), nullptr));
    server->AddHandler(u"/app",
        [](ServerPtr&, ClientPtr&, MessagePtr& m) { m->Response->Content.reset(new Content(u"secret")); });
    // Shared with the slot for the same reason as the event log: the daemon may run it late.
    auto connected = std::make_shared<std::atomic<int>>(0);
    server->ClientConnected.connect([connected](ServerPtr&, ClientPtr&) { ++*connected; });
    Start("https://127.0.0.1:0/app");
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/app";
    EXPECT_EQ("secret", Curl({ "--cacert", dir + "/cert.pem", url }));
    // Waits for the connection to be gone, so that the count read next is final for this one
    // client.
    ASSERT_TRUE(WaitFor([&] { return ClientCount() == 0; }));
    EXPECT_EQ(2, connected->load()) << "on accepting, and when the handshake completed";
    // Plain HTTP to the https server costs that connection only.
    const int plain = ConnectTo(port);
    // Unencrypted bytes where the server expects a TLS handshake.
    const std::string request = "GET /app HTTP/1.1\r\nHost: localhost\r\n\r\n";
    ::send(plain, request.data(), request.size(), MSG_NOSIGNAL);
    // What comes back is left open, a TLS alert or nothing at all; what matters is that the
    // handler's text is not in it.
    EXPECT_EQ(std::string::npos, ReadUntilClosed(plain, 5000).find("secret"));
    ::close(plain);
    // A second TLS client, with the test's certificate as its root. The default context checks
    // both the chain and the address, so a wrong subjectAltName would fail here.
    const std::string verify = "import ssl, urllib.request\n"
                               "c = ssl.create_default_context(cafile='"
        + dir + "/cert.pem')\nprint(urllib.request.urlopen('" + url + "', context=c).read().decode())\n";
    ASSERT_TRUE(voxtaltest::WriteText(dir + "/get.py", verify));
    voxtaltest::PeerProcess python;
    ASSERT_TRUE(python.Start({ "/usr/bin/python3", dir + "/get.py" }));
    EXPECT_EQ("secret", python.ReadLine());
}

TEST_F(Listening, IdleConnectionIsReportedOnceAfterTheIdleTime)
{
    // The idle time is set before Start and kept to one second, so that the waits below can span
    // it several times.
    server->SetIdleTimeout(1.0);
    auto idle = std::make_shared<std::atomic<int>>(0);
    server->ClientIdle.connect([idle](ServerPtr&, ClientPtr&) { ++*idle; });
    Start();
    const int fd = ConnectTo(port);
    ASSERT_GE(fd, 0);
    // The request does not ask for a close, so the connection stays open after the answer and can
    // become idle.
    const std::string request = "GET /app HTTP/1.1\r\nHost: localhost\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // The connection is not closed here, so the 500 ms limit ends the read, with the answer
    // already in hand.
    EXPECT_EQ(0u, ReadUntilClosed(fd, 500).find("HTTP/1.1 200 OK"));
    ASSERT_TRUE(WaitFor([&] { return idle->load() == 1; }, 10));
    // 2.5 seconds are more than two further idle times, so a report that repeated itself would be
    // counted by now.
    boost::this_thread::sleep_for(boost::chrono::milliseconds(2500));
    EXPECT_EQ(1, idle->load());
    ::close(fd);
}

// Answers "tls <path>" over TLS with the certificate in the folder it is
// given.
const char* kTlsHandler = R"PY(
    def do_GET(self):
        body = b"tls " + self.path.encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
)PY";
// Expects ssl to be imported by the script and the certificate folder as its first argument. It
// wraps the listening socket, so connections accepted from it speak TLS.
const char* kTlsSetup = R"PY(context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1] + "/cert.pem", sys.argv[1] + "/key.pem")
server.socket = context.wrap_socket(server.socket, server_side=True)
)PY";

TEST_F(Outgoing, HttpsClientSpeaksTlsWithATrustedServer)
{
    const std::string dir = voxtaltest::TempDir() + "/outgoing-tls";
    ASSERT_TRUE(MakeCertificate(dir));
    PeerProcess tlsPeer;
    int tlsPort = 0;
    // The folder goes in as the script's argument, where the setup code looks for cert.pem and
    // key.pem.
    ASSERT_TRUE(StartPythonPeer(tlsPeer, dir + "/tls.py",
        PythonHttpScript("import ssl\n", kTlsHandler, kTlsSetup), tlsPort, { dir }));
    ::setenv("SSL_CERT_FILE", (dir + "/cert.pem").c_str(), 1);
    // OpenSSL takes its default roots from the file named in SSL_CERT_FILE, so the variable has to
    // be set before the client connects. It is removed at the end, since the environment belongs
    // to the whole process and later tests would see it.
    client->Connect(Text("https://127.0.0.1:" + std::to_string(tlsPort) + "/").getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    EXPECT_EQ("200 tls /x", Get("/x"));
    ::unsetenv("SSL_CERT_FILE");
}

} // namespace

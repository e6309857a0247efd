// Connections that end badly, and descriptors past 1,024: a peer that resets
// in the middle of a body (SO_LINGER 0), on either end, and a process that
// holds 1,100 descriptors before the stack opens its first.

#include "HttpTestSupport.h"
#include "PythonHttpServer.h"

#include "LoopbackConnect.h"
#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"

#include <arpa/inet.h>
#include <atomic>
#include <boost/thread/thread.hpp>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Voxtal;
using namespace voxtaltest;

namespace {

// Closing with a zero linger time sends RST, not FIN.
void Reset(int fd)
{
    // Field one switches lingering on and field two sets it to zero seconds. The option has to be
    // set while the descriptor is still open, so it comes before the close.
    linger now { 1, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

// A started server with an "/app" handler that counts its requests.
struct Started {
    // The port stays 0 unless the server reaches Started and has a local address, so a test must
    // check port before building a URL from it.
    Started()
    {
        server.reset(new Server(true, nullptr, nullptr));
        // The handler holds its own reference to the counter instead of capturing this, so the
        // count stays valid however long the server keeps the handler.
        std::shared_ptr<std::atomic<int>> count = handled;
        server->AddHandler(u"/app", [count](ServerPtr&, ClientPtr&, MessagePtr& m) {
            ++*count;
            m->Response->Content.reset(new Content(u"hello"));
        });
        // Port 0 in the address lets the system choose a free port; the real number is read back
        // from LocalAddress once the server has started.
        server->Start(u"http://127.0.0.1:0/app", false);
        if (server->BlockUntil(ServerStates::Started, 20) == ServerStates::Started && server->LocalAddress)
            port = server->LocalAddress->Port;
    }
    ~Started()
    {
        server->Stop(5);
        server.reset();
    }
    int Clients() const
    {
        // The count is read under the server's own mutex, because connections come and go on other
        // threads while a test polls it.
        boost::unique_lock<boost::recursive_mutex> lock(server->Mutex());
        return server->Clients.Count;
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    ServerPtr server;
    int port = 0;
    std::shared_ptr<std::atomic<int>> handled = std::make_shared<std::atomic<int>>(0);
};

TEST(ConnectionFault, ARequestResetInItsBodyCostsOnlyThatConnection)
{
    Started started;
    ASSERT_GT(started.port, 0);
    const int fd = ConnectTo(started.port);
    ASSERT_GE(fd, 0);
    // The head announces 1,000,000 bytes but only 5,000 follow, so the server is still owed
    // 995,000 when the reset arrives.
    const std::string head = "POST /app/x HTTP/1.1\r\nHost: a\r\nContent-Length: 1000000\r\n\r\n";
    const std::string part(5000, 'b');
    // MSG_NOSIGNAL turns a send to a closed peer into an error return; without it SIGPIPE could
    // end the whole test program.
    ASSERT_EQ(static_cast<ssize_t>(head.size()), ::send(fd, head.data(), head.size(), MSG_NOSIGNAL));
    ASSERT_EQ(static_cast<ssize_t>(part.size()), ::send(fd, part.data(), part.size(), MSG_NOSIGNAL));
    // Seeing the count reach 1 first matters: otherwise the wait for 0 below could pass before the
    // server had even taken the connection.
    ASSERT_TRUE(WaitFor([&] { return started.Clients() == 1; }));
    Reset(fd);
    ASSERT_TRUE(WaitFor([&] { return started.Clients() == 0; }));
    // The handler must not run for a body that never became complete. The ordinary request after
    // it then brings the count to exactly 1.
    EXPECT_EQ(0, started.handled->load());
    EXPECT_EQ("hello", Curl({ started.Url("/app") }));
    EXPECT_EQ(1, started.handled->load());
}

// Sends the head and part of a body it announced as 1,000,000 bytes long,
// then resets the connection.
const char* kResettingServer = R"PY(
import socket, struct
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
while True:
    peer, _ = listener.accept()
    data = b""
    while b"\r\n\r\n" not in data:
        data += peer.recv(4096)
    peer.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + b"x" * 5000)
    peer.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    peer.close()
)PY";

TEST(ConnectionFault, AnAnswerResetInItsBodyFailsItsMessage)
{
    const std::string dir = voxtaltest::TempDir() + "/reset-peer";
    ::mkdir(dir.c_str(), 0700);
    PeerProcess peer;
    int port = 0;
    ASSERT_TRUE(StartPythonPeer(peer, dir + "/server.py", kResettingServer, port));
    ClientPtr client(new Client(true, nullptr, nullptr));
    client->Connect(Text("http://127.0.0.1:" + std::to_string(port) + "/").getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    MessagePtr message(new Message);
    message->Open(Methods::GET, u"/big");
    ASSERT_TRUE(client->Send(message));
    // The peer did send a 200 status line, yet with 5,000 of 1,000,000 body bytes received the
    // answer must not be reported as a 200.
    EXPECT_EQ("<uninitialized>", Answer(message));
    EXPECT_TRUE(message->Failure());
    EXPECT_EQ(ClientStates::Disconnected, client->BlockUntil(ClientStates::Disconnected, 20));
    {
        // LastException is read under the client's mutex, and the inner block releases that lock
        // before Abort is called.
        boost::unique_lock<boost::recursive_mutex> lock(client->Mutex());
        EXPECT_EQ(SocketExceptions::DataRefused, client->LastException);
    }
    client->Abort(true);
}

// Descriptors up to 1,100 are taken before the stack opens any, so every
// socket it makes is numbered past what a select() set can hold.
class ManyDescriptors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &saved));
        rlimit raised = saved;
        // Only the soft limit is raised, and never above the hard one: a soft limit of 1,024 under
        // a hard limit of 1,100 becomes 1,100, which is under 1,200 and skips the test.
        if (raised.rlim_cur < 4096)
            raised.rlim_cur = std::min<rlim_t>(4096, raised.rlim_max);
        if (raised.rlim_cur < 1200)
            GTEST_SKIP() << "the hard limit of open files is below 1,200";
        ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &raised));
        // open returns the lowest free number, so once it hands out 1,100 or more no gap is left
        // below for a later socket to fall into.
        while (true) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            held.push_back(fd);
            if (fd >= 1100)
                break;
        }
    }
    void TearDown() override
    {
        // This also runs after a skip or a failed SetUp; held then contains just what was opened,
        // possibly nothing.
        for (int fd : held)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }

    rlimit saved {};
    std::vector<int> held;
};

TEST_F(ManyDescriptors, ServerAndClientStillWork)
{
    Started started;
    ASSERT_GT(started.port, 0);
    EXPECT_EQ("hello", Curl({ started.Url("/app") }));

    ClientPtr client(new Client(true, nullptr, nullptr));
    client->Connect(Text(started.Url("/")).getTerminatedBuffer());
    ASSERT_EQ(ClientStates::Connected, client->BlockUntil(ClientStates::Connected, 20));
    for (int i = 0; i < 3; ++i) {
        MessagePtr message(new Message);
        message->Open(Methods::GET, u"/app/again");
        ASSERT_TRUE(client->Send(message));
        EXPECT_EQ("200 hello", Answer(message));
    }
    // The connection Curl used may still be counted for a moment, so the test waits until the
    // client's own is the one left.
    ASSERT_TRUE(WaitFor([&] { return started.Clients() == 1; }));
    // Both ends of that connection are past 1,100.
    sockaddr_in local {};
    socklen_t size = sizeof local;
    int past = 0;
    // getsockname fails for numbers that are unused or not sockets, and the family check leaves
    // out sockets that are not IPv4.
    for (int fd = 1100; fd < 1200; ++fd)
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0 && local.sin_family == AF_INET)
            ++past;
    EXPECT_GE(past, 3) << "the listening socket and both ends of the connection";
    client->Abort(true);
    ASSERT_TRUE(WaitFor([&] { return started.Clients() == 0; }));
    // One request from Curl and three from the loop make four; "/app/again" reaches the "/app"
    // handler too.
    EXPECT_EQ(4, started.handled->load());
}

} // namespace

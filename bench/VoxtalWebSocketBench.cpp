// The time to the first answer of a fresh connection (connect, "GET /hello",
// the answer's head) while 31 and 300 idle web sockets are open on the same
// server, against the same request with none open. Connections past the
// first 30 go to further serving threads, which must read a new one at once
// however long their other connections stay silent.

#include "RatioReporter.h"

#include "Voxtal/Server.h"

#include <arpa/inet.h>
#include <boost/thread/thread.hpp>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int WebSocketBenchConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Sends request and reads up to the end of the answer's head; false when
// it did not come within five seconds.
bool WebSocketBenchExchange(int fd, const std::string& request)
{
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
        return false;
    std::string in;
    while (in.find("\r\n\r\n") == std::string::npos) {
        pollfd item { fd, POLLIN, 0 };
        if (::poll(&item, 1, 5000) != 1)
            return false;
        char block[1024];
        const ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n <= 0)
            return false;
        in.append(block, static_cast<size_t>(n));
    }
    return true;
}

class WebSocketBenchServer {
public:
    WebSocketBenchServer()
        : server(new Voxtal::Server(true, nullptr, nullptr))
    {
        server->SetMaxWebSockets(400);
        server->Start(u"http://127.0.0.1:0/", false);
        if (server->BlockUntil(Voxtal::ServerStates::Started, 20) == Voxtal::ServerStates::Started)
            port = server->LocalAddress->Port;
    }
    ~WebSocketBenchServer()
    {
        Open(0);
        server->Stop(5);
        server->BlockUntil(Voxtal::ServerStates::Stopped, 20);
    }

    // Holds count web sockets open, silent after their handshake.
    bool Open(size_t count)
    {
        while (sockets.size() > count) {
            ::close(sockets.back());
            sockets.pop_back();
        }
        const std::string handshake = "GET /idle HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
            + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        while (sockets.size() < count) {
            const int fd = WebSocketBenchConnect(port);
            if (fd < 0)
                return false;
            sockets.push_back(fd);
            if (!WebSocketBenchExchange(fd, handshake))
                return false;
        }
        // The threads settle into their waits before the timing starts.
        boost::this_thread::sleep_for(boost::chrono::milliseconds(300));
        return true;
    }

    boost::shared_ptr<Voxtal::Server> server;
    int port = 0;
    std::vector<int> sockets;
};

WebSocketBenchServer& WebSocketBenchShared()
{
    static WebSocketBenchServer shared;
    return shared;
}

void FirstAnswer(benchmark::State& state)
{
    WebSocketBenchServer& shared = WebSocketBenchShared();
    if (shared.port == 0 || !shared.Open(static_cast<size_t>(state.range(0)))) {
        state.SkipWithError("the server or its web sockets could not be set up");
        return;
    }
    const std::string request = "GET /hello HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(shared.port) + "\r\n\r\n";
    for (auto _ : state) {
        const int fd = WebSocketBenchConnect(shared.port);
        const bool answered = fd >= 0 && WebSocketBenchExchange(fd, request);
        if (fd >= 0) {
            // Reset, not closed: closed ones would leave thousands of ports
            // in TIME_WAIT, and each connect of a later run would search
            // longer for a free one.
            const linger reset { 1, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(fd);
        }
        if (!answered) {
            state.SkipWithError("no answer");
            break;
        }
    }
}

} // namespace

// The reference: the same request with no web socket open.
BENCHMARK(FirstAnswer)->Arg(0)->Arg(31)->Arg(300)->Unit(benchmark::kMicrosecond)->Repetitions(3)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({ { "FirstAnswer/31/repeats:3/real_time", "FirstAnswer/0/repeats:3/real_time" },
                             { "FirstAnswer/300/repeats:3/real_time", "FirstAnswer/0/repeats:3/real_time" } },
        2);
    benchmark::Shutdown();
    return 0;
}

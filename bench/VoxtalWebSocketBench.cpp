// The time to the first answer of a fresh connection (connect, "GET /hello",
// the answer's head) while 31 and 300 idle web sockets are open on the same
// server, against the same request with none open. Connections past the
// first 30 go to further serving threads, which must read a new one at once
// however long their other connections stay silent.
//
// The three cases run in rounds, each a short burst of requests, and each
// ratio is the median over the rounds of the case's time over the reference's
// in the same round: a change in the machine's load falls on both sides of a
// round alike, and a disturbed round moves the median little.

#include "RatioReporter.h"

#include "Voxtal/Server.h"

#include <algorithm>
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
// it did not come within five seconds or does not begin with status.
bool WebSocketBenchExchange(int fd, const std::string& request, const std::string& status)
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
    return in.compare(0, status.size(), status) == 0;
}

class WebSocketBenchServer {
public:
    WebSocketBenchServer()
        : server(new Voxtal::Server(true, nullptr, nullptr))
    {
        server->SetMaxWebSockets(400);
        // The run is longer than the default idle time: a Ping (and a close
        // at its end) would change the very count each case measures with.
        server->SetIdleTimeout(3600);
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
        if (sockets.size() == count)
            return true;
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
            if (!WebSocketBenchExchange(fd, handshake, "HTTP/1.1 101 "))
                return false;
        }
        // The threads settle into their waits before the timing starts.
        boost::this_thread::sleep_for(boost::chrono::milliseconds(100));
        return true;
    }

    // True while the server has sent nothing on any of them (no Ping, no
    // close): each case ran with the count it names.
    bool StillIdle() const
    {
        std::vector<pollfd> items;
        for (const int fd : sockets)
            items.push_back(pollfd { fd, POLLIN, 0 });
        return items.empty() || ::poll(items.data(), items.size(), 0) == 0;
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
        const bool answered = fd >= 0 && WebSocketBenchExchange(fd, request, "HTTP/1.1 ");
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
    if (!shared.StillIdle())
        state.SkipWithError("the server wrote to an idle web socket during the run");
}

} // namespace

const int kFirstAnswerRounds = 21;
const int kFirstAnswerOpen[] = { 0, 31, 300 };

std::string FirstAnswerName(int round, int open)
{
    return "FirstAnswer/round:" + std::to_string(round) + "/" + std::to_string(open);
}

int main(int argc, char** argv)
{
    // Registered in the order they run: the reference first in each round.
    for (int round = 1; round <= kFirstAnswerRounds; ++round) {
        for (const int open : kFirstAnswerOpen)
            benchmark::RegisterBenchmark(("FirstAnswer/round:" + std::to_string(round)).c_str(), FirstAnswer)
                ->Arg(open)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(600)
                ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int open : { 31, 300 }) {
        std::vector<double> ratios;
        for (int round = 1; round <= kFirstAnswerRounds; ++round) {
            // Full names carry the options ("FirstAnswer/round:1/31/iterations:600/...").
            const auto named = [&reporter, round](int count) {
                const std::string prefix = FirstAnswerName(round, count) + "/";
                for (const auto& entry : reporter.seconds)
                    if (entry.first.compare(0, prefix.size(), prefix) == 0)
                        return entry.first;
                return std::string();
            };
            if (const auto ratio = reporter.Ratio(named(open), named(0)))
                ratios.push_back(*ratio);
        }
        if (ratios.empty())
            continue;
        std::sort(ratios.begin(), ratios.end());
        std::printf("%d open / none open, median of %zu rounds: time ratio %.2f (%.2f-%.2f; goal at most 1.5)\n", open,
            ratios.size(), RatioReporter::Median(ratios), ratios.front(), ratios.back());
    }
    benchmark::Shutdown();
    return 0;
}

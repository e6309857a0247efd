// The time to the first answer of a fresh connection (connect, "GET /hello",
// the answer's head) while 31 and 300 idle web sockets are open on the same
// server, against the same request with none open. Past 30 connections a
// server has further serving threads; a fresh connection must still be read
// at once, with no more thread wakes than when none is open.
//
// The three cases are three servers in one process, asked in turns request
// by request, so a change in the machine's load falls on all of them alike;
// each ratio is of the medians of the requests' times, which a burst of other
// work on the machine moves little.

#include "RatioReporter.h"

#include "Voxtal/Server.h"

#include <arpa/inet.h>
#include <boost/chrono.hpp>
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
        boost::this_thread::sleep_for(boost::chrono::milliseconds(300));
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

// The cases: three servers in one process, with 0 (the reference), 31 and
// 300 idle web sockets open.
const size_t kFirstAnswerOpen[] = { 0, 31, 300 };
const int kFirstAnswerCases = 3;

// Every request's time to its answer, by case.
std::vector<double>& FirstAnswerTimes(int which)
{
    static std::vector<double> times[kFirstAnswerCases];
    return times[which];
}

double FirstAnswerMedian(std::vector<double> values)
{
    return RatioReporter::Median(std::move(values));
}

double FirstAnswerMean(const std::vector<double>& values)
{
    double sum = 0;
    for (const double value : values)
        sum += value;
    return values.empty() ? 0 : sum / double(values.size());
}

// Connect, send, read the answer's head: the seconds it took, or a
// negative number when no answer came.
double FirstAnswerOnce(int port, const std::string& request)
{
    const auto start = boost::chrono::steady_clock::now();
    const int fd = WebSocketBenchConnect(port);
    const bool answered = fd >= 0 && WebSocketBenchExchange(fd, request, "HTTP/1.1 ");
    const double took = boost::chrono::duration<double>(boost::chrono::steady_clock::now() - start).count();
    if (fd >= 0) {
        // Reset, not closed: closed ones would leave thousands of ports
        // in TIME_WAIT, and each connect of a later run would search
        // longer for a free one.
        const linger reset { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }
    return answered ? took : -1;
}

// One iteration sends one request to each server, in an order that turns
// with each iteration: whatever else the machine does falls on the three
// cases alike, request by request.
void FirstAnswer(benchmark::State& state)
{
    static WebSocketBenchServer servers[kFirstAnswerCases];
    std::string requests[kFirstAnswerCases];
    for (int which = 0; which < kFirstAnswerCases; ++which) {
        if (servers[which].port == 0 || !servers[which].Open(kFirstAnswerOpen[which])) {
            state.SkipWithError("a server or its web sockets could not be set up");
            return;
        }
        requests[which]
            = "GET /hello HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(servers[which].port) + "\r\n\r\n";
    }
    int turn = 0;
    for (auto _ : state) {
        for (int step = 0; step < kFirstAnswerCases; ++step) {
            const int which = (turn + step) % kFirstAnswerCases;
            const double took = FirstAnswerOnce(servers[which].port, requests[which]);
            if (took < 0) {
                state.SkipWithError("no answer");
                return;
            }
            FirstAnswerTimes(which).push_back(took);
        }
        turn = (turn + 1) % kFirstAnswerCases;
    }
    for (int which = 0; which < kFirstAnswerCases; ++which) {
        if (!servers[which].StillIdle()) {
            state.SkipWithError("a server wrote to an idle web socket during the run");
            return;
        }
        state.counters[std::to_string(kFirstAnswerOpen[which]) + "_open_median_us"]
            = FirstAnswerMedian(FirstAnswerTimes(which)) * 1e6;
    }
}

} // namespace

BENCHMARK(FirstAnswer)->Unit(benchmark::kMillisecond)->Iterations(4000)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::vector<double>& none = FirstAnswerTimes(0);
    for (int which = 1; which < kFirstAnswerCases; ++which) {
        const std::vector<double>& open = FirstAnswerTimes(which);
        if (none.empty() || open.size() != none.size())
            continue;
        std::printf(
            "%zu open / none open: time ratio %.2f (medians %.0f / %.0f us of %zu requests each; means %.2f; "
            "goal at most 1.5)\n",
            kFirstAnswerOpen[which], FirstAnswerMedian(open) / FirstAnswerMedian(none),
            FirstAnswerMedian(open) * 1e6, FirstAnswerMedian(none) * 1e6, open.size(),
            FirstAnswerMean(open) / FirstAnswerMean(none));
    }
    benchmark::Shutdown();
    return 0;
}

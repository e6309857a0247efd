// The response system's HTTP service with handlers doing its work, in the
// same run:
// - 40 clients (wrk -t2 -c40 -d5s, its Lua script alternating a vote POST,
//   an XML document the handler reads and counts, and a poll of the
//   teacher's notification subscription), kept alive and with a new
//   connection per request ("Connection: close"), three rounds in turns
//   against nginx (one worker) answering the same requests with fixed
//   bodies; requests per second and the 50th and 99th latency percentiles,
//   medians of the rounds (goals: requests at least 0.5 of nginx's, 99th
//   percentile at most 3 times);
// - a web-socket broadcast: one text message written to each of 40 and of
//   300 open web sockets (two servers, rounds in turns), timed until every
//   client has read it; the medians of the rounds (goal: 300 / 40 at most
//   9, linear is 7.5).
// A wrk run that reports socket errors or non-2xx answers (the statuses
// seen are named), a vote the handler did not count, or a client without
// its message fails the run.
// Needs nginx and wrk (scripts/install-deps).

#include "NginxPeer.h"

#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/Subscription.h"
#include "Voxtal/WSData.h"
#include "Voxtal/XmlDocument.h"

#include "RatioReporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Voxtal;

const char kVote[]
    = "<vote xmlns=\"http://orvan.example/2008/voxtal/\" studentid=\"s17\" questionid=\"page.3\">B</vote>";
const char kVoted[] = "<ok/>";
const char kNotifications[] = "<notifications/>";

struct ServicePeers {
    QTemporaryDir dir;
    std::unique_ptr<mosaiq::test::NginxPeer> nginx;
    boost::shared_ptr<Server> server;
    std::vector<boost::signals2::connection> handlers;
    std::atomic<long> votes { 0 };
    std::atomic<long> wrongVotes { 0 };
    QString ourUrl;
    QString script[2]; // kept alive, a new connection each request
    QString error;
};

ServicePeers& Peers()
{
    static ServicePeers* const p = [] {
        auto* p = new ServicePeers;
        if (QStandardPaths::findExecutable("wrk").isEmpty())
            p->error = "wrk is not installed (scripts/install-deps)";
        if (!mosaiq::test::NginxPeer::isAvailable())
            p->error = mosaiq::test::NginxPeer::missingMessage();
        if (!p->error.isEmpty())
            return p;
        p->nginx = std::make_unique<mosaiq::test::NginxPeer>(p->dir.path() + "/nginx");
        p->nginx->setServerDirectives(
            QStringLiteral("        keepalive_requests 100000000;\n"
                           "        location = /vote { access_log off; default_type text/xml; "
                           "return 200 \"%1\"; }\n"
                           "        location = /notifications { access_log off; default_type "
                           "text/xml; return 200 \"%2\"; }\n")
                .arg(QLatin1String(kVoted), QLatin1String(kNotifications)));
        if (!p->nginx->start()) {
            p->error = p->nginx->errorString();
            return p;
        }
        p->server.reset(new Server(true, nullptr, nullptr));
        p->server->SetMaxConnections(1024);
        // A vote: its document read, its student and answer taken, counted.
        p->handlers.push_back(p->server->AddHandler(u"/vote",
            [p](boost::shared_ptr<Server>&, boost::shared_ptr<Client>&, boost::shared_ptr<Message>& m) {
                const auto& content = m->Request->Content;
                xercesc::DOMElement* vote = content && content->Document && content->Document->Document()
                    ? content->Document->Document()->getDocumentElement()
                    : nullptr;
                const XMLCh* student = vote ? vote->getAttribute(u"studentid") : nullptr;
                if (m->Method == Methods::POST && student && *student && vote->getTextContent()
                    && *vote->getTextContent())
                    ++p->votes;
                else
                    ++p->wrongVotes;
                m->Response->Content.reset(
                    new Content(reinterpret_cast<const unsigned char*>(kVoted), int(sizeof kVoted - 1)));
                m->Response->Headers[u"Content-Type"] = u"text/xml";
            }));
        // The teacher's poll of the notifications queued since the last.
        // Past 30 connections the handlers run on two daemon threads at
        // once; the collection locks itself.
        p->handlers.push_back(p->server->AddHandler(u"/notifications",
            [](boost::shared_ptr<Server>& server, boost::shared_ptr<Client>&, boost::shared_ptr<Message>& m) {
                server->Subscriptions.RespondWithXml(u"teacher", u"voxtal:notifications", m);
            }));
        p->server->Subscriptions.Add(Subscription(u"teacher", u"voxtal:notifications", u""));
        p->server->Start(u"http://127.0.0.1:0/", false);
        if (p->server->BlockUntil(ServerStates::Started, 20) != ServerStates::Started) {
            p->error = "our server did not start";
            return p;
        }
        p->ourUrl = QStringLiteral("http://127.0.0.1:%1").arg(p->server->LocalAddress->Port);
        for (int close = 0; close < 2; ++close) {
            p->script[close] = p->dir.path() + QStringLiteral("/requests%1.lua").arg(close);
            QFile lua(p->script[close]);
            lua.open(QIODevice::WriteOnly);
            const QByteArray connection = close ? "headers[\"Connection\"] = \"close\"\n" : "";
            lua.write("local n = 0\n"
                      "local headers = { [\"Content-Type\"] = \"text/xml\" }\n"
                + connection + "local vote = '" + QByteArray(kVote) + "'\n"
                + "request = function()\n"
                  "  n = n + 1\n"
                  "  if n % 2 == 0 then return wrk.format(\"GET\", \"/notifications\", headers) end\n"
                  "  return wrk.format(\"POST\", \"/vote\", headers, vote)\n"
                  "end\n"
                  "response = function(status, headers, body)\n"
                  "  if status ~= 200 then io.write(string.format(\"answer %d %s\\n\", status, body)) end\n"
                  "end\n"
                  "done = function(summary, latency, requests)\n"
                  "  io.write(string.format(\"percentiles %d %d\\n\", latency:percentile(50), "
                  "latency:percentile(99)))\n"
                  "end\n");
        }
        return p;
    }();
    return *p;
}

struct WrkRound {
    double requests = -1; // per second; -1: failed
    double p50 = 0, p99 = 0; // microseconds
    std::string failure;
};

WrkRound Wrk(const QString& url, const QString& script)
{
    WrkRound round;
    QProcess wrk;
    wrk.start(QStandardPaths::findExecutable("wrk"), { "-t2", "-c40", "-d5s", "-s", script, url });
    if (!wrk.waitForFinished(60000) || wrk.exitCode() != 0) {
        round.failure = "wrk did not finish";
        return round;
    }
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    if (out.contains("Non-2xx") || out.contains("Socket errors")) {
        // What went wrong, shortly: wrk's count and the statuses seen.
        QStringList said;
        for (const QString& line : out.split('\n')) {
            const QString trimmed = line.trimmed();
            if ((trimmed.startsWith("Non-2xx") || trimmed.startsWith("Socket errors")
                    || trimmed.contains("requests in"))
                || (trimmed.startsWith("answer ") && !said.contains(trimmed)))
                said << trimmed;
        }
        round.failure = said.join("; ").toStdString();
        return round;
    }
    for (const QString& line : out.split('\n')) {
        if (line.startsWith("Requests/sec:"))
            round.requests = line.mid(13).trimmed().toDouble();
        if (line.startsWith("percentiles ")) {
            const QStringList parts = line.split(' ');
            round.p50 = parts.value(1).toDouble();
            round.p99 = parts.value(2).toDouble();
        }
    }
    if (round.requests <= 0)
        round.failure = "wrk gave no rate";
    return round;
}

double ServiceMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::map<std::string, double>& Figures()
{
    static std::map<std::string, double> figures;
    return figures;
}

// range(0): 0 kept alive, 1 a new connection per request. Our server and
// nginx in turns, three rounds, the first side taking turns too.
void BM_Service(benchmark::State& state)
{
    ServicePeers& p = Peers();
    if (!p.error.isEmpty())
        return state.SkipWithError(p.error.toUtf8().constData());
    const int close = int(state.range(0));
    std::vector<double> rate[2], p50[2], p99[2];
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const int side = (round + turn) % 2; // 0 ours, 1 nginx
                const long before = p.votes;
                const WrkRound r = Wrk(side == 0 ? p.ourUrl : p.nginx->url("/").toString(), p.script[close]);
                if (!r.failure.empty())
                    return state.SkipWithError(
                        ((side ? "nginx: " : "ours: ") + r.failure).substr(0, 300).c_str());
                if (side == 0 && (p.votes == before || p.wrongVotes != 0))
                    return state.SkipWithError("our handler did not count the votes");
                rate[side].push_back(r.requests);
                p50[side].push_back(r.p50);
                p99[side].push_back(r.p99);
            }
        }
    }
    const std::string kind = close ? "new connection" : "kept alive";
    for (int side = 0; side < 2; ++side) {
        const std::string who = side ? " nginx" : " ours";
        Figures()[kind + who + " rate"] = ServiceMedian(rate[side]);
        Figures()[kind + who + " p50"] = ServiceMedian(p50[side]);
        Figures()[kind + who + " p99"] = ServiceMedian(p99[side]);
    }
    state.counters["ours_per_s"] = Figures()[kind + " ours rate"];
    state.counters["nginx_per_s"] = Figures()[kind + " nginx rate"];
    state.counters["ours_p99_us"] = Figures()[kind + " ours p99"];
    state.counters["nginx_p99_us"] = Figures()[kind + " nginx p99"];
}

int ServiceConnect(int port)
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

// Reads until the text holds what, within five seconds.
bool ServiceReadUntil(int fd, std::string& in, const std::string& what)
{
    while (in.find(what) == std::string::npos) {
        pollfd item { fd, POLLIN, 0 };
        if (::poll(&item, 1, 5000) != 1)
            return false;
        char block[4096];
        const ssize_t n = ::recv(fd, block, sizeof block, 0);
        if (n <= 0)
            return false;
        in.append(block, size_t(n));
    }
    return true;
}

// A server holding count open web sockets, each known by its connection and
// channel from its opened event.
struct Broadcast {
    boost::shared_ptr<Server> server { new Server(true, nullptr, nullptr) };
    boost::signals2::connection opened;
    std::mutex mutex;
    std::vector<std::pair<boost::shared_ptr<Client>, int>> channels;
    std::vector<int> sockets;

    bool Open(size_t count)
    {
        server->SetMaxWebSockets(400);
        server->SetMaxConnections(1024);
        server->SetIdleTimeout(3600);
        opened = server->WebSocketMessage.connect(
            [this](boost::shared_ptr<Server>&, boost::shared_ptr<Client>& client,
                boost::shared_ptr<WSData>& data) {
                if (data->Event == WSData::Opened) {
                    std::lock_guard<std::mutex> guard(mutex);
                    channels.emplace_back(client, data->Channel);
                }
            });
        server->Start(u"http://127.0.0.1:0/", false);
        if (server->BlockUntil(ServerStates::Started, 20) != ServerStates::Started)
            return false;
        const int port = server->LocalAddress->Port;
        const std::string handshake = "GET /class HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port)
            + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        for (size_t i = 0; i < count; ++i) {
            const int fd = ServiceConnect(port);
            std::string in;
            if (fd < 0
                || ::send(fd, handshake.data(), handshake.size(), MSG_NOSIGNAL) != ssize_t(handshake.size())
                || !ServiceReadUntil(fd, in, "\r\n\r\n") || in.compare(0, 13, "HTTP/1.1 101 ") != 0)
                return false;
            sockets.push_back(fd);
        }
        for (int wait = 0; wait < 500; ++wait) {
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (channels.size() == count)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    ~Broadcast()
    {
        opened.disconnect();
        for (int fd : sockets)
            ::close(fd);
        server->Stop(5);
        server->BlockUntil(ServerStates::Stopped, 20);
    }
};

// The seconds of each broadcast round, to 40 and to 300.
std::vector<double>& BroadcastTimes(int which)
{
    static std::vector<double> times[2];
    return times[which];
}

// One round: the message written to every channel, then every client reads
// its frame (the text after a two-byte head). Its seconds, or -1.
double BroadcastRound(Broadcast& broadcast, int round)
{
    const std::string text = "question " + std::to_string(round) + " is open";
    const auto start = std::chrono::steady_clock::now();
    for (auto& channel : broadcast.channels) {
        StringBuffer message(std::u16string(text.begin(), text.end()).c_str());
        if (!broadcast.server->WriteThroughWebSocket(channel.first, channel.second, message))
            return -1;
    }
    for (int fd : broadcast.sockets) {
        std::string in;
        if (!ServiceReadUntil(fd, in, text))
            return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Two servers, one holding 40 open web sockets and one 300, broadcast to in
// turns, so that both sizes meet the same load of the machine; the ratio is
// of the medians of their rounds.
void BM_WebSocketBroadcastInTurns(benchmark::State& state)
{
    Broadcast small, large;
    if (!small.Open(40) || !large.Open(300))
        return state.SkipWithError("the web sockets did not open");
    Broadcast* sides[2] = { &small, &large };
    int round = 0, turn = 0;
    for (auto _ : state) {
        for (int step = 0; step < 2; ++step) {
            const int which = (turn + step) % 2;
            const double took = BroadcastRound(*sides[which], ++round);
            if (took < 0)
                return state.SkipWithError("a write failed or a client did not get the message");
            BroadcastTimes(which).push_back(took);
        }
        turn ^= 1;
    }
}

BENCHMARK(BM_Service)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WebSocketBroadcastInTurns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int status = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        auto& f = Figures();
        for (const char* kind : { "kept alive", "new connection" }) {
            const std::string k = kind;
            if (f[k + " nginx rate"] > 0 && f[k + " nginx p99"] > 0)
                std::printf(
                    "%s: requests ours / nginx: ratio %.2f (%.0f against %.0f per second)\n"
                    "%s: p99 ours / nginx: ratio %.2f (%.0f against %.0f us; p50 %.0f against %.0f us)\n",
                    kind, f[k + " ours rate"] / f[k + " nginx rate"], f[k + " ours rate"],
                    f[k + " nginx rate"], kind, f[k + " ours p99"] / f[k + " nginx p99"], f[k + " ours p99"],
                    f[k + " nginx p99"], f[k + " ours p50"], f[k + " nginx p50"]);
        }
        if (!BroadcastTimes(0).empty() && BroadcastTimes(0).size() == BroadcastTimes(1).size()) {
            const double small = RatioReporter::Median(BroadcastTimes(0));
            const double large = RatioReporter::Median(BroadcastTimes(1));
            if (small > 0)
                std::printf(
                    "broadcast 300 / 40: time ratio %.2f (medians %.3f / %.3f ms of %zu rounds each)\n",
                    large / small, large * 1e3, small * 1e3, BroadcastTimes(0).size());
        }
    });
    if (Peers().server)
        Peers().server->Stop(5);
    if (Peers().nginx)
        Peers().nginx.reset();
    return status;
}

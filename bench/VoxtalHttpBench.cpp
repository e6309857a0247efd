// The response system's HTTP stack against nginx and curl, same run, same
// client:
// - requests per second of wrk -t1 -c16 -d10s for a 13-byte body at "/",
//   and of wrk -t1 -c50 -d5s -H "Connection: close" (a new connection for
//   every request; goal: at least 0.8),
//   five rounds in turns, the median of each side (VOXTAL_HTTP_BENCH_PIN:
//   both servers pinned to one processor and wrk to another),
//   from our server (one daemon) and from nginx (one worker) answering the
//   same bytes; prints the ratio (goal: at least 0.9);
//   a wrk run that reports non-2xx answers or socket errors fails the
//   benchmark;
// - our client fetching 200 MB from nginx into memory and into a file
//   (DownloadPath), against libcurl in the same process doing the same
//   steps: each fetch makes its connection, sends the request and takes
//   the whole body into memory or a file; MB/s and the ratios (goal: at
//   least 0.8). Every fetch is checked: status 200 and every byte there.
// Needs nginx, wrk and curl (scripts/install-deps).

#include "NginxPeer.h"

#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <functional>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace Voxtal;

constexpr qint64 FileSize = 200LL * 1000 * 1000;
const char Body13[] = "Hello, world!";

struct Peers {
    QTemporaryDir dir;
    std::unique_ptr<mosaiq::test::NginxPeer> nginx;
    boost::shared_ptr<Server> server;
    QString ourUrl;
    QString error;
};

Peers& peers()
{
    static Peers* const p = [] {
        auto* p = new Peers;
        for (const char* tool : { "wrk", "curl" })
            if (QStandardPaths::findExecutable(tool).isEmpty())
                p->error = QString::fromLatin1(tool) + " is not installed (scripts/install-deps)";
        if (!mosaiq::test::NginxPeer::isAvailable())
            p->error = mosaiq::test::NginxPeer::missingMessage();
        if (!p->error.isEmpty())
            return p;
        p->nginx = std::make_unique<mosaiq::test::NginxPeer>(p->dir.path() + "/nginx");
        p->nginx->setServerDirectives(
            QStringLiteral("        keepalive_requests 100000000;\n"
                           "        location = / { access_log off; default_type text/plain; "
                           "return 200 \"%1\"; }\n")
                .arg(QLatin1String(Body13)));
        QFile file(p->nginx->documentRoot() + "/pack.bin");
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, 'v');
        for (int i = 0; i < block.size(); i += 4096)
            block[i] = char('a' + (i / 4096) % 26);
        for (qint64 at = 0; at < FileSize; at += block.size())
            file.write(block.constData(), qMin<qint64>(block.size(), FileSize - at));
        // On disk before anything is timed: its write-back would fall into
        // the first measurement.
        file.flush();
        ::fdatasync(file.handle());
        file.close();
        if (!p->nginx->start()) {
            p->error = p->nginx->errorString();
            return p;
        }

        p->server.reset(new Server(true, nullptr, nullptr));
        p->server->AddHandler(
            u"/", [](boost::shared_ptr<Server>&, boost::shared_ptr<Client>&, boost::shared_ptr<Message>& m) {
                m->Response->Content.reset(
                    new Content(reinterpret_cast<const unsigned char*>(Body13), int(sizeof Body13 - 1)));
                m->Response->Headers[u"Content-Type"] = u"text/plain";
            });
        p->server->Start(u"http://127.0.0.1:0/", false);
        if (p->server->BlockUntil(ServerStates::Started, 20) != ServerStates::Started) {
            p->error = "our server did not start";
            return p;
        }
        p->ourUrl = QStringLiteral("http://127.0.0.1:%1/").arg(p->server->LocalAddress->Port);

        QDir().mkpath(p->dir.path() + "/disk");
        return p;
    }();
    return *p;
}

std::map<std::string, double>& results()
{
    static std::map<std::string, double> r;
    return r;
}

// Requests per second wrk reports; -1 when it failed or saw errors.
// options: wrk's, before the URL.
double Wrk(const QString& url, std::string& body, const QStringList& options = { "-t1", "-c16", "-d10s" })
{
    QProcess check;
    check.start(QStandardPaths::findExecutable("curl"), { "-s", url });
    check.waitForFinished(20000);
    body = check.readAllStandardOutput().toStdString();
    QProcess wrk;
    wrk.start(QStandardPaths::findExecutable("wrk"), options + QStringList { url });
    if (!wrk.waitForFinished(60000) || wrk.exitCode() != 0)
        return -1;
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    // An answer that is not a success, or a connection lost, is no result.
    if (out.contains("Non-2xx") || out.contains("Socket errors")) {
        std::fprintf(stderr, "%s\n", out.toUtf8().constData());
        return -1;
    }
    for (const QString& line : out.split('\n'))
        if (line.startsWith("Requests/sec:"))
            return line.mid(13).trimmed().toDouble();
    return -1;
}

// With VOXTAL_HTTP_BENCH_PIN set, both servers on one processor and wrk
// (started from the main thread) on another, alike for both sides while the
// rounds run: left to the scheduler, a server sharing a processor with wrk,
// or moved between rounds, changes a round's figure by half. The processors
// are the last two this process may use; with fewer than two nothing is
// pinned. Not the default: on a machine busy with other work the pinned
// processors are shared with it, and the figures then measure that share
// more than the servers.
class Placement {
public:
    explicit Placement(qint64 nginxPid)
    {
        if (!qEnvironmentVariableIsSet("VOXTAL_HTTP_BENCH_PIN"))
            return;
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        m_saved = allowed;
        for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && m_client < 0; --cpu) {
            if (!CPU_ISSET(cpu, &allowed))
                continue;
            (m_server < 0 ? m_server : m_client) = cpu;
        }
        if (m_client < 0)
            return;
        const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
        for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const pid_t tid = task.toInt();
            m_tasks.push_back(tid);
            Pin(tid, tid == self ? m_client : m_server);
        }
        if (nginxPid > 0) {
            m_tasks.push_back(static_cast<pid_t>(nginxPid));
            Pin(static_cast<pid_t>(nginxPid), m_server);
        }
        std::printf("servers pinned to processor %d, wrk to %d\n", m_server, m_client);
    }
    ~Placement()
    {
        for (pid_t tid : m_tasks)
            ::sched_setaffinity(tid, sizeof m_saved, &m_saved);
    }
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

private:
    static void Pin(pid_t tid, int cpu)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ::sched_setaffinity(tid, sizeof one, &one);
    }

    cpu_set_t m_saved {};
    int m_server = -1;
    int m_client = -1;
    std::vector<pid_t> m_tasks;
};

// The load average over the last minute, or -1.
double VoxtalHttpLoad()
{
    double load[1] = { -1 };
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

double VoxtalHttpMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Our server and nginx in turns, five rounds each, the first side taking
// turns too (ours first, then nginx first): this machine's speed drifts
// within a minute, and a fixed order would give the drift to one side. The
// median of each side gives the ratio; each round's figures, the median of
// the rounds' own ratios and their range are printed, so the spread shows.
// options: wrk's; key: the name of the figures.
void RequestRounds(benchmark::State& state, const QStringList& options, const std::string& key)
{
    Peers& p = peers();
    if (!p.error.isEmpty())
        return state.SkipWithError(p.error.toUtf8().constData());
    const Placement placement(p.nginx->pid());
    constexpr int rounds = 5;
    std::vector<double> ours, theirs, ratios;
    const double loadBefore = VoxtalHttpLoad();
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            std::string ourBody, theirBody;
            double ourRate = 0, theirRate = 0;
            if (round % 2 == 0) {
                ourRate = Wrk(p.ourUrl, ourBody, options);
                theirRate = Wrk(p.nginx->url("/").toString(), theirBody, options);
            } else {
                theirRate = Wrk(p.nginx->url("/").toString(), theirBody, options);
                ourRate = Wrk(p.ourUrl, ourBody, options);
            }
            if (ourRate <= 0 || theirRate <= 0 || ourBody != Body13 || theirBody != Body13)
                return state.SkipWithError(
                    ("wrk failed or a body differs: " + ourBody + " / " + theirBody).c_str());
            ours.push_back(ourRate);
            theirs.push_back(theirRate);
            ratios.push_back(ourRate / theirRate);
            std::printf("round %d (%s first): ours %.0f, nginx %.0f, ratio %.2f\n", round + 1,
                round % 2 == 0 ? "ours" : "nginx", ourRate, theirRate, ratios.back());
            std::fflush(stdout);
        }
    }
    const double median[] = { VoxtalHttpMedian(ours), VoxtalHttpMedian(theirs) };
    std::printf("rounds: ours %.0f to %.0f, nginx %.0f to %.0f; round ratios median %.2f, %.2f to %.2f; "
                "load average %.1f before, %.1f after\n",
        *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()),
        *std::min_element(theirs.begin(), theirs.end()), *std::max_element(theirs.begin(), theirs.end()),
        VoxtalHttpMedian(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()), loadBefore, VoxtalHttpLoad());
    state.counters["ours_requests_per_s"] = median[0];
    state.counters["nginx_requests_per_s"] = median[1];
    results()[key + " ours"] = median[0];
    results()[key + " nginx"] = median[1];
}

void BM_Requests_VoxtalServerAndNginx(benchmark::State& state)
{
    RequestRounds(state, { "-t1", "-c16", "-d10s" }, "rps");
}

// A new connection for every request: 50 clients each asking once and
// closing, so accepting and closing are what is timed.
void BM_NewConnections_VoxtalServerAndNginx(benchmark::State& state)
{
    RequestRounds(state, { "-t1", "-c50", "-d5s", "-H", "Connection: close" }, "closing rps");
}

// One untimed fetch first, then the timed ones, each into a target removed
// beforehand: the first large blocks of a process may wait for the kernel to
// assemble huge pages. Counts MB/s.
void TimeFetches(benchmark::State& state, const QString& target, const std::function<bool()>& fetch)
{
    QFile::remove(target);
    if (!fetch())
        return state.SkipWithError("the untimed download failed");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (!fetch())
            return state.SkipWithError("download failed or incomplete");
    }
    const double mbps = double(FileSize) / 1e6 * state.iterations();
    state.counters["MB_per_s"] = benchmark::Counter(mbps, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * FileSize);
}

// Our client, the whole file into memory or into a file: each fetch makes
// its connection, as libcurl's does.
void Download(benchmark::State& state, bool toFile)
{
    Peers& p = peers();
    if (!p.error.isEmpty())
        return state.SkipWithError(p.error.toUtf8().constData());
    const QString target = p.dir.path() + "/disk/pack.bin";
    const std::string url = p.nginx->url("/").toString().toStdString();
    const auto fetch = [&]() {
        boost::shared_ptr<Client> client(new Client(true, nullptr, nullptr));
        client->SetMaxBodySize(int(FileSize + (1 << 20)));
        client->Connect(StringBuffer(url.c_str()).getTerminatedBuffer());
        if (client->BlockUntil(ClientStates::Connected, 20) != ClientStates::Connected)
            return false;
        boost::shared_ptr<Message> message(new Message);
        message->Open(Methods::GET, u"/pack.bin");
        if (toFile)
            message->DownloadPath = StringBuffer(target.toUtf8().constData());
        bool ok
            = client->Send(message) && message->BlockUntil(ReadyStates::Loaded, 300) == ReadyStates::Loaded;
        const qint64 got = !ok ? 0
            : toFile           ? QFileInfo(target).size()
                               : (message->Response->Content ? message->Response->Content->Length : 0);
        ok = ok && message->Status == 200 && got == FileSize;
        client->Abort(true);
        return ok;
    };
    TimeFetches(state, target, fetch);
}

size_t CurlToMemory(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// libcurl, a new handle (and so a new connection) for each fetch, into a
// string or through a file.
void Curl(benchmark::State& state, bool toFile)
{
    Peers& p = peers();
    if (!p.error.isEmpty())
        return state.SkipWithError(p.error.toUtf8().constData());
    const QString target = p.dir.path() + "/disk/curl.bin";
    const std::string url = p.nginx->url("/pack.bin").toString().toStdString();
    const std::string path = target.toStdString();
    const auto fetch = [&]() {
        CURL* curl = curl_easy_init();
        if (!curl)
            return false;
        std::string body;
        std::FILE* file = toFile ? std::fopen(path.c_str(), "wb") : nullptr;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        if (toFile) {
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        } else {
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlToMemory);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        }
        bool ok = (!toFile || file) && curl_easy_perform(curl) == CURLE_OK;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        if (file)
            ok = std::fclose(file) == 0 && ok;
        const qint64 got = toFile ? QFileInfo(target).size() : qint64(body.size());
        return ok && status == 200 && got == FileSize;
    };
    TimeFetches(state, target, fetch);
    QFile::remove(target);
}

void BM_Download_VoxtalClient_Memory(benchmark::State& state)
{
    Download(state, false);
}
void BM_Download_Curl_Memory(benchmark::State& state)
{
    Curl(state, false);
}
void BM_Download_VoxtalClient_File(benchmark::State& state)
{
    Download(state, true);
}
void BM_Download_Curl_File(benchmark::State& state)
{
    Curl(state, true);
}

BENCHMARK(BM_Requests_VoxtalServerAndNginx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_NewConnections_VoxtalServerAndNginx)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Download_VoxtalClient_Memory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Download_Curl_Memory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Download_VoxtalClient_File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Download_Curl_File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Collects the MB/s of each download run for the ratios printed at the end.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto found = run.counters.find("MB_per_s");
            if (found != run.counters.end() && !run.error_occurred)
                results()[run.benchmark_name()] = found->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatio(const char* what, const std::string& ours, const std::string& theirs, const char* goal)
{
    const auto& r = results();
    if (r.count(ours) && r.count(theirs) && r.at(theirs) > 0)
        std::printf("%s: %.0f against %.0f, ratio %.2f (goal %s)\n", what, r.at(ours), r.at(theirs),
            r.at(ours) / r.at(theirs), goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio("requests per second, our server / nginx", "rps ours", "rps nginx", ">= 0.9");
    PrintRatio("new connection per request, requests per second, our server / nginx", "closing rps ours",
        "closing rps nginx", ">= 0.8");
    PrintRatio("download into memory MB/s, our client / libcurl",
        "BM_Download_VoxtalClient_Memory/iterations:5/real_time",
        "BM_Download_Curl_Memory/iterations:5/real_time", ">= 0.8");
    PrintRatio("download into a file MB/s, our client / libcurl",
        "BM_Download_VoxtalClient_File/iterations:5/real_time",
        "BM_Download_Curl_File/iterations:5/real_time", ">= 0.8");
    if (peers().server)
        peers().server->Stop(5);
    // The peers live to the end of the process and are never destroyed:
    // their folder (200 MB) goes here.
    if (peers().nginx)
        peers().nginx.reset();
    peers().dir.remove();
    benchmark::Shutdown();
    return 0;
}

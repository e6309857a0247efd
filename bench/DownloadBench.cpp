// The blocking downloader against curl, same run: 200 MB from nginx over
// loopback into a file, in MB/s; and a resume after a cut at 150 MB, with
// the bytes nginx logged as sent for it: only the missing 50 MB may go, or
// the run fails. Every downloaded file is compared with the served one.

#include "HttpResource.h"
#include "NginxPeer.h"
#include "QtDownloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

constexpr qint64 FileSize = 200LL * 1000 * 1000;
constexpr qint64 CutAt = 150LL * 1000 * 1000;

struct Peer {
    QTemporaryDir dir;
    std::unique_ptr<mosaiq::test::NginxPeer> nginx;
    QString error;
    QString target() const { return dir.path() + "/client/pack.bin"; }
};

Peer& peer()
{
    static Peer* const p = [] {
        auto* p = new Peer;
        if (!mosaiq::test::NginxPeer::isAvailable()) {
            p->error = mosaiq::test::NginxPeer::missingMessage();
            return p;
        }
        p->nginx = std::make_unique<mosaiq::test::NginxPeer>(p->dir.path() + "/nginx");
        if (!p->nginx->start()) {
            p->error = p->nginx->errorString();
            return p;
        }
        QFile file(p->nginx->documentRoot() + "/pack.bin");
        file.open(QIODevice::WriteOnly);
        for (qint64 at = 0; at < FileSize; at += 1 << 24)
            file.write(
                mosaiq::test::HttpResource::generatedBytes(5, at, qMin<qint64>(1 << 24, FileSize - at)));
        file.close();
        QDir().mkpath(p->dir.path() + "/client");
        return p;
    }();
    return *p;
}

void removeTarget(const QString& target)
{
    for (const char* suffix : { "", ".part", ".st" })
        QFile::remove(target + QLatin1String(suffix));
}

// body_bytes_sent of nginx's last logged request (combined log format).
qint64 lastBytesSent()
{
    QFile log(peer().nginx->accessLogPath());
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    const QByteArray last = lines.isEmpty() ? QByteArray() : lines.last();
    // ... "GET /pack.bin HTTP/1.1" 206 50000000 "-" "agent"
    const int quote = last.indexOf("\" ");
    const QList<QByteArray> fields = last.mid(quote + 2).split(' ');
    return fields.size() >= 2 ? fields[1].toLongLong() : -1;
}

// Whether the file holds exactly the bytes nginx serves.
bool sameAsServed(const QString& path)
{
    QFile got(path);
    QFile served(peer().nginx->documentRoot() + "/pack.bin");
    if (!got.open(QIODevice::ReadOnly) || !served.open(QIODevice::ReadOnly) || got.size() != served.size())
        return false;
    while (!served.atEnd()) {
        if (got.read(1 << 20) != served.read(1 << 20))
            return false;
    }
    return true;
}

void checkDownloaded(benchmark::State& state)
{
    if (!state.error_occurred() && !sameAsServed(peer().target()))
        state.SkipWithError("the downloaded file differs from the served one");
}

void BM_Download_QtDownloader(benchmark::State& state)
{
    Peer& p = peer();
    if (!p.error.isEmpty())
        return state.SkipWithError(p.error.toUtf8().constData());
    const CAtlString url(p.nginx->url("/pack.bin").toString());
    for (auto _ : state) {
        state.PauseTiming();
        removeTarget(p.target());
        state.ResumeTiming();
        QtDownloader::QtDownloader downloader;
        if (downloader.Download(url, CAtlString(p.target()), nullptr) != 0
            || QFile(p.target()).size() != FileSize)
            return state.SkipWithError("download failed");
    }
    checkDownloaded(state);
    state.SetBytesProcessed(state.iterations() * FileSize);
    state.counters["MB"]
        = benchmark::Counter(double(FileSize) / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_Download_Curl(benchmark::State& state)
{
    Peer& p = peer();
    if (!p.error.isEmpty())
        return state.SkipWithError(p.error.toUtf8().constData());
    const QString curl = QStandardPaths::findExecutable("curl");
    if (curl.isEmpty())
        return state.SkipWithError("curl is not installed");
    for (auto _ : state) {
        state.PauseTiming();
        removeTarget(p.target());
        state.ResumeTiming();
        if (QProcess::execute(curl, { "-s", "-f", "-o", p.target(), p.nginx->url("/pack.bin").toString() })
            != 0)
            return state.SkipWithError("curl failed");
    }
    checkDownloaded(state);
    state.SetBytesProcessed(state.iterations() * FileSize);
    state.counters["MB"]
        = benchmark::Counter(double(FileSize) / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

// The resume record a cut download leaves beside its part (a finished one
// leaves none): the validators and length of the server's full answer, one
// line each, as the downloader writes them.
bool writeResumeRecord(const QString& url, const QString& path)
{
    QProcess head;
    head.start(QStringLiteral("curl"), { QStringLiteral("-sI"), url });
    if (!head.waitForFinished(30000) || head.exitCode() != 0)
        return false;
    QByteArray etag, length, modified;
    for (const QByteArray& line : head.readAllStandardOutput().split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "etag")
            etag = value;
        else if (name == "content-length")
            length = value;
        else if (name == "last-modified")
            modified = value;
    }
    QFile record(path);
    if (etag.isEmpty() || length.isEmpty() || !record.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    record.write(etag + '\n' + QUrl(url).toEncoded() + '\n' + length + '\n' + modified + '\n');
    return record.flush();
}

// The part file holds the first 150 MB and the state file the validators of
// a full download: the resume asks for the rest only.
void BM_ResumeAfterCut_QtDownloader(benchmark::State& state)
{
    Peer& p = peer();
    if (!p.error.isEmpty())
        return state.SkipWithError(p.error.toUtf8().constData());
    const CAtlString url(p.nginx->url("/pack.bin").toString());
    removeTarget(p.target());
    {
        QtDownloader::QtDownloader first;
        if (first.Download(url, CAtlString(p.target()), nullptr) != 0)
            return state.SkipWithError("first download failed");
    }
    QFile whole(p.target());
    whole.open(QIODevice::ReadOnly);
    const QByteArray head = whole.read(CutAt);
    whole.close();
    qint64 sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(p.target());
        QFile part(p.target() + ".part");
        part.open(QIODevice::WriteOnly | QIODevice::Truncate);
        part.write(head);
        part.close();
        if (!writeResumeRecord(p.nginx->url("/pack.bin").toString(), p.target() + ".st"))
            return state.SkipWithError("no resume record");
        state.ResumeTiming();
        QtDownloader::QtDownloader downloader;
        if (downloader.Download(url, CAtlString(p.target()), nullptr) != 0
            || QFile(p.target()).size() != FileSize)
            return state.SkipWithError("resume failed");
        state.PauseTiming();
        sent = lastBytesSent();
        state.ResumeTiming();
    }
    state.counters["server_bytes_sent"] = double(sent);
    state.counters["missing_bytes"] = double(FileSize - CutAt);
    // A resume that fetched more than the missing part did the work twice.
    if (!state.error_occurred() && sent != FileSize - CutAt)
        state.SkipWithError(("the resume had " + std::to_string(sent) + " bytes sent, not the missing "
            + std::to_string(FileSize - CutAt))
                                .c_str());
    checkDownloaded(state);
}

BENCHMARK(BM_Download_QtDownloader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Download_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ResumeAfterCut_QtDownloader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The peer lives to the end of the process and is never destroyed: its
    // server stops and its folder (400 MB) goes here.
    peer().nginx.reset();
    peer().dir.remove();
    benchmark::Shutdown();
    return 0;
}

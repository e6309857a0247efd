// Unpacking a 2,000-file archive into a folder: CZipHelper::UnzipToFolder
// against Info-ZIP's "unzip -q" on the same archive, in the same run. The
// ratio of the two is printed at the end.

#include "CZipHelper.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString archive;
    QString out;
    QString unzip;

    Fixture()
    {
        const QString source = dir.filePath("src");
        // 2,000 files of 200 to 4,000 bytes in 40 folders, like a gallery collection.
        for (int i = 0; i < 2000; ++i) {
            const QString folder = QString("%1/folder%2").arg(source).arg(i % 40);
            QDir().mkpath(folder);
            QFile file(QString("%1/item%2.xml").arg(folder).arg(i));
            file.open(QIODevice::WriteOnly);
            QByteArray line = QString("<item id=\"%1\">text of item %1</item>\n").arg(i).toUtf8();
            file.write(line.repeated(5 + (i * 7) % 100));
        }
        archive = dir.filePath("bench.zip");
        out = dir.filePath("out");
        CZipHelper::ZipFolderToFile(
            COrvanDirectoryPath(CAtlString(source)), COrvanFilePath(CAtlString(archive)));
        unzip = QStandardPaths::findExecutable("unzip");
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void clearOutput(benchmark::State& state)
{
    state.PauseTiming();
    QDir(fixture().out).removeRecursively();
    state.ResumeTiming();
}

void BM_UnzipToFolder(benchmark::State& state)
{
    Fixture& f = fixture();
    const COrvanFilePath archive(CAtlString(f.archive));
    const COrvanDirectoryPath out(CAtlString(f.out));
    for (auto _ : state) {
        clearOutput(state);
        if (!CZipHelper::UnzipToFolder(archive, out, CZipHelper::UnpackLimits { uint64_t(1) << 30, 10000 }))
            state.SkipWithError("UnzipToFolder failed");
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_UnzipToFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same archive through the command-line tool ("-o" only
// so that it can never stop to ask; the folder is empty each time).
void BM_InfoZipUnzip(benchmark::State& state)
{
    Fixture& f = fixture();
    if (f.unzip.isEmpty()) {
        state.SkipWithError("unzip is not installed");
        return;
    }
    for (auto _ : state) {
        clearOutput(state);
        QProcess process;
        process.start(f.unzip, { "-q", "-o", f.archive, "-d", f.out });
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            state.SkipWithError("unzip failed");
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_InfoZipUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QCoreApplication>(argc, argv, [](const RatioReporter& reporter) {
        if (const auto ratio = reporter.Ratio("BM_UnzipToFolder/real_time", "BM_InfoZipUnzip/real_time"))
            std::printf("UnzipToFolder / unzip -q time ratio: %.2f\n", *ratio);
    });
}

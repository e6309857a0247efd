// Classifying a Flash movie by its digest: FlashUsesNumericHandwriting on a
// 256 MiB file (map, MD5, compare) against md5sum of the same file.

#include "FlashNumericHandwriting.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace {

QTemporaryDir* FlashBenchFolder()
{
    // Made on the first call and kept until static destruction after main, when QTemporaryDir
    // deletes the folder together with the movie.
    static QTemporaryDir folder;
    return &folder;
}

QString FlashBenchFile()
{
    const QString path = FlashBenchFolder()->filePath(QStringLiteral("movie.swf"));
    // The first benchmark to ask pays for writing the file; later calls find it and return the
    // same path, so both sides digest identical bytes.
    if (!QFile::exists(path)) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        std::vector<char> block(1 << 20);
        unsigned int x = 1;
        for (char& c : block)
            c = char((x = x * 1103515245u + 12345u) >> 24);
        for (int i = 0; i < 256; ++i)
            file.write(block.data(), qint64(block.size()));
    }
    return path;
}

void BM_Digest_FlashUsesNumericHandwriting(benchmark::State& state)
{
    // Building the path here keeps the writing of the movie out of the timed loop.
    const COrvanFilePath path { CAtlString(FlashBenchFile()) };
    SetFlashNumericHandwritingChecksums({ CAtlString(L"0123456789abcdef0123456789abcdef") });
    for (auto _ : state)
        benchmark::DoNotOptimize(FlashUsesNumericHandwriting(path));
}

void BM_Digest_md5sum(benchmark::State& state)
{
    const QString path = FlashBenchFile();
    for (auto _ : state) {
        QProcess md5sum;
        md5sum.start(QStringLiteral("md5sum"), { path });
        // -1 waits without a timeout. Starting the process is inside the loop, so it counts
        // towards md5sum's time.
        md5sum.waitForFinished(-1);
        benchmark::DoNotOptimize(md5sum.readAllStandardOutput());
    }
}

} // namespace

// The iteration and repetition counts become part of the reported name, which main spells out as
// "iterations:5/repeats:3"; change them in both places.
BENCHMARK(BM_Digest_FlashUsesNumericHandwriting)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3);
BENCHMARK(BM_Digest_md5sum)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QCoreApplication>(argc, argv,
        { { "BM_Digest_FlashUsesNumericHandwriting/iterations:5/repeats:3",
            "BM_Digest_md5sum/iterations:5/repeats:3" } },
        2);
}

// Taking an unpacked lesson of 300 photos into a working set
// (InitializeFrom95ZipFile: size, CRC-32, decoding, thumbnail and frames of
// each), against decoding the same files with QImageReader alone, in the
// same run. The time ratio is printed at the end.

#include "COrvanDirectoryPath.h"
#include "RatioReporter.h"
#include "tempfilemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const int kWorkingSetImportPhotos = 300;

// 300 JPEG photos of 640 x 480 with noise, made once.
struct WorkingSetImportPhotos {
    QTemporaryDir folder;
    QStringList files;

    WorkingSetImportPhotos()
    {
        QDir().mkpath(folder.path() + "/photos");
        quint32 seed = 12345;
        for (int i = 0; i < kWorkingSetImportPhotos; ++i) {
            QImage photo(640, 480, QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
                for (int x = 0; x < photo.width(); ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    line[x] = qRgb((x + i) & 0xFF, (y * 2) & 0xFF, (seed >> 24) & 0x3F);
                }
            }
            const QString file = folder.path() + QString("/photos/photo%1.jpg").arg(i);
            photo.save(file, "JPEG", 85);
            files << file;
        }
    }
};

const WorkingSetImportPhotos& Photos()
{
    static WorkingSetImportPhotos photos;
    return photos;
}

void BM_WorkingSetInitialize(benchmark::State& state)
{
    const WorkingSetImportPhotos& photos = Photos();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The unpacked lesson: the photos in a new working folder.
        const QString work = photos.folder.path() + QString("/work%1").arg(round++);
        QDir().mkpath(work + "/images");
        // Copies, not links: a link leading out of the folder is not taken in.
        for (const QString& file : photos.files)
            QFile::copy(file, work + "/images/" + QFileInfo(file).fileName());
        auto* set = new CTempFileManager(nullptr, {}, COrvanDirectoryPath(CAtlString(work)), COrvanFilePath(),
            COrvanFilePath(), COrvanDirectoryPath());
        state.ResumeTiming();
        benchmark::DoNotOptimize(set->InitializeFrom95ZipFile());
        state.PauseTiming();
        delete set;
        state.ResumeTiming();
    }
}

void BM_QImageReaderDecode(benchmark::State& state)
{
    const WorkingSetImportPhotos& photos = Photos();
    for (auto _ : state) {
        for (const QString& file : photos.files) {
            QImageReader reader(file);
            benchmark::DoNotOptimize(reader.read());
        }
    }
}

BENCHMARK(BM_WorkingSetInitialize)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QImageReaderDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Decoded pictures are pixmaps: a GUI application, no screen.
    return RunBenchmarksPrintingRatios<QGuiApplication>(
        argc, argv, { { "BM_WorkingSetInitialize/iterations:5", "BM_QImageReaderDecode/iterations:5" } }, 3);
}

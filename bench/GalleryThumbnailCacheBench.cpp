// The thumbnail cache under scrolling: 1,000 gallery items in rows of six,
// a window of 30 tiles (five rows) moved down one row at a time to the end
// and back up. Ours asks the display resources for each visible tile's
// thumbnail at every step (built once per item, then held up to 216 at a
// time); the reference is what a Qt programmer would write for the same
// view: each visible preview looked up in QPixmapCache (its limit set to
// the same 216 thumbnails) and, when missing, decoded at its thumbnail size
// with QImageReader::setScaledSize and put there, from previews already
// taken out of their packages. Every look-up on both sides must give a
// picture. Builds, hits and the time per step are reported.

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CThumbnailCacheItem.h"
#include "CZipHelper.h"
#include "GXBitmap.h"
#include "GalleryTreeBuilder.h"
#include "RatioReporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 1000;
constexpr int kColumns = 6;
constexpr int kVisibleRows = 5;

// A preview as the package writer makes them: 200 x 150, a few shapes.
QByteArray previewPng(int index)
{
    QImage picture(200, 150, QImage::Format_ARGB32);
    picture.fill(QColor::fromHsv(index * 37 % 360, 80, 250));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(index * 71 % 360, 200, 200));
    painter.drawEllipse(QRectF(20 + index % 40, 20, 120, 90));
    painter.drawText(QRectF(10, 120, 180, 25), QString("Item %1").arg(index));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The window's top row at every step: down to the last, then back up.
std::vector<int> scrollSteps()
{
    const int rows = (kItems + kColumns - 1) / kColumns;
    std::vector<int> steps;
    for (int top = 0; top + kVisibleRows <= rows; ++top)
        steps.push_back(top);
    for (int top = rows - kVisibleRows - 1; top >= 0; --top)
        steps.push_back(top);
    return steps;
}

// One manifest in a folder of its own with 1,000 items, each a package
// holding a preview; the previews also lie unpacked for the reference.
struct Gallery {
    QTemporaryDir dir;
    CGalleryManifest* manifest = nullptr;
    std::vector<CGalleryFile*> files;
    std::vector<QString> previews;

    Gallery()
    {
        CGalleryManifest::CreateInstance(&manifest);
        manifest->SetXmlPath(CAtlString(dir.path() + "/imsmanifest.xml"));
        CGalleryActivity* folder = AddFolder(AddOrganization(manifest));
        QDir().mkpath(dir.path() + "/previews");
        for (int i = 0; i < kItems; ++i) {
            const QString id = QString("item%1").arg(i);
            const QString source = dir.path() + "/src/" + id;
            QDir().mkpath(source);
            const QByteArray png = previewPng(i);
            for (const QString& path : { source + "/preview.png", dir.path() + "/previews/" + id + ".png" }) {
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write(png);
            }
            previews.push_back(dir.path() + "/previews/" + id + ".png");
            CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(source)),
                COrvanFilePath(CAtlString(dir.path() + "/" + id + ".galleryitem")));
            CGalleryFile* item = AddItem(folder);
            item->GetMetadata()->SetIdentifier(CAtlString(id).GetString());
            item->SetHref(CAtlString(id + ".galleryitem").GetString());
            files.push_back(item);
        }
    }

    ~Gallery()
    {
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
};

Gallery& gallery()
{
    static Gallery g;
    return g;
}

// Whether the cache holds an entry of the file (a lookup would hit).
bool cached(CGalleryDisplayResources& resources, CGalleryFile* file)
{
    const CAtlString identifier(file->GetIdentifier());
    for (size_t i = 0; i < resources.ThumbnailCache.GetCount(); ++i)
        if (resources.ThumbnailCache[i]->m_identifier == identifier)
            return true;
    return false;
}

void BM_ThumbnailCacheScrolling(benchmark::State& state)
{
    Gallery& g = gallery();
    const std::vector<int> steps = scrollSteps();
    // Builds and hits of one pass, counted on a pass of its own so the
    // timed passes do nothing but look up.
    double builds = 0;
    double hits = 0;
    {
        CGalleryDisplayResources resources;
        for (int top : steps) {
            for (int i = top * kColumns; i < (top + kVisibleRows) * kColumns && i < kItems; ++i) {
                (cached(resources, g.files[size_t(i)]) ? hits : builds) += 1;
                resources.GetThumbnailCacheItem(g.files[size_t(i)]);
            }
        }
    }
    long missing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        boost::shared_ptr<CGalleryDisplayResources> resources
            = boost::make_shared<CGalleryDisplayResources>();
        state.ResumeTiming();
        for (int top : steps) {
            for (int i = top * kColumns; i < (top + kVisibleRows) * kColumns && i < kItems; ++i) {
                const boost::shared_ptr<GXBitmap> thumbnail = resources->GetFileThumbnail(g.files[size_t(i)]);
                benchmark::DoNotOptimize(thumbnail.get());
                missing += !thumbnail || thumbnail->GetWidth() == 0;
            }
        }
        state.PauseTiming();
        resources.reset();
        state.ResumeTiming();
    }
    if (missing)
        state.SkipWithError((std::to_string(missing) + " look-ups gave no thumbnail").c_str());
    state.counters["steps"] = double(steps.size());
    state.counters["builds/pass"] = builds;
    state.counters["hits/pass"] = hits;
    state.counters["s/step"] = benchmark::Counter(
        double(steps.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The thumbnails the cache holds at most, as pixmaps of 68 x 68.
constexpr int kHeldThumbnails = 216;

void BM_QPixmapCacheScrolling(benchmark::State& state)
{
    Gallery& g = gallery();
    const std::vector<int> steps = scrollSteps();
    QPixmapCache::setCacheLimit(kHeldThumbnails * 68 * 68 * 4 / 1024);
    long missing = 0;
    double decodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPixmapCache::clear();
        state.ResumeTiming();
        for (int top : steps) {
            for (int i = top * kColumns; i < (top + kVisibleRows) * kColumns && i < kItems; ++i) {
                const QString& path = g.previews[size_t(i)];
                QPixmap thumbnail;
                if (!QPixmapCache::find(path, &thumbnail)) {
                    QImageReader reader(path);
                    reader.setScaledSize(reader.size().scaled(68, 68, Qt::KeepAspectRatio));
                    thumbnail = QPixmap::fromImage(reader.read());
                    QPixmapCache::insert(path, thumbnail);
                    decodes += 1;
                }
                missing += thumbnail.isNull();
                benchmark::DoNotOptimize(thumbnail.cacheKey());
            }
        }
    }
    if (missing)
        state.SkipWithError((std::to_string(missing) + " look-ups gave no thumbnail").c_str());
    state.counters["steps"] = double(steps.size());
    state.counters["decodes/pass"] = decodes / double(state.iterations());
    state.counters["s/step"] = benchmark::Counter(
        double(steps.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ThumbnailCacheScrolling)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QPixmapCacheScrolling)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv, [](const RatioReporter& reporter) {
        if (const auto ratio = reporter.Ratio(
                "BM_ThumbnailCacheScrolling/min_time:2.000", "BM_QPixmapCacheScrolling/min_time:2.000"))
            std::printf("thumbnail cache / QPixmapCache scrolling: %.2f\n", *ratio);
    });
}

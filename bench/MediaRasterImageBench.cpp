// A 6000 x 4000 picture drawn 50 times into 1000 x 667 through the raster
// image object (its pre-scaled copy made once), against QPainter::drawImage
// with smooth scaling each time. The time ratio is printed at the end.

#include "BlankWorkingSet.h"
#include "CoAnnotationRasterImage.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "RatioReporter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const RectF kDestination(0, 0, 1000, 667);

QImage& MediaBenchPicture()
{
    static QImage* picture = [] {
        QImage* image = new QImage(6000, 4000, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(image);
        painter.fillRect(image->rect(), Qt::white);
        for (int i = 0; i < 60; ++i)
            painter.fillRect(i * 100, (i * 37) % 4000, 50, 300, QColor::fromHsv((i * 6) % 360, 200, 220));
        return image;
    }();
    return *picture;
}

// Keeps the decoded picture, as the lesson's working set does.
class MediaBenchWorkingSet : public mosaiq::test::BlankWorkingSet {
public:
    MediaBenchWorkingSet()
        : m_image(new GXImage(QPixmap::fromImage(MediaBenchPicture())))
    {
    }
    boost::shared_ptr<GXImage> GetImage(const CAtlString&) override { return m_image; }

private:
    boost::shared_ptr<GXImage> m_image;
};

struct MediaBenchSurface {
    MediaBenchSurface()
        : image(1000, 667, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
    }
    QImage image;
};

void BM_RasterImageObject(benchmark::State& state)
{
    MediaBenchWorkingSet workingSet;
    CoAnnotationRasterImage* object = new CoAnnotationRasterImage(&workingSet);
    object->put_RawPosition(kDestination.X, kDestination.Y, kDestination.Width, kDestination.Height, false);
    MediaBenchSurface surface;
    boost::shared_ptr<QPainter> painter(new QPainter(&surface.image));
    boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    for (auto _ : state)
        object->DrawAnnotation(context, kDestination, false, 1.0f);
    context.reset();
    painter.reset();
    object->Release();
}

void BM_QPainterSmooth(benchmark::State& state)
{
    const QImage& picture = MediaBenchPicture();
    MediaBenchSurface surface;
    QPainter painter(&surface.image);
    for (auto _ : state) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(0, 0, 1000, 667), picture);
    }
}

BENCHMARK(BM_RasterImageObject)->Iterations(50)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterSmooth)->Iterations(50)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv, [](const RatioReporter& reporter) {
        if (const auto ratio = reporter.Ratio("BM_RasterImageObject/iterations:50/repeats:3", "BM_QPainterSmooth/iterations:50/repeats:3"))
            std::printf("raster image object / QPainter smooth drawImage: %.3f\n", *ratio);
    });
}

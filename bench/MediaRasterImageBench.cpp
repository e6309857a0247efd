// A 6000 x 4000 picture drawn 50 times into 1000 x 667 through the raster
// image object (its pre-scaled copy made at the first drawing), against
// what a Qt programmer keeps for the same: a copy scaled to the destination
// once with QImage::scaled (smooth), made at the first drawing too, drawn
// with drawImage each time. Both sides draw twice before any is timed. The
// two pictures are compared: their mean difference must stay within what
// the two scalings differ by at edges. The time ratio is printed at the end.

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
#include <cstdlib>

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

// The last picture each side drew, compared after both ran.
QImage& MediaBenchDrawn(int side)
{
    static QImage drawn[2];
    return drawn[side];
}

// Like the picture, the decoded pixmap is made once and read by every
// repetition.
MediaBenchWorkingSet& MediaBenchPixmaps()
{
    static MediaBenchWorkingSet* workingSet = new MediaBenchWorkingSet;
    return *workingSet;
}

// Draws through a new raster image object once, or at each iteration of
// state; the first drawing makes its copies.
QImage MediaBenchDrawObject(benchmark::State* state)
{
    CoAnnotationRasterImage* object = new CoAnnotationRasterImage(&MediaBenchPixmaps());
    object->put_RawPosition(kDestination.X, kDestination.Y, kDestination.Width, kDestination.Height, false);
    MediaBenchSurface surface;
    boost::shared_ptr<QPainter> painter(new QPainter(&surface.image));
    boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    if (state) {
        for (auto _ : *state)
            object->DrawAnnotation(context, kDestination, false, 1.0f);
    } else {
        object->DrawAnnotation(context, kDestination, false, 1.0f);
    }
    context.reset();
    painter.reset();
    object->Release();
    return surface.image;
}

QImage MediaBenchDrawPreScaled(benchmark::State* state)
{
    const QImage& picture = MediaBenchPicture();
    MediaBenchSurface surface;
    QImage scaled;
    {
        QPainter painter(&surface.image);
        const auto draw = [&] {
            if (scaled.isNull())
                scaled = picture.scaled(1000, 667, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(QPointF(0, 0), scaled);
        };
        if (state) {
            for (auto _ : *state)
                draw();
        } else {
            draw();
        }
    }
    return surface.image;
}

// Two drawings of each side before any is timed. Whichever side first asks
// for its copies grows the heap and takes the page faults of fresh memory,
// and the side after it reuses those pages: the allocator maps the first
// large blocks apart and, once they are freed, serves blocks of that size
// from a heap it grows at the next round. Warmed up alike, both sides start
// from the same heap, the same pool threads and the pictures made.
bool MediaBenchWarmUp()
{
    for (int round = 0; round < 2; ++round) {
        MediaBenchDrawObject(nullptr);
        MediaBenchDrawPreScaled(nullptr);
    }
    return true;
}

void BM_RasterImageObject(benchmark::State& state)
{
    MediaBenchDrawn(0) = MediaBenchDrawObject(&state);
}

void BM_QPainterPreScaled(benchmark::State& state)
{
    MediaBenchDrawn(1) = MediaBenchDrawPreScaled(&state);
}

BENCHMARK(BM_RasterImageObject)->Iterations(50)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPreScaled)->Iterations(50)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The mean difference of the channels of two pictures, out of 255; -1 for
// different sizes or a missing one.
double MediaBenchMeanDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return -1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x]))
                + std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    const int ran = RunBenchmarks<QGuiApplication>(
        argc, argv,
        [&status](const RatioReporter& reporter) {
            if (const auto ratio = reporter.Ratio("BM_RasterImageObject/iterations:50/repeats:3",
                    "BM_QPainterPreScaled/iterations:50/repeats:3"))
                std::printf("raster image object / pre-scaled drawImage: %.3f\n", *ratio);
            if (MediaBenchDrawn(0).isNull() || MediaBenchDrawn(1).isNull())
                return;
            // A fast wrong picture is no result.
            const double difference = MediaBenchMeanDifference(MediaBenchDrawn(0), MediaBenchDrawn(1));
            std::printf("mean difference of the two pictures: %.2f of 255\n", difference);
            if (difference < 0 || difference > 2) {
                std::fprintf(stderr, "the raster image object's picture differs from the pre-scaled one\n");
                status = 1;
            }
        },
        MediaBenchWarmUp);
    return ran ? ran : status;
}

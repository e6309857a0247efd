// Scaling a 2,000 x 1,500 picture to 400 x 300 through the drawing context
// (smoothed and not) and through the image helper's ScaleImage, against
// QImage::scaled (smooth and fast) followed by a plain drawImage, in the
// same run; ScaleImage also against QImage::scaled alone, whose result is
// the new picture. The time ratios are printed at the end.

#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "OrvanDrawImageHelper.h"
#include "RatioReporter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

const int kSourceWidth = 2000;
const int kSourceHeight = 1500;
const int kWidth = 400;
const int kHeight = 300;

// Stripes and a gradient, so that neither scaling has it easy.
const QImage& sourceImage()
{
    static QImage image;
    if (image.isNull()) {
        image = QImage(kSourceWidth, kSourceHeight, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kSourceHeight; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kSourceWidth; ++x)
                line[x] = qRgb(
                    (x * 255) / kSourceWidth, (y * 255) / kSourceHeight, (x / 3 + y / 5) % 2 ? 255 : 0);
        }
    }
    return image;
}

const boost::shared_ptr<GXImage>& sourcePicture()
{
    static boost::shared_ptr<GXImage> picture(new GXImage(QPixmap::fromImage(sourceImage())));
    return picture;
}

void BM_LibraryDrawImageSmooth(benchmark::State& state)
{
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    GXGraphicsContext context(&target);
    for (auto _ : state)
        benchmark::DoNotOptimize(context.DrawImage(sourcePicture(), RectF(0, 0, kWidth, kHeight)));
}

void BM_QtScaledSmoothDraw(benchmark::State& state)
{
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    for (auto _ : state)
        painter.drawImage(
            0, 0, sourceImage().scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void BM_LibraryDrawImageFast(benchmark::State& state)
{
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    GXGraphicsContext context(&target);
    for (auto _ : state)
        benchmark::DoNotOptimize(context.DrawImage(sourcePicture(), 0, 0, kWidth, kHeight));
}

void BM_QtScaledFastDraw(benchmark::State& state)
{
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    for (auto _ : state)
        painter.drawImage(
            0, 0, sourceImage().scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void BM_LibraryScaleImage(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvanDrawImageHelper::ScaleImage(kWidth, kHeight, sourcePicture()));
}

// The scaled picture is the new image, as ScaleImage's bitmap is.
void BM_QtScaledFast(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage scaled
            = sourceImage().scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}

BENCHMARK(BM_LibraryDrawImageSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtScaledSmoothDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDrawImageFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtScaledFastDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryScaleImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtScaledFast)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Pixmaps need a GUI application; no screen is needed.
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        {
            { "BM_LibraryDrawImageSmooth", "BM_QtScaledSmoothDraw" },
            { "BM_LibraryDrawImageFast", "BM_QtScaledFastDraw" },
            { "BM_LibraryScaleImage", "BM_QtScaledFast" },
        },
        4);
}

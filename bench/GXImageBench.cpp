// Scaling a 2,000 x 1,500 picture to 400 x 300 through the drawing context
// (smoothed and not) and through the image helper's ScaleImage, against the
// same drawing call on a bare QPainter in the same run: drawPixmap with the
// smooth hint for the smooth case, without it for the fast one, and into a
// new transparent picture for ScaleImage, whose result is the new picture.
// Each side's picture is checked against the bare call's, drawn once
// before the timing. The time ratios are printed at the end.

#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "OrvanDrawImageHelper.h"
#include "RatioReporter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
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

// The reference picture of each case: the bare drawPixmap into a new
// transparent picture, smoothed or not.
QImage referencePicture(bool smooth)
{
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawPixmap(QRectF(0, 0, kWidth, kHeight), *sourcePicture()->GetRawImage(),
        QRectF(0, 0, kSourceWidth, kSourceHeight));
    return target;
}

// The largest difference of any channel of any pixel; -1 for pictures of
// different sizes.
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            largest = std::max({ largest, std::abs(qRed(p[column]) - qRed(q[column])),
                std::abs(qGreen(p[column]) - qGreen(q[column])),
                std::abs(qBlue(p[column]) - qBlue(q[column])),
                std::abs(qAlpha(p[column]) - qAlpha(q[column])) });
        }
    }
    return largest;
}

// A picture that is not the bare call's fails the run: a fast wrong
// drawing is no result.
void checkPicture(benchmark::State& state, const QImage& picture, bool smooth)
{
    const int difference = largestDifference(picture, referencePicture(smooth));
    if (difference != 0)
        state.SkipWithError(
            ("the picture differs from the bare call's by " + std::to_string(difference)).c_str());
}

QImage transparentTarget()
{
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    return target;
}

void BM_LibraryDrawImageSmooth(benchmark::State& state)
{
    QImage target = transparentTarget();
    {
        GXGraphicsContext context(&target);
        for (auto _ : state)
            benchmark::DoNotOptimize(context.DrawImage(sourcePicture(), RectF(0, 0, kWidth, kHeight)));
    }
    checkPicture(state, target, true);
}

void BM_QPainterDrawPixmapSmooth(benchmark::State& state)
{
    QImage target = transparentTarget();
    {
        QPainter painter(&target);
        const QPixmap& pixmap = *sourcePicture()->GetRawImage();
        for (auto _ : state) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawPixmap(
                QRectF(0, 0, kWidth, kHeight), pixmap, QRectF(0, 0, kSourceWidth, kSourceHeight));
        }
    }
    checkPicture(state, target, true);
}

void BM_LibraryDrawImageFast(benchmark::State& state)
{
    QImage target = transparentTarget();
    {
        GXGraphicsContext context(&target);
        for (auto _ : state)
            benchmark::DoNotOptimize(context.DrawImage(sourcePicture(), 0, 0, kWidth, kHeight));
    }
    checkPicture(state, target, false);
}

void BM_QPainterDrawPixmapFast(benchmark::State& state)
{
    QImage target = transparentTarget();
    {
        QPainter painter(&target);
        const QPixmap& pixmap = *sourcePicture()->GetRawImage();
        for (auto _ : state)
            painter.drawPixmap(QRectF(0, 0, kWidth, kHeight), pixmap, QRectF());
    }
    checkPicture(state, target, false);
}

void BM_LibraryScaleImage(benchmark::State& state)
{
    boost::shared_ptr<GXBitmap> scaled;
    for (auto _ : state) {
        scaled = OrvanDrawImageHelper::ScaleImage(kWidth, kHeight, sourcePicture());
        benchmark::DoNotOptimize(scaled.get());
    }
    const QPaintDevice* device = scaled ? scaled->GetRawDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return state.SkipWithError("no scaled picture");
    checkPicture(state, *static_cast<const QImage*>(device), false);
}

// A new transparent picture with the pixmap drawn into it, as ScaleImage's
// bitmap is.
void BM_QPainterNewPicture(benchmark::State& state)
{
    const QPixmap& pixmap = *sourcePicture()->GetRawImage();
    QImage scaled;
    for (auto _ : state) {
        scaled = transparentTarget();
        QPainter painter(&scaled);
        painter.drawPixmap(QRectF(0, 0, kWidth, kHeight), pixmap, QRectF());
        painter.end();
        benchmark::DoNotOptimize(scaled.constBits());
    }
    checkPicture(state, scaled, false);
}

BENCHMARK(BM_LibraryDrawImageSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawPixmapSmooth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDrawImageFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawPixmapFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryScaleImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterNewPicture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Pixmaps need a GUI application; no screen is needed.
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        {
            { "BM_LibraryDrawImageSmooth", "BM_QPainterDrawPixmapSmooth" },
            { "BM_LibraryDrawImageFast", "BM_QPainterDrawPixmapFast" },
            { "BM_LibraryScaleImage", "BM_QPainterNewPicture" },
        },
        4);
}

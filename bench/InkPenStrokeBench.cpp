// The pen stroke against drawing its points with QPainter: capturing a
// 10,000-point stroke as the pen tool does (pen down, moves through the
// smoothing filters into the stroke, pen up) and drawing a 10,000-point pen
// stroke on a 1,000 x 1,000 picture, each against stroking the same points
// as one QPainterPath 3 wide, antialiased. The pen draws an opaque stroke
// twice (a soft edge under the line), so drawing costs about two strokes.
// The time ratios (ours / QPainter) are printed at the end.

#include "CoAnnotationPen.h"
#include "GXGraphicsContext.h"
#include "RatioReporter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <vector>

namespace {

const int kPenPoints = 10000;

// A circle a little past its start, as a hand would draw it.
const std::vector<PointF>& PenCircle()
{
    static const std::vector<PointF> points = [] {
        std::vector<PointF> out;
        for (int i = 0; i < kPenPoints; ++i) {
            const double a = 2 * M_PI * 1.03 * i / kPenPoints;
            out.push_back(PointF(float(500 + 400 * std::cos(a)), float(500 + 400 * std::sin(a))));
        }
        return out;
    }();
    return points;
}

CComPtr<IAnnotation4Base> CapturedPen(int averaging)
{
    CAnnotationInkbased::IsAvgPointTurnedOn();
    CAnnotationInkbased::m_iAvgPoint = averaging;
    const std::vector<PointF>& points = PenCircle();
    CComPtr<IAnnotation4Base> pen = CoAnnotationPen::CreateInstance(nullptr);
    const IAnnotation4Base::Context none;
    pen->OnCreateButtonDown(none, points[0].X, points[0].Y, 0, 1);
    tagRECT invalid;
    for (size_t i = 1; i + 1 < points.size(); ++i)
        pen->OnCreateMouseMove(none, points[i].X, points[i].Y, 0, 1, &invalid);
    pen->OnCreateButtonUp(none, points.back().X, points.back().Y, 1);
    return pen;
}

void BM_PenCapture(benchmark::State& state)
{
    int kept = 0;
    for (auto _ : state) {
        CComPtr<IAnnotation4Base> pen = CapturedPen(1);
        kept = static_cast<CoAnnotationPen*>(pen.p)->GetNumberOfPoints();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kPenPoints);
}

void BM_PenDraw(benchmark::State& state)
{
    CComPtr<IAnnotation4Base> pen = CapturedPen(0);
    if (static_cast<CoAnnotationPen*>(pen.p)->GetNumberOfPoints() != kPenPoints) {
        state.SkipWithError("the stroke lost points");
        return;
    }
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    painter->setRenderHint(QPainter::Antialiasing);
    const boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    for (auto _ : state)
        pen->DrawAnnotation(context, RectF(0, 0, 1000, 1000), false, 1);
    state.SetItemsProcessed(state.iterations() * kPenPoints);
}

// The reference: the same points as one path, antialiased, 3 wide.
void BM_QPainterStroke(benchmark::State& state)
{
    const std::vector<PointF>& points = PenCircle();
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (auto _ : state) {
        QPainterPath path(QPointF(points[0].X, points[0].Y));
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i].X, points[i].Y);
        painter.drawPath(path);
    }
    state.SetItemsProcessed(state.iterations() * kPenPoints);
}

BENCHMARK(BM_PenCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PenDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterStroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        {
            { "BM_PenCapture", "BM_QPainterStroke" },
            { "BM_PenDraw", "BM_QPainterStroke" },
        },
        3);
}

// Calligraphic ink against stroking its points with QPainter: a
// 10,000-point stroke's pen-up (the last point, thinning and smoothing), its
// first drawing on a 1,000 x 1,000 picture (the outline paths built, then
// filled) and a redraw (the paths kept), each against the same points as
// one QPainterPath stroked antialiased at the nib's mean width. The time
// ratios (ours / QPainter) are printed at the end.

#include "CColorProp.h"
#include "CLongProp.h"
#include "CoAnnotationCalligraphic.h"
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

const int kCalligPoints = 10000;
const int64_t kCalligWidth = 6;

// A figure of loops over the whole picture, about a unit between points.
const std::vector<PointF>& CalligFigure()
{
    static const std::vector<PointF> points = [] {
        std::vector<PointF> out;
        for (int i = 0; i < kCalligPoints; ++i) {
            const double a = 2 * M_PI * i / kCalligPoints;
            out.push_back(PointF(float(500 + 450 * std::sin(3 * a)), float(500 + 450 * std::sin(4 * a))));
        }
        return out;
    }();
    return points;
}

CComPtr<IAnnotation4Base> CalligLoaded()
{
    CComPtr<IAnnotation4Base> ink = CoAnnotationCalligraphic::CreateInstance(nullptr);
    ink->PutProperty(CLongProp(PROPERTYID(3), kCalligWidth));
    CAtlArray<PointF> points;
    for (const PointF& p : CalligFigure())
        points.Add(p);
    ink->InitializeAnnotationFromVectorList(points);
    return ink;
}

CoAnnotationCalligraphic* AsCallig(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationCalligraphic*>(object.p);
}

struct CalligCanvas {
    CalligCanvas()
        : image(1000, 1000, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
        painter.reset(new QPainter(&image));
        context.reset(new GXGraphicsContext(painter));
    }
    QImage image;
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> context;
};

void BM_CalligraphicPenUp(benchmark::State& state)
{
    CAnnotationInkbased::IsAvgPointTurnedOn();
    CAnnotationInkbased::m_iAvgPoint = 0;
    const std::vector<PointF>& figure = CalligFigure();
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CComPtr<IAnnotation4Base> ink = CoAnnotationCalligraphic::CreateInstance(nullptr);
        ink->PutProperty(CLongProp(PROPERTYID(3), kCalligWidth));
        const IAnnotation4Base::Context none;
        ink->OnCreateButtonDown(none, figure[0].X, figure[0].Y, 0, 1);
        for (size_t i = 1; i + 1 < figure.size(); ++i)
            AsCallig(ink)->AddPoint(none, figure[i], false, false, 1);
        state.ResumeTiming();
        ink->OnCreateButtonUp(none, figure.back().X, figure.back().Y, 1);
        kept = AsCallig(ink)->GetNumberOfPoints();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * kCalligPoints);
}

void BM_CalligraphicFirstDraw(benchmark::State& state)
{
    CComPtr<IAnnotation4Base> ink = CalligLoaded();
    CalligCanvas canvas;
    for (auto _ : state) {
        // Any property change drops the paths.
        ink->PutProperty(CColorProp(PROPERTYID(1), 0x00000000u));
        ink->DrawAnnotation(canvas.context, RectF(0, 0, 1000, 1000), false, 1);
    }
    state.counters["paths"] = double(AsCallig(ink)->GetPaths().size());
    state.SetItemsProcessed(state.iterations() * kCalligPoints);
}

void BM_CalligraphicRedraw(benchmark::State& state)
{
    CComPtr<IAnnotation4Base> ink = CalligLoaded();
    CalligCanvas canvas;
    ink->DrawAnnotation(canvas.context, RectF(0, 0, 1000, 1000), false, 1);
    const int builds = AsCallig(ink)->GetPathBuildCount();
    for (auto _ : state)
        ink->DrawAnnotation(canvas.context, RectF(0, 0, 1000, 1000), false, 1);
    if (AsCallig(ink)->GetPathBuildCount() != builds)
        state.SkipWithError("the paths were built again");
    state.SetItemsProcessed(state.iterations() * kCalligPoints);
}

// The reference: the same points as one path, antialiased, at the mean of
// the widest and the narrowest nib (w / 0.65 and 0.3 w / 0.65).
void BM_QPainterNibStroke(benchmark::State& state)
{
    const std::vector<PointF>& points = CalligFigure();
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mean = (1.0 + 0.3) / 2 * double(kCalligWidth) / 0.65;
    painter.setPen(QPen(QColor(0, 0, 0), mean, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (auto _ : state) {
        QPainterPath path(QPointF(points[0].X, points[0].Y));
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i].X, points[i].Y);
        painter.drawPath(path);
    }
    state.SetItemsProcessed(state.iterations() * kCalligPoints);
}

BENCHMARK(BM_CalligraphicPenUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalligraphicFirstDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalligraphicRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterNibStroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        {
            { "BM_CalligraphicPenUp", "BM_QPainterNibStroke" },
            { "BM_CalligraphicFirstDraw", "BM_QPainterNibStroke" },
            { "BM_CalligraphicRedraw", "BM_QPainterNibStroke" },
        },
        3);
}

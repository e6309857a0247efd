// The drawing library's rectangle clip of a polygon (both number families)
// against QPolygonF::intersected with the same rectangle, in the same run:
// a star mostly inside the window and a zigzag crossing it again and again,
// of 1,000 and 100,000 points. The time ratios are printed at the end.

#include "GXClipping.h"
#include "RatioReporter.h"

#include <QPolygonF>
#include <QRectF>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const RectF kWindow(100, 100, 800, 600);

// Points on alternating radii around the window's centre; only the outer
// tips reach beyond the window.
QPolygonF star(int n)
{
    QPolygonF polygon;
    polygon.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * M_PI * i / n;
        const double radius = i % 2 ? 200 : 360;
        polygon << QPointF(500 + radius * std::cos(angle), 400 + radius * 0.9 * std::sin(angle));
    }
    return polygon;
}

// Turns outside opposite corners, drifting so that no two crossings agree.
QPolygonF zigzag(int n)
{
    QPolygonF polygon;
    polygon.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double drift = 600.0 * i / n;
        if (i % 2 == 0)
            polygon << QPointF(50 + drift * 0.1, 20 + drift);
        else
            polygon << QPointF(980 - drift * 0.1, 760 - drift);
    }
    return polygon;
}

const QPolygonF& shape(int kind, int n)
{
    static std::map<std::pair<int, int>, QPolygonF> cache;
    QPolygonF& polygon = cache[{ kind, n }];
    if (polygon.isEmpty())
        polygon = kind == 0 ? star(n) : zigzag(n);
    return polygon;
}

void BM_RectClipDouble(benchmark::State& state)
{
    const QPolygonF& in = shape(int(state.range(0)), int(state.range(1)));
    QPolygonF out;
    for (auto _ : state) {
        GXPolygonClip(in.constData(), out, in.size(), kWindow);
        benchmark::DoNotOptimize(out.constData());
    }
    state.counters["out"] = out.size();
    state.SetItemsProcessed(state.iterations() * in.size());
}

void BM_RectClipFloat(benchmark::State& state)
{
    const QPolygonF& source = shape(int(state.range(0)), int(state.range(1)));
    std::vector<PointF> in;
    for (const QPointF& p : source)
        in.emplace_back(float(p.x()), float(p.y()));
    std::vector<PointF> out;
    for (auto _ : state) {
        GXPolygonClip(in.data(), out, int(in.size()), kWindow);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["out"] = out.size();
    state.SetItemsProcessed(state.iterations() * in.size());
}

// The reference: Qt's own polygon intersection with the window.
void BM_QtIntersected(benchmark::State& state)
{
    const QPolygonF& in = shape(int(state.range(0)), int(state.range(1)));
    const QPolygonF window(QRectF(kWindow.X, kWindow.Y, kWindow.Width, kWindow.Height));
    QPolygonF out;
    for (auto _ : state) {
        out = in.intersected(window);
        benchmark::DoNotOptimize(out.constData());
    }
    state.counters["out"] = out.size();
    state.SetItemsProcessed(state.iterations() * in.size());
}

// range(0): 0 star, 1 zigzag; range(1): points.
void shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "zigzag", "n" });
    for (int kind : { 0, 1 }) {
        for (int n : { 1000, 100000 })
            b->Args({ kind, n });
    }
}

BENCHMARK(BM_RectClipDouble)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectClipFloat)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtIntersected)->Apply(shapes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        for (const char* args :
            { "zigzag:0/n:1000", "zigzag:0/n:100000", "zigzag:1/n:1000", "zigzag:1/n:100000" }) {
            for (const char* ours : { "BM_RectClipDouble/", "BM_RectClipFloat/" }) {
                if (const auto ratio
                    = reporter.Ratio(ours + std::string(args), "BM_QtIntersected/" + std::string(args)))
                    std::printf("%s%s / QPolygonF::intersected time ratio: %.4f\n", ours, args, *ratio);
            }
        }
    });
}

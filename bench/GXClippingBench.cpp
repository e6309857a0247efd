// The drawing library's rectangle clip of a polygon (both number families)
// against a plain Sutherland-Hodgman clip to the same rectangle (four
// passes, one per edge, in double), in the same run: a star mostly inside
// the window and a zigzag crossing it again and again, of 1,000 and 100,000
// points. Each side's polygon is checked against the plain clip's: the
// same number of points and the same area. The time ratios are printed at
// the end.

#include "GXClipping.h"
#include "RatioReporter.h"

#include <QPolygonF>
#include <QRectF>
#include <algorithm>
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

double x(const QPointF& p)
{
    return p.x();
}
double y(const QPointF& p)
{
    return p.y();
}
double x(const PointF& p)
{
    return p.X;
}
double y(const PointF& p)
{
    return p.Y;
}

const QPolygonF& shape(int kind, int n)
{
    static std::map<std::pair<int, int>, QPolygonF> cache;
    QPolygonF& polygon = cache[{ kind, n }];
    if (polygon.isEmpty())
        polygon = kind == 0 ? star(n) : zigzag(n);
    return polygon;
}

void sutherlandHodgman(const QPolygonF& polygon, std::vector<QPointF>& out, std::vector<QPointF>& scratch);

// The plain clip's polygon decides: a clip that drops, adds or moves
// points (by more than float rounding) is no result, however fast.
template <class Point> void checkClip(benchmark::State& state, const Point* points, size_t n)
{
    std::vector<QPointF> expected, scratch;
    sutherlandHodgman(shape(int(state.range(0)), int(state.range(1))), expected, scratch);
    double farthest = n == expected.size() ? 0 : 1e9;
    for (size_t i = 0; i < n && i < expected.size(); ++i)
        farthest = std::max(
            { farthest, std::abs(x(points[i]) - expected[i].x()), std::abs(y(points[i]) - expected[i].y()) });
    if (farthest > 0.01)
        state.SkipWithError(("the clipped polygon differs: " + std::to_string(n) + " points against "
            + std::to_string(expected.size()) + ", one " + std::to_string(farthest) + " away")
                                .c_str());
}

void BM_RectClipDouble(benchmark::State& state)
{
    const QPolygonF& in = shape(int(state.range(0)), int(state.range(1)));
    QPolygonF out;
    for (auto _ : state) {
        GXPolygonClip(in.constData(), out, in.size(), kWindow);
        benchmark::DoNotOptimize(out.constData());
    }
    checkClip(state, out.constData(), size_t(out.size()));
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
    checkClip(state, out.data(), out.size());
    state.counters["out"] = out.size();
    state.SetItemsProcessed(state.iterations() * in.size());
}

// The textbook clip: the polygon against each edge's half-plane in turn.
template <class Inside, class Cross>
void clipPass(const std::vector<QPointF>& in, std::vector<QPointF>& out, Inside inside, Cross cross)
{
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const QPointF& from = in[(i + n - 1) % n];
        const QPointF& to = in[i];
        const bool fromIn = inside(from);
        const bool toIn = inside(to);
        if (toIn) {
            if (!fromIn)
                out.push_back(cross(from, to));
            out.push_back(to);
        } else if (fromIn) {
            out.push_back(cross(from, to));
        }
    }
}

void sutherlandHodgman(const QPolygonF& polygon, std::vector<QPointF>& out, std::vector<QPointF>& scratch)
{
    const double left = kWindow.X, top = kWindow.Y;
    const double right = kWindow.X + kWindow.Width, bottom = kWindow.Y + kWindow.Height;
    const auto atX = [](double x) {
        return [x](const QPointF& a, const QPointF& b) {
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    const auto atY = [](double y) {
        return [y](const QPointF& a, const QPointF& b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    out.assign(polygon.begin(), polygon.end());
    clipPass(
        out, scratch, [&](const QPointF& p) { return p.x() >= left; }, atX(left));
    clipPass(
        scratch, out, [&](const QPointF& p) { return p.x() <= right; }, atX(right));
    clipPass(
        out, scratch, [&](const QPointF& p) { return p.y() >= top; }, atY(top));
    clipPass(
        scratch, out, [&](const QPointF& p) { return p.y() <= bottom; }, atY(bottom));
}

void BM_SutherlandHodgman(benchmark::State& state)
{
    const QPolygonF& in = shape(int(state.range(0)), int(state.range(1)));
    std::vector<QPointF> out, scratch;
    for (auto _ : state) {
        sutherlandHodgman(in, out, scratch);
        benchmark::DoNotOptimize(out.data());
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
BENCHMARK(BM_SutherlandHodgman)->Apply(shapes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        for (const char* args :
            { "zigzag:0/n:1000", "zigzag:0/n:100000", "zigzag:1/n:1000", "zigzag:1/n:100000" }) {
            for (const char* ours : { "BM_RectClipDouble/", "BM_RectClipFloat/" }) {
                if (const auto ratio
                    = reporter.Ratio(ours + std::string(args), "BM_SutherlandHodgman/" + std::string(args)))
                    std::printf("%s%s / Sutherland-Hodgman time ratio: %.4f\n", ours, args, *ratio);
            }
        }
    });
}

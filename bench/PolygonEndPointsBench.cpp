// Replacing a degenerate polygon by its two end points
// (COrvanGeometry::ReplacePolygonWithEndPoints) against the search over all
// pairs it used to run, kept here as the reference: 1,000 to 30,000
// collinear points as a line drawn as a shape leaves them, and 10,000
// points scattered at random. The time ratios (ours / all pairs) are
// printed at the end.

#include "COrvanGeometry.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

enum PolygonEndPointsInput { kCollinear, kScattered };

void PolygonEndPointsFill(COrvanGeometry::PointArray& polygon, int input, int count)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> jitter(-200, 200);
    polygon.RemoveAll();
    for (int i = 0; i < count; ++i) {
        if (input == kCollinear) {
            // Out and back along the line, as a pen does.
            const float t = float(i % (count / 2)) / float(count / 2);
            polygon.Add(PointF(100 + 700 * t, 50 + 350 * t));
        } else {
            polygon.Add(PointF(500 + jitter(random), 500 + jitter(random)));
        }
    }
}

void PolygonEndPointsByAllPairs(COrvanGeometry::PointArray* polygon)
{
    const size_t n = polygon->GetCount();
    float best = 0;
    PointF first;
    PointF second;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const float dx = (*polygon)[i].X - (*polygon)[j].X;
            const float dy = (*polygon)[i].Y - (*polygon)[j].Y;
            if (dx * dx + dy * dy > best) {
                best = dx * dx + dy * dy;
                first = (*polygon)[i];
                second = (*polygon)[j];
            }
        }
    }
    polygon->RemoveAll();
    polygon->InsertAt(0, first);
    polygon->InsertAt(1, second);
}

template <void (*Replace)(COrvanGeometry::PointArray*)> void BM_EndPoints(benchmark::State& state)
{
    COrvanGeometry::PointArray polygon;
    for (auto _ : state) {
        state.PauseTiming();
        PolygonEndPointsFill(polygon, int(state.range(0)), int(state.range(1)));
        state.ResumeTiming();
        Replace(&polygon);
        benchmark::DoNotOptimize(polygon[1]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void BM_EndPoints_Ours(benchmark::State& state)
{
    BM_EndPoints<COrvanGeometry::ReplacePolygonWithEndPoints>(state);
}

void BM_EndPoints_AllPairs(benchmark::State& state)
{
    BM_EndPoints<PolygonEndPointsByAllPairs>(state);
}

void PolygonEndPointsArgs(benchmark::internal::Benchmark* b)
{
    b->Args({ kCollinear, 1000 })->Args({ kCollinear, 30000 })->Args({ kScattered, 10000 });
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_EndPoints_Ours)->Apply(PolygonEndPointsArgs);
BENCHMARK(BM_EndPoints_AllPairs)->Apply(PolygonEndPointsArgs);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios(argc, argv,
        {
            { "BM_EndPoints_Ours/0/1000", "BM_EndPoints_AllPairs/0/1000" },
            { "BM_EndPoints_Ours/0/30000", "BM_EndPoints_AllPairs/0/30000" },
            { "BM_EndPoints_Ours/1/10000", "BM_EndPoints_AllPairs/1/10000" },
        },
        4);
}

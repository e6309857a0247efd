// The stroke algorithms against drawing the same stroke: recognising a
// 10,000-point circle, square, triangle and zigzag, and pushing 10,000 pen
// moves through the ink objects' two-filter chain (smoothing, then
// collinear), each against drawing those points as one QPainterPath,
// antialiased and 3 wide, on a 1,000 x 1,000 picture. A stroke is drawn on
// screen anyway while the pen moves, so the ratios say what recognition and
// filtering add to that. The time ratios (ours / drawing) are printed at
// the end.

#include "CCollinearFilter.h"
#include "CMovingExpAverageFilter.h"
#include "CPointFilterChain.h"
#include "CShapeRecognizer.h"
#include "RatioReporter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const int kPoints = 10000;

// A small fixed jitter, as from a hand on a board. Points lie about 0.3
// apart here; a jitter near that spacing would turn the stroke sharply at
// every point, which no real pen does.
class Jitter {
public:
    float operator()()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (float(m_state >> 40) / float(1 << 24) - 0.5f) * 0.1f;
    }

private:
    uint64_t m_state = 20240611;
};

std::vector<PointF> Along(const std::vector<PointF>& corners)
{
    std::vector<PointF> out;
    Jitter jitter;
    const int perEdge = kPoints / int(corners.size() - 1);
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const PointF a = corners[i];
        const PointF b = corners[i + 1];
        const int n = i + 2 == corners.size() ? kPoints - int(out.size()) : perEdge;
        for (int k = 0; k < n; ++k) {
            const float t = float(k) / n;
            out.push_back(PointF(a.X + (b.X - a.X) * t + jitter(), a.Y + (b.Y - a.Y) * t + jitter()));
        }
    }
    return out;
}

std::vector<PointF> Circle()
{
    std::vector<PointF> out;
    Jitter jitter;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * 1.03 * i / kPoints; // a little past the start
        out.push_back(
            PointF(float(500 + 400 * std::cos(a)) + jitter(), float(500 + 400 * std::sin(a)) + jitter()));
    }
    return out;
}

std::vector<PointF> Zigzag()
{
    std::vector<PointF> corners;
    for (int i = 0; i <= 40; ++i)
        corners.push_back(PointF(i % 2 ? 515.0f : 500.0f, 100.0f + 20 * i));
    return Along(corners);
}

enum Shape { kCircle, kSquare, kTriangle, kZigzag };

const std::vector<PointF>& Stroke(Shape shape)
{
    static const std::vector<PointF> strokes[] = {
        Circle(),
        Along({ { 100, 100 }, { 900, 100 }, { 900, 900 }, { 100, 900 }, { 100, 102 } }),
        Along({ { 100, 900 }, { 500, 100 }, { 900, 900 }, { 102, 900 } }),
        Zigzag(),
    };
    return strokes[shape];
}

void BM_Recognize(benchmark::State& state)
{
    const std::vector<PointF>& points = Stroke(Shape(state.range(0)));
    CAtlArray<tagPenPointF> stroke;
    for (const PointF& p : points) {
        tagPenPointF pen;
        pen.x = p.X;
        pen.y = p.Y;
        pen.connected = 1;
        stroke.Add(pen);
    }
    static const int expected[] = { CShapeRecognizer::SHAPE_CIRCLE, CShapeRecognizer::SHAPE_SQUARE,
        CShapeRecognizer::SHAPE_TRIANGLE, CShapeRecognizer::SHAPE_LINE };
    for (auto _ : state) {
        CShapeRecognizer recognizer(stroke);
        const int shape = recognizer.Recognize();
        if (shape != expected[state.range(0)]) {
            state.SkipWithError("stroke not recognised as expected");
            break;
        }
        benchmark::DoNotOptimize(shape);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// As an ink object drives its chain: each pen event, then the points taken
// into the stroke and the buffer cleared.
void BM_FilterChain(benchmark::State& state)
{
    const std::vector<PointF>& points = Stroke(kCircle);
    std::vector<PointF> kept;
    kept.reserve(points.size());
    for (auto _ : state) {
        CPointFilterChain chain;
        chain.AppendFilter(boost::make_shared<CMovingExpAverageFilter>());
        chain.AppendFilter(boost::make_shared<CCollinearFilter>());
        kept.clear();
        chain.StartFilter(points[0].X, points[0].Y);
        kept.insert(kept.end(), chain.GetOutputBuffer().begin(), chain.GetOutputBuffer().end());
        chain.ClearOutputBuffer();
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            chain.MoveFilter(points[i].X, points[i].Y);
            kept.insert(kept.end(), chain.GetOutputBuffer().begin(), chain.GetOutputBuffer().end());
            chain.ClearOutputBuffer();
        }
        chain.EndFilter(points.back().X, points.back().Y);
        kept.insert(kept.end(), chain.GetOutputBuffer().begin(), chain.GetOutputBuffer().end());
        chain.ClearOutputBuffer();
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["kept"] = double(kept.size());
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The reference: the same points as one path, antialiased, 3 wide.
void BM_DrawPath(benchmark::State& state)
{
    const std::vector<PointF>& points = Stroke(Shape(state.range(0)));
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
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_Recognize)
    ->Arg(kCircle)
    ->Arg(kSquare)
    ->Arg(kTriangle)
    ->Arg(kZigzag)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPath)
    ->Arg(kCircle)
    ->Arg(kSquare)
    ->Arg(kTriangle)
    ->Arg(kZigzag)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        {
            { "BM_Recognize/0", "BM_DrawPath/0" }, // circle
            { "BM_Recognize/1", "BM_DrawPath/1" }, // square
            { "BM_Recognize/2", "BM_DrawPath/2" }, // triangle
            { "BM_Recognize/3", "BM_DrawPath/3" }, // zigzag
            { "BM_FilterChain", "BM_DrawPath/0" }, // the circle's moves
        },
        4);
}

// Turning a recognised pen stroke into its clean object against recognising
// it alone: a 10,000-point circle, square and zigzag (a line) through
// CAnnotationManipulator::DoRecognizeShape and through CShapeRecognizer on
// the same points. The ratio says what building the object adds to the
// recognition (ours / recognition, printed at the end).

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CShapeRecognizer.h"
#include "IAnnotation4Base.h"
#include "RatioReporter.h"
#include "RegisterInkAnnotations.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Every stroke has exactly this many points, whatever its shape, and both benchmarks report it as
// items per iteration, so their figures can be set side by side.
const int kPoints = 10000;

// Gives small repeatable offsets from a 64-bit linear congruential generator. The seed is fixed,
// so each new Jitter yields the same sequence and both benchmarks get identical strokes.
class Jitter {
public:
    float operator()()
    {
        // Unsigned overflow wraps, which the generator relies on. The top 24 bits become a
        // fraction from 0 up to 1, then an offset between about -0.05 and 0.05.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (float(m_state >> 40) / float(1 << 24) - 0.5f) * 0.1f;
    }

private:
    uint64_t m_state = 20240611;
};

// Spreads kPoints evenly over the edges between successive corners. It needs at least two corners
// and an empty output: five corners give 4 edges of 2500 points.
void Along(const std::vector<PointF>& corners, std::vector<PointF>& out)
{
    Jitter jitter;
    const int perEdge = kPoints / int(corners.size() - 1);
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const PointF a = corners[i];
        const PointF b = corners[i + 1];
        // The last edge takes whatever is still lacking, so the total is exact even when the
        // division leaves a remainder.
        const int n = i + 2 == corners.size() ? kPoints - int(out.size()) : perEdge;
        for (int k = 0; k < n; ++k) {
            // t stays below 1, so an edge stops short of its end corner and the next edge starts
            // there; no corner is produced twice.
            const float t = float(k) / n;
            out.push_back(PointF(a.X + (b.X - a.X) * t + jitter(), a.Y + (b.Y - a.Y) * t + jitter()));
        }
    }
}

// The values serve as benchmark arguments, as indexes into kExpected and as the number in each
// benchmark's name, so their order is shared by all three.
enum Shape { kCircle, kSquare, kZigzag };

void Stroke(Shape shape, CAtlArray<tagPenPointF>& stroke)
{
    std::vector<PointF> points;
    if (shape == kCircle) {
        Jitter jitter;
        for (int i = 0; i < kPoints; ++i) {
            // Goes round 1.03 times, about 371 degrees, so the end of the stroke overlaps its
            // start.
            const double a = 2 * M_PI * 1.03 * i / kPoints;
            points.push_back(
                PointF(float(500 + 400 * std::cos(a)) + jitter(), float(500 + 400 * std::sin(a)) + jitter()));
        }
    } else if (shape == kSquare) {
        // The last corner is 2 units from the first, so the outline ends almost closed.
        Along({ { 100, 100 }, { 900, 100 }, { 900, 900 }, { 100, 900 }, { 100, 102 } }, points);
    } else {
        std::vector<PointF> corners;
        // 41 corners make 40 edges of 250 points. The stroke swings only 15 units sideways while
        // running 800 units down.
        for (int i = 0; i <= 40; ++i)
            corners.push_back(PointF(i % 2 ? 515.0f : 500.0f, 100.0f + 20 * i));
        Along(corners, points);
    }
    for (const PointF& p : points) {
        tagPenPointF pen;
        pen.x = p.X;
        pen.y = p.Y;
        pen.connected = 1;
        stroke.Add(pen);
    }
}

const int kExpected[]
    = { CShapeRecognizer::SHAPE_CIRCLE, CShapeRecognizer::SHAPE_SQUARE, CShapeRecognizer::SHAPE_LINE };

void BM_Recognize(benchmark::State& state)
{
    CAtlArray<tagPenPointF> stroke;
    Stroke(Shape(state.range(0)), stroke);
    for (auto _ : state) {
        CShapeRecognizer recognizer(stroke);
        const int shape = recognizer.Recognize();
        // Leaving the loop after SkipWithError is required by the benchmark library.
        if (shape != kExpected[state.range(0)]) {
            state.SkipWithError("stroke not recognised as expected");
            break;
        }
        benchmark::DoNotOptimize(shape);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_DoRecognizeShape(benchmark::State& state)
{
    RegisterInkAnnotations();
    CAtlArray<tagPenPointF> stroke;
    Stroke(Shape(state.range(0)), stroke);
    // The pen object is made once before the loop, so only the recognition and the making of the
    // new object are timed.
    CComPtr<IAnnotation4Base> pen = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
    boost::shared_ptr<ITempFileManager> workingSet;
    for (auto _ : state) {
        CComPtr<IAnnotation4Base> shape = CAnnotationManipulator::DoRecognizeShape(pen, stroke, workingSet);
        // Checks only that some object came back; which shape the stroke is recognised as is
        // checked in BM_Recognize.
        if (!shape) {
            state.SkipWithError("no object made");
            break;
        }
        benchmark::DoNotOptimize(shape.p);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_Recognize)->Arg(kCircle)->Arg(kSquare)->Arg(kZigzag)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoRecognizeShape)->Arg(kCircle)->Arg(kSquare)->Arg(kZigzag)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        {
            { "BM_DoRecognizeShape/0", "BM_Recognize/0" }, // circle
            { "BM_DoRecognizeShape/1", "BM_Recognize/1" }, // square
            { "BM_DoRecognizeShape/2", "BM_Recognize/2" }, // zigzag
        },
        4);
}

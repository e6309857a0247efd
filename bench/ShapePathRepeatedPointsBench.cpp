// Reading a shape whose path holds 100,000 and 1,000,000 points, nearly all
// one point repeated (a pen held still), through the page-object reader,
// against parsing the same text with TinyXML, reading its numbers and
// dropping the repeats in one pass by hand. The goal is growth: the reader
// at 1,000,000 points ÷ at 100,000 at most 12 (linear is 10). Each side's
// outline is checked against the count the repeats leave.

#include "AnnotationFactory.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationShape.h"
#include "RatioReporter.h"
#include "RegisterInkAnnotations.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// n - 2 copies of one corner, then the other two corners of a triangle.
std::string ShapePathText(int n)
{
    std::string text = "<path stroke=\"#000000\" stroke-width=\"2\" fill=\"#00ffff\" d=\"M100 100";
    text.reserve(size_t(n) * 10 + 100);
    for (int i = 1; i < n - 2; ++i)
        text += " L100 100";
    text += " L300 100 L200 300 z\"/>";
    return text;
}

// What the reader keeps of that path: one point of each pair of repeats,
// and the two other corners.
int ShapePathExpected(int n)
{
    return (n - 2 + 1) / 2 + 2;
}

bool ShapePathSame(float ax, float ay, float bx, float by)
{
    return std::fabs(ax - bx) < 0.0001f && std::fabs(ay - by) < 0.0001f;
}

// The reference: the same text through TinyXML, the "d" numbers read with
// strtod, the repeats dropped by the reader's rule in one pass.
int ShapePathByHand(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    const char* d = document.RootElement() ? document.RootElement()->Attribute("d") : nullptr;
    if (!d)
        return -1;
    std::vector<float> xs;
    std::vector<float> ys;
    for (const char* p = d; *p;) {
        while (*p == ' ')
            ++p;
        if (*p == 'M' || *p == 'L')
            ++p;
        char* end = nullptr;
        const float x = std::strtof(p, &end);
        if (end == p)
            break;
        p = end;
        const float y = std::strtof(p, &end);
        if (end == p)
            break;
        p = end;
        xs.push_back(x);
        ys.push_back(y);
    }
    size_t kept = 0;
    for (size_t i = 0; i < xs.size();) {
        xs[kept] = xs[i];
        ys[kept++] = ys[i];
        i += i + 1 < xs.size() && ShapePathSame(xs[i], ys[i], xs[i + 1], ys[i + 1]) ? 2 : 1;
    }
    if (kept > 1 && ShapePathSame(xs[kept - 1], ys[kept - 1], xs[0], ys[0]))
        --kept;
    return int(kept);
}

void BM_ReadPath(benchmark::State& state)
{
    RegisterInkAnnotations();
    const int n = int(state.range(0));
    const std::string text = ShapePathText(n);
    int points = -1;
    for (auto _ : state) {
        CComPtr<IAnnotation4Base> object;
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), nullptr, &object, false);
        const CoAnnotationShape* shape = dynamic_cast<const CoAnnotationShape*>(object.p);
        points = shape && shape->GetOutlineCount() == 1 ? shape->GetOutlinePointCount(0) : -1;
        benchmark::DoNotOptimize(points);
    }
    if (points != ShapePathExpected(n))
        state.SkipWithError("the shape's outline is not the path without its repeats");
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_TinyXmlPath(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string text = ShapePathText(n);
    int points = -1;
    for (auto _ : state) {
        points = ShapePathByHand(text);
        benchmark::DoNotOptimize(points);
    }
    if (points != ShapePathExpected(n))
        state.SkipWithError("the reference kept another count of points");
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ReadPath)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_TinyXmlPath)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        {
            { "BM_ReadPath/100000/repeats:3", "BM_TinyXmlPath/100000/repeats:3" },
            { "BM_ReadPath/1000000/repeats:3", "BM_TinyXmlPath/1000000/repeats:3" },
            { "BM_ReadPath/1000000/repeats:3", "BM_ReadPath/100000/repeats:3" },
        },
        2);
}

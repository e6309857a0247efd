// Reading a page of 2,000 groups (each holding one picture) from its SVG
// form against parsing the same text with TinyXML alone, in the same run.
// The page reader parses too, then reads the attributes, restarts the brush
// registry and makes every object. The ratio is printed at the end.

#include "AnnotationFactory.h"
#include "CTiXmlParseGuard.h"
#include "RatioReporter.h"
#include "TestBox.h"
#include "xmlpage.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <tinyxml.h>

namespace {

// Both benchmarks parse one shared string that is built on first use, and the check made before
// the run already uses it, so building the text is never timed. A page read goes from that string
// through a guarded parse into a document, then from its root element into a fresh page, whose
// object count is the proof of success. main has to register the picture maker before any of this
// starts.
constexpr int kPageSvgReadGroups = 2000;

CComPtr<IAnnotation4Base> PageSvgReadMakePicture(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> made;
    // Attach adopts the pointer without adding a reference, which assigning it would do.
    made.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    return made;
}

const std::string& PageSvgReadText()
{
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                        "<svg width=\"800\" height=\"600\" xml:id=\"page.bench\"><title>Bench</title>"
                        "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#102030\" st_id=\"5\"/>"
                        "<g class=\"foreground\">";
        for (int i = 0; i < kPageSvgReadGroups; ++i) {
            // Positions wrap to stay on the 800 x 600 page: i = 1234 gives x 534.00 and y 234.00.
            const std::string x = std::to_string(i % 700) + ".00";
            const std::string y = std::to_string(i % 500) + ".00";
            t += "<g class=\"group\" zwk_transform=\"rotate(0.00,10.00,10.00)\"><image x=\"" + x + "\" y=\""
                + y + "\" width=\"20.00\" height=\"20.00\"/></g>";
        }
        return t + "</g></svg>";
    }();
    return text;
}

// Any failure gives 0, which can't equal the 2,000 groups wanted, so callers need a single
// comparison.
size_t PageSvgReadOnce()
{
    // Declared outside the guard's block because the page reader still needs the tree after the
    // guard has gone.
    TiXmlDocument document;
    {
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, PageSvgReadText().c_str(), PageSvgReadText().size()))
            return 0;
    }
    CTemplateInfo page(nullptr);
    if (!document.RootElement() || page.ReadPageFromXML(document.RootElement(), false, false) != S_OK)
        return 0;
    return page.m_arrAnnotations.GetCount();
}

void BM_ReadPageFromXML(benchmark::State& state)
{
    for (auto _ : state) {
        if (PageSvgReadOnce() != size_t(kPageSvgReadGroups))
            state.SkipWithError("page read failed");
    }
}
// Repetitions and UseRealTime become part of the reported name, so main's look-up strings must
// change with them.
BENCHMARK(BM_ReadPageFromXML)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The reference: the parse alone.
void BM_TinyXmlParse(benchmark::State& state)
{
    for (auto _ : state) {
        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, PageSvgReadText().c_str(), PageSvgReadText().size()))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.RootElement());
    }
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Must precede RunBenchmarks, whose ready check already reads a page.
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &PageSvgReadMakePicture);
    return RunBenchmarks<QGuiApplication>(
        argc, argv,
        [](const RatioReporter& reporter) {
            // Empty when either benchmark was filtered out or failed, and then nothing is printed.
            if (const auto ratio = reporter.Ratio(
                    "BM_ReadPageFromXML/repeats:5/real_time", "BM_TinyXmlParse/repeats:5/real_time"))
                std::printf("ReadPageFromXML / TinyXML parse time ratio: %.2f\n", *ratio);
        },
        [] {
            if (PageSvgReadOnce() == size_t(kPageSvgReadGroups))
                return true;
            std::fprintf(stderr, "the page did not read its groups\n");
            return false;
        });
}

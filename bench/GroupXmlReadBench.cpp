// Reading page elements into page objects, against parsing the same text
// with TinyXML alone: a page of 20,000 groups side by side, and a page of
// 250 nested groups over 20,000 leaves, which must cost no more per element
// than the flat one. Each benchmark runs five times and the median run
// counts, which other work on the machine moves least.

#include "CAnnotationArray.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Base.h"
#include "RatioReporter.h"

#include <string>
#include <tinyxml.h>

namespace {

constexpr int kLeaves = 20000;
constexpr int kLevels = 250;
constexpr int kRepetitions = 5;

std::string flatPage()
{
    std::string text = "<page>";
    for (int i = 0; i < kLeaves; ++i)
        text += "<g class=\"x\" comment=\"c\" zwk_transform=\"rotate(0.00,0.00,0.00)\"/>";
    text += "</page>";
    return text;
}

std::string nestedPage()
{
    std::string text = "<page>";
    for (int i = 0; i < kLevels; ++i)
        text += "<g class=\"x\" comment=\"c\" zwk_transform=\"rotate(0.00,0.00,0.00)\">";
    for (int i = 0; i < kLeaves; ++i)
        text += "<g class=\"x\" comment=\"c\" zwk_transform=\"rotate(0.00,0.00,0.00)\"/>";
    for (int i = 0; i < kLevels; ++i)
        text += "</g>";
    text += "</page>";
    return text;
}

void parseOnly(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
}

void read(benchmark::State& state, const std::string& text, size_t objects)
{
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        CAnnotationArray made;
        CXMLAnnotationHelper::LoadSubAnnotationsFromNode(made, document.RootElement(), nullptr);
        if (made.GetCount() != objects)
            state.SkipWithError("not every group was read");
    }
}

void BM_TinyXmlParseOnly(benchmark::State& state)
{
    parseOnly(state, flatPage());
}
BENCHMARK(BM_TinyXmlParseOnly)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_ReadGroups(benchmark::State& state)
{
    read(state, flatPage(), kLeaves);
}
BENCHMARK(BM_ReadGroups)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_TinyXmlParseNested(benchmark::State& state)
{
    parseOnly(state, nestedPage());
}
BENCHMARK(BM_TinyXmlParseNested)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

void BM_ReadNestedGroups(benchmark::State& state)
{
    read(state, nestedPage(), 1);
}
BENCHMARK(BM_ReadNestedGroups)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios(argc, argv,
        { { "BM_ReadGroups/repeats:5", "BM_TinyXmlParseOnly/repeats:5" },
            { "BM_ReadNestedGroups/repeats:5", "BM_TinyXmlParseNested/repeats:5" },
            { "BM_ReadNestedGroups/repeats:5", "BM_ReadGroups/repeats:5" } },
        2);
}

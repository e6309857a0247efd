// Reading a page element that holds 20,000 groups into page objects,
// against parsing the same text with TinyXML alone.

#include "CAnnotationArray.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Base.h"

#include <benchmark/benchmark.h>
#include <string>
#include <tinyxml.h>

namespace {

std::string pageText()
{
    std::string text = "<page>";
    for (int i = 0; i < 20000; ++i)
        text += "<g class=\"x\" comment=\"c\" zwk_transform=\"rotate(0.00,0.00,0.00)\"/>";
    text += "</page>";
    return text;
}

void BM_TinyXmlParseOnly(benchmark::State& state)
{
    const std::string text = pageText();
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.RootElement());
    }
}
BENCHMARK(BM_TinyXmlParseOnly)->Unit(benchmark::kMillisecond);

void BM_ReadGroups(benchmark::State& state)
{
    const std::string text = pageText();
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        CAnnotationArray objects;
        CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, document.RootElement(), nullptr);
        if (objects.GetCount() != 20000)
            state.SkipWithError("not every group was read");
    }
}
BENCHMARK(BM_ReadGroups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

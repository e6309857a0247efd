// Writing a page of 2,000 groups (each holding one object) as its SVG form
// against writing the same objects one by one with the object writer
// alone, in the same run. The page writer adds the "svg" element, brush
// save mode and the foreground group around the objects. The ratio is
// printed at the end.

#include "AnnotationFactory.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"
#include "RatioReporter.h"
#include "TestBox.h"
#include "xmlpage.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kPageSvgWriteGroups = 2000;

struct PageSvgWriteFixture {
    CTemplateInfo page { nullptr };

    PageSvgWriteFixture()
    {
        for (int i = 0; i < kPageSvgWriteGroups; ++i) {
            CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
            CComPtr<IAnnotation4List> list;
            if (!group
                || FAILED(group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))))
                return;
            CComPtr<IAnnotation4Base> box;
            box.Attach(new TestBox);
            box->put_RawPosition(
                float(i % 700), float(i % 500), float(i % 700 + 20), float(i % 500 + 20), true);
            list->InsertAnnotation2(box, -1);
            page.m_arrAnnotations.Add(group);
        }
    }
};

PageSvgWriteFixture& PageSvgWriteData()
{
    static PageSvgWriteFixture f;
    return f;
}

void BM_WritePageToXML(benchmark::State& state)
{
    PageSvgWriteFixture& f = PageSvgWriteData();
    for (auto _ : state) {
        CComPtr<IORVANXMLWriter> writer;
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p);
        if (f.page.WritePageToXML(writer, XSAVE_DEFAULT, 1) != S_OK)
            state.SkipWithError("page write failed");
        benchmark::DoNotOptimize(writer->get_output());
    }
}
BENCHMARK(BM_WritePageToXML)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The reference: each object's text alone.
void BM_GenerateXMLStringFromAnnotation(benchmark::State& state)
{
    PageSvgWriteFixture& f = PageSvgWriteData();
    for (auto _ : state) {
        for (size_t i = 0; i < f.page.m_arrAnnotations.GetCount(); ++i) {
            CAtlStringA text;
            if (FAILED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(
                    f.page.m_arrAnnotations[i], text, XSAVE_DEFAULT)))
                state.SkipWithError("object write failed");
            benchmark::DoNotOptimize(text);
        }
    }
}
BENCHMARK(BM_GenerateXMLStringFromAnnotation)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(
        argc, argv,
        [](const RatioReporter& reporter) {
            if (const auto ratio = reporter.Ratio("BM_WritePageToXML/repeats:5/real_time",
                    "BM_GenerateXMLStringFromAnnotation/repeats:5/real_time"))
                std::printf("WritePageToXML / GenerateXMLStringFromAnnotation time ratio: %.2f\n", *ratio);
        },
        [] {
            if (PageSvgWriteData().page.m_arrAnnotations.GetCount() == size_t(kPageSvgWriteGroups))
                return true;
            std::fprintf(stderr, "could not make the groups\n");
            return false;
        });
}

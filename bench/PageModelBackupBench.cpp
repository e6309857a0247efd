// Backing up a page of 10,000 objects and restoring the 100 that changed
// since (BackupModel, then RestoreDelta) against registering and placing
// the same 10,000 objects on an empty page (AddToMasterList and
// AddToForeground), in the same run. The ratio is printed at the end.

#include "CLongProp.h"
#include "CScrivPageModel.h"
#include "CStringProp.h"
#include "RatioReporter.h"
#include "TestBox.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPageModelBenchObjects = 10000;
// Kept a divisor of the object count, so the edited ids lie at an even stride of 10000 / 100 =
// 100.
constexpr int kPageModelBenchChanged = 100;

// The place follows from the id alone, so a box built again for the same id covers the same
// rectangle: id 1234 gives left 534, top 234, right 554, bottom 254.
CComPtr<IAnnotation4Base> PageModelBenchBox(ANNOTATION_ID id)
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox);
    box->put_RawPosition(float(id % 700), float(id % 500), float(id % 700 + 20), float(id % 500 + 20), true);
    box->PutProperty(CLongProp(PROPERTYID(7), int64_t(id)));
    return box;
}

struct PageModelBenchObjects {
    std::vector<CComPtr<IAnnotation4Base>> objects;

    PageModelBenchObjects()
    {
        // Ids start at 1, so objects[i] is the box made for id i + 1; the last check of the
        // restore run relies on this.
        for (int i = 1; i <= kPageModelBenchObjects; ++i)
            objects.push_back(PageModelBenchBox(ANNOTATION_ID(i)));
    }
};

// Built on the first call and shared by both benchmarks, which call it before their loops so that
// making the boxes is not timed.
PageModelBenchObjects& PageModelBenchData()
{
    static PageModelBenchObjects data;
    return data;
}

std::unique_ptr<CScrivPageModel> PageModelBenchPage()
{
    return std::unique_ptr<CScrivPageModel>(
        new CScrivPageModel(nullptr, PAGE_ID(L"page1.svg"), CAtlString(L"Bench")));
}

void BM_RegisterAndPlace(benchmark::State& state)
{
    PageModelBenchObjects& data = PageModelBenchData();
    for (auto _ : state) {
        // Each iteration needs an empty page; making it, counting its objects and destroying it
        // stay outside the timing.
        state.PauseTiming();
        std::unique_ptr<CScrivPageModel> page = PageModelBenchPage();
        state.ResumeTiming();
        for (const CComPtr<IAnnotation4Base>& object : data.objects)
            page->AddToForeground(page->AddToMasterList(object, false), 0xFFFFFFFFu);
        state.PauseTiming();
        if (page->GetForegroundAnnotationCount() != unsigned(kPageModelBenchObjects))
            state.SkipWithError("objects missing");
        page.reset();
        state.ResumeTiming();
    }
}

// The page is filled once, untimed. RestoreDelta has to undo the substitutions of each iteration,
// as the next one backs up the same page.
void BM_BackupAndRestoreDelta(benchmark::State& state)
{
    PageModelBenchObjects& data = PageModelBenchData();
    std::unique_ptr<CScrivPageModel> page = PageModelBenchPage();
    for (const CComPtr<IAnnotation4Base>& object : data.objects)
        page->AddToForeground(page->AddToMasterList(object, false), 0xFFFFFFFFu);
    for (auto _ : state) {
        page->BackupModel();
        state.PauseTiming();
        // Edited since: each of the 100 is another instance under the same
        // id and GUID.
        for (int i = 0; i < kPageModelBenchChanged; ++i) {
            // Gives ids 1, 101, 201 and so on up to 1 + 99 * 100 = 9901, all within the page.
            const ANNOTATION_ID id = ANNOTATION_ID(1 + i * (kPageModelBenchObjects / kPageModelBenchChanged));
            CComPtr<IAnnotation4Base> edited = PageModelBenchBox(id);
            CStringProp guid(PROPERTYID(71));
            // Read before Substitute, while the id still finds the instance being replaced.
            page->FindInMasterList(id)->GetProperty(&guid);
            edited->PutProperty(guid);
            page->Substitute(id, edited);
        }
        state.ResumeTiming();
        page->RestoreDelta();
    }
    // Id 1 is replaced in each iteration, so comparing pointers shows that the first instance
    // itself came back, not an equal copy.
    if (page->GetForegroundAnnotationCount() != unsigned(kPageModelBenchObjects)
        || page->FindInMasterList(1) != data.objects[0])
        state.SkipWithError("restore lost objects");
}

// Repetitions and UseRealTime become part of the reported name ("/repeats:5/real_time"), so a
// change here must be made in the names in main too.
BENCHMARK(BM_RegisterAndPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_BackupAndRestoreDelta)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        { { "BM_BackupAndRestoreDelta/repeats:5/real_time", "BM_RegisterAndPlace/repeats:5/real_time" } }, 2);
}

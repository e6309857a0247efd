// Redrawing a page's thumbnail and drawing the whole page
// (SynchronizeThumbnailBitmap and the thumbnail shown in its 80 x 60 cell,
// which draws it, then DrawPage into an 800 x 600 bitmap) for
// a page of 2,000 objects, against drawing the same objects one by one into
// a bitmap of the same size, in the same run. The ratio is printed at the
// end.

#include "CLongProp.h"
#include "CScrivPageModel.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "RatioReporter.h"
#include "TestBox.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <memory>
#include <vector>

namespace {

constexpr int kPageThumbnailBenchObjects = 2000;

struct PageThumbnailBenchPage {
    std::vector<CComPtr<IAnnotation4Base>> objects;
    std::unique_ptr<CScrivPageModel> page { new CScrivPageModel(
        nullptr, PAGE_ID(L"page1.svg"), CAtlString(L"Bench")) };

    PageThumbnailBenchPage()
    {
        for (int i = 1; i <= kPageThumbnailBenchObjects; ++i) {
            CComPtr<IAnnotation4Base> box;
            box.Attach(new TestBox);
            box->put_RawPosition(
                float(i % 700), float(i % 500), float(i % 700 + 40), float(i % 500 + 30), true);
            box->PutProperty(CLongProp(PROPERTYID(7), int64_t(i)));
            objects.push_back(box);
            page->AddToForeground(page->AddToMasterList(box, false), 0xFFFFFFFFu);
        }
    }
};

PageThumbnailBenchPage& PageThumbnailBenchData()
{
    static PageThumbnailBenchPage data;
    return data;
}

void BM_ObjectsOneByOne(benchmark::State& state)
{
    PageThumbnailBenchPage& data = PageThumbnailBenchData();
    const auto bitmap = boost::make_shared<GXBitmap>(800, 600);
    for (auto _ : state) {
        const auto context = boost::make_shared<GXGraphicsContext>(boost::shared_ptr<GXImage>(bitmap));
        for (const CComPtr<IAnnotation4Base>& object : data.objects)
            object->DrawAnnotation(context, static_cast<tagRECT*>(nullptr), true, 1.0f);
    }
}

void BM_ThumbnailAndPage(benchmark::State& state)
{
    PageThumbnailBenchPage& data = PageThumbnailBenchData();
    const auto bitmap = boost::make_shared<GXBitmap>(800, 600);
    const auto cell = boost::make_shared<GXBitmap>(100, 80);
    for (auto _ : state) {
        data.page->SynchronizeThumbnailBitmap();
        const auto shown = boost::make_shared<GXGraphicsContext>(boost::shared_ptr<GXImage>(cell));
        data.page->Draw80x60Thumbnail(shown, CRect(0, 0, 100, 80), Color(), Color(), false, CRect(), 1, false,
            boost::shared_ptr<GXBitmap>());
        const auto context = boost::make_shared<GXGraphicsContext>(boost::shared_ptr<GXImage>(bitmap));
        data.page->DrawPage(context, CRect(0, 0, 800, 600), nullptr);
    }
}

BENCHMARK(BM_ObjectsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ThumbnailAndPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        { { "BM_ThumbnailAndPage/repeats:5/real_time", "BM_ObjectsOneByOne/repeats:5/real_time" } }, 2);
}

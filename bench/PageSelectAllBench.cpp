// Selecting every object of a page of 2,000 pen strokes (a pen's SelectAll,
// which first lets go of what the pen held) against a QGraphicsScene of
// 2,000 selectable items cleared and selected item by item, offscreen, in
// the same run. The ratio is printed at the end, and that of 2,000 strokes
// to 500: about 4 while SelectAll stays linear in the number of objects.

#include "AnnotationFactory.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "IScrivPageSelection.h"
#include "RatioReporter.h"
#include "RegisterInkAnnotations.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <vector>

namespace {

constexpr int kSelectAllBenchObjects = 2000;
const POINTER_ID kSelectAllBenchPen(1);

void BM_PenSelectsAllStrokes(benchmark::State& state)
{
    RegisterInkAnnotations();
    QTemporaryDir folder;
    const boost::shared_ptr<CScrivletDocument> document
        = CreateScrivletDocument(COrvanDirectoryPath(folder.path()), COrvanDirectoryPath(),
            CAtlString(L"Bench"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
    const boost::shared_ptr<CScrivPageModel> model(
        new CScrivPageModel(document.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Bench")));
    const boost::shared_ptr<CScrivPageController> controller
        = boost::make_shared<CScrivPageController>(document.get(), model);
    const int objects = int(state.range(0));
    for (int i = 0; i < objects; ++i) {
        CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        stroke->put_RawPosition(
            float(i % 700), float(i / 700 * 30), float(i % 700 + 20), float(i / 700 * 30 + 20), true);
        model->AddToForeground(controller->AddToMasterList(stroke, true), 0xFFFFFFFFu);
    }
    for (auto _ : state) {
        // The pen's bin goes with its last object: ask for it each time.
        controller->GetPageSelection(kSelectAllBenchPen)->SelectAll();
    }
    if (controller->GetAllUsersPageSelection()->GetCount() != unsigned(objects)
        || controller->GetPerSelectionSetBinCount() != 1)
        state.SkipWithError("not everything selected as one set");
}

void BM_SceneSelectsAllItems(benchmark::State& state)
{
    QGraphicsScene scene(0, 0, 800, 3000);
    std::vector<QGraphicsRectItem*> items;
    for (int i = 0; i < kSelectAllBenchObjects; ++i) {
        QGraphicsRectItem* item = scene.addRect(i % 700, i / 700 * 30, 20, 20);
        item->setFlag(QGraphicsItem::ItemIsSelectable);
        items.push_back(item);
    }
    for (auto _ : state) {
        scene.clearSelection();
        for (QGraphicsRectItem* item : items)
            item->setSelected(true);
    }
    if (scene.selectedItems().size() != kSelectAllBenchObjects)
        state.SkipWithError("not everything selected");
}

BENCHMARK(BM_PenSelectsAllStrokes)
    ->Arg(500)
    ->Arg(kSelectAllBenchObjects)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(BM_SceneSelectsAllItems)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QApplication>(argc, argv,
        { { "BM_PenSelectsAllStrokes/2000/repeats:5/real_time",
              "BM_SceneSelectsAllItems/repeats:5/real_time" },
            { "BM_PenSelectsAllStrokes/2000/repeats:5/real_time",
                "BM_PenSelectsAllStrokes/500/repeats:5/real_time" } },
        2);
}

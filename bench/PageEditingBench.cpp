// Editing a page of many pen strokes, each edit one undo command as the host
// makes it: duplicating, deleting and grouping everything selected, and
// clearing the ink. Each runs on 1,000 and on 10,000 strokes; the 1,000 run
// is the reference of the 10,000 one, and the ratio printed is about 10
// while an edit stays linear in the objects (100 would be quadratic).

#include "IScrivPageSelection.h"
#include "RatioReporter.h"
#include "StrokePageLesson.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const POINTER_ID kEditingBenchPen(1);

// A page of `objects` pen strokes, all selected by the pen, and nothing to
// undo.
struct EditingBenchLesson : StrokePageLesson {
    explicit EditingBenchLesson(int objects)
        : StrokePageLesson(objects)
    {
        Selection()->SelectAll();
    }

    boost::shared_ptr<IScrivPageSelection> Selection()
    {
        return controller->GetPageSelection(kEditingBenchPen);
    }

    // One edit in a command of its own, as the host makes it.
    template <class Edit> void Command(tagUNDOREDOTYPE type, Edit edit)
    {
        const int status = Undo().StartCommand(type, kEditingBenchPen, 0, CAtlString());
        edit();
        Undo().FinishCommand(status, kEditingBenchPen);
    }
};

// Times edit on a fresh page of range(0) strokes; check says whether the
// page ended as it should (it is given the lesson and the stroke count).
template <class Edit, class Check> void EditingBenchRun(benchmark::State& state, Edit edit, Check check)
{
    const int objects = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<EditingBenchLesson>(objects);
        state.ResumeTiming();
        edit(*lesson);
        state.PauseTiming();
        if (!check(*lesson, unsigned(objects)))
            state.SkipWithError("the page did not end as the edit should leave it");
        lesson.reset();
        state.ResumeTiming();
    }
}

void BM_CloneStrokes(benchmark::State& state)
{
    EditingBenchRun(
        state,
        [](EditingBenchLesson& lesson) {
            lesson.Command(
                UNDOREDO_CLONE, [&] { lesson.Selection()->DoClone(lesson.document->GetTempFileManager()); });
        },
        [](EditingBenchLesson& lesson, unsigned objects) {
            return lesson.Objects() == 2 * objects && lesson.Selection()->GetCount() == objects;
        });
}

void BM_DeleteStrokes(benchmark::State& state)
{
    EditingBenchRun(
        state,
        [](EditingBenchLesson& lesson) {
            lesson.Command(UNDOREDO_DELETE, [&] { lesson.Selection()->DoDelete(); });
        },
        [](EditingBenchLesson& lesson, unsigned) { return lesson.Objects() == 0; });
}

void BM_GroupStrokes(benchmark::State& state)
{
    EditingBenchRun(
        state,
        [](EditingBenchLesson& lesson) {
            lesson.Command(UNDOREDO_GROUP, [&] { lesson.Selection()->DoGroup(); });
        },
        [](EditingBenchLesson& lesson, unsigned) { return lesson.Objects() == 1; });
}

void BM_ClearInk(benchmark::State& state)
{
    EditingBenchRun(
        state, [](EditingBenchLesson& lesson) { lesson.controller->ClearInk(); },
        [](EditingBenchLesson& lesson, unsigned) { return lesson.Objects() == 0; });
}

// Both sizes alike, one iteration and five repetitions, so that a growth
// ratio compares medians of the same kind.
#define EDITING_BENCH_GROWTH(name)                                                                           \
    BENCHMARK(name)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
EDITING_BENCH_GROWTH(BM_CloneStrokes);
EDITING_BENCH_GROWTH(BM_DeleteStrokes);
EDITING_BENCH_GROWTH(BM_GroupStrokes);
EDITING_BENCH_GROWTH(BM_ClearInk);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatios(
            { { "BM_CloneStrokes/10000/iterations:1/repeats:5",
                  "BM_CloneStrokes/1000/iterations:1/repeats:5" },
                { "BM_DeleteStrokes/10000/iterations:1/repeats:5",
                    "BM_DeleteStrokes/1000/iterations:1/repeats:5" },
                { "BM_GroupStrokes/10000/iterations:1/repeats:5",
                    "BM_GroupStrokes/1000/iterations:1/repeats:5" },
                { "BM_ClearInk/10000/iterations:1/repeats:5", "BM_ClearInk/1000/iterations:1/repeats:5" } },
            2);
        // A goal in seconds of its own: a whole page of 10,000 copied at once.
        auto clone = reporter.seconds.find("BM_CloneStrokes/10000/iterations:1/repeats:5");
        if (clone != reporter.seconds.end())
            std::printf("clone of 10,000 strokes: %.3f s (goal under 1 s)\n", clone->second);
    });
}

// What recording undo history costs while editing a lesson. Moving one
// object 1,000 times, each move its own command, with 500 records of other
// objects waiting on the redo stack (every move prunes the redo stack for
// the moved object), against the same moves with an empty history; and
// undoing plus redoing the clearing of a page of 2,000 objects against the
// clearing itself. Then growth: a page filled with 1,000 and with 10,000
// strokes, each added as a command of its own, all undone one by one and
// all redone, and the ink of such a page cleared, undone and redone; each
// 10,000 run against its 1,000 run (about 10 while linear in the objects).
// The time ratios are printed at the end.

#include "RatioReporter.h"
#include "StrokePageLesson.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kUndoBenchMoves = 1000;
constexpr int kUndoBenchRedoRecords = 500;
constexpr int kUndoBenchClearedObjects = 2000;

// A page of `objects` pen strokes with nothing to undo.
struct UndoBenchLesson : StrokePageLesson {
    explicit UndoBenchLesson(int objects)
        : StrokePageLesson(objects)
    {
    }

    // A stroke added as the pen tool adds one: a command of its own.
    void AddStroke(int i)
    {
        const int status = Undo().StartCommand(UNDOREDO_WRITING, POINTER_ID(), 0, CAtlString());
        const ANNOTATION_ID id = controller->AddToMasterList(Stroke(i), true);
        controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID());
        Undo().FinishCommand(status, POINTER_ID());
        ids.push_back(id);
    }

    // One move, as the host makes it: a command of its own.
    void Move(ANNOTATION_ID id)
    {
        const int status = Undo().StartCommand(UNDOREDO_MOVE, POINTER_ID(), 0, CAtlString());
        controller->OffsetAnnotation(id, 1, 0, 1.0f, POINTER_ID());
        Undo().FinishCommand(status, POINTER_ID());
    }
};

// Object 0 moves; objects 1 to 500 leave a record each on the redo stack
// when `history` is set.
void UndoBenchMoves(benchmark::State& state, bool history)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<UndoBenchLesson>(kUndoBenchRedoRecords + 1);
        if (history) {
            for (int i = 1; i <= kUndoBenchRedoRecords; ++i)
                lesson->Move(lesson->ids[size_t(i)]);
            for (int i = 0; i < kUndoBenchRedoRecords; ++i)
                lesson->Undo().Undo();
        }
        state.ResumeTiming();
        for (int i = 0; i < kUndoBenchMoves; ++i)
            lesson->Move(lesson->ids[0]);
        state.PauseTiming();
        // Each move recorded, the waiting records left alone.
        IUndoRedoManager& undo = lesson->Undo();
        int undone = 0;
        while (undo.CanUndo() && undone <= kUndoBenchMoves) {
            undo.Undo();
            ++undone;
        }
        if (undone != kUndoBenchMoves)
            state.SkipWithError("the moves were not recorded one by one");
        lesson.reset();
        state.ResumeTiming();
    }
}

void BM_MovesWithRedoRecords(benchmark::State& state)
{
    UndoBenchMoves(state, true);
}

void BM_MovesWithEmptyHistory(benchmark::State& state)
{
    UndoBenchMoves(state, false);
}

void BM_UndoRedoOfClearedPage(benchmark::State& state)
{
    UndoBenchLesson lesson(kUndoBenchClearedObjects);
    lesson.controller->ClearAllExceptTemplateAndLocked();
    if (lesson.Objects() != 0 || !lesson.Undo().CanUndo())
        state.SkipWithError("the page was not cleared in a command");
    for (auto _ : state) {
        lesson.Undo().Undo();
        lesson.Undo().Redo();
    }
    lesson.Undo().Undo();
    if (lesson.Objects() != unsigned(kUndoBenchClearedObjects))
        state.SkipWithError("undo did not bring the objects back");
}

// Undo alone: each of undo and redo replays one edit of every object, as
// the clearing itself does, so each is measured against the clearing too.
void BM_UndoOfClearedPage(benchmark::State& state)
{
    UndoBenchLesson lesson(kUndoBenchClearedObjects);
    lesson.controller->ClearAllExceptTemplateAndLocked();
    for (auto _ : state) {
        lesson.Undo().Undo();
        state.PauseTiming();
        if (lesson.Objects() != unsigned(kUndoBenchClearedObjects))
            state.SkipWithError("undo did not bring the objects back");
        lesson.Undo().Redo();
        state.ResumeTiming();
    }
}

// Redo alone, the same way round.
void BM_RedoOfClearedPage(benchmark::State& state)
{
    UndoBenchLesson lesson(kUndoBenchClearedObjects);
    lesson.controller->ClearAllExceptTemplateAndLocked();
    for (auto _ : state) {
        state.PauseTiming();
        lesson.Undo().Undo();
        state.ResumeTiming();
        lesson.Undo().Redo();
        state.PauseTiming();
        if (lesson.Objects() != 0)
            state.SkipWithError("redo did not clear the page again");
        state.ResumeTiming();
    }
}

void BM_ClearPage(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<UndoBenchLesson>(kUndoBenchClearedObjects);
        state.ResumeTiming();
        lesson->controller->ClearAllExceptTemplateAndLocked();
        state.PauseTiming();
        if (lesson->Objects() != 0)
            state.SkipWithError("the page was not cleared");
        lesson.reset();
        state.ResumeTiming();
    }
}

// The stages of filling a page stroke by stroke, each timed on its own.
enum class UndoBenchStage { Add, UndoAll, RedoAll };

void UndoBenchFilling(benchmark::State& state, UndoBenchStage stage)
{
    const int objects = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<UndoBenchLesson>(0);
        IUndoRedoManager& undo = lesson->Undo();
        if (stage == UndoBenchStage::Add)
            state.ResumeTiming();
        for (int i = 0; i < objects; ++i)
            lesson->AddStroke(i);
        if (stage == UndoBenchStage::Add)
            state.PauseTiming();
        if (lesson->Objects() != unsigned(objects))
            state.SkipWithError("not every stroke was added");
        if (stage == UndoBenchStage::UndoAll)
            state.ResumeTiming();
        for (int i = 0; i < objects; ++i)
            undo.Undo();
        if (stage == UndoBenchStage::UndoAll)
            state.PauseTiming();
        if (lesson->Objects() != 0 || undo.CanUndo())
            state.SkipWithError("undo did not take every stroke away, one by one");
        if (stage == UndoBenchStage::RedoAll)
            state.ResumeTiming();
        for (int i = 0; i < objects; ++i)
            undo.Redo();
        if (stage == UndoBenchStage::RedoAll)
            state.PauseTiming();
        if (lesson->Objects() != unsigned(objects) || undo.CanRedo())
            state.SkipWithError("redo did not bring every stroke back, one by one");
        lesson.reset();
        state.ResumeTiming();
    }
}

void BM_AddStrokes(benchmark::State& state)
{
    UndoBenchFilling(state, UndoBenchStage::Add);
}

void BM_UndoAllAdds(benchmark::State& state)
{
    UndoBenchFilling(state, UndoBenchStage::UndoAll);
}

void BM_RedoAllAdds(benchmark::State& state)
{
    UndoBenchFilling(state, UndoBenchStage::RedoAll);
}

// ClearInk on a page of range(0) strokes, and its undo and redo.
void UndoBenchClearInk(benchmark::State& state, UndoBenchStage stage)
{
    const int objects = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<UndoBenchLesson>(objects);
        IUndoRedoManager& undo = lesson->Undo();
        if (stage == UndoBenchStage::Add)
            state.ResumeTiming();
        lesson->controller->ClearInk();
        if (stage == UndoBenchStage::Add)
            state.PauseTiming();
        if (lesson->Objects() != 0 || !undo.CanUndo())
            state.SkipWithError("the ink was not cleared in a command");
        if (stage == UndoBenchStage::UndoAll)
            state.ResumeTiming();
        undo.Undo();
        if (stage == UndoBenchStage::UndoAll)
            state.PauseTiming();
        if (lesson->Objects() != unsigned(objects))
            state.SkipWithError("undo did not bring the ink back");
        if (stage == UndoBenchStage::RedoAll)
            state.ResumeTiming();
        undo.Redo();
        if (stage == UndoBenchStage::RedoAll)
            state.PauseTiming();
        if (lesson->Objects() != 0)
            state.SkipWithError("redo did not clear the ink again");
        lesson.reset();
        state.ResumeTiming();
    }
}

void BM_ClearInkRecorded(benchmark::State& state)
{
    UndoBenchClearInk(state, UndoBenchStage::Add);
}

void BM_UndoClearInk(benchmark::State& state)
{
    UndoBenchClearInk(state, UndoBenchStage::UndoAll);
}

void BM_RedoClearInk(benchmark::State& state)
{
    UndoBenchClearInk(state, UndoBenchStage::RedoAll);
}

BENCHMARK(BM_MovesWithRedoRecords)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_MovesWithEmptyHistory)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_UndoRedoOfClearedPage)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_UndoOfClearedPage)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_RedoOfClearedPage)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_ClearPage)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
// Both sizes take the same steps a pass and the figure is one pass's time.
// A repetition times ten passes of 1,000 and one of 10,000, about as long
// on each side, so that a neighbour's burst on the shared cache moves the
// median of 1,000 no more than that of 10,000.
#define UNDO_BENCH_GROWTH(name)                                                                              \
    BENCHMARK(name)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);               \
    BENCHMARK(name)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
UNDO_BENCH_GROWTH(BM_AddStrokes);
UNDO_BENCH_GROWTH(BM_UndoAllAdds);
UNDO_BENCH_GROWTH(BM_RedoAllAdds);
UNDO_BENCH_GROWTH(BM_ClearInkRecorded);
UNDO_BENCH_GROWTH(BM_UndoClearInk);
UNDO_BENCH_GROWTH(BM_RedoClearInk);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        { { "BM_MovesWithRedoRecords/iterations:3/repeats:5",
              "BM_MovesWithEmptyHistory/iterations:3/repeats:5" },
            { "BM_UndoRedoOfClearedPage/iterations:3/repeats:5", "BM_ClearPage/iterations:3/repeats:5" },
            { "BM_UndoOfClearedPage/iterations:3/repeats:5", "BM_ClearPage/iterations:3/repeats:5" },
            { "BM_RedoOfClearedPage/iterations:3/repeats:5", "BM_ClearPage/iterations:3/repeats:5" },
            { "BM_AddStrokes/10000/iterations:1/repeats:5", "BM_AddStrokes/1000/iterations:10/repeats:5" },
            { "BM_UndoAllAdds/10000/iterations:1/repeats:5", "BM_UndoAllAdds/1000/iterations:10/repeats:5" },
            { "BM_RedoAllAdds/10000/iterations:1/repeats:5", "BM_RedoAllAdds/1000/iterations:10/repeats:5" },
            { "BM_ClearInkRecorded/10000/iterations:1/repeats:5",
                "BM_ClearInkRecorded/1000/iterations:10/repeats:5" },
            { "BM_UndoClearInk/10000/iterations:1/repeats:5",
                "BM_UndoClearInk/1000/iterations:10/repeats:5" },
            { "BM_RedoClearInk/10000/iterations:1/repeats:5",
                "BM_RedoClearInk/1000/iterations:10/repeats:5" } },
        2);
}

// A lesson growing page by page as a teacher adds them: 1,000 and 10,000
// pages added one at a time through the page list controller, each in an
// undo command of its own as the host makes it; one page moved and one
// deleted in lessons of 1,000 and 10,000 pages; a theme applied to every
// page of lessons of 100 and 1,000; lessons of 1,000 and 10,000 pages pasted
// whole into a new lesson, and dropped onto its page sorter and the drop
// undone and redone (drop and redo timed). Each runs at n and 10n, the smaller run
// the reference of the larger: while the work stays linear in the pages the
// ratio is about 10 (100 would be quadratic). The seconds the 10,000 adds
// take are printed too.

#include "CGalleryTheme.h"
#include "CGalleryThemeHelper.h"
#include "CScrivletDocument.h"
#include "IAnnotation4Base.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "IScrivletThemeController.h"
#include "IUndoRedoManager.h"
#include "RatioReporter.h"
#include "externaldataconverter.h"
#include "pagelistcontroller.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

const POINTER_ID kGrowthBenchPointer(1);

// The run's temporary folder: lessons' working folders and theme items go
// there, and it goes at the end.
QTemporaryDir& GrowthBenchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// A new lesson of one page in a working folder of its own.
struct GrowthBenchLesson {
    QString working;
    boost::shared_ptr<CScrivletDocument> document;

    GrowthBenchLesson()
    {
        static int made = 0;
        working = GrowthBenchFolder().path() + QString("/lesson%1").arg(made++);
        QDir().mkpath(working);
        document = CreateScrivletDocument(COrvanDirectoryPath(CAtlString(working.toUtf8().constData())),
            COrvanDirectoryPath(), CAtlString(L"Bench"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        if (!document || document->InitializeNewEmptyScrivlet() != S_OK || !document->GetUndoRedoManager()) {
            std::fprintf(stderr, "the lesson did not initialise\n");
            std::exit(1);
        }
    }

    ~GrowthBenchLesson()
    {
        document.reset();
        QDir(working).removeRecursively();
    }

    unsigned Pages() const { return document->GetPageListModel()->GetNumberOfPages(); }
    IPageListController& Controller() const { return *document->GetPageListController(); }

    template <class Edit> void Command(tagUNDOREDOTYPE type, Edit edit)
    {
        IUndoRedoManager& undo = *document->GetUndoRedoManager();
        const int status = undo.StartCommand(type, kGrowthBenchPointer, 0, CAtlString());
        if (status != 5) {
            std::fprintf(stderr, "no undo command: %d\n", status);
            std::exit(1);
        }
        edit();
        undo.FinishCommand(status, kGrowthBenchPointer);
    }

    // Pages added at the end until the lesson holds `pages`.
    void GrowTo(unsigned pages)
    {
        while (Pages() < pages)
            Command(UNDOREDO_ADDPAGE, [&] { Controller().AddPage(Pages()); });
    }

    // Whether every page is listed in its group and written in the folder.
    bool Whole(unsigned pages) const
    {
        const boost::shared_ptr<IGroupModel> all = document->GetGroupListModel()->GetAllGroups();
        if (Pages() != pages || !all || all->GetNumberOfPages() != pages)
            return false;
        for (unsigned i = 0; i < pages; ++i) {
            const PAGE_ID page = document->GetPageListModel()->GetIDFromIndex(i);
            if (!QFile::exists(
                    working + '/' + QString::fromWCharArray(CAtlString(page.GetText()).GetString())))
                return false;
        }
        return true;
    }
};

// Lessons of a size, grown once and shared by the move and delete runs.
GrowthBenchLesson& GrowthBenchShared(unsigned pages)
{
    static std::map<unsigned, std::unique_ptr<GrowthBenchLesson>> lessons;
    std::unique_ptr<GrowthBenchLesson>& lesson = lessons[pages];
    if (!lesson) {
        lesson.reset(new GrowthBenchLesson);
        lesson->GrowTo(pages);
    }
    return *lesson;
}

void BM_AddPages(benchmark::State& state)
{
    const unsigned pages = unsigned(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<GrowthBenchLesson>();
        state.ResumeTiming();
        lesson->GrowTo(pages);
        state.PauseTiming();
        const bool whole = lesson->Whole(pages);
        lesson.reset();
        if (!whole) {
            state.SkipWithError("the lesson did not end with every page listed and written");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_MovePage(benchmark::State& state)
{
    GrowthBenchLesson& lesson = GrowthBenchShared(unsigned(state.range(0)));
    for (auto _ : state) {
        // The first page to the end, in its own command.
        const PAGE_ID first = lesson.document->GetPageListModel()->GetIDFromIndex(0);
        lesson.Command(
            UNDOREDO_REORDERPAGEGROUP, [&] { lesson.Controller().MovePage(first, 0xFFFFFFFFu, false); });
        state.PauseTiming();
        if (lesson.document->GetPageListModel()->GetIDFromIndex(lesson.Pages() - 1) != first) {
            state.SkipWithError("the page did not move to the end");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_DeletePage(benchmark::State& state)
{
    GrowthBenchLesson& lesson = GrowthBenchShared(unsigned(state.range(0)));
    const unsigned pages = lesson.Pages();
    for (auto _ : state) {
        const PAGE_ID middle = lesson.document->GetPageListModel()->GetIDFromIndex(pages / 2);
        tagGROUPID group;
        lesson.Controller().PageIsInGroup(middle, group);
        lesson.Command(UNDOREDO_DELETEPAGE, [&] { lesson.Controller().DeletePage(middle); });
        state.PauseTiming();
        const bool deleted = lesson.Pages() == pages - 1;
        // Put back as undo puts it, so that every run deletes from a lesson
        // as large.
        dynamic_cast<CPageListController&>(lesson.Controller()).RestoreExistingPage(group, middle, pages / 2);
        if (!deleted || lesson.Pages() != pages) {
            state.SkipWithError("the page did not go and come back");
            break;
        }
        state.ResumeTiming();
    }
}

// The shared lesson of a size saved as a file, once.
COrvanFilePath GrowthBenchLessonFile(unsigned pages)
{
    static std::map<unsigned, COrvanFilePath> files;
    COrvanFilePath& file = files[pages];
    if (file.IsEmptyPath()) {
        const QString path = GrowthBenchFolder().path() + QString("/pasted%1.scrivlet").arg(pages);
        file = COrvanFilePath(CAtlString(path.toUtf8().constData()));
        if (GrowthBenchShared(pages).document->SaveToScrivletFile(file, nullptr, false, false, false)
            != S_OK) {
            std::fprintf(stderr, "the lesson to paste was not saved\n");
            std::exit(1);
        }
    }
    return file;
}

void BM_PasteLesson(benchmark::State& state)
{
    const unsigned pages = unsigned(state.range(0));
    const COrvanFilePath file = GrowthBenchLessonFile(pages);
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<GrowthBenchLesson>();
        state.ResumeTiming();
        CExternalDataConverter converter(false, 0, 0);
        CAtlArray<COrvanFilePath> files;
        files.Add(file);
        CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
        converter.InitializeToTempFileManager(
            lesson->document->GetTempFileManager(), files, nullptr, nullptr, noPictures);
        CAtlArray<ANNOTATION_ID> ids;
        const HRESULT pasted = converter.AddExternalDataToPage(
            PointF(0, 0), lesson->document, 1, false, false, ids, CAtlString(), false, false, true, false);
        state.PauseTiming();
        // The new lesson's empty page gives way to the first pasted one.
        const bool whole = pasted == S_OK && lesson->Whole(pages);
        lesson.reset();
        if (!whole) {
            state.SkipWithError("the pasted lesson did not end with every page listed and written");
            break;
        }
        state.ResumeTiming();
    }
}

// A lesson file dropped onto the page sorter of a new lesson, as one undo
// command, then undone and redone: the drop and the redo are timed.
void BM_DropLesson(benchmark::State& state)
{
    const unsigned pages = unsigned(state.range(0));
    const COrvanFilePath file = GrowthBenchLessonFile(pages);
    for (auto _ : state) {
        state.PauseTiming();
        auto lesson = std::make_unique<GrowthBenchLesson>();
        const tagGROUPID group = lesson->document->GetGroupListModel()->GetGroupFromIndex(0);
        state.ResumeTiming();
        HRESULT dropped = E_FAIL;
        {
            CExternalDataConverter converter(false, 0, 0);
            CAtlArray<COrvanFilePath> files;
            files.Add(file);
            CAtlArray<CComPtr<IAnnotation4Base>> noPictures;
            converter.InitializeToTempFileManager(
                lesson->document->GetTempFileManager(), files, nullptr, nullptr, noPictures);
            dropped = converter.AddExternalDataToSidePageSorter(
                UNDOREDO_DROP, PointF(0, 0), lesson->document, group, 1, false, false);
        }
        state.PauseTiming();
        bool whole = dropped == S_OK && lesson->Whole(pages);
        IUndoRedoManager& undo = *lesson->document->GetUndoRedoManager();
        undo.Undo();
        whole = whole && lesson->Pages() == 1;
        state.ResumeTiming();
        undo.Redo();
        state.PauseTiming();
        whole = whole && lesson->Whole(pages);
        lesson.reset();
        if (!whole) {
            state.SkipWithError("the dropped lesson did not end with every page listed and written");
            break;
        }
        state.ResumeTiming();
    }
}

// The theme item, made once from a page with a gradient background.
COrvanFilePath GrowthBenchThemeItem()
{
    static COrvanFilePath item;
    static std::unique_ptr<GrowthBenchLesson> source;
    if (item.IsEmptyPath()) {
        source.reset(new GrowthBenchLesson);
        const PAGE_ID page = source->document->GetPageListModel()->GetIDFromIndex(0);
        GXBrushConfigure brush;
        brush.m_BrushType = GXBrushConfigure::LinearGradient;
        brush.m_LinearGradientBrush.m_Color1 = Color(0xFF2040C0u);
        brush.m_LinearGradientBrush.m_Color2 = Color(0xFFC02040u);
        source->document->GetPageListModel()->GetPageModel(page)->SetBackgroundBrush(brush);
        CGalleryTheme theme;
        theme.m_document = source->document.get();
        theme.m_pageId = page;
        theme.m_themeName = L"bench";
        item = CGalleryThemeHelper::CreateNewGalleryThemeObject(theme);
        if (item.IsEmptyPath()) {
            std::fprintf(stderr, "the theme item was not made\n");
            std::exit(1);
        }
    }
    return item;
}

void BM_ApplyTheme(benchmark::State& state)
{
    const COrvanFilePath item = GrowthBenchThemeItem();
    GrowthBenchLesson& lesson = GrowthBenchShared(unsigned(state.range(0)));
    const boost::shared_ptr<IScrivletThemeController> themes = lesson.document->GetThemeController();
    for (auto _ : state) {
        if (themes->UseThemeFromGalleryFile(item, eThemeScopeLesson) != 0) {
            state.SkipWithError("the theme was not applied");
            break;
        }
        state.PauseTiming();
        const PAGE_ID last = lesson.document->GetPageListModel()->GetIDFromIndex(lesson.Pages() - 1);
        if (!lesson.document->GetPageListModel()->GetPageModel(last)->IsThemeAppliedOnAPage()) {
            state.SkipWithError("the last page shows no theme");
            break;
        }
        state.ResumeTiming();
    }
}

// Adding is timed once per run: 10,000 pages make one long iteration.
BENCHMARK(BM_AddPages)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_MovePage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_DeletePage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_ApplyTheme)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(2);
BENCHMARK(BM_PasteLesson)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
BENCHMARK(BM_DropLesson)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

} // namespace

int main(int argc, char** argv)
{
    // Working folders and theme items under the run's own folder, never in
    // the user's temporary folder.
    const QString temporary = GrowthBenchFolder().path() + "/tmp";
    QDir().mkpath(temporary);
    setenv("TMPDIR", temporary.toUtf8().constData(), 1);
    return RunBenchmarks<QGuiApplication>(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatios(
            { { "BM_AddPages/10000/iterations:1/repeats:2", "BM_AddPages/1000/iterations:1/repeats:2" },
                { "BM_MovePage/10000/iterations:5/repeats:3", "BM_MovePage/1000/iterations:5/repeats:3" },
                { "BM_DeletePage/10000/iterations:5/repeats:3", "BM_DeletePage/1000/iterations:5/repeats:3" },
                { "BM_ApplyTheme/1000/iterations:2/repeats:2", "BM_ApplyTheme/100/iterations:2/repeats:2" },
                { "BM_PasteLesson/10000/iterations:1/repeats:1",
                    "BM_PasteLesson/1000/iterations:1/repeats:1" },
                { "BM_DropLesson/10000/iterations:1/repeats:1",
                    "BM_DropLesson/1000/iterations:1/repeats:1" } },
            2);
        const auto added = reporter.seconds.find("BM_AddPages/10000/iterations:1/repeats:2");
        if (added != reporter.seconds.end())
            std::printf("10,000 pages added: %.1f s\n", added->second);
    });
}

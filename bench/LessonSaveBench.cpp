// Saving a lesson of 200 pages into its container (pages written, packed,
// read back and published beside the target), against "zip -q -r -6" of
// the same working folder in the same run; and opening that container
// into a fresh document, against "unzip -q" of it. The time ratios are
// printed at the end.

#include "CScrivletDocument.h"
#include "CGroupListModel.h"
#include "IPageListModel.h"
#include "RatioReporter.h"
#include "pagelistcontroller.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

const int kLessonSavePages = 200;

struct LessonSaveSetup {
    QTemporaryDir folder;
    boost::shared_ptr<CScrivletDocument> document;
    QString target;
    QString working;

    LessonSaveSetup()
    {
        working = folder.path() + "/work";
        QDir().mkpath(working);
        target = folder.path() + "/lesson.scrivlet";
        document = CreateScrivletDocument(COrvanDirectoryPath(CAtlString(working.toUtf8().constData())),
            COrvanDirectoryPath(), CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        if (!document || document->InitializeNewEmptyScrivlet() != S_OK) {
            std::fprintf(stderr, "the lesson did not initialise\n");
            std::exit(1);
        }
        for (int i = 1; i < kLessonSavePages; ++i)
            document->GetPageListController()->AddPageWithGroup(
                document->GetGroupListModel()->GetGroupFromIndex(0), 0xFFFFFFFFu, false);
        // One save first, so the reference packs the same files.
        if (Save() != S_OK) {
            std::fprintf(stderr, "the first save failed\n");
            std::exit(1);
        }
    }

    HRESULT Save()
    {
        return document->SaveToScrivletFile(
            COrvanFilePath(CAtlString(target.toUtf8().constData())), nullptr, false, false, true);
    }
};

LessonSaveSetup& LessonSaveShared()
{
    static LessonSaveSetup setup;
    return setup;
}

void BM_SaveToScrivletFile(benchmark::State& state)
{
    LessonSaveSetup& setup = LessonSaveShared();
    for (auto _ : state) {
        if (setup.Save() != S_OK)
            state.SkipWithError("save failed");
    }
}

void BM_ZipCommand(benchmark::State& state)
{
    LessonSaveSetup& setup = LessonSaveShared();
    const QString archive = setup.folder.path() + "/reference.zip";
    for (auto _ : state) {
        QFile::remove(archive);
        QProcess zip;
        zip.setWorkingDirectory(setup.working);
        zip.start(QStringLiteral("zip"), { QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-6"), archive,
                                             QStringLiteral(".") });
        if (!zip.waitForFinished(120000) || zip.exitCode() != 0)
            state.SkipWithError("zip failed");
    }
}

void BM_OpenFile(benchmark::State& state)
{
    LessonSaveSetup& setup = LessonSaveShared();
    const QString working = setup.folder.path() + "/open";
    for (auto _ : state) {
        QDir(working).removeRecursively();
        QDir().mkpath(working);
        const boost::shared_ptr<CScrivletDocument> document
            = CreateScrivletDocument(COrvanDirectoryPath(CAtlString(working.toUtf8().constData())),
                COrvanDirectoryPath(), CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        if (document->OpenFile(COrvanFilePath(CAtlString(setup.target.toUtf8().constData())), nullptr, false) != S_OK
            || document->GetPageListModel()->GetNumberOfPages() != unsigned(kLessonSavePages))
            state.SkipWithError("open failed");
    }
}

void BM_UnzipCommand(benchmark::State& state)
{
    LessonSaveSetup& setup = LessonSaveShared();
    const QString unpacked = setup.folder.path() + "/unzipped";
    for (auto _ : state) {
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), { QStringLiteral("-q"), setup.target, QStringLiteral("-d"), unpacked });
        if (!unzip.waitForFinished(120000) || unzip.exitCode() != 0)
            state.SkipWithError("unzip failed");
    }
}

BENCHMARK(BM_SaveToScrivletFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZipCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(
        argc, argv,
        { { "BM_SaveToScrivletFile/iterations:5", "BM_ZipCommand/iterations:5" },
            { "BM_OpenFile/iterations:5", "BM_UnzipCommand/iterations:5" } },
        3);
}

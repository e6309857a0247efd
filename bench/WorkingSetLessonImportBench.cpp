// Importing another lesson of 100 pages and 500 pictures into a working set
// (LoadPagesFromScrivletFile: unpacking, filing every picture, rewriting and
// reading every page), against unpacking the same file with "unzip -q" in
// the same run; and lessons listing one page 1,000 and 10,000 times into a
// lesson that has its name, so that every copy is renamed: 10,000 ÷ 1,000
// at most 12. The time ratios are printed at the end.

#include "COrvanDirectoryPath.h"
#include "CZipHelper.h"
#include "RatioReporter.h"
#include "RegisterMediaAnnotations.h"
#include "tempfilemanager.h"
#include "xmlpage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>

namespace {

// With five pictures a page the file numbers run from 0 to 499. The import benchmark also compares
// its page count with this constant, so the generated lesson and the check change together.
const int kLessonImportPages = 100;
const int kLessonImportPicturesPerPage = 5;

// The lesson file, made once: distinct 64 x 48 pictures, five on a page.
struct LessonImportFile {
    // Besides the lesson this folder takes the work and unzip folders of the benchmarks.
    // QTemporaryDir deletes it with its contents on destruction, which for the static object in
    // Lesson() is at program exit.
    QTemporaryDir folder;
    QString lesson;

    LessonImportFile()
    {
        const QString content = folder.path() + "/content";
        QDir().mkpath(content + "/images");
        QByteArray manifest = "<?xml version=\"1.0\"?><manifest identifier=\"m\"><organizations/><resources>"
                              "<resource identifier=\"pages\">";
        for (int page = 0; page < kLessonImportPages; ++page) {
            QByteArray svg = "<svg width=\"800\" height=\"600\"><g class=\"foreground\">";
            for (int i = 0; i < kLessonImportPicturesPerPage; ++i) {
                // Numbered through the whole lesson, so no two pages share a file name: page 2,
                // picture 3 is p13.png.
                const int n = page * kLessonImportPicturesPerPage + i;
                QImage picture(64, 48, QImage::Format_RGB32);
                // The number goes into two colour channels because one byte would repeat after 256
                // pictures: 44 gives red 44, green 0, while 300 gives red 44, green 1. Equal
                // contents would let an importer merge pictures.
                picture.fill(qRgb(n & 0xFF, (n >> 8) & 0xFF, 128));
                picture.save(content + QString("/images/p%1.png").arg(n), "PNG");
                svg += QString(
                    "<image x=\"%1\" y=\"%2\" width=\"64\" height=\"48\" xlink:href=\"images/p%3.png\"/>")
                           .arg(i * 70)
                           .arg(page % 7 * 50)
                           .arg(n)
                           .toUtf8();
            }
            svg += "</g></svg>";
            // Declared inside the loop, so the destructor closes and flushes each page before the
            // folder is zipped below.
            QFile file(content + QString("/page%1.svg").arg(page));
            file.open(QIODevice::WriteOnly);
            file.write(svg);
            manifest += QString("<file href=\"page%1.svg\"/>").arg(page).toUtf8();
        }
        manifest += "</resource></resources></manifest>";
        QFile file(content + "/imsmanifest.xml");
        file.open(QIODevice::WriteOnly);
        file.write(manifest);
        // This QFile is still in scope when the folder is zipped, so it is closed by hand;
        // otherwise buffered manifest bytes could be missing from the archive.
        file.close();
        // Beside the content folder, not in it, so the archive cannot take itself in.
        lesson = folder.path() + "/lesson.scrivlet";
        CZipHelper::ZipFolderToFile(
            COrvanDirectoryPath(CAtlString(content)), COrvanFilePath(CAtlString(lesson)));
    }
};

const LessonImportFile& Lesson()
{
    // Built on the first call, which takes far longer than a lookup. The benchmarks therefore call
    // Lesson() before their timed loops.
    static LessonImportFile file;
    return file;
}

void BM_LoadPagesFromScrivletFile(benchmark::State& state)
{
    const LessonImportFile& file = Lesson();
    RegisterMediaAnnotations();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder name for each iteration (work0, work1 and so on), so an import does not
        // meet the files of the one before.
        const QString work = file.folder.path() + QString("/work%1").arg(round++);
        auto* set = new CTempFileManager(nullptr, {}, COrvanDirectoryPath(CAtlString(work)), COrvanFilePath(),
            COrvanFilePath(), COrvanDirectoryPath());
        CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
        CAtlArray<CAtlString> groupNames;
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
        state.ResumeTiming();
        benchmark::DoNotOptimize(set->LoadPagesFromScrivletFile(
            COrvanFilePath(CAtlString(file.lesson)), pages, groupNames, groupPages, false));
        state.PauseTiming();
        // An import that lost pages would finish sooner and flatter the ratio, so the count is
        // compared, with the clock stopped.
        if (pages.GetCount() != size_t(kLessonImportPages))
            state.SkipWithError("pages missing");
        // Emptied while the working set still exists: templates held by this list alone are
        // destroyed before the set, and outside the measured time.
        pages.RemoveAll();
        delete set;
        state.ResumeTiming();
    }
}

// A lesson whose manifest lists "page0.svg" count times.
QString RepeatedPageLesson(int count)
{
    static QTemporaryDir folder;
    // Lessons by page count. The benchmark function is entered again for each repetition, and this
    // lets the later ones reuse the file.
    static std::map<int, QString> made;
    auto found = made.find(count);
    if (found != made.end())
        return found->second;
    const QString content = folder.path() + QString("/repeated%1").arg(count);
    QDir().mkpath(content);
    QByteArray manifest = "<?xml version=\"1.0\"?><manifest identifier=\"m\"><organizations/><resources>"
                          "<resource identifier=\"pages\">";
    // The archive holds one small page whatever the count, so between the two sizes it is the
    // listing that grows, hardly the unpacking.
    for (int i = 0; i < count; ++i)
        manifest += "<file href=\"page0.svg\"/>";
    manifest += "</resource></resources></manifest>";
    QFile list(content + "/imsmanifest.xml");
    list.open(QIODevice::WriteOnly);
    list.write(manifest);
    list.close();
    QFile page(content + "/page0.svg");
    page.open(QIODevice::WriteOnly);
    page.write("<svg width=\"800\" height=\"600\"><g class=\"foreground\"/></svg>");
    page.close();
    const QString lesson = content + ".scrivlet";
    CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(content)), COrvanFilePath(CAtlString(lesson)));
    return made[count] = lesson;
}

void BM_LoadRepeatedPages(benchmark::State& state)
{
    const int count = int(state.range(0));
    // Made or looked up before the loop, so zipping stays out of the measurement.
    const QString lesson = RepeatedPageLesson(count);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString work = QFileInfo(lesson).absolutePath() + QString("/work%1-%2").arg(count).arg(round++);
        auto* set = new CTempFileManager(nullptr, {}, COrvanDirectoryPath(CAtlString(work)), COrvanFilePath(),
            COrvanFilePath(), COrvanDirectoryPath());
        // Opening a QFile creates the file but not its folder, so this step relies on the work
        // folder being there once the manager above is constructed.
        QFile taken(work + "/page0.svg");
        taken.open(QIODevice::WriteOnly);
        taken.write("<svg/>");
        taken.close();
        CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
        CAtlArray<CAtlString> groupNames;
        CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
        state.ResumeTiming();
        benchmark::DoNotOptimize(set->LoadPagesFromScrivletFile(
            COrvanFilePath(CAtlString(lesson)), pages, groupNames, groupPages, false));
        state.PauseTiming();
        // Repeated entries have to stay separate pages: 1,000 listings must give 1,000 pages, not
        // one.
        if (pages.GetCount() != size_t(count))
            state.SkipWithError("pages missing");
        pages.RemoveAll();
        delete set;
        state.ResumeTiming();
    }
}

void BM_UnzipCommand(benchmark::State& state)
{
    const LessonImportFile& file = Lesson();
    int round = 0;
    for (auto _ : state) {
        const QString target = file.folder.path() + QString("/unzip%1").arg(round++);
        // execute() waits for the command to end, so the time includes starting the process. The
        // target is new each round because unzip asks before overwriting files.
        benchmark::DoNotOptimize(QProcess::execute("/usr/bin/unzip", { "-q", file.lesson, "-d", target }));
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LoadPagesFromScrivletFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->Iterations(5);
// Linear growth gives a ratio of about 10 between these sizes and quadratic growth about 100, so
// the goal of 12 leaves little room beyond linear.
BENCHMARK(BM_LoadRepeatedPages)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    // Each pair names the measured run first and its reference second. The names are those Google
    // Benchmark builds from the registrations above, so a changed argument, iteration or
    // repetition count has to be changed here too.
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        { { "BM_LoadPagesFromScrivletFile/iterations:5", "BM_UnzipCommand/iterations:5" },
            { "BM_LoadRepeatedPages/10000/iterations:3/repeats:3",
                "BM_LoadRepeatedPages/1000/iterations:3/repeats:3" } },
        3);
}

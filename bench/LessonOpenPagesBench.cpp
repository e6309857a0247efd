// Opening lessons that list 1,000 and 10,000 pages: every page file there,
// and the same lists naming page files the container does not hold (each
// becomes an empty stand-in page). The
// opening must grow with the pages listed: 10,000 ÷ 1,000 at most 12,
// printed for both at the end, with the time against "unzip -q" of the
// saved lesson.

#include "CScrivletDocument.h"
#include "CZipHelper.h"
#include "IPageListModel.h"
#include "RatioReporter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

COrvanFilePath OpenPagesFile(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

COrvanDirectoryPath OpenPagesFolder(const QString& path)
{
    return COrvanDirectoryPath(CAtlString(path.toUtf8().constData()));
}

boost::shared_ptr<CScrivletDocument> OpenPagesDocument(const QString& working)
{
    QDir(working).removeRecursively();
    QDir().mkpath(working);
    return CreateScrivletDocument(OpenPagesFolder(working), COrvanDirectoryPath(), CAtlString(L"Untitled"),
        nullptr, COrvanFilePath(), COrvanFilePath(), 100);
}

// The lessons, made once per size from a one-page lesson the library
// saved (its metadata, settings and response data): one group listing
// every page, each page file there under a GUID of its own; and the same
// list naming page files the container does not hold.
struct OpenPagesLessons {
    QTemporaryDir folder;
    std::map<std::pair<int, bool>, QString> made;

    OpenPagesLessons()
    {
        const QString base = folder.path() + "/base.scrivlet";
        const boost::shared_ptr<CScrivletDocument> document = OpenPagesDocument(folder.path() + "/make");
        if (!document || document->InitializeNewEmptyScrivlet() != S_OK
            || document->SaveToScrivletFile(OpenPagesFile(base), nullptr, false, false, true) != S_OK) {
            std::fprintf(stderr, "the one-page lesson did not save\n");
            std::exit(1);
        }
    }

    const QString& Lesson(int pages, bool present)
    {
        const auto key = std::make_pair(pages, present);
        auto found = made.find(key);
        if (found != made.end())
            return found->second;
        const QString content
            = folder.path() + QString("/%1%2").arg(present ? "saved" : "missing").arg(pages);
        QDir(content).removeRecursively();
        QDir().mkpath(content);
        CZipHelper::UnzipToFolder(OpenPagesFile(folder.path() + "/base.scrivlet"), OpenPagesFolder(content),
            CZipHelper::UnpackLimits { uint64_t(1) << 30, 1000 });
        QFile::remove(content + "/page0.svg");
        QByteArray list;
        for (int i = 0; i < pages; ++i) {
            const QString name = QString(present ? "page%1.svg" : "gone%1.svg").arg(i);
            list += "<file href=\"" + name.toUtf8() + "\"/>";
            if (!present)
                continue;
            QFile page(content + '/' + name);
            page.open(QIODevice::WriteOnly);
            page.write(
                QString("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><svg width=\"800\" "
                        "height=\"600\" xml:id=\"page.BENCH%1\"><title>Page %1</title></svg>")
                    .arg(i)
                    .toUtf8());
        }
        QFile manifest(content + "/imsmanifest.xml");
        manifest.open(QIODevice::WriteOnly);
        manifest.write(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest identifier=\"id1\" version=\"2006-01\">"
            "<organizations><organization id=\"pagegroups\"><item id=\"group0\" "
            "identifierref=\"group0_pages\"><title>Group1</title></item></organization></organizations>"
            "<resources><resource identifier=\"group0_pages\">"
            + list + "</resource><resource identifier=\"pages\">" + list
            + "</resource></resources></manifest>");
        manifest.close();
        const QString target = content + ".scrivlet";
        CZipHelper::ZipFolderToFile(OpenPagesFolder(content), OpenPagesFile(target));
        QDir(content).removeRecursively();
        return made[key] = target;
    }
};

OpenPagesLessons& Lessons()
{
    static OpenPagesLessons lessons;
    return lessons;
}

void OpenPagesRun(benchmark::State& state, const QString& lesson, unsigned expectedPages)
{
    const QString working = Lessons().folder.path() + "/open";
    for (auto _ : state) {
        const boost::shared_ptr<CScrivletDocument> document = OpenPagesDocument(working);
        if (document->OpenFile(OpenPagesFile(lesson), nullptr, false) != S_OK
            || document->GetPageListModel()->GetNumberOfPages() != expectedPages)
            state.SkipWithError("open failed");
    }
}

void BM_OpenSavedPages(benchmark::State& state)
{
    const int pages = int(state.range(0));
    OpenPagesRun(state, Lessons().Lesson(pages, true), unsigned(pages));
}

void BM_OpenMissingPages(benchmark::State& state)
{
    const int pages = int(state.range(0));
    OpenPagesRun(state, Lessons().Lesson(pages, false), unsigned(pages));
}

void BM_UnzipSavedPages(benchmark::State& state)
{
    const QString lesson = Lessons().Lesson(int(state.range(0)), true);
    const QString unpacked = Lessons().folder.path() + "/unzipped";
    for (auto _ : state) {
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QProcess unzip;
        unzip.start(
            QStringLiteral("unzip"), { QStringLiteral("-q"), lesson, QStringLiteral("-d"), unpacked });
        if (!unzip.waitForFinished(120000) || unzip.exitCode() != 0)
            state.SkipWithError("unzip failed");
    }
}

// The median of three repetitions counts: opening writes thousands of
// files, and other work on the disk shows in single runs.
BENCHMARK(BM_OpenSavedPages)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);
BENCHMARK(BM_OpenMissingPages)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3);
BENCHMARK(BM_UnzipSavedPages)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        { { "BM_OpenSavedPages/10000/iterations:3/repeats:3",
              "BM_OpenSavedPages/1000/iterations:3/repeats:3" },
            { "BM_OpenMissingPages/10000/iterations:3/repeats:3",
                "BM_OpenMissingPages/1000/iterations:3/repeats:3" },
            { "BM_OpenSavedPages/10000/iterations:3/repeats:3",
                "BM_UnzipSavedPages/10000/iterations:3/repeats:3" } },
        2);
}

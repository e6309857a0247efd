// A lesson as teachers make them (bench/MixedLesson.h: 100 pages of text,
// tables, shapes and 200-point strokes, 20 camera photos, a gradebook),
// in the same run:
// - saved after every page changed (every page written again, packed, read
//   back and published), against `zip -q -r -6` of the same working folder
//   (goal: at most 2);
// - opened into a fresh document, against `unzip -q` of the same file and
//   pugixml parsing every page (goal: at most 5);
// - its first page (text, table, shapes, strokes and a photo) drawn at
//   1920 x 1080 from the open document, against QSvgRenderer drawing the
//   page's own saved SVG at the same size (goal: at most 2).
// The text objects lay out in a hidden edit control: a widget application.
// Each answer is checked: the saved lesson opens with every page and every
// object, pugixml reads every page, both drawings cover the page.

#include "CScrivletDocument.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "IAnnotation4Base.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "MixedLesson.h"
#include "RatioReporter.h"
#include "pagelistcontroller.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

COrvanFilePath MixedFile(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

COrvanDirectoryPath MixedFolder(const QString& path)
{
    return COrvanDirectoryPath(CAtlString(path.toUtf8().constData()));
}

// The objects of the first page: three texts, the table and the texts of
// its 16 cells, three shapes, the strokes and the photo.
constexpr size_t kFirstPageObjects = 3 + 1 + 16 + 3 + mixedlesson::kStrokesPerPage + 1;

size_t FirstPageObjects(const boost::shared_ptr<CScrivletDocument>& document)
{
    const boost::shared_ptr<IScrivPageModel> first = document->GetPageListModel()->GetPageModel(0u);
    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    if (first)
        first->GetAllAnnotations(objects);
    return objects.GetCount();
}

bool OpenedWhole(const boost::shared_ptr<CScrivletDocument>& document)
{
    return document && document->GetPageListModel()->GetNumberOfPages() == unsigned(mixedlesson::kPages)
        && FirstPageObjects(document) == kFirstPageObjects;
}

struct MixedSetup {
    QTemporaryDir folder;
    QString working;
    QString target;
    boost::shared_ptr<CScrivletDocument> document;
    unsigned colour = 0;

    MixedSetup()
    {
        const QString source = folder.path() + "/source.scrivlet";
        mixedlesson::WriteLesson(source, folder.path());
        working = folder.path() + "/work";
        QDir().mkpath(working);
        target = folder.path() + "/lesson.scrivlet";
        document = CreateScrivletDocument(MixedFolder(working), COrvanDirectoryPath(),
            CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        if (!document || document->OpenFile(MixedFile(source), nullptr, false) != S_OK
            || !OpenedWhole(document)) {
            std::fprintf(stderr, "the lesson did not open as made (%zu objects on its first page)\n",
                document ? FirstPageObjects(document) : size_t(0));
            std::exit(1);
        }
        // One save first: the pages in the product's own form, and the
        // files the reference packs.
        if (ChangeEveryPageAndSave() != S_OK) {
            std::fprintf(stderr, "the first save failed\n");
            std::exit(1);
        }
    }

    HRESULT ChangeEveryPageAndSave()
    {
        ++colour;
        for (unsigned i = 0; i < unsigned(mixedlesson::kPages); ++i) {
            const PAGE_ID page = document->GetPageListModel()->GetIDFromIndex(i);
            document->GetPageListController()->GetPageController(page)->SetBackgroundColor(
                0x00F0F0F0u - (colour & 0xFu));
        }
        return document->SaveToScrivletFile(MixedFile(target), nullptr, false, false, true);
    }

    boost::shared_ptr<CScrivletDocument> OpenSaved(const QString& into)
    {
        QDir(into).removeRecursively();
        QDir().mkpath(into);
        const boost::shared_ptr<CScrivletDocument> opened = CreateScrivletDocument(MixedFolder(into),
            COrvanDirectoryPath(), CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        return opened && opened->OpenFile(MixedFile(target), nullptr, false) == S_OK
            ? opened
            : boost::shared_ptr<CScrivletDocument>();
    }
};

MixedSetup& Setup()
{
    static std::unique_ptr<MixedSetup> setup(new MixedSetup);
    return *setup;
}

void BM_SaveMixedLesson(benchmark::State& state)
{
    MixedSetup& setup = Setup();
    for (auto _ : state) {
        if (setup.ChangeEveryPageAndSave() != S_OK)
            return state.SkipWithError("save failed");
    }
    // The saved lesson holds every page and object.
    if (!OpenedWhole(setup.OpenSaved(setup.folder.path() + "/check")))
        state.SkipWithError("the saved lesson does not open whole");
}

void BM_ZipWorkingFolder(benchmark::State& state)
{
    MixedSetup& setup = Setup();
    const QString archive = setup.folder.path() + "/reference.zip";
    for (auto _ : state) {
        QFile::remove(archive);
        QProcess zip;
        zip.setWorkingDirectory(setup.working);
        zip.start(QStringLiteral("zip"),
            { QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-6"), archive,
                QStringLiteral(".") });
        if (!zip.waitForFinished(120000) || zip.exitCode() != 0)
            return state.SkipWithError("zip failed");
    }
    QProcess test;
    test.start(QStringLiteral("unzip"), { QStringLiteral("-tq"), archive });
    if (!test.waitForFinished(120000) || test.exitCode() != 0)
        state.SkipWithError("the zip archive does not test whole");
}

void BM_OpenMixedLesson(benchmark::State& state)
{
    MixedSetup& setup = Setup();
    const QString into = setup.folder.path() + "/open";
    for (auto _ : state) {
        const boost::shared_ptr<CScrivletDocument> opened = setup.OpenSaved(into);
        state.PauseTiming();
        const bool whole = OpenedWhole(opened);
        state.ResumeTiming();
        if (!whole)
            return state.SkipWithError("the lesson did not open whole");
    }
}

// What opening must do at least: unpack, and parse every page into a tree.
void BM_UnzipAndPugixml(benchmark::State& state)
{
    MixedSetup& setup = Setup();
    const QString unpacked = setup.folder.path() + "/unzipped";
    long long elements = 0;
    for (auto _ : state) {
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QProcess unzip;
        unzip.start(
            QStringLiteral("unzip"), { QStringLiteral("-q"), setup.target, QStringLiteral("-d"), unpacked });
        if (!unzip.waitForFinished(120000) || unzip.exitCode() != 0)
            return state.SkipWithError("unzip failed");
        int pages = 0;
        elements = 0;
        QDirIterator it(unpacked, { QStringLiteral("page*.svg") }, QDir::Files);
        while (it.hasNext()) {
            pugi::xml_document page;
            if (!page.load_file(it.next().toUtf8().constData()))
                return state.SkipWithError("pugixml could not parse a page");
            elements += page.select_nodes("//*").size();
            ++pages;
        }
        if (pages != mixedlesson::kPages)
            return state.SkipWithError("not every page was there");
    }
    state.counters["elements"] = double(elements);
}

// The share of the picture's pixels that are not white.
double Covered(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    long covered = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            covered += (line[x] & 0xFFFFFFu) != 0xFFFFFFu;
    }
    return double(covered) / (double(rgb.width()) * rgb.height());
}

void CheckCovered(benchmark::State& state, const QImage& picture)
{
    const double covered = Covered(picture);
    state.counters["covered"] = covered;
    // Text, table, shapes, strokes and the photo cover well over a tenth.
    if (covered < 0.1)
        state.SkipWithError(("the drawing covers only " + std::to_string(covered) + " of the page").c_str());
}

void BM_DrawPage1920(benchmark::State& state)
{
    MixedSetup& setup = Setup();
    const boost::shared_ptr<IScrivPageModel> page = setup.document->GetPageListModel()->GetPageModel(0u);
    const auto bitmap = boost::make_shared<GXBitmap>(1920, 1080);
    for (auto _ : state) {
        const auto context = boost::make_shared<GXGraphicsContext>(boost::shared_ptr<GXImage>(bitmap));
        page->DrawPage(context, CRect(0, 0, 1920, 1080), nullptr);
    }
    const QPaintDevice* device = bitmap->GetRawDevice();
    if (!device || device->devType() != QInternal::Image)
        return state.SkipWithError("no picture");
    QImage white(1920, 1080, QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter(&white).drawImage(0, 0, *static_cast<const QImage*>(device));
    CheckCovered(state, white);
}

void BM_QSvgRendererPage1920(benchmark::State& state)
{
    MixedSetup& setup = Setup();
    const QString svg = setup.working + "/" + mixedlesson::PageName(0);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return state.SkipWithError("QSvgRenderer could not read the page");
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, 1920, 1080));
    }
    CheckCovered(state, picture);
}

// Saves sync and opens write files: other work on the disk shows in single
// runs, so the median of three repetitions counts.
BENCHMARK(BM_SaveMixedLesson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ZipWorkingFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_OpenMixedLesson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_UnzipAndPugixml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_DrawPage1920)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QSvgRendererPage1920)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QApplication>(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatios(
            { { "BM_SaveMixedLesson/iterations:3/repeats:3/real_time",
                  "BM_ZipWorkingFolder/iterations:3/repeats:3/real_time" },
                { "BM_OpenMixedLesson/iterations:3/repeats:3/real_time",
                    "BM_UnzipAndPugixml/iterations:3/repeats:3/real_time" },
                { "BM_DrawPage1920/repeats:5/real_time", "BM_QSvgRendererPage1920/repeats:5/real_time" } },
            2);
    });
}

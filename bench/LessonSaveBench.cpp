// Saving and opening two lessons as a teacher makes them: 50 pages of 200
// ink strokes each, and 20 pages of one 1 MB picture each. Every page is
// changed before each save, so every save writes every page again, packs,
// reads the container back and publishes it beside the target; against
// "zip -q -r -6" of the same working folder in the same run. Opening the
// saved container into a fresh document is measured against "unzip -q" of
// it followed by one QXmlStreamReader pass over every page. The ratios are
// printed at the end: save at most 2, open at most 5.

#include "CScrivletDocument.h"
#include "CZipHelper.h"
#include "IAnnotation4Base.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "RatioReporter.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "pagelistcontroller.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// Times saving and opening of generated lessons against the zip and unzip command line tools. The
// first benchmark to ask for a lesson kind builds its setup: page files are generated, zipped into
// a container, opened into a document and saved once. That save leaves both a filled working
// folder and a target file, so the benchmarks can run alone or in another order. They then share
// the setup: saving rewrites the folder and target, zip packs the folder, and the two opening
// benchmarks read the target into folders of their own. The main function pairs the results by
// their registered names.
enum LessonSaveKind { kInkLesson = 0, kPictureLesson = 1 };

// These give 50 x 200 x 40 = 400,000 points in the ink lesson. The labels printed in main repeat
// the 50, 200 and 20 as text, so change them together.
const int kInkPages = 50;
const int kInkStrokes = 200;
const int kInkPointsPerStroke = 40;
const int kPictures = 20;

COrvanFilePath LessonSaveFile(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toUtf8().constData()));
}

COrvanDirectoryPath LessonSaveFolder(const QString& path)
{
    return COrvanDirectoryPath(CAtlString(path.toUtf8().constData()));
}

// The path must contain a slash: the part before the last one is created as the folder. This is
// how the images folder comes to exist. A short write ends the program, as a lesson with a damaged
// page would give meaningless times.
void LessonSaveWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The pages of a lesson as a teacher's writing leaves them: strokes of
// forty points wandering over the page.
QByteArray LessonSaveInkPage(int page, std::mt19937& random)
{
    // The generator is passed by reference, so each page continues the sequence where the last one
    // stopped and the pages differ.
    std::uniform_real_distribution<float> step(-6.0f, 6.0f);
    // Both coordinates start between 20 and 580. The 39 steps between the first and last point can
    // move each by up to 234, so a stroke may leave the 800 x 600 page; nothing clamps it.
    std::uniform_real_distribution<float> start(20.0f, 580.0f);
    QByteArray svg
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg width=\"800\" height=\"600\" xml:id=\"page.INK"
        + QByteArray::number(page) + "\"><title>Ink " + QByteArray::number(page)
        + "</title><g class=\"foreground\">";
    for (int s = 0; s < kInkStrokes; ++s) {
        float x = start(random);
        float y = start(random);
        svg += "<polyline stroke=\"#0000FF\" stroke-width=\"3\" points=\"";
        for (int p = 0; p < kInkPointsPerStroke; ++p) {
            // One decimal and a space after each point, such as "20.0,35.5 ". QByteArray::number
            // ignores the locale, so the decimal sign cannot turn into a comma and be taken for
            // the separator.
            svg += QByteArray::number(x, 'f', 1) + ',' + QByteArray::number(y, 'f', 1) + ' ';
            x += step(random);
            y += step(random);
        }
        svg += "\"/>";
    }
    return svg + "</g></svg>";
}

// A picture of noise that no compression shrinks, about 1 MB as PNG.
QByteArray LessonSavePicture(int index)
{
    // 512 x 512 pixels of 4 bytes are 1,048,576 bytes. The alpha is random too, and the format is
    // not premultiplied, so the random colour bits need no conversion that would round them.
    QImage picture(512, 512, QImage::Format_ARGB32);
    // Seeds run from 1 for picture 0, so the pictures differ from one another but are the same in
    // every run.
    std::mt19937 random(unsigned(index) + 1);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = quint32(random());
    }
    QByteArray png;
    // The buffer writes into png and keeps a pointer to it, so png is declared first and outlives
    // it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// One lesson: its container as made, the document it was opened into and
// the file it saves to.
struct LessonSaveSetup {
    // Holds every path used below and is deleted with the setup. As the first member it is
    // destroyed last, after the document working inside it is released.
    QTemporaryDir folder;
    // The document's own folder, which zip packs as the reference.
    QString working;
    QString target;
    boost::shared_ptr<CScrivletDocument> document;
    unsigned pages = 0;
    // Counts the saves; its low four bits choose the background colour.
    unsigned colour = 0;

    explicit LessonSaveSetup(LessonSaveKind kind)
    {
        const QString content = folder.path() + "/content";
        QByteArray list;
        // The fixed seed makes the strokes repeat from run to run, so times stay comparable.
        std::mt19937 random(50200);
        pages = kind == kInkLesson ? unsigned(kInkPages) : unsigned(kPictures);
        for (unsigned i = 0; i < pages; ++i) {
            const QString name = QString("page%1.svg").arg(i);
            // The list order is the page order. The same list goes into the manifest twice, for
            // the group and for all pages.
            list += "<file href=\"" + name.toUtf8() + "\"/>";
            if (kind == kInkLesson) {
                LessonSaveWrite(content + '/' + name, LessonSaveInkPage(int(i), random));
                continue;
            }
            // This relative path serves both as the place of the file and as the link in the page,
            // so the two cannot drift apart.
            const QByteArray picture = QString("images/picture%1.png").arg(i).toUtf8();
            LessonSaveWrite(content + '/' + picture, LessonSavePicture(int(i)));
            LessonSaveWrite(content + '/' + name,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg width=\"800\" height=\"600\" "
                "xml:id=\"page.PIC"
                    + QByteArray::number(i)
                    + "\"><g class=\"foreground\"><image x=\"10\" y=\"10\" width=\"512\" "
                      "height=\"512\" xlink:href=\""
                    + picture + "\"/></g></svg>");
        }
        // The item's identifierref and the first resource's identifier must both be g0, which ties
        // the group to its pages.
        LessonSaveWrite(content + "/imsmanifest.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest "
            "identifier=\"m\"><organizations><organization "
            "id=\"pagegroups\"><item identifierref=\"g0\"><title>Group1</title></item></organization>"
            "</organizations><resources><resource identifier=\"g0\">"
                + list + "</resource><resource identifier=\"pages\">" + list
                + "</resource></resources></manifest>");
        LessonSaveWrite(content + "/metadata.rdf",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"></rdf:RDF>");
        const QString source = folder.path() + "/source.scrivlet";
        CZipHelper::ZipFolderToFile(LessonSaveFolder(content), LessonSaveFile(source));
        // With the loose files gone, the document can take its pages from the container alone.
        QDir(content).removeRecursively();

        working = folder.path() + "/work";
        QDir().mkpath(working);
        target = folder.path() + "/lesson.scrivlet";
        document = CreateScrivletDocument(LessonSaveFolder(working), COrvanDirectoryPath(),
            CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        // The order matters: the document is tested for null before use, and pages and objects are
        // counted after opening.
        if (!document || document->OpenFile(LessonSaveFile(source), nullptr, false) != S_OK
            || document->GetPageListModel()->GetNumberOfPages() != pages || !HoldsItsObjects(kind)) {
            std::fprintf(stderr, "the lesson did not open as made\n");
            std::exit(1);
        }
        // One save first, so the reference packs the same files.
        if (ChangeEveryPageAndSave() != S_OK) {
            std::fprintf(stderr, "the first save failed\n");
            std::exit(1);
        }
    }

    // Looks at the first page alone: 200 objects for ink, one for a picture. A missing page leaves
    // the array empty and so fails the check.
    bool HoldsItsObjects(LessonSaveKind kind)
    {
        const boost::shared_ptr<IScrivPageModel> first = document->GetPageListModel()->GetPageModel(0u);
        CAtlArray<CComPtr<IAnnotation4Base>> objects;
        if (first)
            first->GetAllAnnotations(objects);
        return objects.GetCount() == (kind == kInkLesson ? size_t(kInkStrokes) : 1u);
    }

    HRESULT ChangeEveryPageAndSave()
    {
        // Consecutive saves get different colours, so no page is handed the colour it already has:
        // save 1 gives 0xF0F0EF, save 15 gives 0xF0F0E1 and save 16 returns to 0xF0F0F0.
        ++colour;
        for (unsigned i = 0; i < pages; ++i) {
            const PAGE_ID page = document->GetPageListModel()->GetIDFromIndex(i);
            document->GetPageListController()->GetPageController(page)->SetBackgroundColor(
                0x00F0F0F0u - (colour & 0xFu));
        }
        return document->SaveToScrivletFile(LessonSaveFile(target), nullptr, false, false, true);
    }
};

LessonSaveSetup& LessonSaveShared(LessonSaveKind kind)
{
    static std::map<int, std::unique_ptr<LessonSaveSetup>> setups;
    // A reference into the map, so the reset below fills the stored entry. A kind that is filtered
    // out is never built.
    std::unique_ptr<LessonSaveSetup>& setup = setups[kind];
    if (!setup) {
        // Registration comes before the setup, whose constructor opens the lesson and counts its
        // ink or picture objects. It runs once per kind built.
        RegisterInkAnnotations();
        RegisterMediaAnnotations();
        setup.reset(new LessonSaveSetup(kind));
    }
    return *setup;
}

void BM_SaveToScrivletFile(benchmark::State& state)
{
    // Fetched before the loop, so building the lesson is not timed. Changing the page colours is
    // part of the timed work.
    LessonSaveSetup& setup = LessonSaveShared(LessonSaveKind(state.range(0)));
    for (auto _ : state) {
        if (setup.ChangeEveryPageAndSave() != S_OK)
            state.SkipWithError("save failed");
    }
}

void BM_ZipCommand(benchmark::State& state)
{
    LessonSaveSetup& setup = LessonSaveShared(LessonSaveKind(state.range(0)));
    const QString archive = setup.folder.path() + "/reference.zip";
    for (auto _ : state) {
        // zip updates an archive that already exists, so without this later rounds would do
        // different work from the first.
        QFile::remove(archive);
        QProcess zip;
        // Packing "." from here gives relative entry names. The archive lies outside this folder,
        // so it cannot pack itself.
        zip.setWorkingDirectory(setup.working);
        zip.start(QStringLiteral("zip"),
            { QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-6"), archive,
                QStringLiteral(".") });
        if (!zip.waitForFinished(120000) || zip.exitCode() != 0)
            state.SkipWithError("zip failed");
    }
}

void BM_OpenFile(benchmark::State& state)
{
    LessonSaveSetup& setup = LessonSaveShared(LessonSaveKind(state.range(0)));
    const QString working = setup.folder.path() + "/open";
    for (auto _ : state) {
        // Clearing the last round's files is timed here and in the unzip reference alike, so it
        // weighs on both sides.
        QDir(working).removeRecursively();
        QDir().mkpath(working);
        const boost::shared_ptr<CScrivletDocument> document
            = CreateScrivletDocument(LessonSaveFolder(working), COrvanDirectoryPath(),
                CAtlString(L"Untitled"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        if (document->OpenFile(LessonSaveFile(setup.target), nullptr, false) != S_OK
            || document->GetPageListModel()->GetNumberOfPages() != setup.pages)
            state.SkipWithError("open failed");
    }
}

// What opening must do at least: unpack, and read every page's XML once.
void BM_UnzipAndReadPages(benchmark::State& state)
{
    LessonSaveSetup& setup = LessonSaveShared(LessonSaveKind(state.range(0)));
    const QString unpacked = setup.folder.path() + "/unzipped";
    for (auto _ : state) {
        // unzip asks before overwriting files, and nobody would answer it here.
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QProcess unzip;
        unzip.start(
            QStringLiteral("unzip"), { QStringLiteral("-q"), setup.target, QStringLiteral("-d"), unpacked });
        if (!unzip.waitForFinished(120000) || unzip.exitCode() != 0)
            state.SkipWithError("unzip failed");
        unsigned pages = 0;
        long long tokens = 0;
        QDirIterator it(unpacked, { QStringLiteral("page*.svg") }, QDir::Files);
        while (it.hasNext()) {
            QFile page(it.next());
            page.open(QIODevice::ReadOnly);
            QXmlStreamReader reader(&page);
            // The loop also ends at malformed XML; such a page is then left out of the count and
            // the comparison below fails.
            while (!reader.atEnd()) {
                reader.readNext();
                // Reading the attributes is part of the work: a start tag with three attributes
                // adds 4, its end tag 1.
                tokens += reader.attributes().size() + 1;
            }
            pages += reader.hasError() ? 0 : 1;
        }
        benchmark::DoNotOptimize(tokens);
        if (pages != setup.pages)
            state.SkipWithError("pages did not read");
    }
}

// The argument, iteration and repetition counts become part of each benchmark's name, and main
// looks results up by those names, so a change here must be made there too.
void LessonSaveKinds(benchmark::internal::Benchmark* bench)
{
    // The median of three repetitions counts: saves sync and open
    // writes files, and other work on the disk shows in single runs.
    bench->Arg(kInkLesson)->Arg(kPictureLesson)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
}

BENCHMARK(BM_SaveToScrivletFile)->Apply(LessonSaveKinds);
BENCHMARK(BM_ZipCommand)->Apply(LessonSaveKinds);
BENCHMARK(BM_OpenFile)->Apply(LessonSaveKinds);
BENCHMARK(BM_UnzipAndReadPages)->Apply(LessonSaveKinds);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv, [](const RatioReporter& reporter) {
        const struct {
            const char* label;
            const char* ours;
            const char* reference;
        } pairs[] = {
            { "save 50 x 200 strokes", "BM_SaveToScrivletFile/0/iterations:5/repeats:3",
                "BM_ZipCommand/0/iterations:5/repeats:3" },
            { "save 20 pictures", "BM_SaveToScrivletFile/1/iterations:5/repeats:3",
                "BM_ZipCommand/1/iterations:5/repeats:3" },
            { "open 50 x 200 strokes", "BM_OpenFile/0/iterations:5/repeats:3",
                "BM_UnzipAndReadPages/0/iterations:5/repeats:3" },
            { "open 20 pictures", "BM_OpenFile/1/iterations:5/repeats:3",
                "BM_UnzipAndReadPages/1/iterations:5/repeats:3" },
        };
        for (const auto& pair : pairs) {
            // A pair without a ratio prints nothing, and the others still appear.
            if (const auto ratio = reporter.Ratio(pair.ours, pair.reference))
                std::printf("%s: time ratio %.2f\n", pair.label, *ratio);
        }
    });
}

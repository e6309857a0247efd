// Classifying 1,000 ".galleryitem" packages: GetGalleryItemType's raw scan
// of each "metadata.xml" against parsing that entry with TinyXML and reading
// its "lom:format", in the same run. Both read the entry the same way, so
// the difference is the scan against the parse. The ratio is printed at the
// end.

#include "CGalleryItemFileHelper.h"
#include "COrvanDirectoryPath.h"
#include "CTiXmlParseGuard.h"
#include "CZipHelper.h"
#include "PathNameFunctions.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tinyxml.h>
#include <vector>

namespace {

// A shared fixture writes the packages to a temporary folder once, and two benchmarks then walk
// the same list of paths. One asks the helper for each package's type; the other unzips the
// metadata into memory, builds a document and walks down to the format element. Each adds its
// results into a sum, so the work cannot be optimised away. The main function checks that the full
// set of packages was made and looks up both timings by benchmark name for the ratio.
constexpr int kPackages = 1000;

// Each entry starts with a semicolon because metadata() appends it straight to the base media
// type. With ten entries, 1,000 packages use each one 100 times.
const char* const kFormats[] = {
    ";x-original-type=image/xml+svg",
    ";x-original-type=image/png",
    ";x-original-type=image/xml+svg;x-orvanco-scrivlet-page=template",
    ";x-original-type=image/jpeg;x-orvanco-scrivlet-page=background",
    ";x-original-type=audio/mp3;x-orvanco-scrivlet-sound=yes",
    ";x-original-type=image/xml+svg;x-orvanco-scrivlet-text=yes",
    ";x-original-type=image/xml+svg;x-orvanco-scrivlet-table=yes",
    ";x-original-type=application/x-shockwave-flash;x-orvanco-scrivlet-link=web",
    ";x-original-type=model/xml+collada;x-original-type=3DObject",
    ";x-original-type=image/xml+svg;x-orvanco-scrivlet-page=theme",
};

// LOM metadata as the package writer lays it out (about 2 KiB).
QByteArray metadata(int index)
{
    // The array length is computed, so entries can be added without touching this line. Package 13
    // takes entry 13 % 10 = 3, the JPEG background.
    const QByteArray format = QByteArray("application/x-orvanco-galleryitem")
        + kFormats[index % (sizeof(kFormats) / sizeof(kFormats[0]))];
    QByteArray keywords;
    // Gives one to six keywords, so the length of the text before the format varies between
    // packages: package 13 gets 1 + 13 % 6 = 2.
    for (int k = 0; k < 1 + index % 6; ++k)
        keywords += "    <lom:keyword><lom:string language=\"en\">keyword " + QByteArray::number(k)
            + "</lom:string></lom:keyword>\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\" "
           "xmlns:orvangallery=\"http://example.com/2006-01/gallery\">\n"
           "  <lom:metaMetadata>\n"
           "    "
           "<lom:identifier><lom:catalog>URI</lom:catalog><lom:entry>http://example.org/metadata/MDO_01</"
           "lom:entry></lom:identifier>\n"
           "    <lom:metadataSchema>LOMv1.0</lom:metadataSchema>\n"
           "    <lom:metadataSchema>SCORM_CAM_v1.3</lom:metadataSchema>\n"
           "  </lom:metaMetadata>\n"
           "  <lom:general>\n"
           "    "
           "<lom:identifier><lom:category>URI</lom:category><lom:entry>http://placeholder.invalid/"
           "randomid?id=6F9619FF-8B86-D011-B42D-00C04FC964FF</lom:entry></lom:identifier>\n"
           "    <lom:title><lom:string language=\"en\">Gallery item "
        + QByteArray::number(index)
        + "</lom:string></lom:title>\n"
          "    <lom:description><lom:string language=\"en\">A picture of the water cycle with "
          "labels</lom:string></lom:description>\n"
        + keywords
        + "  </lom:general>\n"
          "  <lom:technical>\n"
          "    <lom:format>"
        + format
        + "</lom:format>\n"
          "    <lom:requirement><lom:orComposite>\n"
          "      <lom:type><lom:source>LOMv1.0</lom:source><lom:value>browser</lom:value></lom:type>\n"
          "      "
          "<lom:name><lom:source>LOMv1.0</lom:source><lom:value>x-orvanco-scrivlet</lom:value></lom:name>\n"
          "      <lom:minimumVersion>ms-windows:9.5;macos:9.5;unix:9.5</lom:minimumVersion>\n"
          "    </lom:orComposite></lom:requirement>\n"
          "  </lom:technical>\n"
          "  <lom:rights>\n"
          "    <lom:cost><lom:source>LOMv1.0</lom:source><lom:value>no</lom:value></lom:cost>\n"
          "    "
          "<lom:copyrightAndOtherRestrictions><lom:source>LOMv1.0</lom:source><lom:value>yes</lom:value></"
          "lom:copyrightAndOtherRestrictions>\n"
          "    <lom:description><lom:string language=\"en\">\xEF\xBB\xBF</lom:string></lom:description>\n"
          "  </lom:rights>\n"
          "  <lom:lifeCycle>\n"
          "    <orvangallery:creationdatetime>2011-5-04T10:22:31</orvangallery:creationdatetime>\n"
          "    <lom:version><lom:string language=\"en\">2011-5-04T10:22:31</lom:string></lom:version>\n"
          "    <lom:status><lom:source>LOMv1.0</lom:source><lom:value>final</lom:value></lom:status>\n"
          "  </lom:lifeCycle>\n"
          "</lom:lom>\n";
}

// True only if the file opened and write() accepted every byte; an error gives -1, which never
// equals the size. Opening with WriteOnly truncates, so a shorter text leaves no tail of the
// previous one.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The packages are held as paths only. The files live in the temporary folder, which QTemporaryDir
// removes on destruction, so the paths are of use only while the fixture exists.
struct Fixture {
    QTemporaryDir dir;
    std::vector<COrvanFilePath> packages;

    Fixture()
    {
        // Each package also holds its page, a preview and a picture, so the
        // metadata is one entry among several.
        const QString source = dir.filePath("src");
        QDir().mkpath(source + "/images");
        QByteArray picture(6000, '\0');
        // Fills the picture with a fixed pattern, so every run zips the same bytes. For i = 1,
        // 7919 >> 3 is 989, whose low byte is 221. The largest product, 5999 * 7919, still fits in
        // an int.
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 7919) >> 3);
        writeFile(source + "/preview.png", picture.left(2500));
        writeFile(source + "/images/picture.png", picture);
        for (int i = 0; i < kPackages; ++i) {
            // The one source folder is reused: only the metadata and the page are rewritten for
            // each package, while the preview and picture stay as they are.
            writeFile(source + "/metadata.xml", metadata(i));
            writeFile(source + "/page0.svg",
                "<svg width=\"120\" height=\"80\"><image href=\"images/picture.png\" id=\""
                    + QByteArray::number(i) + "\"/></svg>");
            const COrvanFilePath package(CAtlString(dir.filePath(QString("item%1.galleryitem").arg(i))));
            // A package that fails to zip is left out, so the list comes up short and the count
            // check in main() sees it.
            if (CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(source)), package))
                packages.push_back(package);
        }
    }
};

Fixture& fixture()
{
    // Built on the first call and shared afterwards. Both benchmarks call fixture() before their
    // timing loop, so building the packages is never timed.
    static Fixture instance;
    return instance;
}

void BM_GetGalleryItemType(benchmark::State& state)
{
    const Fixture& f = fixture();
    // One iteration classifies the whole set, so the reported time is for all packages, not for
    // one.
    for (auto _ : state) {
        unsigned sum = 0;
        for (const COrvanFilePath& package : f.packages)
            sum += CGalleryItemFileHelper::GetGalleryItemType(package);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.packages.size()));
}
// UseRealTime adds "/real_time" to the reported name, and main() looks the result up under that
// full name.
BENCHMARK(BM_GetGalleryItemType)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same entry parsed with TinyXML, "lom:format" read.
CAtlString formatByTinyXml(const COrvanFilePath& package)
{
    void* block = nullptr;
    unsigned long size = 0;
    // The unpacked size is capped by the helper's own limit. A failed read gives an empty string,
    // which adds 0 to the caller's sum.
    if (!CZipHelper::UnzipToMemory(
            package, L"metadata.xml", &block, &size, CGalleryItemFileHelper::MaxMetadataSize))
        return CAtlString();
    // Copies the block by its given size into a string that ends in a null, as Parse() needs, so
    // the block can be freed before parsing.
    CAtlStringA text(static_cast<const char*>(block), int(size));
    std::free(block);
    TiXmlDocument document;
    {
        // The inner braces end the guard's life right after the parse, before the tree is read.
        CTiXmlParseGuard guard(false);
        document.Parse(text.GetString(), nullptr, TIXML_ENCODING_UTF8);
    }
    // Stays null if the document has no root or either element is missing. TinyXML does not
    // resolve namespaces, so the names are matched with their "lom:" prefix as written.
    const TiXmlElement* format = nullptr;
    if (const TiXmlElement* root = document.RootElement())
        if (const TiXmlElement* technical = root->FirstChildElement("lom:technical"))
            format = technical->FirstChildElement("lom:format");
    // GetText() is null for an element without leading text, so it is tested before the
    // conversion.
    return format && format->GetText() ? MakeWideStringFromUTF8String(CAtlStringA(format->GetText()))
                                       : CAtlString();
}

void BM_TinyXmlFormat(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        int sum = 0;
        // Adding the lengths makes use of each string; package 0 adds 63 characters.
        for (const COrvanFilePath& package : f.packages)
            sum += formatByTinyXml(package).GetLength();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.packages.size()));
}
BENCHMARK(BM_TinyXmlFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QCoreApplication>(
        argc, argv,
        [](const RatioReporter& reporter) {
            // Nothing is printed unless a ratio is available. By its label, a value below 1 means
            // the raw scan took less time than the parse.
            if (const auto ratio
                = reporter.Ratio("BM_GetGalleryItemType/real_time", "BM_TinyXmlFormat/real_time"))
                std::printf("GetGalleryItemType / TinyXML lom:format time ratio: %.2f\n", *ratio);
        },
        [] {
            // Demands the full count, since both benchmarks loop over whatever the list holds and
            // a short list would time a smaller set.
            if (fixture().packages.size() == size_t(kPackages))
                return true;
            std::fprintf(stderr, "could not make the packages\n");
            return false;
        });
}

// The bundled example source (examples/gallery-set/source) read back through
// the engine, the manifest reader, the item package reader and the language
// overlays, and checked against a fresh run of the script that makes it.

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryI18N.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryInstallationItemFile.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "TransferHelpers.h"

#include <QDirIterator>
#include <QProcess>
#include <map>
#include <vector>

namespace {

// The examples folder is a string literal supplied by the build and joined to the rest at compile
// time.
const QString Source = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/source");
const QString Script = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/make_source.py");

// The GUIDs name the categories in the engine, while the Ids below are the identifiers of the
// manifests those categories deliver. A change in the example source has to be repeated here.
const wchar_t MapsGuid[] = L"4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845";
const wchar_t ShapesGuid[] = L"c2a91f36-5e04-4d7b-b8f3-61d0a4e7c259";
const wchar_t MapsId[] = L"http://orvan.example/galleries/mosaiq-example/maps";
const wchar_t ShapesId[] = L"http://orvan.example/galleries/mosaiq-example/shapes";
const wchar_t Pack[] = L"mosaiq-example-de.zip";

// A null pointer becomes an empty QString, so a missing string shows up as a failed comparison
// instead of a crash.
QString str(const wchar_t* s)
{
    return s ? QString::fromWCharArray(s) : QString();
}

QString str(const CAtlString& s)
{
    return str(s.GetString());
}

CAtlString wide(const QString& s)
{
    return CAtlString(s.toStdWString().c_str());
}

// The text of exactly this language, or "<none>".
QString exactly(const CGalleryLanguageStringCollection* strings, const wchar_t* language)
{
    // An index at or past the count means not found. A null collection is given the largest index
    // for the same reason, and the next line tests the pointer again before using it.
    const unsigned long i = strings ? strings->IndexOf(language, eGalleryLanguageMatchExact) : ~0ul;
    return strings && i < strings->GetCount() ? str(strings->GetStringAt(i)) : QStringLiteral("<none>");
}

// Keywords can have several strings in one language, which the single lookup in exactly would not
// show.
QStringList allOf(const CGalleryLanguageStringCollection* strings, const wchar_t* language)
{
    CAtlArray<CAtlString> values;
    strings->GetAllStringsForLanguage(language, values);
    QStringList out;
    for (size_t i = 0; i < values.GetCount(); ++i)
        out << str(values[i].GetString());
    return out;
}

// Folder paths ("Shapes/Polygons") and items of a manifest, depth first.
struct Walk {
    // folders and folderNodes grow together, so the same index gives a folder's path and its node.
    // The pointers belong to the manifest, so a Walk must not be used after the manifest is gone.
    QStringList folders;
    std::vector<const CGalleryFile*> items;
    std::vector<const CGalleryActivity*> folderNodes;

    explicit Walk(const CGalleryManifest* manifest)
    {
        // The top folders of each organization start with an empty parent path, so their paths
        // have no leading slash.
        for (unsigned long o = 0; o < manifest->GetOrganizations()->GetCount(); ++o) {
            const CGalleryActivityCollection* top = manifest->GetOrganizations()->GetAt(o)->GetActivities();
            for (unsigned long f = 0; f < top->GetCount(); ++f)
                folder(top->GetAt(f), QString());
        }
    }
    void folder(const CGalleryActivity* node, const QString& parent)
    {
        const QString path
            = (parent.isEmpty() ? QString() : parent + '/') + exactly(node->GetMetadata()->GetTitle(), L"en");
        folders << path;
        folderNodes.push_back(node);
        for (unsigned long i = 0; i < node->GetActivities()->GetCount(); ++i)
            folder(node->GetActivities()->GetAt(i), path);
        for (unsigned long i = 0; i < node->GetFiles()->GetCount(); ++i)
            items.push_back(node->GetFiles()->GetAt(i));
    }
};

// Lets a unique_ptr release a manifest in the two steps it needs, Dispose and then DeleteInstance.
// DeleteInstance takes the address of a pointer, for which the by-value parameter serves.
struct ManifestDeleter {
    void operator()(CGalleryManifest* p) const
    {
        p->Dispose();
        CGalleryManifest::DeleteInstance(&p);
    }
};
using ManifestPtr = std::unique_ptr<CGalleryManifest, ManifestDeleter>;

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed Open is
// therefore reported but the manifest is still returned, and the caller goes on with it.
ManifestPtr openManifest(const QString& path)
{
    CGalleryManifest* manifest = nullptr;
    EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
    // Ownership is taken before Open, so the manifest is released whatever Open returns.
    ManifestPtr owned(manifest);
    EXPECT_EQ(manifest->Open(wide(path).GetString(), nullptr, false), S_OK) << path.toStdString();
    return owned;
}

class ExampleSource : public ::testing::Test {
protected:
    // The engine reads the bundled source against an empty destination, so no category counts as
    // installed at the start of a test.
    void SetUp() override
    {
        ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        destination = freshDir("example/destination");
        QDir().mkpath(destination + "/Uninstall");
        ASSERT_EQ(engine->Open(COrvanDirectoryPath(wide(destination)), wide(Source), false), S_OK);
    }
    void TearDown() override
    {
        CGalleryInstallation::DeleteInstance(&engine);
        // The target languages are static and outlive the engine; without the empty list, German
        // would stay selected for later tests.
        CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>());
    }

    CGalleryInstallation* engine = nullptr;
    QString destination;
};

} // namespace

TEST_F(ExampleSource, CategoriesFilesAndPacks)
{
    // An ASSERT, because the lines below index into the categories; the same goes for the
    // removals.
    ASSERT_EQ(engine->GetCount(), 2u);
    EXPECT_EQ(str(engine->GetAt(0)->GetIdentifier()), str(MapsGuid));
    ASSERT_EQ(engine->GetRemovals().GetCount(), 1u);
    EXPECT_EQ(str(engine->GetRemovals()[0]), "http://orvan.example/galleries/mosaiq-example/retired");

    struct Expected {
        const wchar_t* guid;
        const char* en;
        const char* de;
        const char* file;
        const wchar_t* manifestId;
    } cases[] = {
        { MapsGuid, "Maps", "Karten", "maps.gallery", MapsId },
        { ShapesGuid, "Shapes", "Formen", "shapes.gallery", ShapesId },
    };
    // Handed over as the target language list further down, before the language packs are asked
    // for.
    CAtlArray<CAtlString> german;
    german.Add(L"de");
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.file);
        CGalleryInstallationItem* category = engine->GetByIdentifier(c.guid);
        // Stops here when the category is missing, since the checks below go through the pointer.
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(str(category->GetTitle(L"en")), c.en);
        EXPECT_EQ(str(category->GetTitle(L"de")), c.de);
        EXPECT_EQ(str(category->GetUpdateVersion()), "1");
        EXPECT_EQ(category->GetItemCount(), 3u);
        // Nothing has been installed into the fresh destination, so the category is new and its
        // version 1 counts as an available update.
        EXPECT_FALSE(category->GetIsInstalled());
        EXPECT_TRUE(category->GetIsUpdateAvailable());
        ASSERT_EQ(category->GetFileCount(), 1u);
        const CGalleryInstallationItemFile* file = category->GetFile(0);
        EXPECT_EQ(str(file->GetFileName()), c.file);
        EXPECT_EQ(str(file->GetIdentifier()), str(c.manifestId));
        // The file is where the engine will take it from, a file a web
        // server can serve; its download size is the archive's.
        EXPECT_TRUE(QFileInfo(Source + '/' + c.file).isFile());
        // QFileInfo gives a signed size; the cast avoids comparing signed with unsigned.
        EXPECT_EQ(
            category->GetDownloadSize(), static_cast<uint64_t>(QFileInfo(Source + '/' + c.file).size()));

        CAtlArray<CAtlString> languages;
        category->GetLanguageList(languages, false);
        // German is listed alone: English titles are present too, but English is not reported as a
        // language of its own here.
        ASSERT_EQ(languages.GetCount(), 1u);
        EXPECT_EQ(str(languages[0]), "de");
        CGalleryInstallationItem::SetTargetLanguageList(german);
        CAtlArray<const wchar_t*> packs;
        category->GetLanguagePacks(packs, false);
        ASSERT_EQ(packs.GetCount(), 1u);
        // Both categories name the same zip, so one pack carries the German text for both
        // collections.
        EXPECT_EQ(str(packs[0]), str(Pack));
        EXPECT_TRUE(QFile::exists(Source + '/' + str(Pack)));
    }
}

TEST_F(ExampleSource, CollectionsOpenWithTheirItems)
{
    // Folders are compared in walking order. Items sit in a map, so their order in the manifest
    // does not matter.
    struct Expected {
        const wchar_t* guid;
        QStringList folders;
        std::map<QString, QString> items; // identifier tail -> English title
    } cases[] = {
        { MapsGuid, { "Maps" },
            { { "compass-rose", "Compass rose" }, { "grid", "Map grid" }, { "scale-bar", "Scale bar" } } },
        { ShapesGuid, { "Shapes", "Shapes/Polygons" },
            { { "circle", "Circle" }, { "triangle", "Triangle" }, { "star", "Star" } } },
    };
    for (const Expected& c : cases) {
        // The manifest is found by way of the engine, so this also checks that the file name in
        // the categories file leads to a real archive.
        const CGalleryInstallationItemFile* file = engine->GetByIdentifier(c.guid)->GetFile(0);
        SCOPED_TRACE(str(file->GetFileName()).toStdString());
        ManifestPtr manifest = openManifest(Source + '/' + str(file->GetFileName()));
        // The identifier the categories file promises is the manifest's own.
        EXPECT_EQ(str(manifest->GetMetadata()->GetIdentifier()), str(file->GetIdentifier()));
        EXPECT_EQ(str(manifest->GetMetadata()->GetVersion()), str(file->GetUpdateVersion()));
        EXPECT_EQ(exactly(manifest->GetStringVersions(), L"en"), "1");

        const Walk walk(manifest.get());
        EXPECT_EQ(walk.folders, c.folders);
        std::map<QString, QString> items;
        for (const CGalleryFile* item : walk.items) {
            const QString id = str(item->GetIdentifier());
            // The part after the last slash, so an identifier ending in "/grid" gives "grid", the
            // key used in the table above.
            const QString tail = id.section('/', -1);
            items[tail] = exactly(item->GetMetadata()->GetTitle(), L"en");
            EXPECT_FALSE(allOf(item->GetMetadata()->GetKeywords(), L"en").isEmpty()) << tail.toStdString();
            // Each item is a readable package of the format the manifest gives.
            const COrvanFilePath package = item->GetHrefFilePath();
            EXPECT_TRUE(str(item->GetHref()).endsWith(".galleryitem"));
            EXPECT_TRUE(package.FileExists()) << tail.toStdString();
            // The type is worked out twice, from the package on disk and from the format text in
            // the manifest, and both must say image.
            EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(package), eGalleryItemTypeImage);
            EXPECT_EQ(CGalleryItemFileHelper::GetGalleryItemType(item->GetMetadata()->GetFormat()),
                eGalleryItemTypeImage);
            // Metadata read from the package itself, to be compared with what the manifest says
            // about the same item. It is released by hand in the same two steps as a manifest.
            CGalleryMetadata* own = nullptr;
            ASSERT_EQ(CGalleryMetadata::CreateInstance(&own), S_OK);
            EXPECT_EQ(own->Load(package), S_OK);
            EXPECT_EQ(str(own->GetIdentifier()), id);
            EXPECT_EQ(str(own->GetFormat()), str(item->GetMetadata()->GetFormat()));
            own->Dispose();
            CGalleryMetadata::DeleteInstance(&own);
        }
        EXPECT_EQ(items, c.items);
        // Two items with the same tail would fall together in the map, so the count is taken from
        // the plain list and compared with the number the categories file gives.
        EXPECT_EQ(static_cast<uint64_t>(walk.items.size()), engine->GetByIdentifier(c.guid)->GetItemCount());
    }
}

TEST_F(ExampleSource, GermanPackCoversEveryFolderAndItem)
{
    CGalleryI18N overlay;
    // Read straight from the zip; the pack is not unpacked or installed first.
    ASSERT_EQ(overlay.Read(COrvanFilePath(wide(Source + '/' + str(Pack)))), S_OK);
    EXPECT_EQ(str(overlay.GetLanguage()), "de");
    ASSERT_EQ(overlay.GetManifests().GetCount(), 2u);

    // Keyed by English title. The lookup uses at(), which throws for a title not listed, so a new
    // folder or item in the example needs an entry here as well.
    const std::map<QString, QString> german = { { "Maps", "Karten" }, { "Shapes", "Formen" },
        { "Polygons", "Vielecke" }, { "Compass rose", "Windrose" }, { "Map grid", "Kartengitter" },
        { "Scale bar", "Maßstabsleiste" }, { "Circle", "Kreis" }, { "Triangle", "Dreieck" },
        { "Star", "Stern" } };
    for (const wchar_t* guid : { MapsGuid, ShapesGuid }) {
        const QString name = str(engine->GetByIdentifier(guid)->GetFile(0)->GetFileName());
        SCOPED_TRACE(name.toStdString());
        ManifestPtr manifest = openManifest(Source + '/' + name);
        // Shows that the collection has no German strings of its own, so those found after Update
        // must come from the overlay.
        EXPECT_EQ(exactly(manifest->GetStringVersions(), L"de"), "<none>");
        EXPECT_EQ(overlay.Update(manifest.get()), S_OK);
        EXPECT_EQ(exactly(manifest->GetStringVersions(), L"de"), "1");

        // Walked after Update, so the nodes are looked at with the German text merged in. English
        // must still be there too, as it is the key for the lookup.
        const Walk walk(manifest.get());
        for (const CGalleryActivity* folder : walk.folderNodes) {
            const QString en = exactly(folder->GetMetadata()->GetTitle(), L"en");
            EXPECT_EQ(exactly(folder->GetMetadata()->GetTitle(), L"de"), german.at(en));
        }
        for (const CGalleryFile* item : walk.items) {
            const QString en = exactly(item->GetMetadata()->GetTitle(), L"en");
            EXPECT_EQ(exactly(item->GetMetadata()->GetTitle(), L"de"), german.at(en));
            // German keywords as many as English ones, English kept.
            EXPECT_EQ(allOf(item->GetMetadata()->GetKeywords(), L"de").size(),
                allOf(item->GetMetadata()->GetKeywords(), L"en").size());
        }
    }
}

// The committed source is what the script makes, and stays small.
TEST(ExampleSourceScript, CommittedBytesMatchAFreshRun)
{
    const QString fresh = freshDir("example/fresh");
    QProcess python;
    // The script takes its output folder as an argument, so this run leaves the committed source
    // untouched.
    python.start("python3", { Script, fresh });
    // Gives the script 60 seconds. The wait also fails when python3 cannot be started at all.
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    QStringList committed;
    qint64 total = 0;
    QDirIterator it(Source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Cuts off the source folder and the slash after it, leaving a relative path that can be
        // compared with the fresh run's.
        committed << path.mid(Source.size() + 1);
        total += QFileInfo(path).size();
    }
    QStringList made;
    QDirIterator again(fresh, QDir::Files, QDirIterator::Subdirectories);
    while (again.hasNext())
        made << again.next().mid(fresh.size() + 1);
    // A directory iterator promises no order, so both lists are sorted before they are compared.
    committed.sort();
    made.sort();
    // The names are compared first: the loop below goes through the committed files and would not
    // notice an extra one in the fresh run.
    EXPECT_EQ(committed, made);
    for (const QString& name : committed)
        EXPECT_EQ(readAll(Source + '/' + name), readAll(fresh + '/' + name)) << name.toStdString();
    // The limit is 307200 bytes for the files together, not for each one.
    EXPECT_LT(total, 300 * 1024);
}

// The bundled example source installed, left alone and uninstalled through
// the engine: from its folder, and from the loopback server.

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryI18N.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "HttpTestServer.h"
#include "RunSources.h"
#include "TestEnvironment.h"

#include <map>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;
using namespace runsrc;

namespace {

// The macro has to expand to a string literal, since it is joined to the folder name at compile
// time.
const QString Source = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/source");
// The GUIDs pick categories out of the engine with GetByIdentifier, while the two URL-like ids
// below name collections and lead to their uninstall copies.
const wchar_t MapsGuid[] = L"4b8e2d70-93c1-4f5a-a6d2-0e7c3f19b845";
const wchar_t ShapesGuid[] = L"c2a91f36-5e04-4d7b-b8f3-61d0a4e7c259";
const wchar_t MapsId[] = L"http://orvan.example/galleries/mosaiq-example/maps";
const wchar_t ShapesId[] = L"http://orvan.example/galleries/mosaiq-example/shapes";

// A null pointer becomes a null QString, which compares equal to an empty one, so getter results
// can be passed in unchecked.
QString str(const wchar_t* s)
{
    return s ? QString::fromWCharArray(s) : QString();
}

// Identifier to title of every folder and item the "de" pack names.
std::map<QString, QString> germanTitles()
{
    // The pack is read directly, without the engine, so the expected titles don't depend on the
    // installation under test. Entries without a title are left out, and an identifier that occurs
    // twice keeps its last title.
    CGalleryI18N overlay;
    EXPECT_EQ(overlay.Read(COrvanFilePath(wide(Source + "/mosaiq-example-de.zip"))), S_OK);
    std::map<QString, QString> titles;
    for (size_t m = 0; m < overlay.GetManifests().GetCount(); ++m) {
        const auto& manifest = overlay.GetManifests()[m];
        for (size_t i = 0; i < manifest->items.GetCount(); ++i)
            if (!manifest->items[i]->title.IsEmpty())
                titles[str(manifest->items[i]->id.GetString())] = str(manifest->items[i]->title.GetString());
    }
    return titles;
}

// Identifier to "de" title, and the hrefs, of every folder and item.
struct Contents {
    // Holds just the nodes that carry a "de" title; a node without one is missing here, not
    // present with an empty string.
    std::map<QString, QString> german;
    QStringList hrefs;

    // Walks every organization of the manifest from its top folders down. A failed open is
    // reported by EXPECT, which does not stop the constructor.
    explicit Contents(const QString& manifestPath)
    {
        CGalleryManifest* manifest = nullptr;
        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        EXPECT_EQ(manifest->Open(wide(manifestPath).GetString(), nullptr, false), S_OK);
        for (unsigned long o = 0;
             manifest->GetOrganizations() && o < manifest->GetOrganizations()->GetCount(); ++o) {
            const CGalleryActivityCollection* top = manifest->GetOrganizations()->GetAt(o)->GetActivities();
            for (unsigned long f = 0; f < top->GetCount(); ++f)
                folder(top->GetAt(f));
        }
        // Everything kept has been copied into QStrings by now, so the results outlive the
        // manifest.
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
    void note(const CGalleryMetadata* metadata)
    {
        const CGalleryLanguageStringCollection* titles = metadata->GetTitle();
        // An index that is not below the count means there is no such title.
        const unsigned long i = titles->IndexOf(L"de", eGalleryLanguageMatchExact);
        if (i < titles->GetCount())
            german[str(metadata->GetIdentifier())] = str(titles->GetStringAt(i));
    }
    // Depth first: the folder's own title, then its subfolders, then its files. The hrefs of
    // nested folders therefore come before those of the folder itself.
    void folder(const CGalleryActivity* node)
    {
        note(node->GetMetadata());
        for (unsigned long i = 0; i < node->GetActivities()->GetCount(); ++i)
            folder(node->GetActivities()->GetAt(i));
        for (unsigned long i = 0; i < node->GetFiles()->GetCount(); ++i) {
            note(node->GetFiles()->GetAt(i)->GetMetadata());
            hrefs << str(node->GetFiles()->GetAt(i)->GetHref());
        }
    }
};

// The parameter chooses the source: false reads the example folder, true fetches the same files
// over HTTP.
class ExampleRun : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The language list is static and shared by all items, so it is set before any engine
        // opens and emptied again in TearDown, or later tests in the process would inherit "de".
        CAtlArray<CAtlString> languages;
        languages.Add(L"de");
        CGalleryInstallationItem::SetTargetLanguageList(languages);
        destination = mosaiq::test::tempDir() + (GetParam() ? "/example-http" : "/example-folder");
        // Leftovers of an earlier run would break the exact file list checked after uninstalling.
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        base = Source;
        if (GetParam()) {
            ASSERT_TRUE(server.start());
            // Each file is served under its path relative to the source, so both kinds of base
            // have the same layout below them.
            for (const QString& file : filesBelow(Source))
                server.setResource("/example/" + file, HttpResource::content(fileBytes(Source + "/" + file)));
            base = server.url("/example").toString();
        }
    }
    void TearDown() override
    {
        CGalleryInstallation::DeleteInstance(&engine);
        CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>());
    }
    // Starts over with a new engine, so no action set earlier carries over and what is installed
    // has to be found from the destination itself.
    HRESULT open()
    {
        CGalleryInstallation::DeleteInstance(&engine);
        EXPECT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        return engine->Open(COrvanDirectoryPath(wide(destination)), wide(base), false);
    }
    void actOnAll(eGalleryInstallationAction action)
    {
        for (size_t i = 0; i < engine->GetCount(); ++i)
            engine->GetAt(i)->SetAction(action);
    }
    QString uninstallCopy(const wchar_t* id) const
    {
        return str(CGalleryManifest::GetUninstallFilePath(id, COrvanDirectoryPath(wide(destination)))
                       .GetFilePathString()
                       .GetString());
    }

    HttpTestServer server;
    CGalleryInstallation* engine = nullptr;
    QString destination;
    QString base;
};

} // namespace

// One test for all three stages, because each starts from the files the previous one left in the
// destination.
TEST_P(ExampleRun, InstallLeaveAloneUninstall)
{
    const QByteArray sourceList = fileBytes(Source + "/gallery_categories.xml");
    ASSERT_EQ(open(), S_OK);
    ASSERT_EQ(engine->GetCount(), 2u);
    actOnAll(eGalleryInstallationActionInstall);
    // Every collection comes whole from a folder and from a server alike.
    EXPECT_EQ(engine->Run(), S_OK);
    EXPECT_EQ(engine->GetByIdentifier(MapsGuid)->GetStatus(), S_OK);
    EXPECT_EQ(engine->GetByIdentifier(ShapesGuid)->GetStatus(), S_OK);

    // Kept until the end: after uninstalling, these hrefs tell which files must be gone.
    const Contents installed(destination + "/imsmanifest.xml");
    EXPECT_EQ(installed.hrefs.size(), 6);
    for (const QString& href : installed.hrefs)
        EXPECT_TRUE(QFile::exists(destination + "/" + href)) << href.toStdString();
    EXPECT_TRUE(QFile::exists(uninstallCopy(MapsId)));
    EXPECT_TRUE(QFile::exists(uninstallCopy(ShapesId)));
    // The "de" pack's titles, on every folder and item installed.
    int german = 0;
    // Pack entries that were not installed are skipped, so the count after the loop is what
    // catches titles that never arrived.
    for (const auto& title : germanTitles()) {
        const auto found = installed.german.find(title.first);
        if (found == installed.german.end())
            continue;
        EXPECT_EQ(found->second, title.second) << title.first.toStdString();
        ++german;
    }
    // Both folders of shapes, the one of maps and the six items.
    EXPECT_EQ(german, 9);
    int copies = 0;
    for (const QString& file : filesBelow(destination)) {
        if (!file.endsWith(".gz"))
            continue;
        // Dropping three characters turns "imsmanifest.xml.gz" into "imsmanifest.xml", the file
        // the copy must unpack to.
        ++copies;
        EXPECT_EQ(gunzip(destination + "/" + file), fileBytes(destination + "/" + file.chopped(3)))
            << file.toStdString();
    }
    EXPECT_GE(copies, 1);
    // The source is read, never written.
    EXPECT_EQ(fileBytes(Source + "/gallery_categories.xml"), sourceList);

    // Nothing to do: 1, and not one file written.
    const auto before = snapshot(destination);
    ASSERT_EQ(open(), S_OK);
    EXPECT_FALSE(engine->GetByIdentifier(MapsGuid)->GetIsUpdateAvailable());
    // S_FALSE is also a success code, so only an exact comparison tells an idle run from one that
    // did work.
    EXPECT_EQ(engine->Run(), S_FALSE);
    EXPECT_EQ(snapshot(destination), before);

    ASSERT_EQ(open(), S_OK);
    actOnAll(eGalleryInstallationActionUninstall);
    EXPECT_EQ(engine->Run(), S_OK);
    for (const QString& href : installed.hrefs)
        EXPECT_FALSE(QFile::exists(destination + "/" + href)) << href.toStdString();
    // The comparison is exact and ordered, so it also proves that both collections' uninstall
    // copies are gone from the folder.
    EXPECT_EQ(filesBelow(destination),
        QStringList({ "Uninstall/gallery_categories.xml", "imsmanifest.xml", "imsmanifest.xml.gz" }));
    EXPECT_EQ(gunzip(destination + "/imsmanifest.xml.gz"), fileBytes(destination + "/imsmanifest.xml"));
}

// The generated names end in "/Folder" and "/Http", so either source can be run alone with a
// filter.
INSTANTIATE_TEST_SUITE_P(Sources, ExampleRun, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Http" : "Folder"; });

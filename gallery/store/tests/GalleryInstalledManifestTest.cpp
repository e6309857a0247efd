/*
 * Tests how an uninstall copy of a manifest is read into a summary, and how a folder of such
 * copies becomes a map keyed by identifier. copyText builds the XML for each test, which writes it
 * to a folder of its own and opens it through the classes under test. The first test covers a
 * single summary: partial input, string versions and copying. The second covers which files of a
 * folder enter the map and which copy wins a shared identifier. The last goes through a gallery
 * manifest, so the path used for writing a copy and the folder searched for copies have to agree.
 */
#include "CGalleryInstalledManifest.h"
#include "CGalleryInstalledManifestMap.h"

#include "GalleryTestTree.h"

#include <gtest/gtest.h>

using namespace testtree;

namespace {

// An uninstall copy: string versions, the manifest's LOM block, then an
// organization whose own LOM block must never be read.
std::string copyText(const char* identifier, const char* version, const char* stringVersions = "",
    const char* lifeCycleFirst = nullptr)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest identifier=\"id1\">";
    text += stringVersions;
    // The meta-metadata entry is a decoy: it has the same identifier/entry shape as the general
    // block but must not be taken as the identifier. It comes first, so a reader that accepts the
    // first entry it meets would return "meta-entry".
    text += "<metadata><schema>ADL SCORM</schema><lom:lom>"
            "<lom:metaMetadata><lom:identifier><lom:entry>meta-entry</lom:entry></lom:identifier></"
            "lom:metaMetadata>";
    const std::string lifeCycle = version
        ? std::string("<lom:lifeCycle><lom:version><lom:string language=\"x-none\">") + version
            + "</lom:string></lom:version></lom:lifeCycle>"
        : std::string();
    // Only whether lifeCycleFirst is null matters, not its text. It moves the version ahead of the
    // identifier to show that the result does not depend on their order.
    if (lifeCycleFirst)
        text += lifeCycle;
    if (identifier)
        text += std::string("<lom:general><lom:identifier><lom:catalog>URI</lom:catalog><lom:entry>")
            + identifier
            + "</lom:entry></lom:identifier><lom:title><lom:string language=\"en\">T</lom:string></lom:title>"
              "</lom:general>";
    if (!lifeCycleFirst)
        text += lifeCycle;
    // These values are complete on purpose. If reading strayed into the organization, a copy
    // without a version would succeed with "9" and one without an identifier could pick up
    // "org-id".
    text += "</lom:lom></metadata><organizations><organization identifier=\"id2\"><metadata><lom:lom>"
            "<lom:general><lom:identifier><lom:entry>org-id</lom:entry></lom:identifier></lom:general>"
            "<lom:lifeCycle><lom:version><lom:string>9</lom:string></lom:version></lom:lifeCycle>"
            "</lom:lom></metadata></organization></organizations></manifest>";
    return text;
}

std::wstring versionOf(CGalleryInstalledManifest& summary, const wchar_t* language)
{
    CAtlString version;
    return summary.GetStringVersions().Lookup(CAtlString(language), version)
        ? std::wstring(version.GetString())
        : std::wstring(L"<none>");
}

} // namespace

TEST(GalleryInstalledManifest, ReadsTheManifestsOwnSummary)
{
    const COrvanDirectoryPath folder = freshFolder(L"installed-read");
    const char* const versions
        = "<orvangallery:stringversions><lom:string language=\"de\">3</lom:string>"
          "<lom:string language=\"fr\">1</lom:string><lom:string language=\"de\">4</lom:string>"
          "<lom:string>n</lom:string></orvangallery:stringversions>";
    const struct {
        const char* name;
        std::string text;
        HRESULT result;
        const wchar_t* identifier;
        // Expected even when Open fails: a part that was found stays readable, so "no version"
        // still yields "coll-1" alongside E_FAIL.
        const wchar_t* version;
    } cases[] = {
        { "versions before metadata", copyText("coll-1", "2.0", versions), S_OK, L"coll-1", L"2.0" },
        { "life cycle first", copyText("coll-1", "2.0", "", "first"), S_OK, L"coll-1", L"2.0" },
        // The organization's LOM block must not lend the missing part.
        { "no version", copyText("coll-1", nullptr), E_FAIL, L"coll-1", L"" },
        { "no identifier", copyText(nullptr, "2.0"), E_FAIL, L"", L"2.0" },
        { "not a manifest", "<other><lom:lom/></other>", E_FAIL, L"", L"" },
        { "cut short", copyText("coll-1", "2.0").substr(0, 200), E_FAIL, L"", L"" },
    };
    // Each case rewrites the same file but opens it with a new summary, so no value can carry over
    // from the case before. The file path is expected to be set on failure too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvanFilePath file = folder.CreateFilePath(L"imsmanifest1.xml");
        write(bytes(file), c.text);
        CGalleryInstalledManifest summary;
        EXPECT_EQ(summary.Open(file), c.result);
        EXPECT_EQ(summary.GetIdentifier(), c.identifier);
        EXPECT_EQ(summary.GetVersion(), c.version);
        EXPECT_EQ(summary.GetFilePath(), file.GetFilePathString());
    }

    const COrvanFilePath file = folder.CreateFilePath(L"imsmanifest2.xml");
    write(bytes(file), copyText("coll-1", "2.0", versions));
    CGalleryInstalledManifest summary;
    ASSERT_EQ(summary.Open(file), S_OK);
    // Four strings give three entries: the second "de" replaces 3 with 4, and the string without a
    // language attribute is stored under the empty key.
    EXPECT_EQ(summary.GetStringVersions().GetCount(), 3u);
    EXPECT_EQ(versionOf(summary, L"de"), L"4");
    EXPECT_EQ(versionOf(summary, L"fr"), L"1");
    EXPECT_EQ(versionOf(summary, L""), L"n");

    // A copy is a value of its own.
    CGalleryInstalledManifest copy(summary);
    // Emptying the source after the copy shows that the two do not share one version map. The
    // assignment below then takes its three entries from the copy, not from the emptied source.
    summary.GetStringVersions().RemoveAll();
    EXPECT_EQ(copy.GetIdentifier(), L"coll-1");
    EXPECT_EQ(versionOf(copy, L"de"), L"4");
    CGalleryInstalledManifest assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetStringVersions().GetCount(), 3u);
    EXPECT_EQ(assigned.GetVersion(), L"2.0");
}

TEST(GalleryInstalledManifest, MapKeepsTheLaterCopyOfAnIdentifier)
{
    const COrvanDirectoryPath empty = freshFolder(L"installed-empty");
    CGalleryInstalledManifestMap none;
    EXPECT_EQ(none.Open(empty), S_OK);
    EXPECT_EQ(none.GetCount(), 0u);
    // A folder that does not exist counts as having nothing installed, not as an error.
    EXPECT_EQ(none.Open(empty.CreateFilePath(L"missing").GetFilePathString()), S_OK);

    const COrvanDirectoryPath folder = freshFolder(L"installed-map");
    write(bytes(folder) + "/imsmanifestaa.xml", copyText("same", "1"));
    write(bytes(folder) + "/imsmanifestbb.xml", copyText("same", "2"));
    write(bytes(folder) + "/imsmanifestcc.xml", copyText("other", "5"));
    // Has an identifier but no version, so its summary fails to open. The map leaves it out and
    // still returns S_OK for the folder.
    write(bytes(folder) + "/imsmanifestdd.xml", copyText("broken", nullptr));
    // Valid content under a name that does not fit imsmanifest*.xml, so it must not be picked up.
    write(bytes(folder) + "/notamanifest.xml", copyText("stray", "1"));

    CGalleryInstalledManifestMap map;
    EXPECT_EQ(map.Open(folder), S_OK);
    // Five files leave two entries: "same", shared by two copies, and "other".
    EXPECT_EQ(map.GetCount(), 2u);
    EXPECT_EQ(map[CAtlString(L"broken")], nullptr);
    EXPECT_EQ(map[CAtlString(L"stray")], nullptr);
    ASSERT_NE(map[CAtlString(L"other")], nullptr);
    EXPECT_EQ(map[CAtlString(L"other")]->GetVersion(), L"5");

    // Whichever of the two the listing gives last wins.
    CAtlArray<COrvanFilePath> listing;
    // The listing order is not assumed. The test lists the folder itself and keeps the last of the
    // two paths: if aa comes before bb, the map must hold bb, and the reverse holds as well.
    folder.FindFilesInDirectory(CAtlString(L"imsmanifest*.xml"), listing);
    CAtlString lastSame;
    for (size_t i = 0; i < listing.GetCount(); ++i) {
        const CAtlString name = listing[i].GetFileName();
        if (name == L"imsmanifestaa.xml" || name == L"imsmanifestbb.xml")
            lastSame = listing[i].GetFilePathString();
    }
    ASSERT_NE(map[CAtlString(L"same")], nullptr);
    EXPECT_EQ(map[CAtlString(L"same")]->GetFilePath(), lastSame);
}

TEST(GalleryInstalledManifest, ManifestListsItsUninstallFolder)
{
    const COrvanDirectoryPath content = freshFolder(L"installed-gallery");
    Tree gallery(L"gallery");
    // The path only ties the gallery to its content folder; the test writes no manifest there.
    gallery->SetXmlPath(content.CreateFilePath(L"imsmanifest.xml").GetFilePathString().GetString());
    // The copy goes where GetUninstallFilePath puts it, so this fails if GetInstalledManifests
    // looks in another folder or for other file names.
    const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(L"coll-9", content);
    write(bytes(copy), copyText("coll-9", "3.1"));
    CGalleryInstalledManifestMap map;
    EXPECT_EQ(gallery->GetInstalledManifests(map), S_OK);
    ASSERT_NE(map[CAtlString(L"coll-9")], nullptr);
    EXPECT_EQ(map[CAtlString(L"coll-9")]->GetVersion(), L"3.1");
}

/*
 * Tests the overlay that carries the titles and keywords of one language for one or more
 * manifests, kept as an XML file or as the i18n.xml member of a zip. Add collects the texts from a
 * collection tree, Write stores them, Read loads them and Update lays them over the manifest with
 * the same identifier. SetLanguage comes before Add, because the language chooses the strings that
 * are collected. Trees are built in memory, while files go to a folder of the test's own.
 */
#include "CGalleryI18N.h"

#include "CZipArchive.h"
#include "CZipHelper.h"
#include "GalleryTestTree.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testtree;

namespace {

// Holds traps beside the data: a keyword and an item outside any manifest, an escaped ampersand,
// an empty title and a manifest without items. ROOT stands for the element name and is swapped by
// overlayWithRoot; tests that expect a refusal for another reason use the text as it is.
const char* const Overlay = R"(<?xml version="1.0" encoding="UTF-8"?>
<ROOT xmlns="http://orvan.example/2006-01/gallery" language="de">
  <keyword>outside</keyword>
  <item id="before-any-manifest"><title>lost</title></item>
  <manifest id="m1" languagestringversion="7">
    <item id="f1"><title>Ordner &amp; Co</title><keyword>eins</keyword><keyword>zwei</keyword></item>
    <item id="i1"><title></title></item>
  </manifest>
  <manifest id="m2" languagestringversion="3"/>
</ROOT>)";

std::string overlayWithRoot(const char* root)
{
    std::string text = Overlay;
    // Changes the opening and the closing tag. The search starts over each time, so it ends only
    // because the new name does not itself contain ROOT.
    for (size_t at; (at = text.find("ROOT")) != std::string::npos;)
        text.replace(at, 4, root);
    return text;
}

// A member that cannot be read gives "<missing>" and not an empty string, so it cannot be mistaken
// for an empty member.
std::string member(const COrvanFilePath& archive, const wchar_t* name)
{
    void* block = nullptr;
    unsigned long size = 0;
    if (!CZipHelper::UnzipToMemory(archive, CAtlString(name), &block, &size))
        return "<missing>";
    // Copied by size, so the text needs no terminator. The block belongs to the caller and is
    // freed once the copy exists.
    std::string text(static_cast<const char*>(block), size);
    std::free(block);
    return text;
}

// member() can show that a name is there, but not that a second entry was added beside it; the
// count can.
int memberCount(const COrvanFilePath& archive)
{
    CZipArchive zip;
    zip.Open(archive.GetFilePathString(), CZipArchive::zipOpenReadOnly, 0);
    const int count = zip.GetCount();
    zip.Close(CZipArchive::afterNormal, false);
    return count;
}

// A collection with a folder and an item titled in English and German.
void buildCollection(Tree& tree)
{
    // The doubled and odd strings are deliberate: two versions and two titles for one language, an
    // empty keyword, an English one, and a title in de-AT. They let the round trip show which
    // string Add picks.
    tree->GetStringVersions()->Add(L"de", L"5");
    tree->GetStringVersions()->Add(L"de", L"6");
    CGalleryOrganization* organization = tree.Organization(L"o1", L"Organisation");
    // The organization has a German title too, yet the entry built from this tree is expected to
    // hold only f1 and f2: organizations are not collected.
    organization->GetMetadata()->GetTitle()->Add(L"de", L"Organisation");
    CGalleryActivity* folder = Tree::Folder(organization, nullptr, L"f1", L"Folder");
    folder->GetMetadata()->GetTitle()->Add(L"de", L"Alt");
    folder->GetMetadata()->GetTitle()->Add(L"de", L"Ordner");
    folder->GetMetadata()->GetKeywords()->Add(L"de", L"eins");
    folder->GetMetadata()->GetKeywords()->Add(L"de", CGallery::EmptyXmlString);
    folder->GetMetadata()->GetKeywords()->Add(L"en", L"one");
    CGalleryFile* item = Tree::Item(folder, L"i1", L"a.png", L"Picture");
    item->GetMetadata()->GetTitle()->Add(L"de-AT", L"Bild (AT)");
    CGalleryActivity* sub = Tree::Folder(organization, folder, L"f2", L"Sub");
    // This folder has a German keyword but no German title. One of the two is enough for an entry,
    // whose title is then empty.
    sub->GetMetadata()->GetKeywords()->Add(L"de", L"tief");
}

} // namespace

TEST(GalleryI18N, ReadsBothRootNamesAndIgnoresStrayElements)
{
    const COrvanDirectoryPath folder = freshFolder(L"i18n-read");
    for (const char* root : { "i18n2", "i18n" }) {
        SCOPED_TRACE(root);
        // The extension is in upper case on purpose: it has to be accepted like .xml.
        const COrvanFilePath file = folder.CreateFilePath(L"overlay.XML");
        write(bytes(file), overlayWithRoot(root));
        // A new object for each round, because Read adds to the manifests an object already holds.
        CGalleryI18N overlay;
        ASSERT_EQ(overlay.Read(file), S_OK);
        EXPECT_EQ(overlay.GetLanguage(), L"de");
        const CGalleryI18N::ManifestList& manifests = overlay.GetManifests();
        // The item ahead of the first manifest is dropped and does not open an entry of its own.
        ASSERT_EQ(manifests.GetCount(), 2u);
        EXPECT_EQ(manifests[0]->id, L"m1");
        EXPECT_EQ(manifests[0]->languageStringVersion, L"7");
        ASSERT_EQ(manifests[0]->items.GetCount(), 2u);
        const CGalleryI18N::ItemMetadata& first = *manifests[0]->items[0];
        EXPECT_EQ(first.id, L"f1");
        EXPECT_EQ(first.title, L"Ordner & Co");
        // Two, not three: the keyword directly under the root is not credited to an item.
        ASSERT_EQ(first.keywords.GetCount(), 2u);
        EXPECT_EQ(first.keywords[1], L"zwei");
        EXPECT_EQ(manifests[0]->items[1]->title, L"");
        EXPECT_EQ(manifests[1]->items.GetCount(), 0u);
    }
}

TEST(GalleryI18N, RefusesOtherExtensionsAndMalformedFiles)
{
    const COrvanDirectoryPath folder = freshFolder(L"i18n-bad");
    const COrvanFilePath other = folder.CreateFilePath(L"overlay.txt");
    write(bytes(other), Overlay);
    CGalleryI18N overlay;
    EXPECT_EQ(overlay.Read(other), E_FAIL);
    EXPECT_EQ(overlay.Write(other), E_FAIL);
    // The refused Write has not touched the file, whose text is compared in full.
    EXPECT_EQ(read(bytes(other)), Overlay);

    // Cut inside the second manifest: the first stays read.
    std::string cut = overlayWithRoot("i18n2");
    // "<manifest " is 10 characters long, so the text ends after that blank, before the id
    // attribute.
    cut.resize(cut.find("<manifest id=\"m2\"") + 10);
    const COrvanFilePath malformed = folder.CreateFilePath(L"cut.xml");
    write(bytes(malformed), cut);
    EXPECT_EQ(overlay.Read(malformed), E_FAIL);
    // Read fails but keeps what it had parsed. Whether the cut element leaves an entry is left
    // open, hence "at least one".
    ASSERT_GE(overlay.GetManifests().GetCount(), 1u);
    EXPECT_EQ(overlay.GetManifests()[0]->id, L"m1");

    // An archive without the member, and a file that is no archive.
    const COrvanFilePath stray = folder.CreateFilePath(L"other.xml");
    write(bytes(stray), Overlay);
    const COrvanFilePath archive = folder.CreateFilePath(L"pack.zip");
    // The member is stored as other.xml, and Read looks for i18n.xml.
    ASSERT_TRUE(CZipHelper::ZipFileToFile(stray, archive));
    CGalleryI18N fromZip;
    EXPECT_EQ(fromZip.Read(archive), E_FAIL);
    const COrvanFilePath notZip = folder.CreateFilePath(L"fake.zip");
    write(bytes(notZip), Overlay);
    EXPECT_EQ(fromZip.Read(notZip), E_FAIL);
    EXPECT_EQ(fromZip.GetManifests().GetCount(), 0u);
}

TEST(GalleryI18N, AddWriteReadUpdateRoundTrip)
{
    // The identifier holds characters that XML must escape. It is checked in the file in its
    // escaped form and after loading in its plain one.
    Tree collection(L"coll & <id>");
    buildCollection(collection);
    CGalleryI18N built;
    built.SetLanguage(L"de");
    ASSERT_EQ(built.Add(collection.get()), S_OK);
    ASSERT_EQ(built.GetManifests().GetCount(), 1u);
    const CGalleryI18N::ManifestMetadata& entry = *built.GetManifests()[0];
    EXPECT_EQ(entry.id, L"coll & <id>");
    // The first version of the language, the last title, the non-empty
    // keywords; de-AT is another language, so the item is left out.
    EXPECT_EQ(entry.languageStringVersion, L"5");
    ASSERT_EQ(entry.items.GetCount(), 2u);
    EXPECT_EQ(entry.items[0]->id, L"f1");
    EXPECT_EQ(entry.items[0]->title, L"Ordner");
    ASSERT_EQ(entry.items[0]->keywords.GetCount(), 1u);
    EXPECT_EQ(entry.items[1]->id, L"f2");
    EXPECT_EQ(entry.items[1]->title, L"");

    const COrvanDirectoryPath folder = freshFolder(L"i18n-roundtrip");
    const COrvanFilePath file = folder.CreateFilePath(L"de.xml");
    ASSERT_EQ(built.Write(file), S_OK);
    const std::string text = read(bytes(file));
    // Position 0 matters, since an XML declaration may stand only at the very start of a document.
    EXPECT_EQ(text.find("<?xml"), 0u);
    EXPECT_NE(text.find("<i18n2 xmlns=\"http://orvan.example/2006-01/gallery\" language=\"de\">"),
        std::string::npos);
    EXPECT_NE(text.find("id=\"coll &amp; &lt;id&gt;\""), std::string::npos);

    CGalleryI18N loaded;
    ASSERT_EQ(loaded.Read(file), S_OK);
    EXPECT_EQ(loaded.GetLanguage(), L"de");
    ASSERT_EQ(loaded.GetManifests().GetCount(), 1u);
    EXPECT_EQ(loaded.GetManifests()[0]->id, L"coll & <id>");

    // Laid over a copy whose German texts differ.
    Tree installed(L"coll & <id>");
    // The installed copy has stale German texts for f1 and f2, texts in other languages, and nodes
    // the overlay does not mention. Each kind has its own expectation after the update.
    CGalleryOrganization* organization = installed.Organization(L"o1", L"Org");
    organization->GetMetadata()->GetTitle()->Add(L"de", L"Org alt");
    CGalleryActivity* f1 = Tree::Folder(organization, nullptr, L"f1", L"Folder");
    f1->GetMetadata()->GetTitle()->Add(L"de", L"veraltet");
    f1->GetMetadata()->GetKeywords()->Add(L"de", L"alt");
    f1->GetMetadata()->GetKeywords()->Add(L"fr", L"un");
    CGalleryActivity* f2 = Tree::Folder(organization, f1, L"f2", L"Sub", L"de");
    CGalleryFile* untouched = Tree::Item(f1, L"i9", L"b.png", L"Bild", L"de");
    installed->GetStringVersions()->Add(L"de", L"1");

    // For f1 the title "veraltet" becomes "Ordner" and the keyword "alt" gives way to "eins",
    // while the English title and the French keyword stay. Item i9 and the organization are not in
    // the overlay and keep their German titles. The version for German goes from 1 to 5.
    EXPECT_EQ(loaded.Update(installed.get()), S_OK);
    EXPECT_EQ(titleIn(f1->GetMetadata(), L"de"), L"Ordner");
    EXPECT_EQ(titleIn(f1->GetMetadata(), L"en"), L"Folder");
    CAtlArray<CAtlString> keywords;
    f1->GetMetadata()->GetKeywords()->GetAllStringsForLanguage(L"de", keywords);
    ASSERT_EQ(keywords.GetCount(), 1u);
    EXPECT_EQ(keywords[0], L"eins");
    // Emptied first, so that the German keyword cannot count towards the French check.
    keywords.RemoveAll();
    f1->GetMetadata()->GetKeywords()->GetAllStringsForLanguage(L"fr", keywords);
    EXPECT_EQ(keywords.GetCount(), 1u);
    // An empty title in the overlay empties the language's title.
    EXPECT_EQ(titleIn(f2->GetMetadata(), L"de"), L"");
    EXPECT_EQ(titleIn(untouched->GetMetadata(), L"de"), L"Bild");
    EXPECT_EQ(titleIn(organization->GetMetadata(), L"de"), L"Org alt");
    EXPECT_STREQ(installed->GetStringVersions()->GetString(L"de"), L"5");
}

TEST(GalleryI18N, UpdateOfAnAbsentManifestChangesNothingAndTheFirstEntryWins)
{
    const COrvanDirectoryPath folder = freshFolder(L"i18n-update");
    const COrvanFilePath file = folder.CreateFilePath(L"de.xml");
    write(bytes(file), overlayWithRoot("i18n2"));
    CGalleryI18N overlay;
    ASSERT_EQ(overlay.Read(file), S_OK);

    Tree other(L"not-there");
    CGalleryActivity* folderNode = Tree::Folder(other.Organization(L"o"), nullptr, L"f1", L"Folder", L"de");
    // S_FALSE is a success code, so a caller that only tests SUCCEEDED does not notice that no
    // manifest matched.
    EXPECT_EQ(overlay.Update(other.get()), S_FALSE);
    EXPECT_EQ(titleIn(folderNode->GetMetadata(), L"de"), L"Folder");
    EXPECT_EQ(other->GetStringVersions()->GetCount(), 0u);

    // Read again with other texts: both are kept, the first is applied.
    std::string second = overlayWithRoot("i18n2");
    // 15 is the length of "Ordner &amp; Co" in its escaped form, so the whole title is replaced.
    second.replace(second.find("Ordner &amp; Co"), 15, "Zweiter");
    const COrvanFilePath later = folder.CreateFilePath(L"later.xml");
    write(bytes(later), second);
    ASSERT_EQ(overlay.Read(later), S_OK);
    // Two files with two manifests each make four entries; entries with the same identifier are
    // not merged. Update then finds m1 twice and uses the earlier one, with "Ordner & Co" and not
    // "Zweiter".
    EXPECT_EQ(overlay.GetManifests().GetCount(), 4u);
    Tree m1(L"m1");
    CGalleryActivity* f1 = Tree::Folder(m1.Organization(L"o"), nullptr, L"f1", L"alt", L"de");
    EXPECT_EQ(overlay.Update(m1.get()), S_OK);
    EXPECT_EQ(titleIn(f1->GetMetadata(), L"de"), L"Ordner & Co");
}

TEST(GalleryI18N, AddWithoutStringsInTheLanguageGivesAnEmptyEntry)
{
    Tree collection(L"c");
    Tree::Folder(collection.Organization(L"o"), nullptr, L"f", L"Only English");
    CGalleryI18N overlay;
    // Nothing in the tree is in Japanese. The manifest still gets an entry, without items, and
    // since no version is recorded for the language it carries "1.0".
    overlay.SetLanguage(L"ja");
    ASSERT_EQ(overlay.Add(collection.get()), S_OK);
    ASSERT_EQ(overlay.GetManifests().GetCount(), 1u);
    EXPECT_EQ(overlay.GetManifests()[0]->items.GetCount(), 0u);
    EXPECT_EQ(overlay.GetManifests()[0]->languageStringVersion, L"1.0");
}

TEST(GalleryI18N, ZipWriteCreatesOrReplacesTheMemberAndKeepsOthers)
{
    const COrvanDirectoryPath folder = freshFolder(L"i18n-zip");
    Tree collection(L"c");
    buildCollection(collection);
    CGalleryI18N overlay;
    overlay.SetLanguage(L"de");
    ASSERT_EQ(overlay.Add(collection.get()), S_OK);

    const COrvanFilePath fresh = folder.CreateFilePath(L"new.zip");
    ASSERT_EQ(overlay.Write(fresh), S_OK);
    EXPECT_EQ(memberCount(fresh), 1);
    EXPECT_NE(member(fresh, L"i18n.xml").find("<i18n2 "), std::string::npos);

    const COrvanFilePath readme = folder.CreateFilePath(L"readme.txt");
    write(bytes(readme), "keep me");
    const COrvanFilePath pack = folder.CreateFilePath(L"pack.ZIP");
    ASSERT_TRUE(CZipHelper::ZipFileToFile(readme, pack));
    const COrvanFilePath stale = folder.CreateFilePath(L"i18n.xml");
    write(bytes(stale), "stale");
    // The archive already has an i18n.xml, so the write has to replace it. A count of 2 shows that
    // it was not added a second time.
    ASSERT_TRUE(CZipHelper::AddFiletoZip(stale, pack));
    ASSERT_EQ(overlay.Write(pack), S_OK);
    EXPECT_EQ(memberCount(pack), 2);
    EXPECT_EQ(member(pack, L"readme.txt"), "keep me");
    // Writing to a new archive and into an existing one has to give the same text.
    EXPECT_EQ(member(pack, L"i18n.xml"), member(fresh, L"i18n.xml"));

    CGalleryI18N back;
    ASSERT_EQ(back.Read(pack), S_OK);
    EXPECT_EQ(back.GetLanguage(), L"de");
    ASSERT_EQ(back.GetManifests().GetCount(), 1u);
    EXPECT_EQ(back.GetManifests()[0]->items.GetCount(), 2u);
}

TEST(GalleryI18N, AWriteFailingMidwayLeavesTheOldFileWhole)
{
    const COrvanDirectoryPath folder = freshFolder(L"i18n-midway");
    const COrvanFilePath file = folder.CreateFilePath(L"de.xml");
    const std::string old = overlayWithRoot("i18n2");
    write(bytes(file), old);

    Tree collection(L"c");
    CGalleryActivity* top = Tree::Folder(collection.Organization(L"o"), nullptr, L"f", L"Ordner", L"de");
    // The title is 32 characters long, so 2000 items bring 64000 characters of titles alone, far
    // beyond the limit of 16384 bytes set below.
    for (int i = 0; i < 2000; ++i) {
        const std::wstring id = L"item-" + std::to_wstring(i);
        Tree::Item(top, id.c_str(), L"x.png", L"ein recht langer deutscher Titel", L"de");
    }
    CGalleryI18N overlay;
    overlay.SetLanguage(L"de");
    ASSERT_EQ(overlay.Add(collection.get()), S_OK);
    {
        // The limit holds for this block only; the checks and the second write after it run
        // without one.
        FileSizeLimit limit(16 * 1024);
        EXPECT_TRUE(FAILED(overlay.Write(file)));
    }
    EXPECT_EQ(read(bytes(file)), old);
    // The folder holds de.xml and nothing else, so the failed write left no partial file beside
    // it.
    EXPECT_EQ(entriesIn(folder), 1);
    // Without the limit the same write succeeds.
    EXPECT_EQ(overlay.Write(file), S_OK);
    EXPECT_GT(read(bytes(file)).size(), 16u * 1024);
}

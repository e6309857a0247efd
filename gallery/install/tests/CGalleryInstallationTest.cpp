/*
 * Tests the gallery installation engine and its category items, from parsing category XML to
 * opening a destination against a folder or HTTP source. The plain tests load XML strings into
 * single items or call static functions. The fixtures give a test its own engine with a recording
 * observer, and the later one adds a destination and a source folder. An engine can be opened
 * once, so tests that need a second Open delete the engine and create another. The target
 * languages and the download credentials are static state shared by the whole process, so the
 * tests that set them also clear them.
 */
#include "CGalleryInstallation.h"

#include "CGallery.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryInstallation_OpenInBackgroundThread.h"
#include "CQtGalleryThreadBase.h"
#include "HttpTestServer.h"
#include "ProgressRecording.h"
#include "TransferHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;
using progressrec::RecordingObserver;
using progressrec::Report;

namespace {

// The tests compare exact codes, and E_FAIL and E_INVALIDARG stand for different failures in the
// tables below, so the two must not be swapped for convenience.
constexpr HRESULT Fail = E_FAIL;

QString str(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

CAtlString wide(const QString& s)
{
    return CAtlString(s.toStdWString().c_str());
}

// What is left in an engine's work folder.
QStringList leftovers(CGalleryInstallation* engine)
{
    // Hidden entries are listed too, so a dot file left behind is noticed. A folder that does not
    // exist also gives an empty list, so an empty result alone does not prove that the folder is
    // there.
    return QDir(str(engine->GetTempDir().GetDirectoryPathString()))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
    // expected contents fails in a readable way.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// DeleteInstance wants the address of the pointer. The deleter takes its argument by value and so
// has a local pointer to offer, while unique_ptr clears its own and skips the call for null.
struct ItemDeleter {
    void operator()(CGalleryInstallationItem* p) const { CGalleryInstallationItem::DeleteInstance(&p); }
};
using ItemPtr = std::unique_ptr<CGalleryInstallationItem, ItemDeleter>;

ItemPtr newItem()
{
    CGalleryInstallationItem* item = nullptr;
    // A fatal ASSERT can only be used in a function returning void, so a failed creation is
    // recorded here and the helper still returns.
    EXPECT_EQ(CGalleryInstallationItem::CreateInstance(&item), S_OK);
    return ItemPtr(item);
}

// Loads one category element into a fresh category.
HRESULT loadCategory(const char* xml, ItemPtr& item,
    const CGalleryInstallationItem::InstalledLookup& installed = CGalleryInstallationItem::InstalledLookup())
{
    // The document dies when this function returns, while callers go on reading the item. Load
    // therefore has to copy what it needs and may not keep pointers into the XML.
    TiXmlDocument document;
    document.Parse(xml);
    // The item is replaced before Load runs, so the caller holds an item even when loading fails,
    // and nothing of an earlier one is carried over.
    item = newItem();
    return item->Load(document.RootElement(), installed);
}

// Identifiers installed at a version, with their string versions.
CGalleryInstallationItem::InstalledLookup installedAt(
    const std::map<std::wstring, std::pair<std::wstring, std::map<std::wstring, std::wstring>>>& table)
{
    // The table is captured by value because callers pass a temporary, and the lookup may be
    // called after that temporary is gone. An identifier that is not in the table returns false
    // and leaves the output untouched.
    return [table](const CAtlString& id, CGalleryInstallationItem::Installed& out) {
        auto it = table.find(id.GetString());
        if (it == table.end())
            return false;
        // A made-up path that nothing reads from disc. It lets a test see that the item passes on
        // the path given by the lookup: m1 becomes /dest/Uninstall/m1.
        out.filePath = COrvanFilePath(CAtlString(L"/dest/Uninstall/") + id);
        out.version = it->second.first.c_str();
        for (const auto& pair : it->second.second)
            out.stringVersions.SetAt(pair.first.c_str(), pair.second.c_str());
        return true;
    };
}

class EngineTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // When this fails, gtest skips the test body but still calls TearDown, which then deletes
        // with a null engine.
        ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        dir = freshDir("engine");
        // The engine is given the address of a fixture member. TearDown deletes the engine before
        // the fixture's members are destroyed, so the observer outlives it.
        engine->SetObserver(&observer);
    }
    // DeleteInstance sets the pointer to null, so a test may delete the engine itself. This call
    // then runs with a null pointer.
    void TearDown() override { CGalleryInstallation::DeleteInstance(&engine); }

    // Goes straight to the parser through a file on disc, without Open, so no destination or
    // source is involved. The file is overwritten by each call, which lets one test read several
    // texts with the same engine.
    HRESULT read(const QByteArray& xml,
        const CGalleryInstallationItem::InstalledLookup& installed
        = CGalleryInstallationItem::InstalledLookup())
    {
        writeFile(dir + "/gallery_categories.xml", xml);
        return engine->ReadCategoriesFile(COrvanFilePath(wide(dir + "/gallery_categories.xml")), installed);
    }

    CGalleryInstallation* engine = nullptr;
    RecordingObserver observer;
    QString dir;
};

} // namespace

// A pack's optional "size" is what the wizard adds to its total; packs of
// languages nobody wants are not fetched, and one without it counts 0.
TEST(InstallationItemTest, LanguagePackFilesForATargetCarryTheirStatedSizes)
{
    ItemPtr item;
    ASSERT_EQ(loadCategory(
                  "<category id=\"c\" version=\"1\"><title><string language=\"en\">C</string></title>"
                  "<files><file id=\"m\" version=\"1\">c.gallery</file></files><strings>"
                  "<pack language=\"de\" size=\"5000000000\">de.zip</pack><pack language=\"fr\">fr.zip</pack>"
                  "<pack language=\"it\" size=\"7\">it.zip</pack></strings></category>",
                  item),
        S_OK);
    // Italian has a pack but is not a target, so it.zip must be missing from the result. The
    // French pack states no size and must still be listed, with 0.
    CAtlArray<CAtlString> target;
    target.Add(L"de");
    target.Add(L"fr");
    CAtlArray<CAtlString> files;
    CAtlArray<uint64_t> sizes;
    item->GetLanguagePackFiles(target, files, sizes);
    // Files and sizes are parallel arrays, joined by index. Collecting them in a map leaves the
    // order of the packs open.
    std::map<std::wstring, uint64_t> got;
    for (size_t i = 0; i < files.GetCount(); ++i)
        got[files[i].GetString()] = sizes[i];
    // 5000000000 is above 4294967295, so a size squeezed through 32 bits anywhere on the way would
    // show up here.
    EXPECT_EQ(got, (std::map<std::wstring, uint64_t> { { L"de.zip", 5000000000ull }, { L"fr.zip", 0 } }));
}

// The rows use short element names such as c, t and f, so children are found by their place and
// not by their tag. A missing attribute gives E_INVALIDARG, while an attribute that is there but
// empty gives E_FAIL, as does a missing title or files element. Empty title and files elements are
// accepted.
TEST(CategoryTest, LoadCases)
{
    struct Case {
        const char* xml;
        HRESULT result;
    } cases[] = {
        { "<c id='a' version='1'><title><t language='en'>A</t></title><files/></c>", S_OK },
        { "<c version='1'><title/><files/></c>", E_INVALIDARG },
        { "<c id='' version='1'><title/><files/></c>", Fail },
        { "<c id='a'><title/><files/></c>", E_INVALIDARG },
        { "<c id='a' version=''><title/><files/></c>", Fail },
        { "<c id='a' version='1'><files/></c>", Fail },
        { "<c id='a' version='1'><title/></c>", Fail },
        { "<c id='a' version='1'><title><t>A</t></title><files/></c>", E_INVALIDARG },
        { "<c id='a' version='1'><title/><files><f version='1'>x</f></files></c>", E_INVALIDARG },
        { "<c id='a' version='1'><title/><files><f id='m' version=''>x</f></files></c>", Fail },
        { "<c id='a' version='1'><title/><files/><strings><s>p.zip</s></strings></c>", E_INVALIDARG },
    };
    for (const Case& c : cases) {
        ItemPtr item;
        EXPECT_EQ(loadCategory(c.xml, item), c.result) << c.xml;
    }
    // RootElement is null for a text without a root, so Load has to refuse a null element and not
    // read through it.
    ItemPtr item = newItem();
    EXPECT_EQ(item->Load(nullptr, CGalleryInstallationItem::InstalledLookup()), E_INVALIDARG);
}

// No lookup result is given here, so the category is as a user without any installed collection
// sees it: not installed, with no installed version, yet with an update on offer.
TEST(CategoryTest, FieldsAndSizesBeyond32Bits)
{
    ItemPtr item;
    ASSERT_EQ(loadCategory("<c id='cat' version='5' size='5000000000' count='12abc' disksize='abc'>"
                           "<title><t language='en'>Animals</t><t language='de'>Tiere</t></title>"
                           "<files><f id='m1' version='3' strings='en:3;fr:2'>a b.gallery</f>"
                           "<f id='m2' version='1'>b.gallery</f></files>"
                           "<strings><s language='fr'>fr.zip</s><s language='fr'>fr2.zip</s></strings></c>",
                  item),
        S_OK);
    EXPECT_EQ(str(item->GetIdentifier()), "cat");
    EXPECT_EQ(str(item->GetUpdateVersion()), "5");
    EXPECT_EQ(item->GetDownloadSize(), 5000000000ull);
    // Numbers are read up to the first character that is not a digit: \"12abc\" counts as 12, and
    // \"abc\", with no leading digit, as 0. Neither makes the load fail.
    EXPECT_EQ(item->GetItemCount(), 12u);
    EXPECT_EQ(item->GetInstalledSize(), 0u);
    EXPECT_EQ(str(item->GetTitle(L"de")), "Tiere");
    ASSERT_EQ(item->GetFileCount(), 2u);
    EXPECT_EQ(str(item->GetFile(0)->GetFileName()), "a b.gallery");
    // With two files the valid indexes are 0 and 1. An index equal to the count gives null.
    EXPECT_EQ(item->GetFile(2), nullptr);
    EXPECT_EQ(item->GetFile(0)->GetUpdateStringVersions().GetCount(), 2u);
    EXPECT_FALSE(item->GetIsInstalled());
    EXPECT_TRUE(item->GetIsUpdateAvailable());
    EXPECT_TRUE(item->GetInstalledVersion().IsEmpty());
    // Two packs name French. The later one replaces the earlier, so fr2.zip is kept.
    EXPECT_EQ(str(item->GetLanguagePackMap().Lookup(L"fr")->m_value), "fr2.zip");
    EXPECT_EQ(item->GetStatus(), 1);
    EXPECT_EQ(item->GetAction(), eGalleryInstallationActionNone);
}

// Colon and semicolon work as the same separator, and empty pieces between them are dropped. What
// is left is taken in pairs: \"en::3;;;fr;2\" becomes en, 3, fr, 2. A last piece without a partner
// is ignored, so \"en:3;fr\" yields only en. For a repeated language the later version wins.
TEST(CategoryTest, StringsAttribute)
{
    struct Case {
        const wchar_t* text;
        std::map<std::wstring, std::wstring> pairs;
    } cases[] = {
        { L"en:3;fr:2", { { L"en", L"3" }, { L"fr", L"2" } } },
        { L"en:3;fr", { { L"en", L"3" } } },
        { L"en", {} },
        { L"", {} },
        { L"en::3;;;fr;2", { { L"en", L"3" }, { L"fr", L"2" } } },
        { L";en:1:en:2", { { L"en", L"2" } } },
    };
    for (const Case& c : cases) {
        CGalleryInstallationItemFile::StringVersions out;
        CGalleryInstallationItem::ParseStringVersions(c.text, out);
        std::map<std::wstring, std::wstring> got;
        // GetNext moves the position on and sets it to null after the last pair, which is why the
        // loop has no step of its own.
        for (POSITION pos = out.GetStartPosition(); pos;) {
            const auto* pair = out.GetNext(pos);
            got[pair->m_key.GetString()] = pair->m_value.GetString();
        }
        // The comparison is between sorted standard maps because the order in which the ATL map
        // hands out its entries is not something to rely on.
        EXPECT_EQ(got, c.pairs) << QString::fromWCharArray(c.text).toStdString();
    }
}

// Versions are compared character by character and not as numbers, so \"10\" is below \"2\"
// because '1' sorts before '2'. Null and the empty string are equal and sort before other text.
// Changing this to a numeric order would change which collections are offered as updates.
TEST(CategoryTest, VersionsComparedAsStrings)
{
    EXPECT_LT(CGalleryInstallation::CompareVersions(L"1", L"2"), 0);
    EXPECT_LT(CGalleryInstallation::CompareVersions(L"10", L"2"), 0);
    EXPECT_EQ(CGalleryInstallation::CompareVersions(nullptr, L""), 0);
    EXPECT_GT(CGalleryInstallation::CompareVersions(L"a", nullptr), 0);

    // Installed at 2, source 10: "10" sorts first, so it counts as current.
    ItemPtr item;
    // Each file covers one state: m1 is installed at 2 against source 10 and counts as current, m2
    // is installed at 2 against 3 and is outdated, and m3 has no record at all.
    ASSERT_EQ(loadCategory("<c id='c' version='10'><title/><files>"
                           "<f id='m1' version='10' strings='fr:5'>a</f><f id='m2' version='3'>b</f>"
                           "<f id='m3' version='1'>c</f></files></c>",
                  item, installedAt({ { L"m1", { L"2", { { L"fr", L"4" } } } }, { L"m2", { L"2", {} } } })),
        S_OK);
    // A category counts as installed although m3 is missing. It does not take all of its files.
    EXPECT_TRUE(item->GetIsInstalled());
    EXPECT_FALSE(item->GetFile(0)->GetIsUpdateAvailable());
    EXPECT_TRUE(item->GetFile(1)->GetIsUpdateAvailable());
    EXPECT_FALSE(item->GetFile(2)->GetIsInstalled());
    EXPECT_TRUE(item->GetIsUpdateAvailable());
    EXPECT_EQ(str(item->GetInstalledVersion()), "2");
    EXPECT_EQ(str(item->GetFile(0)->GetFilePath().GetFilePathString()), "/dest/Uninstall/m1");
    CAtlArray<CAtlString> updated;
    // The record has fr at 4 and the source has 5, so the texts of m1 are outdated even though its
    // collection counts as current. The two version checks are independent.
    item->GetUpdatedLanguageList(updated, false);
    ASSERT_EQ(updated.GetCount(), 1u);
    EXPECT_EQ(str(updated[0]), "fr");
    CAtlArray<COrvanFilePath> paths;
    // m1 and m2 have a record and therefore a path. m3 has none and is left out.
    item->GetFilePaths(paths);
    EXPECT_EQ(paths.GetCount(), 2u);
    CAtlArray<const wchar_t*> names;
    // With true, the names cover what still has to be fetched: b because it is outdated and c
    // because it is not installed. The current a is left out, and the order of the XML is kept.
    item->GetFileNames(names, true);
    ASSERT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(QString::fromWCharArray(names[0]), "b");
}

TEST(CategoryTest, UpdatedTextsFoundWhateverTheCaseOfTheRecord)
{
    // The record says "FR" and "De", the source "fr" and "de": the same languages.
    ItemPtr item;
    ASSERT_EQ(loadCategory("<c id='c' version='1'><title/><files><f id='m' version='1' "
                           "strings='fr:5;de:2'>a</f></files></c>",
                  item, installedAt({ { L"m", { L"1", { { L"FR", L"4" }, { L"De", L"2" } } } } })),
        S_OK);
    // German stands at 2 on both sides and so is not listed, while French goes from 4 to 5. The
    // result has the source's spelling, \"fr\", and not the \"FR\" of the record.
    CAtlArray<CAtlString> updated;
    item->GetUpdatedLanguageList(updated, false);
    ASSERT_EQ(updated.GetCount(), 1u);
    EXPECT_EQ(str(updated[0]), "fr");
}

// A language is offered when there is a pack for it, not just because a file names it: \"fr:1\"
// without a pack gives nothing. The pack's own language is what gets listed, so an fr pack serves
// fr_CA texts, and fr with fr_CA still gives fr once.
TEST(CategoryTest, LanguageLists)
{
    struct Case {
        const char* packs;
        const char* strings;
        const char* installedFr; // installed version of fr, or null
        std::vector<std::wstring> updates;
    } cases[] = {
        { "<s language='fr'>fr.zip</s>", "fr_CA:1", nullptr, { L"fr" } },
        { "<s language='fr'>fr.zip</s>", "fr:1;fr_CA:1", nullptr, { L"fr" } },
        { "", "fr:1", nullptr, {} },
        { "<s language='fr'>fr.zip</s><s language='de'>de.zip</s>", "de:1;fr:1", "2", { L"de" } },
        { "<s language='fr'>fr.zip</s>", "fr:2", "2", { L"fr" } },
    };
    for (const Case& c : cases) {
        const std::string xml
            = std::string("<c id='c' version='1'><title/><files><f id='m' version='1' strings='") + c.strings
            + "'>a</f></files><strings>" + c.packs + "</strings></c>";
        ItemPtr item;
        // The collection itself is recorded at version 1, the same as in the XML, so only the text
        // versions differ between the rows. Rows without an installed version use an empty lookup,
        // which means nothing is installed.
        auto installed = c.installedFr
            ? installedAt({ { L"m", { L"1", { { L"fr", QString(c.installedFr).toStdWString() } } } } })
            : CGalleryInstallationItem::InstalledLookup();
        // With fr recorded at 2, the row whose source has fr at 1 drops it and keeps de, which has
        // no record. The row whose source also has 2 expects fr to be listed.
        ASSERT_EQ(loadCategory(xml.c_str(), item, installed), S_OK);
        CAtlArray<CAtlString> list;
        item->GetLanguageList(list, true);
        std::vector<std::wstring> got;
        for (size_t i = 0; i < list.GetCount(); ++i)
            got.push_back(list[i].GetString());
        // The expected lists are written in sorted order, so the test does not depend on the order
        // of GetLanguageList.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.updates) << xml;
    }

    ItemPtr item;
    ASSERT_EQ(loadCategory(
                  "<c id='c' version='1'><title/><files><f id='m' version='1' strings='de_AT:1;fr:1'>a</f>"
                  "</files><strings><s language='de_AT'>at.zip</s><s language='fr'>fr.zip</s></strings></c>",
                  item),
        S_OK);
    CAtlArray<CAtlString> all;
    item->GetLanguageList(all, false);
    EXPECT_EQ(all.GetCount(), 2u);
    CAtlArray<CAtlString> target;
    target.Add(L"de");
    // The target list is static and applies to all items. The target \"de\" also takes in the
    // regional de_AT pack, so at.zip is chosen and fr.zip is not.
    CGalleryInstallationItem::SetTargetLanguageList(target);
    CAtlArray<const wchar_t*> packs;
    item->GetLanguagePacks(packs, false);
    ASSERT_EQ(packs.GetCount(), 1u);
    EXPECT_EQ(QString::fromWCharArray(packs[0]), "at.zip");
    // Puts back the empty list, as the setting would otherwise leak into tests that run later in
    // this process.
    CGalleryInstallationItem::SetTargetLanguageList(CAtlArray<CAtlString>());
}

// The list is filtered in place and keeps its order. A language stays when it equals a target or
// when one of the two is the plain language of the other: target de keeps de_AT, and target en_US
// keeps en. Two regions of one language do not match, so en_GB goes. An empty target keeps
// nothing.
TEST(CategoryTest, StripToTarget)
{
    struct Case {
        std::vector<const wchar_t*> target;
        std::vector<const wchar_t*> list;
        std::vector<std::wstring> kept;
    } cases[] = {
        { { L"de" }, { L"de_AT", L"fr", L"de" }, { L"de_AT", L"de" } },
        { {}, { L"de", L"fr" }, {} },
        { { L"en_US" }, { L"en_GB", L"en", L"en_US" }, { L"en", L"en_US" } },
    };
    for (const Case& c : cases) {
        CAtlArray<CAtlString> target, list;
        for (auto t : c.target)
            target.Add(t);
        for (auto l : c.list)
            list.Add(l);
        CGalleryInstallationItem::StripToTarget(target, list);
        std::vector<std::wstring> got;
        for (size_t i = 0; i < list.GetCount(); ++i)
            got.push_back(list[i].GetString());
        EXPECT_EQ(got, c.kept);
    }
}

// The items are added as Bees, Ants, Zebras. Zebras is installed at 1 with 2 on offer, so it comes
// first in spite of its title. The other two are not installed and follow by title, Ants before
// Bees.
TEST(CategoryTest, SortPutsInstalledUpdatesFirstThenTitles)
{
    ItemPtr b, a, upd;
    ASSERT_EQ(
        loadCategory("<c id='b' version='1'><title><t language='en'>Bees</t></title><files/></c>", b), S_OK);
    ASSERT_EQ(
        loadCategory("<c id='a' version='1'><title><t language='en'>Ants</t></title><files/></c>", a), S_OK);
    ASSERT_EQ(loadCategory("<c id='z' version='2'><title><t language='en'>Zebras</t></title>"
                           "<files><f id='m' version='2'>z</f></files></c>",
                  upd, installedAt({ { L"m", { L"1", {} } } })),
        S_OK);
    // The array holds plain pointers, and sorting only reorders them. The three ItemPtr variables
    // still own the items and must live as long as the array is used.
    CAtlArray<CGalleryInstallationItem*> list;
    list.Add(b.get());
    list.Add(a.get());
    list.Add(upd.get());
    CGalleryInstallationItem::Sort(list);
    EXPECT_EQ(list[0], upd.get());
    EXPECT_EQ(list[1], a.get());
    EXPECT_EQ(list[2], b.get());
}

// What counts is the text before \"://\". It may hold letters, plus, minus and dots, and may even
// be empty, but a space rules it out. A single slash is not enough, which keeps \"C:/folder\" a
// folder. Null counts as a URL while the empty string does not, so callers cannot treat the two
// alike.
TEST(StaticsTest, IsBaseUrl)
{
    struct Case {
        const wchar_t* text;
        bool url;
    } cases[] = {
        { L"http://host/x", true },
        { L"svn+ssh://h", true },
        { L"a-b.c://", true },
        { L"://x", true },
        { nullptr, true },
        { L"", false },
        { L"C:/folder", false },
        { L"/media/disc/Gallery Data Files", false },
        { L"ht tp://x", false },
        { L"http:/x", false },
    };
    // The message spells a null row as \"null\", so a failure there is not mistaken for one in the
    // row with the empty string.
    for (const Case& c : cases)
        EXPECT_EQ(CGalleryInstallation::IsBaseUrl(c.text), c.url)
            << (c.text ? QString::fromWCharArray(c.text).toStdString() : "null");
}

TEST(StaticsTest, DefaultBase)
{
    EXPECT_EQ(str(CGalleryInstallation::GetDefaultBase(3)), "Gallery Data Files");
    EXPECT_EQ(str(CGalleryInstallation::GetDefaultBase(2)), "http://orvan.example/software/KVT");
    EXPECT_TRUE(str(CGalleryInstallation::GetDefaultBase(1)).endsWith("/Gallery Data Files"));
    // No categories file beside the program: the download base.
    EXPECT_EQ(str(CGalleryInstallation::GetDefaultBase(0)), "http://orvan.example/software/KVT");
}

// Units step by 1024. Below ten of a unit there is one rounded decimal, and from ten on the value
// is cut to a whole number. The form is chosen before rounding: 10239 bytes is just under 10 KB
// and gives \"10.0 KB\", while 10240 gives \"10 KB\" and so does 11263, nearly 11 KB. 5000000000 /
// 1073741824 is 4.66, shown as \"4.7 GB\".
TEST(StaticsTest, SizeStrings)
{
    struct Case {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        { 0, "0 bytes" },
        { 1023, "1023 bytes" },
        { 1024, "1.0 KB" },
        { 10188, "9.9 KB" },
        { 10239, "10.0 KB" },
        { 10240, "10 KB" },
        { 11263, "10 KB" },
        { 1048575, "1023 KB" },
        { 1048576, "1.0 MB" },
        { 10485760, "10 MB" },
        { 1073741823, "1023 MB" },
        { 1073741824, "1.0 GB" },
        { 5000000000ull, "4.7 GB" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(CGalleryInstallation::GetSizeString(c.bytes)), c.text) << c.bytes;
}

// The credentials and the prompt flag are static, so this test relies on earlier tests having left
// them unset, and it leaves them unset in turn.
TEST(StaticsTest, AuthenticationSettings)
{
    CAtlString user, password;
    CGalleryInstallation::GetDownloadAuthenticationInformation(user, password);
    EXPECT_TRUE(user.IsEmpty() && password.IsEmpty());
    EXPECT_FALSE(CGalleryInstallation::GetPromptForDownloadAuthenticationInformation());
    CGalleryInstallation::SetPromptForDownloadAuthenticationInformation(true);
    EXPECT_TRUE(CGalleryInstallation::GetPromptForDownloadAuthenticationInformation());
    CGalleryInstallation::SetPromptForDownloadAuthenticationInformation(false);
    EXPECT_EQ(CGalleryInstallation::SetDownloadAuthenticationInformation(L"anna", L"geheim"), S_OK);
    CGalleryInstallation::GetDownloadAuthenticationInformation(user, password);
    EXPECT_EQ(str(user), "anna");
    EXPECT_EQ(str(password), "geheim");
    CGalleryInstallation::ClearDownloadAuthenticationInformation();
    CGalleryInstallation::GetDownloadAuthenticationInformation(user, password);
    EXPECT_TRUE(user.IsEmpty() && password.IsEmpty());
}

TEST(MetaObserverTest, ByteProgressInTermsOfTheLastDownload)
{
    RecordingObserver observer;
    CGalleryInstallationMetaObserver meta(&observer);
    int category = 0;
    // The pointer is the address of an int and only serves as a recognisable value. It must never
    // be dereferenced, so this holds as long as the meta observer passes the category on without
    // looking into it.
    auto* item = reinterpret_cast<CGalleryInstallationItem*>(&category);
    meta.InstallationProgress(eGalleryInstallationProgressDownloading, item, L"a.gallery", 0, 40);
    meta.InstallationProgress(eGalleryInstallationProgressInstalling, nullptr, L"other", 0, 50);
    // 512 of 2048 bytes is 25 percent. The report takes its category, its name and the overall
    // value 40 from the Downloading call, not from the Installing call that came in between, whose
    // name is \"other\" and overall value 50. Its kind, however, is Installing.
    meta.OnProgress(512, 2048, 0, nullptr);
    // A total of 0 occurs while the size is unknown. The step must then be 0, with no division by
    // the total.
    meta.OnProgress(1, 0, 0, nullptr);
    // Two reports were passed through and two were made from byte counts, so the byte reports sit
    // at index 2 and 3.
    ASSERT_EQ(observer.reports.size(), 4);
    const Report& r = observer.reports[2];
    EXPECT_EQ(r.kind, eGalleryInstallationProgressInstalling);
    EXPECT_EQ(r.category, item);
    EXPECT_EQ(r.name, "a.gallery");
    EXPECT_EQ(r.step, 25);
    EXPECT_EQ(r.overall, 40);
    EXPECT_EQ(observer.reports[3].step, 0);

    // Without an observer behind it, the meta observer still accepts calls, drops the reports and
    // answers ShouldAuthenticate with true.
    CGalleryInstallationMetaObserver silent;
    silent.InstallationProgress(eGalleryInstallationProgressDownloading, item, L"x", 0, 1);
    EXPECT_EQ(silent.OnProgress(1, 2, 0, nullptr), 0);
    EXPECT_TRUE(silent.ShouldAuthenticate());
}

TEST_F(EngineTest, ReadsCategoriesAndRemovals)
{
    // The two categories have different element names, which shows again that the tag is not
    // looked at. The title holds a letter in two UTF-8 bytes, so it also tests the decoding.
    ASSERT_EQ(read("<?xml version='1.0' encoding='UTF-8'?><gallery>"
                   "<categories><cat id='a' version='1'><title><t language='en'>\xC3\x84pfel</t></title>"
                   "<files><f id='m' version='1'>a.gallery</f></files></cat>"
                   "<x id='b' version='2'><title/><files/></x></categories>"
                   "<mandatory><removals><r id='old.one'/><r/></removals></mandatory></gallery>"),
        S_OK);
    ASSERT_EQ(engine->GetCount(), 2u);
    // Identifiers are compared with regard to case: \"b\" is found and \"B\" is not. GetAt gives
    // null for an index equal to the count.
    EXPECT_EQ(engine->GetByIdentifier(L"b"), engine->GetAt(1));
    EXPECT_EQ(engine->GetByIdentifier(L"B"), nullptr);
    EXPECT_EQ(engine->GetAt(2), nullptr);
    EXPECT_EQ(str(engine->GetAt(0)->GetTitle(L"en")), QString::fromUtf8("\xC3\x84pfel"));
    ASSERT_EQ(engine->GetRemovals().GetCount(), 2u);
    EXPECT_EQ(str(engine->GetRemovals()[0]), "old.one");
    // A removal without an id is kept as an empty string and is neither skipped nor treated as an
    // error, so code that walks the removals has to expect empty entries.
    EXPECT_TRUE(engine->GetRemovals()[1].IsEmpty());
    ASSERT_EQ(observer.reports.size(), 2);
    EXPECT_EQ(observer.reports[0].kind, eGalleryInstallationProgressReading);
    EXPECT_EQ(observer.reports[0].name, "gallery_categories.xml");
    EXPECT_EQ(observer.reports[0].step, 0);
    EXPECT_EQ(observer.reports[1].step, 100);
}

// All rows run on the same engine. The last row ends with one category after the row before it
// left two, so a read starts by dropping the earlier list.
TEST_F(EngineTest, BadFilesStopTheRead)
{
    struct Case {
        QByteArray xml;
        HRESULT result;
        // The number of categories in the engine after the failure. The one that failed is
        // included and those after it are not: when the second of three is bad, two are kept.
        size_t kept;
    } cases[] = {
        { "<gallery><other/></gallery>", Fail, 0 },
        { "<gallery><categories", E_INVALIDARG, 0 },
        { "<gallery><categories><c id='a' version='1'><title/><files/></c><c id='b' version='1'><files/></c>"
          "<c id='c' version='1'><title/><files/></c></categories></gallery>",
            Fail, 2 },
        { "<gallery><categories><c version='1'><title/><files/></c></categories></gallery>", E_INVALIDARG,
            1 },
    };
    for (const Case& c : cases) {
        // Emptied for each row, since the count below is meant for this read alone.
        observer.reports.clear();
        EXPECT_EQ(read(c.xml), c.result) << c.xml.toStdString();
        EXPECT_EQ(engine->GetCount(), c.kept);
        // Reading is reported at 0 % but never finished.
        ASSERT_EQ(observer.reports.size(), 1);
        EXPECT_EQ(observer.reports[0].step, 0);
    }
}

TEST_F(EngineTest, OversizedCategoriesFileIsNotParsed)
{
    // The category comes first and the padding is an XML comment, so the text is well formed and
    // would yield one category if it were parsed. A count of 0 therefore shows that the size, just
    // over 17 MiB, was checked first.
    QByteArray xml = "<gallery><categories><c id='a' version='1'><title/><files/></c></categories><!--";
    xml += QByteArray(17 << 20, 'x');
    xml += "--></gallery>";
    EXPECT_EQ(read(xml), Fail);
    EXPECT_EQ(engine->GetCount(), 0u);
}

TEST_F(EngineTest, WorkFolderIsCreatedAndRemoved)
{
    const QString work = str(engine->GetTempDir().GetDirectoryPathString());
    EXPECT_TRUE(QDir(work).exists());
    EXPECT_TRUE(QDir(work).dirName().startsWith("gallery"));
    CGalleryInstallation* second = nullptr;
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&second), S_OK);
    EXPECT_NE(str(second->GetTempDir().GetDirectoryPathString()), work);
    // The pointer must be null on entry. A pointer that already holds an engine is refused and
    // left as it is, so the engine it names is not lost, and the next line can still delete it.
    EXPECT_EQ(CGalleryInstallation::CreateInstance(&second), E_INVALIDARG);
    CGalleryInstallation::DeleteInstance(&second);
    EXPECT_EQ(second, nullptr);
    // Deletes the fixture's engine early to look at its folder afterwards. TearDown then finds a
    // null pointer.
    CGalleryInstallation::DeleteInstance(&engine);
    EXPECT_FALSE(QDir(work).exists());
    EXPECT_EQ(CGalleryInstallation::CreateInstance(nullptr), E_INVALIDARG);
}

// An install killed mid-download leaves its work folder with the cut
// download's ".part" and ".st" files; the next engine removes it, and never
// a folder of an engine still at work.
TEST_F(EngineTest, AKilledEnginesWorkFolderGoesWithTheNextOne)
{
    // The child sends the name of its work folder through this pipe, as the parent has no other
    // way to learn it once the child is dead.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The child has to be a real process, because the clean-up of an engine must not run and only
    // an abrupt end leaves the folder behind. It leaves by _exit or by the signal, so neither the
    // fixture's TearDown nor gtest's own ending runs a second time in the copy.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        CGalleryInstallation* killed = nullptr;
        if (CGalleryInstallation::CreateInstance(&killed) != S_OK)
            ::_exit(1);
        const QByteArray folder = str(killed->GetTempDir().GetDirectoryPathString()).toUtf8();
        // The exit codes 1 to 3 tell which step in the child went wrong. The parent sees them in
        // the status printed when the child did not end by a signal.
        for (const char* name : { "/maps.gallery.part", "/maps.gallery.st" }) {
            QFile file(QString::fromUtf8(folder + name));
            if (!file.open(QIODevice::WriteOnly) || file.write("cut") != 3)
                ::_exit(2);
        }
        if (::write(report[1], folder.constData(), size_t(folder.size())) != folder.size())
            ::_exit(3);
        ::raise(SIGKILL);
    }
    ::close(report[1]);
    QByteArray killedFolder;
    char block[512];
    ssize_t got;
    // Reads until end of file, which comes only when no write end is open any more. The parent has
    // to close its own copy first, or this loop would wait forever after the child's death.
    while ((got = ::read(report[0], block, sizeof block)) > 0)
        killedFolder.append(block, int(got));
    ::close(report[0]);
    int status = 0;
    // Waiting here makes sure the child has really ended before the next engine is created. While
    // it was still running, its folder would belong to an engine at work.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const QString left = QString::fromUtf8(killedFolder);
    // Proves that the folder outlived the child. Without this check, its absence further down
    // would say nothing about the clean-up.
    ASSERT_TRUE(QFile::exists(left + "/maps.gallery.part"));

    const QString live = str(engine->GetTempDir().GetDirectoryPathString());
    CGalleryInstallation* next = nullptr;
    // Creating an engine is what triggers the clean-up. The fixture's engine is alive at that
    // moment, so its folder must survive the same pass that removes the dead one.
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&next), S_OK);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QDir(live).exists());
    EXPECT_NE(str(next->GetTempDir().GetDirectoryPathString()), left);
    CGalleryInstallation::DeleteInstance(&next);
}

// For a folder source Download only builds the path, turning backslashes into slashes, and does
// not check that the file exists. The flag stays false to tell the caller that the path is in the
// source and is not a temporary copy that may be deleted. No progress is reported.
TEST(DownloadTest, FolderSourceNamesTheFileWithoutCopying)
{
    const QString source = freshDir("source");
    CAtlArray<CAtlString> spare;
    COrvanFilePath local;
    bool fetched = true;
    RecordingObserver observer;
    EXPECT_EQ(CGalleryInstallation::Download(wide(source), L"sub\\missing.gallery", L"/nowhere", local,
                  fetched, static_cast<IGalleryInstallationObserver*>(&observer), nullptr, 0, spare),
        S_OK);
    EXPECT_FALSE(fetched);
    EXPECT_EQ(str(local.GetFilePathString()), source + "/sub/missing.gallery");
    EXPECT_TRUE(observer.reports.isEmpty());
    // The cast picks between the overloads for the two observer types, as a bare nullptr would fit
    // both.
    EXPECT_EQ(CGalleryInstallation::Download(nullptr, L"a", L"/x", local, fetched,
                  static_cast<CGalleryInstallationMetaObserver*>(nullptr), nullptr, 0, spare),
        E_INVALIDARG);
}

TEST(DownloadTest, HostileNamesAreRefused)
{
    // The server runs although no request is expected. Otherwise an unwanted request would fail
    // unseen instead of being recorded.
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    const QString source = freshDir("hostile/source");
    const QString work = freshDir("hostile/work");
    CAtlArray<CAtlString> spare;
    // The names climb out at the start or in the middle, are absolute, or are empty, with slashes
    // of both kinds. Each is tried against the folder and against the URL, since both paths
    // through Download must refuse it.
    for (const wchar_t* name : { L"../x", L"/etc/x", L"a/../../x", L"a\\..\\..\\x", L"", L"..", L"\\x" }) {
        for (const QString& base : { source, server.url("/base").toString() }) {
            COrvanFilePath local;
            // Starts as true, so the check after the call shows that Download resets the flag even
            // when it refuses the name.
            bool fetched = true;
            EXPECT_EQ(CGalleryInstallation::Download(wide(base), name, wide(work), local, fetched,
                          static_cast<CGalleryInstallationMetaObserver*>(nullptr), nullptr, 0, spare),
                E_INVALIDARG)
                << QString::fromWCharArray(name).toStdString();
            EXPECT_FALSE(fetched);
        }
    }
    EXPECT_TRUE(server.requests().isEmpty());
    // The parent folder may hold just source and work. A third entry would mean that a name had
    // led to a file outside the work folder.
    EXPECT_TRUE(
        QDir(mosaiq::test::tempDir() + "/hostile").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()
        == 2);

    // A link inside the source that leads out of it is refused too.
    ASSERT_TRUE(QFile::link(mosaiq::test::tempDir(), source + "/out"));
    COrvanFilePath local;
    bool fetched = false;
    EXPECT_EQ(CGalleryInstallation::Download(wide(source), L"out/x", wide(work), local, fetched,
                  static_cast<CGalleryInstallationMetaObserver*>(nullptr), nullptr, 0, spare),
        E_INVALIDARG);
}

TEST(DownloadTest, UrlSourceEncodesNamesAndReportsProgress)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The space ends the hexadecimal escape before it. Without it the b would be read as a further
    // hexadecimal digit.
    server.setResource(QString::fromUtf8("/base/\xC3\xA4 b.gallery"), HttpResource::generated(4096, 5));
    const QString work = freshDir("urlsource");
    CAtlArray<CAtlString> spare;
    COrvanFilePath local;
    bool fetched = false;
    RecordingObserver observer;
    const CAtlString name = wide(QString::fromUtf8("\xC3\xA4 b.gallery"));
    EXPECT_EQ(CGalleryInstallation::Download(wide(server.url("/base").toString()), name, wide(work), local,
                  fetched, static_cast<IGalleryInstallationObserver*>(&observer), nullptr, 30, spare),
        S_OK);
    EXPECT_TRUE(fetched);
    EXPECT_EQ(str(local.GetFilePathString()), work + QString::fromUtf8("/\xC3\xA4 b.gallery"));
    EXPECT_EQ(QFileInfo(str(local.GetFilePathString())).size(), 4096);
    ASSERT_EQ(server.requests().size(), 1);
    // The name is sent as percent-encoded UTF-8: the bytes C3 and A4 become %C3%A4 and the space
    // becomes %20. The slash after the base is added by Download.
    EXPECT_EQ(server.requests()[0].target, "/base/%C3%A4%20b.gallery");
    ASSERT_GE(observer.reports.size(), 2);
    EXPECT_EQ(observer.reports.first().step, 0);
    EXPECT_EQ(observer.reports.last().step, 100);
    // The overall value passed by the caller, 30, is repeated unchanged in each report. Only the
    // step moves, from 0 to 100.
    for (const Report& r : observer.reports) {
        EXPECT_EQ(r.kind, eGalleryInstallationProgressDownloading);
        EXPECT_EQ(r.overall, 30);
        EXPECT_EQ(r.name, QString::fromUtf8("\xC3\xA4 b.gallery"));
    }

    // A missing file: the download's failure, nothing fetched.
    EXPECT_EQ(
        CGalleryInstallation::Download(wide(server.url("/base").toString()), L"gone.gallery", wide(work),
            local, fetched, static_cast<IGalleryInstallationObserver*>(nullptr), nullptr, 0, spare),
        Fail);
    EXPECT_FALSE(fetched);
}

TEST(DownloadTest, PostSendsAnEmptyForm)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.setResource("/post", HttpResource::content("ok"));
    // 4294967295 is the largest unsigned 32-bit value and would come out as -1 if it were
    // formatted as signed. Both numbers travel in the Content-Type header, and the body is empty.
    EXPECT_EQ(
        CGalleryInstallation::GalleryDownloadHttpPost(wide(server.url("/post").toString()), 7, 4294967295u),
        S_OK);
    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded; r=7&l=4294967295");
    EXPECT_TRUE(request.body.isEmpty());
    // With the server gone, the same address cannot be reached, which must come back as a failure.
    server.stop();
    EXPECT_EQ(
        CGalleryInstallation::GalleryDownloadHttpPost(wide(server.url("/post").toString()), 1, 2), Fail);
}

TEST_F(EngineTest, MemberDownloadUsesBaseWorkFolderAndObserver)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.setResource("/b/f.gallery", HttpResource::generated(100, 1));
    // Gives the engine a base without opening a destination. The member Download then needs just
    // the file name, and takes its target folder and its observer from the engine.
    engine->ClearDownloadOnly(wide(server.url("/b").toString()));
    CAtlArray<CAtlString> spare;
    COrvanFilePath local;
    bool fetched = false;
    EXPECT_EQ(engine->Download(L"f.gallery", local, fetched, nullptr, 0, spare), S_OK);
    EXPECT_TRUE(fetched);
    EXPECT_EQ(str(local.GetDirectoryPath().GetDirectoryPathString()),
        str(engine->GetTempDir().GetDirectoryPathString()));
    EXPECT_FALSE(observer.reports.isEmpty());
    // The transport keeps its resume file beside the target.
    QFile::remove(str(local.GetFilePathString()));
    QFile::remove(str(local.GetFilePathString()) + ".st");
    CGalleryInstallation::DeleteInstance(&engine);
    // The path object still holds the folder's name after the engine is gone, so it can be used to
    // check that the engine removed its work folder.
    EXPECT_FALSE(QDir(str(COrvanDirectoryPath(local.GetDirectoryPath()).GetDirectoryPathString())).exists());
}

TEST_F(EngineTest, BackgroundJobs)
{
    CQtGalleryThreadBase* job = nullptr;
    ASSERT_EQ(engine->CreateRunInBackgroundThread(&job), S_OK);
    // Started without waiting, so Join has to come before the exit code is read and before the job
    // is deleted. The caller owns the job.
    job->Start(false);
    job->Join();
    // Never opened: there is no destination to install into.
    EXPECT_EQ(job->GetExitCode(), Fail);
    delete job;

    // A job without an engine must report failure and not use the null pointer. Start(true) is
    // followed by the exit code with no Join, so the work has to be done when it returns.
    CGalleryInstallation_OpenInBackgroundThread orphan(nullptr, COrvanDirectoryPath(), CAtlString(), false);
    orphan.Start(true);
    EXPECT_EQ(orphan.GetExitCode(), Fail);
}

namespace {

// An uninstall copy of a collection with the given identifier and version.
QByteArray uninstallCopy(const char* identifier, const char* version)
{
    // The identifier of the manifest element is the same in each copy. The collection is
    // recognised by the lom:entry text, and its version by the string under lifeCycle.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest identifier=\"id1\">"
                      "<metadata><lom:lom><lom:general><lom:identifier><lom:entry>")
        + identifier + "</lom:entry></lom:identifier></lom:general><lom:lifeCycle><lom:version><lom:string>"
        + version + "</lom:string></lom:version></lom:lifeCycle></lom:lom></metadata></manifest>";
}

// An installed copy is matched by the id of the file element, such as coll.a, and not by the
// category's id. Category a is at version 2, so a copy at 1 is outdated, while b at 1 has nothing
// newer.
const QByteArray TwoCategories
    = "<g><categories>"
      "<c id='a' version='2'><title/><files><f id='coll.a' version='2'>a.gallery</f></files></c>"
      "<c id='b' version='1'><title/><files><f id='coll.b' version='1'>b.gallery</f></files></c>"
      "</categories></g>";

class OpenTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        destination = freshDir("open/destination");
        source = freshDir("open/source");
        // The tests put uninstall copies and the kept list in here before they call Open.
        QDir().mkpath(destination + "/Uninstall");
    }
    // Works once per engine, as a second Open fails. To look at the folders again, use Reopen or a
    // new engine.
    HRESULT open(const QString& from, bool force = false)
    {
        return engine->Open(COrvanDirectoryPath(wide(destination)), wide(from), force);
    }
    QString keptCopy() const { return destination + "/Uninstall/gallery_categories.xml"; }

    QString destination;
    QString source;
};

} // namespace

TEST_F(OpenTest, FolderSourceAgainstInstalledCopies)
{
    writeFile(source + "/gallery_categories.xml", TwoCategories);
    // The copy has coll.a at 1 and the source has 2, so category a is installed with an update on
    // offer. No copy names coll.b, so b is not installed.
    writeFile(destination + "/Uninstall/imsmanifest1.xml", uninstallCopy("coll.a", "1"));
    ASSERT_EQ(open(source), S_OK);
    EXPECT_NE(engine->GetManifest(), nullptr);
    EXPECT_EQ(str(engine->GetBase()), source);
    ASSERT_EQ(engine->GetCount(), 2u);
    const CGalleryInstallationItem* a = engine->GetByIdentifier(L"a");
    EXPECT_TRUE(a->GetIsInstalled());
    EXPECT_TRUE(a->GetIsUpdateAvailable());
    EXPECT_EQ(str(a->GetInstalledVersion()), "1");
    EXPECT_FALSE(engine->GetByIdentifier(L"b")->GetIsInstalled());
    // The source's list is kept beside the uninstall copies; the source stays.
    EXPECT_EQ(readFile(keptCopy()), TwoCategories);
    EXPECT_TRUE(QFile::exists(source + "/gallery_categories.xml"));

    EXPECT_EQ(open(source), Fail);

    // Reopen sees what was installed since.
    writeFile(destination + "/Uninstall/imsmanifest2.xml", uninstallCopy("coll.b", "1"));
    // Drops the reports of the first Open, so the two counted below come from Reopen alone.
    observer.reports.clear();
    ASSERT_EQ(engine->Reopen(), S_OK);
    EXPECT_TRUE(engine->GetByIdentifier(L"b")->GetIsInstalled());
    EXPECT_FALSE(engine->GetByIdentifier(L"b")->GetIsUpdateAvailable());
    ASSERT_EQ(observer.reports.size(), 2);
    EXPECT_EQ(observer.reports[0].step, 0);
    EXPECT_EQ(observer.reports[1].step, 100);
}

// A collection's manifest whose one folder holds an item for each href.
QByteArray collectionManifest(const char* identifier, const char* version, const QStringList& hrefs)
{
    QByteArray items;
    QByteArray resources;
    for (int i = 0; i < hrefs.size(); ++i) {
        // For coll.a and its first href the item is i-coll.a-0 and points to the resource
        // r-coll.a-0, which carries the file name. With the collection's identifier inside, ids
        // from different manifests never coincide. The gallery's own item is i-gallery-0, so the
        // same picture in both manifests can only be recognised by its href.
        const QByteArray n = QByteArray(identifier) + "-" + QByteArray::number(i);
        items += "<item identifier=\"i-" + n + "\" identifierref=\"r-" + n + "\"><metadata/></item>";
        resources += "<resource identifier=\"r-" + n + "\" href=\"" + hrefs[i].toUtf8() + "\"/>";
    }
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest identifier=\"id1\">"
                      "<metadata><lom:lom><lom:general><lom:identifier><lom:entry>")
        + identifier + "</lom:entry></lom:identifier></lom:general><lom:lifeCycle><lom:version><lom:string>"
        + version + "</lom:string></lom:version></lom:lifeCycle></lom:lom></metadata>"
        + "<organizations><organization identifier=\"o-" + identifier + "\"><item identifier=\"f-"
        + identifier + "\">" + items
        + "<metadata/></item><metadata/></organization></organizations><resources>" + resources
        + "</resources></manifest>";
}

// An installed collection at the source's version is offered again only
// when it is not whole: its copy does not read, or an item of it is not in
// the gallery's manifest or not on disc. Copies of collections the source
// does not list never count.
TEST_F(OpenTest, AnInstalledCollectionThatIsNotWholeIsOfferedAgain)
{
    struct Case {
        const char* name;
        QByteArray copy;
        // Files named by the gallery's manifest and files present in the destination are set
        // separately, so that each of the two can be missing alone.
        QStringList galleryNames;
        QStringList onDisc;
        bool offered;
    };
    const QStringList one { "a1.png" };
    // In the last row the cut takes 20 of the 23 characters in the two closing tags at the end.
    // The metadata at the front is untouched, so the identifier and version can still be read.
    const Case cases[] = {
        { "no items", uninstallCopy("coll.a", "1"), {}, {}, false },
        { "every item there", collectionManifest("coll.a", "1", one), one, one, false },
        { "an item's file gone", collectionManifest("coll.a", "1", one), one, {}, true },
        { "an item the gallery does not name", collectionManifest("coll.a", "1", one), {}, one, true },
        // Its record reads, the rest of it does not.
        { "a copy cut short", collectionManifest("coll.a", "1", one).chopped(20), one, one, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new destination for each row, so no copy or picture from the row before can count.
        destination = freshDir("open/destination");
        QDir().mkpath(destination + "/Uninstall");
        writeFile(source + "/gallery_categories.xml",
            "<g><categories><c id='a' version='1'><title/><files><f id='coll.a' version='1'>a.gallery</f>"
            "</files></c></categories></g>");
        writeFile(destination + "/imsmanifest.xml", collectionManifest("gallery", "1", c.galleryNames));
        for (const QString& name : c.onDisc)
            writeFile(destination + "/" + name, "picture");
        writeFile(destination + "/Uninstall/imsmanifest1.xml", c.copy);
        // Another collection, installed but not in the source's list.
        writeFile(
            destination + "/Uninstall/imsmanifest2.xml", collectionManifest("coll.z", "1", { "z.png" }));
        // The engine of the row before has been opened already and would refuse another Open.
        CGalleryInstallation::DeleteInstance(&engine);
        ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
        ASSERT_EQ(open(source), S_OK);
        const CGalleryInstallationItem* a = engine->GetByIdentifier(L"a");
        ASSERT_NE(a, nullptr);
        // Installed in all rows, even with the damaged copy: a collection that is not whole is
        // offered again but does not lose its installed state.
        EXPECT_TRUE(a->GetIsInstalled());
        EXPECT_EQ(a->GetIsUpdateAvailable(), c.offered);
        ASSERT_EQ(engine->Reopen(), S_OK);
        // The category is looked up again and the earlier pointer is not reused, because Reopen
        // reads the list anew.
        EXPECT_EQ(engine->GetByIdentifier(L"a")->GetIsUpdateAvailable(), c.offered);
    }
}

TEST_F(OpenTest, UrlSourceDownloadsTheListOnceAndKeepsIt)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.setResource("/src/gallery_categories.xml", HttpResource::content(TwoCategories, "text/xml"));
    ASSERT_EQ(open(server.url("/src").toString()), S_OK);
    EXPECT_EQ(engine->GetCount(), 2u);
    EXPECT_EQ(readFile(keptCopy()), TwoCategories);
    EXPECT_EQ(server.requests().size(), 1);
    // Nothing fetched is left in the work folder.
    EXPECT_EQ(leftovers(engine), QStringList());
    EXPECT_EQ(observer.reports.first().kind, eGalleryInstallationProgressDownloading);
    EXPECT_EQ(observer.reports.first().name, "gallery_categories.xml");
    EXPECT_EQ(observer.reports.last().kind, eGalleryInstallationProgressReading);
    EXPECT_EQ(observer.reports.last().step, 100);

    // A second engine reads the kept list without asking the server.
    CGalleryInstallation* second = nullptr;
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&second), S_OK);
    EXPECT_EQ(
        second->Open(COrvanDirectoryPath(wide(destination)), wide(server.url("/src").toString()), false),
        S_OK);
    EXPECT_EQ(second->GetCount(), 2u);
    EXPECT_EQ(server.requests().size(), 1);
    CGalleryInstallation::DeleteInstance(&second);
}

TEST_F(OpenTest, UnreachableOrOversizedSources)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The server has no such resource. The failed fetch must leave neither a kept list, which a
    // later Open would take for a good one, nor remains in the work folder.
    EXPECT_EQ(open(server.url("/nothing").toString()), Fail);
    EXPECT_FALSE(QFile::exists(keptCopy()));
    EXPECT_EQ(leftovers(engine), QStringList());

    // 17 MiB: counted as a failed download, neither kept nor read.
    QByteArray big = TwoCategories;
    // The padding goes in before the closing tag as an XML comment, so the list stays well formed
    // and the size is the only reason to refuse it.
    big.insert(big.indexOf("</g>"), "<!--" + QByteArray(17 << 20, 'x') + "-->");
    server.setResource("/big/gallery_categories.xml", HttpResource::content(big, "text/xml"));
    CGalleryInstallation::DeleteInstance(&engine);
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
    EXPECT_EQ(open(server.url("/big").toString()), Fail);
    EXPECT_FALSE(QFile::exists(keptCopy()));
    EXPECT_EQ(leftovers(engine), QStringList());

    // With a kept list, a forced fetch that fails falls back on it.
    writeFile(keptCopy(), TwoCategories);
    CGalleryInstallation::DeleteInstance(&engine);
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
    // Forced, so the kept list alone is not enough and the server is asked. Its oversized answer
    // counts as a failed download, and Open still succeeds with the two categories of the kept
    // list.
    EXPECT_EQ(open(server.url("/big").toString(), true), S_OK);
    EXPECT_EQ(engine->GetCount(), 2u);
}

namespace {

// Lowers this process's file-size limit; writes past it fail (EFBIG)
// instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Comes before the limit is lowered, because the default action of SIGXFSZ ends the
        // process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        // Only the soft limit is lowered. The hard limit stays, so an ordinary process may raise
        // the soft one again in the destructor.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undoes the steps in reverse: the limit is lifted first, while the signal is still ignored,
    // and then the old handler returns.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit a second time, possibly in the middle of another scope.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old {};
    void (*m_handler)(int) = nullptr;
};

} // namespace

TEST_F(OpenTest, FailedCopyOfTheListKeepsTheOldCopy)
{
    // The kept copy names one category; the source's list names two and is
    // larger than the file-size limit, so its copy cannot be written.
    const QByteArray old
        = "<g><categories>"
          "<c id='a' version='1'><title/><files><f id='coll.a' version='1'>a.gallery</f></files></c>"
          "</categories></g>";
    QByteArray large = TwoCategories;
    // 256 KiB of padding against a limit of 64 KiB, so writing the copy is bound to fail partway
    // and not at the first byte.
    large.insert(large.indexOf("</g>"), "<!--" + QByteArray(256 << 10, 'x') + "-->");
    // Both files are written before the limit is in force, as it would stop the test's own large
    // write as well.
    writeFile(keptCopy(), old);
    writeFile(source + "/gallery_categories.xml", large);
    {
        // The limit covers all files the process writes, so the scope holds nothing but the call
        // under test.
        FileSizeLimit limit(64 << 10);
        EXPECT_EQ(open(source, true), S_OK);
    }
    // The old copy is whole, nothing half written lies beside it, and the
    // source's current list was read.
    EXPECT_EQ(readFile(keptCopy()), old);
    // Hidden files are included, so a temporary file with a leading dot would be found too.
    EXPECT_EQ(QDir(destination + "/Uninstall").entryList(QDir::Files | QDir::Hidden),
        QStringList({ "gallery_categories.xml" }));
    // Two categories can only come from the source, since the old copy names one. The failed copy
    // therefore did not stop the new list from being read.
    EXPECT_EQ(engine->GetCount(), 2u);

    // Without the limit the copy is replaced.
    CGalleryInstallation::DeleteInstance(&engine);
    ASSERT_EQ(CGalleryInstallation::CreateInstance(&engine), S_OK);
    EXPECT_EQ(open(source, true), S_OK);
    EXPECT_EQ(readFile(keptCopy()), large);
}

TEST_F(OpenTest, OpenInBackgroundJob)
{
    writeFile(source + "/gallery_categories.xml", TwoCategories);
    CQtGalleryThreadBase* job = nullptr;
    ASSERT_EQ(engine->CreateOpenInBackgroundThread(
                  COrvanDirectoryPath(wide(destination)), wide(source), false, &job),
        S_OK);
    job->Start(false);
    // The job fills the fixture's engine from another thread. Nothing may look at the engine, or
    // delete the job, until Join has returned.
    job->Join();
    EXPECT_EQ(job->GetExitCode(), S_OK);
    delete job;
    EXPECT_EQ(engine->GetCount(), 2u);
}

// The cast on the null entry gives the braced list one element type. A bare nullptr beside the
// string literals would not compile there.
TEST(StaticsTest, DefaultInstallationManifestFallsBackOnMyContent)
{
    // No team content is registered: every identifier goes to my content.
    for (const wchar_t* id :
        { static_cast<const wchar_t*>(nullptr), L"", L"not a url", L"http://team.example/c/1" })
        EXPECT_EQ(CGalleryInstallation::GetDefaultInstallationManifest(id), CGallery::GetMyContentManifest());
}

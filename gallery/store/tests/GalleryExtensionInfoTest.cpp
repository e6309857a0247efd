/*
 * Checks how extension records travel through stored preferences, how their argument strings are
 * split and filled in, and how hosts and menu types are derived from identifiers and gallery
 * objects. The storage tests share the GalleryExtensionRecords fixture, which wipes both
 * preference scopes around each test; they write raw values or call SetPreferences and then read
 * back with GetPreferences or GetExtensions. The placeholder and menu tests store nothing and
 * build a small Tree of linked gallery objects instead. Strings go through W and list so that
 * whole sequences can be compared with ==.
 */
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryObject.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryRepository.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "Preferences.h"

#include <QSettings>
#include <clocale>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Info = CGalleryExtensionInfo;

// Copies by stored length rather than up to the first null character, so an embedded null would
// take part in the comparison.
std::wstring W(const CAtlString& s)
{
    return std::wstring(s.GetString(), static_cast<size_t>(s.GetLength()));
}

std::vector<std::wstring> list(const CAtlArray<CAtlString>& array)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < array.GetCount(); ++i)
        out.push_back(W(array[i]));
    return out;
}

class GalleryExtensionRecords : public testing::Test {
protected:
    // Clearing before the test as well as after it keeps records left by a run that stopped early
    // out of GetExtensions.
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        // Scope 0 is the system store and scope 1 the user store. Both are wiped because personal
        // records go to the user store and the others to the system store.
        for (int scope : { 0, 1 })
            RecursivePreferenceDelete(scope, CGallery::PreferencesPath, CGallery::PreferenceFile);
    }
    static CAtlString key(const CAtlString& type, const wchar_t* name)
    {
        // A record is one key, built from its type and its name; its paths, interval and enabled
        // flag are separate values under that key.
        return CGallery::PreferencesPath + L"\\" + type + L"\\" + name;
    }
    static void put(const CAtlString& type, const wchar_t* name, const CAtlString& value, const wchar_t* data)
    {
        // A failed ASSERT_EQ returns from this helper only. The calling test is marked as failed
        // but carries on.
        ASSERT_EQ(
            WritePreferenceString(0, key(type, name), value, CAtlString(data), CGallery::PreferenceFile), 0);
    }
    static void putInt(const CAtlString& type, const wchar_t* name, const CAtlString& value, int data)
    {
        ASSERT_EQ(WritePreferenceInt(0, key(type, name), value, data, CGallery::PreferenceFile), 0);
    }
};

// Writes raw values instead of calling SetPreferences, so that incomplete records and out-of-range
// intervals reach the reader exactly as given.
TEST_F(GalleryExtensionRecords, ReadsUsableRecordsAndBoundsTheInterval)
{
    const CAtlString& type = Info::TeamContentExtensionType;
    // A record is usable with a manifest path, or with a metadata path and an application
    // together; either of those two alone is not enough. A positive interval comes back within 7
    // to 126000, so 3 reads as 7 and 200000 as 126000, while -5, 0 and a missing value read as 0.
    struct Case {
        const wchar_t* name;
        const wchar_t* manifest;
        const wchar_t* metadata;
        const wchar_t* app;
        int interval; // -1000: not written
        bool usable;
        int readInterval;
    } const cases[] = {
        { L"manifestOnly", L"/c/imsmanifest.xml", nullptr, nullptr, -1000, true, 0 },
        { L"metadataAndApp", nullptr, L"/c/metadata.xml", L"/bin/tool", 3, true, 7 },
        { L"metadataOnly", nullptr, L"/c/metadata.xml", nullptr, 60, false, 0 },
        { L"appOnly", nullptr, nullptr, L"/bin/tool", 60, false, 0 },
        { L"huge", L"/d/imsmanifest.xml", nullptr, nullptr, 200000, true, 126000 },
        { L"negative", L"/e/imsmanifest.xml", nullptr, nullptr, -5, true, 0 },
        { L"zero", L"/f/imsmanifest.xml", nullptr, nullptr, 0, true, 0 },
        { L"inside", L"/g/imsmanifest.xml", nullptr, nullptr, 500, true, 500 },
    };
    // All records are stored before the first is read, because the listing further down must pick
    // the usable ones out of the full set.
    for (const Case& c : cases) {
        if (c.manifest)
            put(type, c.name, Info::ImsManifestXmlPreference, c.manifest);
        if (c.metadata)
            put(type, c.name, Info::MetadataXmlPreference, c.metadata);
        if (c.app)
            put(type, c.name, Info::AppPathPreference, c.app);
        if (c.interval != -1000)
            putInt(type, c.name, Info::UpdateCheckIntervalPreference, c.interval);
        // The stored 7 must read back as true, so a nonzero value other than 1 also counts as
        // enabled.
        putInt(type, c.name, Info::EnabledPreference, 7);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(W(CAtlString(c.name)));
        Info record;
        // GetPreferences returns true when the record cannot be used, hence the negation.
        EXPECT_EQ(record.GetPreferences(type, CAtlString(c.name)), !c.usable);
        // This holds for the unusable records as well: the flag is filled in even when
        // GetPreferences reports failure.
        EXPECT_TRUE(record.m_enabled);
        // For unusable records the table's interval is only a filler, so it is not compared.
        if (c.usable) {
            EXPECT_EQ(record.m_updateCheckInterval, c.readInterval);
        }
    }

    CAtlArray<Info> records;
    EXPECT_EQ(Info::GetExtensions(type, records), S_OK);
    std::vector<std::wstring> names;
    for (size_t i = 0; i < records.GetCount(); ++i)
        names.push_back(W(records[i].m_name));
    // Sorting makes the check independent of the order in which GetExtensions lists the keys. The
    // names metadataOnly and appOnly must be missing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (std::vector<std::wstring> {
            L"huge", L"inside", L"manifestOnly", L"metadataAndApp", L"negative", L"zero" }));

    // Lookup by name ignores case. Comparing two results alone would also pass if both were -1,
    // which the next check rules out.
    EXPECT_EQ(Info::IndexOf(records, CAtlString(L"METADATAandAPP")),
        Info::IndexOf(records, CAtlString(L"metadataAndApp")));
    EXPECT_GE(Info::IndexOf(records, CAtlString(L"METADATAandAPP")), 0);
    EXPECT_EQ(Info::IndexOf(records, CAtlString(L"missing")), -1);
    const int byPath = Info::IndexOf(records, COrvanFilePath(CAtlString(L"/d/imsmanifest.xml")));
    // Stops here on -1, since byPath is used as an array index next.
    ASSERT_GE(byPath, 0);
    EXPECT_EQ(W(records[byPath].m_name), L"huge");
    // Unlike the name, the manifest path is matched with case: /D does not find the record stored
    // with /d.
    EXPECT_EQ(Info::IndexOf(records, COrvanFilePath(CAtlString(L"/D/imsmanifest.xml"))), -1);

    CAtlArray<Info> none;
    // A type without any records gives S_FALSE rather than an error code, and the array stays
    // empty.
    EXPECT_EQ(Info::GetExtensions(Info::ToolsMenuExtensionType, none), S_FALSE);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(GalleryExtensionRecords, RoundTripsUnderEveryLocale)
{
    // The second pass writes over the record left by the first, since the fixture clears only
    // around the whole test.
    for (const char* locale : { "C.UTF-8", "de_DE.UTF-8" }) {
        SCOPED_TRACE(locale);
        std::setlocale(LC_ALL, locale);
        Info record;
        record.m_type = Info::TeamContentExtensionType;
        record.m_name = L"{A1B2}";
        record.m_manifestPath = L"/srv/team/imsmanifest.xml";
        record.m_metadataPath = L"/srv/team/metadata.xml";
        record.m_appPath = L"/usr/bin/tool";
        record.m_arguments = L"--open \"%IMSMANIFESTXML%\"";
        record.m_locales.Add(CAtlString(L"en-US"));
        record.m_locales.Add(CAtlString(L"de-DE"));
        record.m_enabled = true;
        // With German digit grouping this number would be written as 1.234, so reading 1234 back
        // shows that the locale does not leak into the stored value.
        record.m_updateCheckInterval = 1234;
        EXPECT_EQ(record.SetPreferences(), S_OK);

        // A later write with fewer locales and no interval keeps the stored
        // interval and drops the old locale.
        Info copy(record);
        copy.m_locales.RemoveAll();
        copy.m_locales.Add(CAtlString(L"fr-FR"));
        copy.m_updateCheckInterval = 0;
        EXPECT_EQ(copy.SetPreferences(), S_OK);

        Info read;
        EXPECT_FALSE(read.GetPreferences(record.m_type, record.m_name));
        EXPECT_EQ(W(read.m_manifestPath), W(record.m_manifestPath));
        EXPECT_EQ(W(read.m_metadataPath), W(record.m_metadataPath));
        EXPECT_EQ(W(read.m_appPath), W(record.m_appPath));
        // The quotes and the placeholder come back unchanged; storing a record does not fill in
        // its arguments.
        EXPECT_EQ(W(read.m_arguments), W(record.m_arguments));
        EXPECT_EQ(list(read.m_locales), (std::vector<std::wstring> { L"fr-FR" }));
        EXPECT_TRUE(read.m_enabled);
        EXPECT_EQ(read.m_updateCheckInterval, 1234);
    }
    // The C locale belongs to the whole process, so it is put on a fixed value for the tests that
    // run afterwards.
    std::setlocale(LC_ALL, "C.UTF-8");
}

TEST_F(GalleryExtensionRecords, DeleteRemovesBothScopesAndPersonalStaysWithTheUser)
{
    Info personal;
    personal.m_type = Info::PersonalTeamContentExtensionType;
    personal.m_name = L"mine";
    personal.m_manifestPath = L"/home/me/imsmanifest.xml";
    EXPECT_TRUE(personal.IsPersonal());
    EXPECT_FALSE(Info::IsPersonal(Info::TeamContentExtensionType));
    personal.SetPreferences();

    // Reading through QSettings shows which scope holds the value, which GetPreferences does not
    // reveal. The unique_ptr takes over the objects that CreateQSettingsObject hands out.
    std::unique_ptr<QSettings> system(CreateQSettingsObject(0));
    std::unique_ptr<QSettings> user(CreateQSettingsObject(1));
    // sync reloads what was written through other settings objects, so the checks do not look at
    // stale contents.
    system->sync();
    user->sync();
    // key joins its parts with backslashes; ConvertSeparators gives the form to which the value
    // name is appended with a slash.
    const QString group = ConvertSeparators(key(personal.m_type, L"mine"));
    EXPECT_FALSE(system->contains(group + "/ImsManifestXml"));
    EXPECT_TRUE(user->contains(group + "/ImsManifestXml"));

    // The same key in the system scope too: deleting clears both.
    Info shared = personal;
    // Only the type changes, the name stays "mine". The changed type moves the record to the
    // system scope and keeps it apart from the personal one.
    shared.m_type = Info::TeamContentExtensionType;
    shared.SetPreferences();
    ASSERT_EQ(WritePreferenceString(1, key(shared.m_type, L"mine"), Info::ImsManifestXmlPreference,
                  CAtlString(L"/x"), CGallery::PreferenceFile),
        0);
    EXPECT_EQ(shared.DeletePreferences(), S_OK);
    Info gone;
    EXPECT_TRUE(gone.GetPreferences(shared.m_type, shared.m_name));
    CAtlArray<CAtlString> left;
    // Looks at the user scope by itself, where the extra value was planted, to see that nothing
    // remains under the key.
    ListPreferences(1, key(shared.m_type, L"mine"), left, CGallery::PreferenceFile);
    EXPECT_EQ(left.GetCount(), 0u);

    EXPECT_EQ(personal.DeletePreferences(), S_OK);
    EXPECT_TRUE(gone.GetPreferences(personal.m_type, personal.m_name));
}

// Spaces separate arguments unless they are quoted or follow a backslash. Quoted and unquoted
// pieces that touch form one argument, so x"y z"w gives xy zw, and an empty pair of quotes gives
// an empty argument where mere spaces give none.
TEST(GalleryExtensionInfo, SplitsArguments)
{
    // A backslash disappears before another backslash, before the quote that closes the current
    // section, and at the end of the text. Elsewhere it stays: \a remains \a, and \' inside double
    // quotes keeps its backslash.
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> arguments;
    } const cases[] = {
        { L"a \"b c\" 'd e'", { L"a", L"b c", L"d e" } },
        { L"\"\"", { L"" } },
        { L"  ", {} },
        { L"\\a", { L"\\a" } },
        { L"a\\", { L"a" } },
        { L"\\\\x", { L"\\x" } },
        { L"\"say \\\"hi\\\"\"", { L"say \"hi\"" } },
        { L"'it\\'s' \"it\\'s\"", { L"it's", L"it\\'s" } },
        { L"a\\ b", { L"a\\ b" } },
        // An apostrophe inside double quotes replaces the section, which it then closes.
        { L"\"open 'x' y", { L"open x", L"y" } },
        { L"x\"y z\"w  v", { L"xy zw", L"v" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(W(CAtlString(c.text)));
        CAtlArray<CAtlString> out;
        // The entry placed beforehand must survive, because SplitArguments appends to the array
        // and does not empty it.
        out.Add(CAtlString(L"kept"));
        Info::SplitArguments(c.text, out);
        std::vector<std::wstring> expected { L"kept" };
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(list(out), expected);
    }
}

TEST(GalleryExtensionInfo, ReadsTheHostOfAnIdentifier)
{
    struct Case {
        const wchar_t* identifier;
        HRESULT result;
        const wchar_t* host;
    } const cases[] = {
        { L"http://content.school.example/pack/1", S_OK, L"content.school.example" },
        { L"http://local.orvan.example/abc", E_FAIL, nullptr },
        { L"http://local.orvan/abc", E_FAIL, nullptr },
        { L"http://local/abc", E_FAIL, nullptr },
        { L"http://local.orvan.example.org/abc", S_OK, L"local.orvan.example.org" },
        { L"http://host.example", E_FAIL, nullptr },
        { L"http:///abc", E_FAIL, nullptr },
        { L"HTTP://host.example/a", E_FAIL, nullptr },
        { L"https://host.example/a", E_FAIL, nullptr },
        { L"", E_FAIL, nullptr },
        { nullptr, E_FAIL, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier ? W(CAtlString(c.identifier)) : L"null");
        // On failure the output must keep its earlier value, which the text "before" makes
        // visible.
        CAtlString host(L"before");
        EXPECT_EQ(Info::GetDomainFromIdentifier(c.identifier, host), c.result);
        EXPECT_EQ(W(host), c.host ? c.host : L"before");
    }
}

// manifest > organization > folder > item.
struct Tree {
    // Links each level both ways: the child points up to its parent, and the parent's collection
    // receives the child. The identifiers differ, so a filled placeholder shows which level it
    // came from.
    Tree()
    {
        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        manifest->GetGalleryObject()->GetMetadata()->SetIdentifier(L"man");
        manifest->SetXmlPath(L"/srv/team/imsmanifest.xml");
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->GetMetadata()->SetIdentifier(L"org");
        organization->SetManifest(manifest);
        EXPECT_EQ(manifest->GetOrganizations()->Add(organization), S_OK);
        EXPECT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
        folder->GetMetadata()->SetIdentifier(L"act");
        folder->SetOrganization(organization);
        EXPECT_EQ(organization->GetActivities()->Add(folder), S_OK);
        EXPECT_EQ(CGalleryFile::CreateInstance(&item), S_OK);
        // The quote and the space would break the argument apart if the text were split after the
        // identifier had been inserted.
        item->GetMetadata()->SetIdentifier(L"a\" --x");
        item->SetParent(folder);
        EXPECT_EQ(folder->GetFiles()->Add(item), S_OK);
    }
    ~Tree()
    {
        // Only the manifest is disposed and deleted here; the other three pointers must not be
        // used afterwards.
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
    // A copy would dispose of the same manifest a second time.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    CGalleryManifest* manifest = nullptr;
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* folder = nullptr;
    CGalleryFile* item = nullptr;
};

TEST(GalleryExtensionInfo, FillsPlaceholdersFromTheObjectAndItsAncestors)
{
    Tree tree;
    Info record;
    record.m_metadataPath = L"/m.xml";
    // The bars keep the values apart, so each replacement can be checked at its own position. A
    // name that is not recognized stays as written.
    record.m_arguments
        = L"%FILEID%|%ACTIVITYID%|%ORGANIZATIONID%|%MANIFESTID%|%IMSMANIFESTXML%|%METADATAXML%|%UNKNOWN%";
    CGalleryObject* item = tree.item->GetGalleryObject();
    EXPECT_EQ(
        W(record.ReplaceArguments(item)), L"a\" --x|act|org|man|/srv/team/imsmanifest.xml|/m.xml|%UNKNOWN%");
    // A folder leaves the item's placeholder in place.
    EXPECT_EQ(W(record.ReplaceArguments(tree.folder->GetGalleryObject())),
        L"%FILEID%|act|org|man|/srv/team/imsmanifest.xml|/m.xml|%UNKNOWN%");

    // Without an object the record's own manifest fills in.
    record.m_manifestPath = L"/own/place/imsmanifest.xml";
    record.m_arguments = L"%IMSMANIFESTXML% %CONTENTDIR% %FILEID%";
    const std::wstring own = W(record.ReplaceArguments(nullptr));
    // rfind with position 0 tests for a prefix, which leaves open whether the content folder ends
    // with a separator.
    EXPECT_EQ(own.rfind(L"/own/place/imsmanifest.xml /own/place", 0), 0u) << own;
    EXPECT_NE(own.find(L"%FILEID%"), std::wstring::npos);

    // The list keeps a value with quotes and spaces in its own argument.
    record.m_arguments = L"--item \"%FILEID%\" --folder %ACTIVITYID%";
    CAtlArray<CAtlString> arguments;
    // The template has four arguments and so must the result, whatever the identifier contains.
    record.GetArgumentList(item, arguments);
    EXPECT_EQ(list(arguments), (std::vector<std::wstring> { L"--item", L"a\" --x", L"--folder", L"act" }));
    CAtlArray<CAtlString> naive;
    // Filling in first gives --item "a" --x" --folder act. The identifier's own quote now ends the
    // quoted section early, so --x falls outside it and the split differs.
    Info::SplitArguments(record.ReplaceArguments(item), naive);
    EXPECT_NE(list(naive), list(arguments));
}

TEST(GalleryExtensionInfo, FillsTheContentFolderOfARepository)
{
    CGalleryRepository top(COrvanDirectoryPath(CAtlString(L"/srv/shared lessons")));
    // The path is given with a trailing slash, but the filled-in folder is expected without one.
    CGalleryRepository inner(COrvanDirectoryPath(CAtlString(L"/srv/shared lessons/year 2/")));
    inner.SetContainer(&top);
    Info record;
    record.m_manifestPath = L"/own/imsmanifest.xml";
    record.m_arguments = L"--dir %CONTENTDIR% --id %MANIFESTID%";
    // A repository has no manifest above it, so %MANIFESTID% stays in place.
    EXPECT_EQ(
        W(record.ReplaceArguments(top.GetGalleryObject())), L"--dir /srv/shared lessons --id %MANIFESTID%");
    // Its own folder, not its container's nor the record's.
    CAtlArray<CAtlString> arguments;
    record.GetArgumentList(inner.GetGalleryObject(), arguments);
    EXPECT_EQ(list(arguments),
        (std::vector<std::wstring> { L"--dir", L"/srv/shared lessons/year 2", L"--id", L"%MANIFESTID%" }));
}

TEST(GalleryExtensionInfo, NamesTheMenuOfEachKind)
{
    Tree tree;
    EXPECT_EQ(W(Info::GetExtensionType(tree.item->GetGalleryObject())), L"FileShortcutMenu");
    EXPECT_EQ(W(Info::GetExtensionType(tree.folder->GetGalleryObject())), L"ActivityShortcutMenu");
    EXPECT_EQ(W(Info::GetExtensionType(tree.organization->GetGalleryObject())), L"OrganizationShortcutMenu");
    EXPECT_EQ(W(Info::GetExtensionType(tree.manifest->GetGalleryObject())), L"ManifestShortcutMenu");
    CGalleryObject* other = nullptr;
    // A bare object without metadata is enough here, because the menu follows from the type alone.
    ASSERT_EQ(CGalleryObject::CreateInstance(eGalleryObjectTypeRepository, nullptr, &other), S_OK);
    EXPECT_EQ(W(Info::GetExtensionType(other)), L"RepositoryShortcutMenu");
    other->SetType(eGalleryObjectTypeSearchResults);
    // A kind without a menu gives an empty string, as does a null object further down.
    EXPECT_EQ(W(Info::GetExtensionType(other)), L"");
    CGalleryObject::DeleteInstance(&other);
    EXPECT_EQ(W(Info::GetExtensionType(nullptr)), L"");
    // These texts become parts of preference keys and value names, so changing one would cut off
    // records that are already stored.
    EXPECT_EQ(W(Info::SignOnProviderExtensionType), L"SignOnProviders");
    EXPECT_EQ(W(Info::UpdateCheckIntervalPreference), L"UpdateCheckIntervalSeconds");
}

} // namespace

/*
 * Checks which commands a CGalleryShortcutMenu offers for a given context, target, selection and
 * set of flags. The fixture builds four small collections, preference records and a web site scope
 * hook; the menu is then constructed from nodes of these, and its 22 slot states are flattened
 * into one string for comparison. A table of cases covers the state rules, and separate tests
 * cover copying, a missing scope hook and out-of-range values. The preferences, the hooks and the
 * creator tools flag are global, so the fixture resets them after each test.
 */
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryHooks.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryObject.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryRepository.h"
#include "CGalleryShortcutMenu.h"
#include "COrvanDirectoryPath.h"
#include "Preferences.h"
#include "ScopedMyContent.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

using Menu = CGalleryShortcutMenu;

// The 22 states as one text, slot by slot: '.' hidden, '0' enabled, '1'
// disabled, '2' the default command.
std::string states(const Menu& menu)
{
    std::string out;
    for (int i = 0; i < Menu::ItemCount; ++i) {
        const Menu::eGalleryShortcutMenuItemState state = menu.GetItemState(i);
        // A state is turned into its digit by adding it to '0', so state 2 gives '2'. This works
        // for one-digit values; hidden is tested first because it has a sign of its own.
        out += state == Menu::eGalleryShortcutMenuItemStateHidden ? '.' : char('0' + state);
    }
    return out;
}

// One manifest with one organization; folders and items added on demand and
// all released with the manifest.
struct Collection {
    Collection(const wchar_t* xmlPath, bool readOnly)
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so failures
        // are recorded with EXPECT.
        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        manifest->SetXmlPath(xmlPath);
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->SetReadOnly(readOnly);
        organization->SetManifest(manifest);
        EXPECT_EQ(manifest->GetOrganizations()->Add(organization), S_OK);
    }
    ~Collection()
    {
        // Disposing of the manifest releases the organization, folders and items below it, so
        // pointers handed out by addFolder and addItem end here.
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    // Returns a folder owned by the collection. A null parent puts it directly under the
    // organization; otherwise it goes into the parent's list.
    CGalleryActivity* addFolder(CGalleryActivity* parent)
    {
        CGalleryActivity* folder = nullptr;
        EXPECT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
        folder->SetOrganization(organization);
        // The back pointers to organization and parent are set by hand as well as the list entry,
        // since a menu may look upwards from a node as well as down.
        folder->SetParent(parent);
        EXPECT_EQ((parent ? parent->GetActivities() : organization->GetActivities())->Add(folder), S_OK);
        return folder;
    }
    // The returned item belongs to the folder's file list. The default format makes it a plain
    // picture; pass ThemeFormat for a theme item.
    CGalleryFile* addItem(CGalleryActivity* folder, const wchar_t* format = L"image/png")
    {
        CGalleryFile* item = nullptr;
        EXPECT_EQ(CGalleryFile::CreateInstance(&item), S_OK);
        item->GetMetadata()->SetFormat(format);
        item->SetParent(folder);
        EXPECT_EQ(folder->GetFiles()->Add(item), S_OK);
        return item;
    }

    CGalleryManifest* manifest = nullptr;
    CGalleryOrganization* organization = nullptr;
};

// A node of a kind that lives outside manifests.
struct Node {
    explicit Node(eGalleryObjectType type)
    {
        EXPECT_EQ(CGalleryObject::CreateInstance(type, nullptr, &object), S_OK);
    }
    ~Node() { CGalleryObject::DeleteInstance(&object); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    CGalleryObject* object = nullptr;
};

// These overloads bring folders, items and organizations to the common CGalleryObject pointer, so
// that one selection can mix them.
CGalleryObject* node(CGalleryActivity* folder)
{
    return folder->GetGalleryObject();
}
CGalleryObject* node(CGalleryFile* item)
{
    return item->GetGalleryObject();
}
CGalleryObject* node(CGalleryOrganization* organization)
{
    return organization->GetGalleryObject();
}

// Items with this format are expected to show slots 19 and 21 when browsing, unlike the plain
// pictures.
const wchar_t* const ThemeFormat
    = L"application/x-orvanco-galleryitem;x-original-type=image/xml+svg;x-orvanco-scrivlet-page=theme";

// Four collections differ in path and in whether they are read-only, which lets a case pick its
// circumstances by picking a node. As members they exist before SetUp and outlive TearDown, so the
// placeholder folder can be deleted while its organization is still there.
class GalleryShortcutMenu : public testing::Test {
protected:
    void SetUp() override
    {
        // Records left by an earlier run would change which collections count as personal.
        clearPreferences();
        // team: top > sub > a, b, theme. Nothing below sub.
        top = team.addFolder(nullptr);
        sub = team.addFolder(top);
        a = team.addItem(sub);
        b = team.addItem(sub);
        // Tests rely on this shape: top has a sub-folder, sub has none, and that difference alone
        // flips slot 2 between two of the cases.
        theme = team.addItem(sub, ThemeFormat);
        lockedTop = locked.addFolder(nullptr);
        lockedItem = locked.addItem(lockedTop);
        myContentTop = mine.addFolder(nullptr);
        personalTop = personal.addFolder(nullptr);
        // A placeholder folder of the personal collection while its file
        // cannot be reached; not in the collection's lists.
        EXPECT_EQ(CGalleryActivity::CreateInstance(&personalDisconnected), S_OK);
        // Created as an ordinary folder and then given the disconnected type. As it is in no list,
        // no manifest releases it and TearDown has to.
        personalDisconnected->GetGalleryObject()->SetType(eGalleryObjectTypeDisconnectedActivity);
        personalDisconnected->SetOrganization(personal.organization);

        // Only the personal record lists the personal collection; a shared
        // record for the team collection must not count.
        const CAtlString base = CGallery::PreferencesPath + L"\\";
        // The path must equal the one given to the member personal, as this is how the record and
        // the collection are matched.
        ASSERT_EQ(WritePreferenceString(1,
                      base + CGalleryExtensionInfo::PersonalTeamContentExtensionType + L"\\mine",
                      CGalleryExtensionInfo::ImsManifestXmlPreference,
                      CAtlString(L"/home/u/Lessons/imsmanifest.xml"), CGallery::PreferenceFile),
            0);
        // Names the path of the member team, under the other type and in scope 0. The shared team
        // case therefore expects slots 8 and 9 hidden, while the personal case shows them.
        ASSERT_EQ(
            WritePreferenceString(0, base + CGalleryExtensionInfo::TeamContentExtensionType + L"\\school",
                CGalleryExtensionInfo::ImsManifestXmlPreference, CAtlString(L"/srv/team/imsmanifest.xml"),
                CGallery::PreferenceFile),
            0);

        CGalleryHooks::Online online;
        // Looks the site up when it is called, so a test may fill scopes after SetUp. A site
        // without an entry gives -1.
        online.webSiteScope = [this](const CGalleryObject* site) {
            auto found = scopes.find(site);
            return found == scopes.end() ? -1 : found->second;
        };
        CGalleryHooks::SetOnline(online);
    }
    void TearDown() override
    {
        CGalleryActivity::DeleteInstance(&personalDisconnected);
        // The hook holds a pointer to this fixture and must be gone before the fixture is.
        CGalleryHooks::Clear();
        CGallery::EnableContentCreatorTools = false;
        clearPreferences();
    }
    static void clearPreferences()
    {
        // SetUp writes to both scopes, so both are cleared.
        for (int scope : { 0, 1 })
            RecursivePreferenceDelete(scope, CGallery::PreferencesPath, CGallery::PreferenceFile);
    }

    Collection team { L"/srv/team/imsmanifest.xml", false };
    Collection locked { L"/srv/locked/imsmanifest.xml", true };
    Collection mine { L"/home/u/My Content/imsmanifest.xml", false };
    Collection personal { L"/home/u/Lessons/imsmanifest.xml", false };
    CGalleryActivity* top = nullptr;
    CGalleryActivity* sub = nullptr;
    CGalleryFile* a = nullptr;
    CGalleryFile* b = nullptr;
    CGalleryFile* theme = nullptr;
    CGalleryActivity* lockedTop = nullptr;
    CGalleryFile* lockedItem = nullptr;
    CGalleryActivity* myContentTop = nullptr;
    CGalleryActivity* personalTop = nullptr;
    CGalleryActivity* personalDisconnected = nullptr;
    // Answers of the scope hook, keyed by the address of the site object; the map does not own the
    // objects.
    std::map<const CGalleryObject*, int> scopes;
};

// Each row gives the constructor arguments of a menu and the 22 states expected from it.
// Neighbouring rows mostly change one argument, so a failing row points at the rule it isolates.
TEST_F(GalleryShortcutMenu, ItemStatesFollowTheSelection)
{
    // Makes the collection mine count as My Content for this test; its rows expect other states
    // than a plain top-level folder does.
    ScopedMyContent myContent(node(mine.organization), node(myContentTop));
    CGalleryRepository repository(COrvanDirectoryPath(CAtlString(L"/srv/repository")));
    CGalleryRepository inner(COrvanDirectoryPath(CAtlString(L"/srv/repository/inner")));
    // The container is the sole difference between the two repository rows: slot 10 is enabled
    // without one and hidden with one.
    inner.SetContainer(&repository);
    Node userSite(eGalleryObjectTypeWebSite);
    Node systemSite(eGalleryObjectTypeWebSite);
    Node themeFolder(eGalleryObjectTypeThemeFolder);
    Node online(eGalleryObjectTypeOnlineResources);
    scopes[userSite.object] = 1;
    // Scope 1 marks the user's site and 0 the system's. In the table the first enables slots 7 and
    // 11, the second disables them unless writeReadOnly is set.
    scopes[systemSite.object] = 0;

    // These numbers are cast to the menu's own context type below, so they must keep matching its
    // values.
    enum { None = 0, Browse = 1, Results = 2, Tree = 3 };
    struct Case {
        const char* name;
        int context;
        // Null where the menu has no target. For two items of one folder, a target with
        // sub-folders gives slot 2 as '0' and one without gives '1'.
        CGalleryObject* target;
        std::vector<CGalleryObject*> selection;
        // For the read-only item, writeReadOnly turns slots 6, 7, 11 and 15 from '1' to '0'. The
        // flag themes does the same for slots 19 and 21 of a browsed theme item.
        bool allowEdit, writeReadOnly, themes;
        // Goes into the global creator tools flag and not into the constructor. For the read-only
        // item it enables slot 15 and leaves slots 6, 7 and 11 disabled.
        bool contentCreator;
        // One character per slot from 0 to 21. For example "2...1.11...00.00......" has the
        // default command in slot 0, slots 4, 6 and 7 disabled, and 11, 12, 14 and 15 enabled.
        const char* expected;
    } const cases[] = {
        // clang-format off
        //                                                                               slot 0123456789012345678901
        { "no menu", None, node(top), { node(a), node(sub) }, true, true, true, true, "......................" },
        { "one folder in results", Results, nullptr, { node(sub) }, false, false, false, false, "2...1.11...00.00......" },
        { "two items, target with sub-folders", Browse, node(top), { node(a), node(b) }, true, false, false, false, ".20.0.00...10.01......" },
        { "two items, target without sub-folders", Browse, node(sub), { node(a), node(b) }, true, false, false, false, ".21.0.00...10.01......" },
        { "target organization with folders", Browse, node(team.organization), { node(a), node(b) }, true, false, false, false, ".20.0.00...10.01......" },
        { "items of two folders", Browse, node(top), { node(a), node(lockedItem) }, true, true, false, false, ".21.0.00...10.01......" },
        { "an item and a folder", Browse, node(top), { node(a), node(sub) }, true, false, false, false, "..1.1.10...10.01......" },
        { "nothing selected", Browse, node(top), {}, true, false, false, false, "..1.1.10...1.001......" },
        { "read-only item", Browse, node(lockedTop), { node(lockedItem) }, true, false, false, false, ".21.0.11...10.01......" },
        { "read-only item, may write", Browse, node(lockedTop), { node(lockedItem) }, true, true, false, false, ".21.0.00...00.00......" },
        { "read-only item, creator tools", Browse, node(lockedTop), { node(lockedItem) }, true, false, false, true, ".21.0.11...10.00......" },
        { "theme item, themes on", Browse, node(sub), { node(theme) }, false, false, true, false, ".21.0.10...00.00...0.0" },
        { "theme item, themes off", Browse, node(sub), { node(theme) }, false, false, false, false, ".21.0.10...00.00...1.1" },
        { "theme item in results", Results, nullptr, { node(theme) }, false, false, true, false, ".20.0.11...00.00......" },
        { "top-level folder", Browse, nullptr, { node(top) }, true, false, false, false, "....1.01...00.00......" },
        { "My Content in a list", Browse, nullptr, { node(myContentTop) }, true, false, false, false, "....1.01...1.001......" },
        { "My Content in the tree", Tree, nullptr, { node(myContentTop) }, true, false, false, false, "...21.01.1.1.001......" },
        { "writable organization", Tree, nullptr, { node(team.organization) }, false, false, false, false, "...21.10...00.00......" },
        { "read-only organization", Tree, nullptr, { node(locked.organization) }, false, false, false, false, "....1.11...10.01......" },
        { "shared team collection", Tree, nullptr, { node(top) }, false, false, false, false, "...21.11...00.00......" },
        { "personal team collection", Tree, nullptr, { node(personalTop) }, false, false, false, false, "...21.1100.00.00......" },
        { "personal, disconnected", Tree, nullptr, { node(personalDisconnected) }, false, false, false, false, "....1.1100.11.11......" },
        { "repository without container", Tree, nullptr, { repository.GetGalleryObject() }, false, false, false, false, "....1.11..010.11......" },
        { "repository inside another", Tree, nullptr, { inner.GetGalleryObject() }, false, false, false, false, "....1.11...10.11......" },
        { "user's web site", Tree, nullptr, { userSite.object }, false, false, false, false, "....1.10...0..10......" },
        { "system web site", Tree, nullptr, { systemSite.object }, false, false, false, false, "....1.11...1..10......" },
        { "system web site, may write", Tree, nullptr, { systemSite.object }, false, true, false, false, "....1.10...0..10......" },
        { "theme folder, themes on", Tree, nullptr, { themeFolder.object }, false, false, true, false, "....1.11...1..11..0.0." },
        { "theme folder, themes off", Tree, nullptr, { themeFolder.object }, false, false, false, false, "....1.11...10.11..1.1." },
        { "online resources", Tree, nullptr, { online.object }, false, false, false, false, "....1.11...1..11......" },
        { "online resources, may write", Tree, nullptr, { online.object }, false, true, false, false, "....1.10...0..11......" },
        // clang-format on
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message; without it the strings alone would not tell
        // which row failed.
        SCOPED_TRACE(c.name);
        // Set for every row, true or false, before the menu is built, so no row inherits the value
        // of the one before.
        CGallery::EnableContentCreatorTools = c.contentCreator;
        CAtlArray<CGalleryObject*> selection;
        for (CGalleryObject* object : c.selection)
            selection.Add(object);
        const Menu menu(Menu::eGalleryShortcutMenuContext(c.context), c.target, selection, c.allowEdit,
            c.writeReadOnly, c.themes);
        EXPECT_EQ(states(menu), c.expected);
    }
}

TEST_F(GalleryShortcutMenu, KeepsItsOwnCopyOfTheSelection)
{
    CAtlArray<CGalleryObject*> selection;
    selection.Add(node(a));
    selection.Add(node(b));
    const Menu menu(Menu::eGalleryShortcutMenuContextBrowse, node(top), selection, true, false, false);
    // The caller's array is emptied and refilled with another node; a menu that kept a reference
    // would now see one object instead of two.
    selection.RemoveAll();
    selection.Add(node(top));
    ASSERT_EQ(menu.GetSelection().GetCount(), 2u);
    EXPECT_EQ(menu.GetSelection()[1], node(b));
    // The common parent comes from the selected items, which lie in sub, and not from the target,
    // which is top.
    EXPECT_EQ(menu.GetCommonParent(), sub);
    EXPECT_EQ(menu.GetTarget(), node(top));

    const Menu copy(menu);
    EXPECT_EQ(states(copy), states(menu));
    EXPECT_EQ(copy.GetContext(), Menu::eGalleryShortcutMenuContextBrowse);
    EXPECT_EQ(copy.GetCommonParent(), sub);
    EXPECT_EQ(copy.GetTarget(), node(top));
    ASSERT_EQ(copy.GetSelection().GetCount(), 2u);
    // Different element addresses show that the copy has an array of its own, although both hold
    // the same object pointers.
    EXPECT_NE(&copy.GetSelection()[0], &menu.GetSelection()[0]);
    EXPECT_EQ(copy.GetSelection()[0], node(a));

    // A folder at the top has no parent; nothing selected, none either.
    CAtlArray<CGalleryObject*> one;
    one.Add(node(top));
    EXPECT_EQ(
        Menu(Menu::eGalleryShortcutMenuContextTree, nullptr, one, false, false, false).GetCommonParent(),
        nullptr);
    CAtlArray<CGalleryObject*> none;
    EXPECT_EQ(
        Menu(Menu::eGalleryShortcutMenuContextBrowse, nullptr, none, false, false, false).GetCommonParent(),
        nullptr);
}

// With no hook to ask, a site is treated like the system site: the expected string equals that of
// the system web site row, slots 7 and 11 disabled.
TEST_F(GalleryShortcutMenu, WebSiteWithoutScopeServiceCountsAsNotTheUsers)
{
    CGalleryHooks::Clear();
    Node site(eGalleryObjectTypeWebSite);
    // Would make this the user's site if the hook were still set, so the result proves that the
    // answer did not come from here.
    scopes[site.object] = 1;
    CAtlArray<CGalleryObject*> selection;
    selection.Add(site.object);
    EXPECT_EQ(states(Menu(Menu::eGalleryShortcutMenuContextTree, nullptr, selection, false, false, false)),
        "....1.11...1..10......");
}

TEST(GalleryShortcutMenuState, EnabledStates)
{
    using State = Menu::eGalleryShortcutMenuItemState;
    // State values 0 and 2, enabled and default, are the ones that count as enabled.
    const std::map<uint32_t, bool> expected { { 0, true }, { 1, false }, { 2, true }, { 3, false },
        { 4, false }, { 5, false } };
    for (const auto& entry : expected)
        EXPECT_EQ(Menu::IsItemStateEnabled(State(entry.first)), entry.second) << entry.first;

    CAtlArray<CGalleryObject*> none;
    // The three flags are all true, so the hidden slots come from the context or the slot number
    // and not from a missing permission.
    const Menu menu(Menu::eGalleryShortcutMenuContextNone, nullptr, none, true, true, true);
    // Slots run from 0 to 21, so -1 and 22 lie just outside the two ends.
    for (int slot : { -1, 22, 1000 })
        EXPECT_EQ(menu.GetItemState(slot), Menu::eGalleryShortcutMenuItemStateHidden) << slot;
    // Values beyond the known views give no menu.
    const Menu unknown(Menu::eGalleryShortcutMenuContext(7), nullptr, none, true, true, true);
    EXPECT_EQ(states(unknown), "......................");
}

} // namespace

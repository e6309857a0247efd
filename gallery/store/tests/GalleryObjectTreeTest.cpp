/*
 * Exercises the static functions of CGallery that read the object tree: Tree lists one level,
 * GetExistingObject and GetExistingFileByHrefFilePath search, GetNearestLivingRelative finds a
 * substitute for something removed, and Browse collects the items of a folder. The tests build
 * small manifests by hand, reach them through globals such as g_pgmPersonalManifest, and mostly
 * compare the pointers that come back. CGalleryCachedObject resolves against the same globals, so
 * a test that replaces My Content has to swap the manifest, organization and activity pointers
 * together. Nodes that a test takes out of their collection for good are disposed and deleted by
 * that test.
 */
#include "CGalleryCachedObject.h"
#include "GalleryFacadeFixture.h"

#include <gtest/gtest.h>

using namespace facade;

namespace {

// The display titles of a level, in order.
std::vector<std::wstring> titles(const CAtlArray<CGalleryObject*>& list)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const CGalleryObject* object = list[i];
        // Entries of these four kinds become a fixed marker, whatever their identifier is.
        // Everything else is written as its identifier, not its title, so the expected lists below
        // have to be spelled in identifiers.
        switch (object->GetType()) {
        case eGalleryObjectTypeOnlineResources:
            out.push_back(L"<online>");
            break;
        case eGalleryObjectTypeOnlineMarketplace:
            out.push_back(L"<marketplace>");
            break;
        case eGalleryObjectTypeSearchResults:
            out.push_back(L"<search>");
            break;
        case eGalleryObjectTypeRepository:
            out.push_back(L"<repository>");
            break;
        default:
            out.push_back(object->GetIdentifier());
        }
    }
    return out;
}

class GalleryObjectTreeTest : public FacadeTest { };

// One row of the root level table. The flags and the search text say what is set up before the
// call, expected holds the level as titles() writes it, and selection is the identifier of the
// object that Tree returns.
struct RootCase {
    const char* name;
    bool contentPack;
    bool sample;
    bool creatorTools;
    const wchar_t* searchText;
    bool marketplaceEnabled;
    std::vector<std::wstring> expected;
    const wchar_t* selection;
};

// Builds the whole root level anew for each row, since the entries come from globals and hooks
// that one row would otherwise leave behind for the next.
TEST_F(GalleryObjectTreeTest, RootLevelKeepsItsFixedOrder)
{
    const std::wstring my = CGallery::MyContentActivityIdentifier;
    const std::wstring pack = CGalleryObject::BrightfoldIdentifier;
    const std::wstring sample = CGallery::SampleCollectionIdentifier;
    const std::wstring one = CGallery::GalleryOneIdentifier;
    // The rows also pin down which entry is returned: the pack if it is there, else the sample,
    // else My Content. In the third row the sample is returned although the GalleryOne folder is
    // listed before it, so the choice is not simply the second entry.
    const std::vector<RootCase> cases = {
        { "only My Content", false, false, false, L"", false,
            { my, L"<online>", L"site-a", L"site-b", L"Alpha", L"zeta" },
            CGallery::MyContentActivityIdentifier },
        { "content pack and sample", true, true, false, L"", false,
            { my, pack, one, sample, L"<online>", L"site-a", L"site-b", L"Alpha", L"zeta" },
            CGalleryObject::BrightfoldIdentifier },
        { "only the sample", false, true, false, L"", false,
            { my, one, sample, L"<online>", L"site-a", L"site-b", L"Alpha", L"zeta" },
            CGallery::SampleCollectionIdentifier },
        { "repositories with the switch, search last", false, false, true, L"frog", true,
            { my, L"<online>", L"<marketplace>", L"site-a", L"site-b", L"Alpha", L"zeta", L"<repository>",
                L"<search>" },
            CGallery::MyContentActivityIdentifier },
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeMyContent();
        CGalleryOrganization* stock = addOrganization(MakeStock(), L"stock-org");
        // Added as zeta, then Alpha, but expected as Alpha, zeta: ordinary folders are not listed
        // in the order in which they were added.
        Tree::Folder(stock, nullptr, L"zeta", L"zeta");
        Tree::Folder(stock, nullptr, L"Alpha", L"Alpha");
        if (c.contentPack)
            Tree::Folder(stock, nullptr, CGalleryObject::BrightfoldIdentifier, L"Pack");
        if (c.sample || c.contentPack)
            Tree::Folder(stock, nullptr, CGallery::SampleCollectionIdentifier, L"Sample");
        if (c.sample)
            Tree::Folder(stock, nullptr, CGallery::GalleryOneIdentifier, L"One");
        // The repository is there in each round, but only the last row, with creatorTools on,
        // expects it in the list. The other rows show that the switch hides it.
        CGalleryRepository* repository = nullptr;
        ASSERT_EQ(CGalleryRepository::CreateInstance(freshFolder(L"repo"), &repository), S_OK);
        g_pgrcRepositories->Add(repository);
        // The globals point at these two locals, so they have to outlive the Tree call. The
        // TearDown at the end of the round still runs before they go out of scope.
        EntryStandIn online(eGalleryObjectTypeOnlineResources);
        EntryStandIn marketplace(eGalleryObjectTypeOnlineMarketplace);
        g_pgoOnlineResources = &online;
        g_pgoOnlineMarketplace = &marketplace;
        // The search results object is set in each round too. Its entry is expected only in the
        // row whose text is "frog", and then after all others.
        m_search.text = c.searchText;
        g_pgsrSearchResults = &m_search;
        m_sites->sites.clear();
        m_sites->sites.push_back(std::make_unique<Node>(eGalleryObjectTypeWebSite, L"site-a"));
        m_sites->sites.push_back(std::make_unique<Node>(eGalleryObjectTypeWebSite, L"site-b"));
        UseWebSites();
        // Read, changed in one member and written back, so that the other online hooks keep the
        // values they had.
        CGalleryHooks::Online hooks = CGalleryHooks::GetOnline();
        // Copied out of the row so that the lambda, which is stored in the hooks, holds its own
        // value and no reference into the loop.
        const bool enabled = c.marketplaceEnabled;
        hooks.marketplaceEnabled = [enabled] { return enabled; };
        CGalleryHooks::SetOnline(hooks);
        CGallery::EnableContentCreatorTools = c.creatorTools;

        CAtlArray<CGalleryObject*> list;
        // A null parent asks for the root level. The list is filled in, and the return value is
        // the entry to select.
        const CGalleryObject* selected = CGallery::Tree(nullptr, list);
        EXPECT_EQ(titles(list), c.expected);
        ASSERT_NE(selected, nullptr);
        EXPECT_STREQ(selected->GetIdentifier(), c.selection);
        // Run by hand to give the next row a fresh fixture. The SetUp after the last row is needed
        // as well, because the framework calls TearDown once more when the test body ends.
        TearDown();
        SetUp();
    }
}

// Two manifests may hold a folder with the same identifier. Tree has to merge them into one entry
// and look below both when that entry is opened.
TEST_F(GalleryObjectTreeTest, SharedCategoriesShowOnceWithTheSubFoldersOfEveryManifest)
{
    MakeMyContent();
    CGalleryOrganization* stock = addOrganization(MakeStock(), L"org");
    CGalleryOrganization* team = addOrganization(AddTeam(L"team", L"team-manifest"), L"org");
    // These two differ in their manifest only; identifier and title are the same. Each gets a
    // different sub-folder, which shows later whether both were read.
    CGalleryActivity* stockAnimals = Tree::Folder(stock, nullptr, L"animals", L"Animals");
    CGalleryActivity* teamAnimals = Tree::Folder(team, nullptr, L"animals", L"Animals");
    Tree::Folder(stock, stockAnimals, L"cats", L"Cats");
    Tree::Folder(team, teamAnimals, L"birds", L"Birds");
    // Only in team content: a category no other manifest has.
    Tree::Folder(team, nullptr, L"maps", L"Maps");

    CAtlArray<CGalleryObject*> root;
    CGallery::Tree(nullptr, root);
    EXPECT_EQ(titles(root),
        (std::vector<std::wstring> { CGallery::MyContentActivityIdentifier, L"animals", L"maps" }));

    CAtlArray<CGalleryObject*> below;
    // Asked with the stock folder alone, yet the team's birds are in the result. They also come
    // before cats, although the stock manifest was set up first, so the merged level is ordered as
    // a whole and not manifest by manifest.
    CGalleryObject* first = CGallery::Tree(obj(stockAnimals), below);
    EXPECT_EQ(titles(below), (std::vector<std::wstring> { L"birds", L"cats" }));
    EXPECT_EQ(first, below[0]);

    // Below a manifest come its organizations, and the only one is also the object returned.
    CAtlArray<CGalleryObject*> organizations;
    EXPECT_EQ(CGallery::Tree(obj(g_pgmPersonalManifest), organizations), obj(g_pgoMyContentOrganization));
    EXPECT_EQ(organizations.GetCount(), 1u);
    CAtlArray<CGalleryObject*> none;
    // A search node has no level below it: the result is null and the list stays empty.
    EXPECT_EQ(CGallery::Tree(m_search.node.get(), none), nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(GalleryObjectTreeTest, RepositoriesListSubRepositoriesThenManifests)
{
    CGalleryRepository* top = nullptr;
    ASSERT_EQ(CGalleryRepository::CreateInstance(freshFolder(L"repo-top"), &top), S_OK);
    CGalleryManifest* inside = newManifest(L"repo-top-m", L"in-repo");
    // The manifest goes in before the sub-repository, but the list has to show the sub-repository
    // first. The order by kind therefore wins over the order of adding.
    top->GetManifests()->Add(inside);
    CGalleryRepository* sub = nullptr;
    ASSERT_EQ(CGalleryRepository::CreateInstance(freshFolder(L"repo-sub"), &sub), S_OK);
    top->GetRepositories()->Add(sub);
    g_pgrcRepositories->Add(top);

    CAtlArray<CGalleryObject*> list;
    CGallery::Tree(top->GetGalleryObject(), list);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[0], sub->GetGalleryObject());
    EXPECT_EQ(list[1], obj(inside));
}

// An identifier need not be unique. The lookup takes the first match of the wanted kind, with My
// Content and stock set up ahead of the team content, and eGalleryObjectTypeNone accepts any kind.
TEST_F(GalleryObjectTreeTest, LooksUpObjectsByKindAndByFile)
{
    MakeMyContent();
    CGalleryManifest* stock = MakeStock();
    CGalleryOrganization* organization = addOrganization(stock, L"shared");
    CGalleryActivity* folder = Tree::Folder(organization, nullptr, L"folder");
    CGalleryActivity* deeper = Tree::Folder(organization, folder, L"deeper");
    CGalleryFile* item = Tree::Item(deeper, L"item", L"sub/frog.galleryitem");
    // A team manifest later in the order with the same identifiers.
    CGalleryOrganization* other = addOrganization(AddTeam(L"team", L"shared"), L"team-org");
    Tree::Item(Tree::Folder(other, nullptr, L"shared"), L"item", L"x.galleryitem");

    // "shared" names the stock organization, the team manifest and a team folder. Asked for an
    // organization or for any kind, the stock organization is found; asked for a manifest, the
    // search has to pass over it and reach the team. "deeper" asked for as a file gives null: a
    // match on the identifier alone is not enough.
    const struct {
        const wchar_t* identifier;
        eGalleryObjectType type;
        CGalleryObject* expected;
    } cases[] = {
        { L"stock-manifest", eGalleryObjectTypeManifest, obj(stock) },
        { L"stock-manifest", eGalleryObjectTypeActivity, nullptr },
        { L"shared", eGalleryObjectTypeOrganization, obj(organization) },
        { L"shared", eGalleryObjectTypeNone, obj(organization) },
        // The team manifest's own identifier is "shared" too, but comes later.
        { L"shared", eGalleryObjectTypeManifest, obj(g_pgmcCollections->GetAt(0)) },
        { L"deeper", eGalleryObjectTypeActivity, obj(deeper) },
        { L"deeper", eGalleryObjectTypeFile, nullptr },
        { L"item", eGalleryObjectTypeFile, obj(item) },
        { L"item", eGalleryObjectTypeNone, obj(item) },
        { L"nothing", eGalleryObjectTypeNone, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::Message() << CGallery::ConvertUTF8(c.identifier).GetString() << " type " << c.type);
        EXPECT_EQ(CGallery::GetExistingObject(c.identifier, c.type), c.expected);
    }

    EXPECT_EQ(CGallery::GetExistingFileByHrefFilePath(item->GetHrefFilePath()), item);
    // Ends in the same sub/frog.galleryitem as the item but lies in another directory, so the
    // lookup has to compare the whole path and not just the href.
    const COrvanFilePath elsewhere(CAtlString(L"/nowhere/sub/frog.galleryitem"));
    EXPECT_EQ(CGallery::GetExistingFileByHrefFilePath(elsewhere), nullptr);
}

// A cached object must not hang on to a node that a reload has replaced. It has to find the node
// that now stands for the same thing, or give null.
TEST_F(GalleryObjectTreeTest, CachedObjectsFollowAReloadedMyContent)
{
    CGalleryActivity* oldFolder = MakeMyContent();
    CGalleryActivity* oldChild = Tree::Folder(g_pgoMyContentOrganization, oldFolder, L"child");
    const CGalleryCachedObject cachedFolder(obj(oldChild));
    const CGalleryCachedObject cachedManifest(obj(g_pgmPersonalManifest));
    Node site(eGalleryObjectTypeWebSite, L"site");
    const CGalleryCachedObject cachedSite(site.get());
    EXPECT_EQ(cachedFolder.GetObject(), obj(oldChild));

    // Reloaded: the same file read again into new nodes.
    CGalleryManifest* reloaded = nullptr;
    // The new manifest repeats the XML path and the identifiers of the old one, while each node is
    // a new object. The path has to be read here, before the old manifest is disposed below.
    ASSERT_EQ(CGalleryManifest::CreateInstance(&reloaded), S_OK);
    reloaded->SetXmlPath(g_pgmPersonalManifest->GetXmlPath());
    reloaded->GetMetadata()->SetIdentifier(CGallery::MyContentManifestIdentifier);
    CGalleryOrganization* organization = addOrganization(reloaded, CGallery::MyContentOrganizationIdentifier);
    CGalleryActivity* folder = Tree::Folder(organization, nullptr, CGallery::MyContentActivityIdentifier);
    CGalleryActivity* child = Tree::Folder(organization, folder, L"child");
    g_pgmPersonalManifest->Dispose();
    CGalleryManifest::DeleteInstance(&g_pgmPersonalManifest);
    // All three globals move to the new tree before a cached object is asked again. From here on
    // the old folder and child pointers must not be used.
    g_pgmPersonalManifest = reloaded;
    g_pgoMyContentOrganization = organization;
    g_pgaMyContentActivity = folder;

    EXPECT_EQ(cachedFolder.GetObject(), obj(child));
    EXPECT_EQ(cachedManifest.GetObject(), obj(reloaded));
    // A web site is not part of the reloaded manifest, so the cached object still gives the very
    // same node.
    EXPECT_EQ(cachedSite.GetObject(), site.get());

    // A folder of another content folder with the same identifier is no match.
    CGalleryOrganization* team = addOrganization(AddTeam(L"team", L"t"), L"team-org");
    CGalleryActivity* teamFolder = Tree::Folder(team, nullptr, L"lonely");
    Tree::Folder(organization, nullptr, L"lonely");
    const CGalleryCachedObject cachedTeamFolder(obj(teamFolder));
    EXPECT_EQ(cachedTeamFolder.GetObject(), obj(teamFolder));
    // Taken out of its organization before it is deleted, so that the organization keeps no
    // pointer to it. My Content has a folder "lonely" too, and the null expected below shows that
    // it is not accepted in place of the team's.
    team->GetActivities()->RemoveAll();
    teamFolder->Dispose();
    CGalleryActivity::DeleteInstance(&teamFolder);
    EXPECT_EQ(cachedTeamFolder.GetObject(), nullptr);
    EXPECT_EQ(CGalleryCachedObject(nullptr).GetObject(), nullptr);
}

// The substitute for a removed item is a neighbour in the order the user saw, then the folder.
// Removing b tells layout from title order: by href the item before it is a, by title (x, y, z) it
// would be c.
TEST_F(GalleryObjectTreeTest, NearestLivingRelativeOfRemovedItems)
{
    UseBrowseStandIns();
    MakeMyContent();
    CGalleryOrganization* organization = addOrganization(AddTeam(L"team", L"team"), L"org");
    CGalleryActivity* folder = Tree::Folder(organization, nullptr, L"folder");
    // Titles sort z, y, x; the stand-in lays out by href: a, b, c.
    CGalleryFile* a = Tree::Item(folder, L"a", L"a.galleryitem", L"z");
    CGalleryFile* b = Tree::Item(folder, L"b", L"b.galleryitem", L"y");
    CGalleryFile* c = Tree::Item(folder, L"c", L"c.galleryitem", L"x");

    // An item that is still in its folder is its own answer.
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(b)), obj(b));
    const struct {
        const char* name;
        CGalleryFile* removed;
        CGalleryObject* expected;
    } cases[] = {
        { "in the middle: the one laid out before", b, obj(a) },
        { "first: the one after", a, obj(b) },
        { "last: the one before", c, obj(b) },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The item only leaves the collection and is not deleted, so it can still be passed to the
        // lookup. It is put back at the end of the round, which lets each case start with all
        // three in the folder.
        const unsigned long at = folder->GetFiles()->IndexOf(k.removed);
        folder->GetFiles()->RemoveAt(at);
        EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(k.removed)), k.expected);
        folder->GetFiles()->Add(k.removed);
    }
    // With no neighbour left, the answer moves up to the folder itself.
    folder->GetFiles()->RemoveAll();
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(a)), obj(folder));
    for (CGalleryFile* item : { a, b, c }) {
        item->Dispose();
        CGalleryFile::DeleteInstance(&item);
    }
}

// Covers folders whose parent is gone, folders with and without living neighbours, and the nodes
// that are no folders.
TEST_F(GalleryObjectTreeTest, NearestLivingRelativeOfFoldersAndOtherNodes)
{
    UseBrowseStandIns();
    CGalleryActivity* myContent = MakeMyContent();
    // Home: My Content / parent / child, with parent deleted.
    CGalleryActivity* homeParent = Tree::Folder(g_pgoMyContentOrganization, myContent, L"home-parent");
    CGalleryActivity* homeChild = Tree::Folder(g_pgoMyContentOrganization, homeParent, L"home-child");
    CGalleryActivity* topParent = Tree::Folder(g_pgoMyContentOrganization, nullptr, L"top-parent");
    CGalleryActivity* topChild = Tree::Folder(g_pgoMyContentOrganization, topParent, L"top-child");
    // Team: organization / a, b, c at the top.
    CGalleryManifest* team = AddTeam(L"team", L"team");
    CGalleryOrganization* organization = addOrganization(team, L"org");
    CGalleryActivity* a = Tree::Folder(organization, nullptr, L"a", L"a");
    CGalleryActivity* b = Tree::Folder(organization, nullptr, L"b", L"b");
    Tree::Folder(organization, nullptr, L"c", L"c");
    Node site(eGalleryObjectTypeWebSite, L"site");

    // Only the parent is taken out. The child still hangs below it, so a living ancestor has to be
    // looked for beyond the direct parent.
    myContent->GetActivities()->RemoveAt(myContent->GetActivities()->IndexOf(homeParent));
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(homeChild)), obj(myContent))
        << "parent's parent, a folder";
    // The same one level higher: above top-parent there is only the My Content organization, and
    // that is not offered as an answer, so the result is null.
    g_pgoMyContentOrganization->GetActivities()->RemoveAt(
        g_pgoMyContentOrganization->GetActivities()->IndexOf(topParent));
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(topChild)), nullptr) << "a home organization";

    // The order is a, b, c. With b out the answer is a, the one before it; with a out as well
    // nothing comes before, and c, now at index 0, is next.
    organization->GetActivities()->RemoveAt(organization->GetActivities()->IndexOf(b));
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(b)), obj(a)) << "the folder before it";
    organization->GetActivities()->RemoveAt(organization->GetActivities()->IndexOf(a));
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(a)),
        organization->GetActivities()->GetAt(0)->GetGalleryObject())
        << "first: the next";
    // With the organization itself detached, its folders no longer count as living and the answer
    // is the team manifest. The organization is put back afterwards.
    team->GetOrganizations()->RemoveAt(0);
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(b)), obj(team))
        << "a team manifest outlives its organization";
    team->GetOrganizations()->Add(organization);

    // A web site leads to the My Content folder. The team manifest and the search node answer with
    // themselves, but the personal manifest gives null although it is still there.
    EXPECT_EQ(CGallery::GetNearestLivingRelative(site.get()), obj(myContent));
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(team)), obj(team));
    EXPECT_EQ(CGallery::GetNearestLivingRelative(obj(g_pgmPersonalManifest)), nullptr);
    EXPECT_EQ(CGallery::GetNearestLivingRelative(m_search.node.get()), m_search.node.get());
    EXPECT_EQ(CGallery::GetNearestLivingRelative(nullptr), nullptr);

    // These four are in no collection any more, so the test has to delete them. home-child and
    // top-child are not in the list because they still hang below their parents.
    for (CGalleryActivity* orphan : { homeParent, topParent, a, b }) {
        orphan->Dispose();
        CGalleryActivity::DeleteInstance(&orphan);
    }
}

// With a list, Browse does its work before it returns; without one it leaves a browse thread
// behind. The counter of deleted threads follows their lifetime: 1 after the first call, 2 when a
// new browse replaces the old one, 3 after the reset.
TEST_F(GalleryObjectTreeTest, BrowseRunsHereWithAListAndOnItsOwnWithout)
{
    CGalleryActivity* folder = MakeMyContent();
    Tree::Item(folder, L"i1", L"1.galleryitem");
    Tree::Item(folder, L"i2", L"2.galleryitem");
    EXPECT_EQ(CGallery::Browse(obj(folder), nullptr), E_NOTIMPL) << "no browse view";
    UseBrowseStandIns();

    CAtlArray<CGalleryObject*> list;
    // A leftover entry that the call has to drop: the count is expected to be 2, not 3.
    list.Add(nullptr);
    EXPECT_EQ(CGallery::Browse(obj(folder), &list), S_OK);
    EXPECT_EQ(list.GetCount(), 2u) << "replaced, not appended";
    EXPECT_EQ(m_deletedBrowseThreads, 1);
    EXPECT_EQ(CGallery::GetBrowseThread(), nullptr);

    ASSERT_EQ(CGallery::Browse(obj(folder)), S_OK);
    auto* running = dynamic_cast<BrowseThreadStandIn*>(CGallery::GetBrowseThread());
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->synchronousStart);
    EXPECT_EQ(running->GetList().GetCount(), 2u);
    ASSERT_EQ(CGallery::Browse(obj(folder)), S_OK);
    EXPECT_EQ(m_deletedBrowseThreads, 2) << "the previous browse went";
    CGallery::ResetBrowseThread();
    EXPECT_EQ(CGallery::GetBrowseThread(), nullptr);
    EXPECT_EQ(m_deletedBrowseThreads, 3);
}

} // namespace

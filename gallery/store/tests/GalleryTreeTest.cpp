/*
 * Exercises the in-memory gallery tree: its folders, items, lists, action masks, ancestry and file
 * time stamps. Small helpers create single nodes and hang them under a parent, and a fixture joins
 * them into a chain from a manifest down to one item, with a manifest file on disk. A link takes
 * separate calls, one for the child's pointer upwards and one for the parent's list, so a node is
 * complete only after both. Nodes are raw pointers: those in the fixture's tree are left to its
 * teardown, and tests that alter them put the old state back first.
 */
#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryFileStamp.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMemory.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanDirectoryPath.h"
#include "PathNameFunctions.h"
#include "ScopedMyContent.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The local starts as null because CreateInstance refuses a pointer that is already filled. EXPECT
// is used since ASSERT needs a function that returns void. The caller has to hang the folder in a
// tree or delete it.
CGalleryActivity* newFolder(const wchar_t* identifier)
{
    CGalleryActivity* folder = nullptr;
    EXPECT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
    folder->GetMetadata()->SetIdentifier(identifier);
    return folder;
}

// Without a title the title list is left as creation made it, so a test can tell a titled item
// from an untitled one.
CGalleryFile* newItem(const wchar_t* identifier, const wchar_t* title = nullptr)
{
    CGalleryFile* item = nullptr;
    EXPECT_EQ(CGalleryFile::CreateInstance(&item), S_OK);
    item->GetMetadata()->SetIdentifier(identifier);
    if (title)
        item->GetMetadata()->GetTitle()->Add(L"en", title);
    return item;
}

// The organization is copied from the parent at this moment, so the parent must already have its
// own. A folder added before that would stay without one. A failing ASSERT leaves this helper
// only, not the test that called it.
void addFolder(CGalleryActivity* parent, CGalleryActivity* child)
{
    child->SetParent(parent);
    child->SetOrganization(parent->GetOrganization());
    ASSERT_EQ(parent->GetActivities()->Add(child), S_OK);
}

// Sets the parent and the list entry only; unlike a folder, the item is given no organization
// here.
void addItem(CGalleryActivity* folder, CGalleryFile* item)
{
    item->SetParent(folder);
    ASSERT_EQ(folder->GetFiles()->Add(item), S_OK);
}

// The stream is a temporary, so the file is created or cut to this text and closed again before
// the function returns. A failure to open it is not reported.
void touch(const COrvanFilePath& path)
{
    std::ofstream(path.GetFilePathStringA_UTF8().GetString()) << "<manifest/>";
}

// manifest > organization > top > middle > bottom, an item in bottom, its
// XML file in its own folder of the private temporary folder.
struct Tree {
    // Builds from the top down, because addFolder takes the organization from the parent. The
    // manifest gets its path before any node is hung below it.
    Tree()
    {
        COrvanDirectoryPath folder = COrvanDirectoryPath::GetTempDirectoryPath();
        // The folder and file names are the same for each Tree, so touch also brings back a file
        // that an earlier test unlinked.
        folder.AddDirectoryToPath(L"tree");
        CDirectoryManipulator::CreateDirectory(folder);
        xml = folder.CreateFilePath(L"imsmanifest.xml");
        touch(xml);

        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        // Item paths are resolved against the folder of this file, and the actions of folders
        // depend on the file being there.
        manifest->SetXmlPath(xml.GetFilePathString().GetString());
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->GetMetadata()->SetIdentifier(L"org");
        organization->SetManifest(manifest);
        EXPECT_EQ(manifest->GetOrganizations()->Add(organization), S_OK);
        top = newFolder(L"top");
        // The top folder has no parent folder to copy from, so its organization is set by hand and
        // it goes into the organization's own list.
        top->SetOrganization(organization);
        EXPECT_EQ(organization->GetActivities()->Add(top), S_OK);
        middle = newFolder(L"middle");
        addFolder(top, middle);
        bottom = newFolder(L"bottom");
        addFolder(middle, bottom);
        item = newItem(L"item");
        addItem(bottom, item);
    }
    ~Tree()
    {
        // Dispose needs the live manifest and so comes before DeleteInstance. The nodes below are
        // not deleted one by one here; they are reached through the manifest's lists.
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
    // A copy would dispose of and delete the same manifest a second time in its destructor.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    COrvanFilePath xml;
    CGalleryManifest* manifest = nullptr;
    // This pointer and those below it are shortcuts into the manifest's tree. A test may change
    // the nodes but must leave them alive for the teardown.
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* top = nullptr;
    CGalleryActivity* middle = nullptr;
    CGalleryActivity* bottom = nullptr;
    CGalleryFile* item = nullptr;
};

// ---- folders ----

TEST(GalleryActivity, CreateInitializesAndRefusesBadArguments)
{
    EXPECT_EQ(CGalleryActivity::CreateInstance(nullptr), E_INVALIDARG);
    CGalleryActivity* folder = nullptr;
    ASSERT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
    CGalleryActivity* kept = folder;
    // A filled pointer is refused and left as it was. Overwriting it would lose the only way to
    // release the first folder, which is why the old value is kept for comparison.
    EXPECT_EQ(CGalleryActivity::CreateInstance(&folder), E_INVALIDARG);
    EXPECT_EQ(folder, kept);
    EXPECT_EQ(folder->GetType(), eGalleryObjectTypeActivity);
    EXPECT_NE(folder->GetMetadata(), nullptr);
    EXPECT_NE(folder->GetFiles(), nullptr);
    EXPECT_NE(folder->GetActivities(), nullptr);
    // A folder outside any tree has no way up to a manifest and answers null.
    EXPECT_EQ(folder->GetManifest(), nullptr);
    EXPECT_FALSE(folder->GetOrganizationReadOnly());
    CGalleryActivity::DeleteInstance(&folder);
    EXPECT_EQ(folder, nullptr);
    // The pointer is null after the first deletion, so a repeated call has nothing to do, and
    // neither has one without an address. There is no result to compare; returning normally is the
    // test.
    CGalleryActivity::DeleteInstance(&folder);
    CGalleryActivity::DeleteInstance(nullptr);
}

TEST(GalleryActivity, CountsEmptinessAndSearch)
{
    Tree tree;
    // top: middle (bottom (item)), plus two empty sub-folders of top, one
    // of which has three empty sub-folders of its own.
    CGalleryActivity* side = newFolder(L"side");
    addFolder(tree.top, side);
    for (const wchar_t* id : { L"s1", L"s2", L"s3" })
        addFolder(side, newFolder(id));
    // Counts take in the whole subtree but not the folder itself: middle, bottom, side, s1, s2 and
    // s3 make six.
    EXPECT_EQ(tree.top->GetTotalActivitiesCount(), 6u);
    EXPECT_EQ(side->GetTotalActivitiesCount(), 3u);
    EXPECT_EQ(tree.top->GetTotalFilesCount(), 1u);
    // The new item sits above bottom, so the count of top rises to two while that of bottom stays
    // at one.
    addItem(tree.middle, newItem(L"second"));
    EXPECT_EQ(tree.top->GetTotalFilesCount(), 2u);
    EXPECT_EQ(tree.bottom->GetTotalFilesCount(), 1u);

    EXPECT_FALSE(tree.top->IsEmpty()); // only a folder below holds an item
    EXPECT_FALSE(tree.middle->IsEmpty());
    // Sub-folders alone do not fill a folder: side holds three of them and still counts as empty.
    EXPECT_TRUE(side->IsEmpty());

    // The search begins with the folder it is called on, then goes down through the levels below.
    EXPECT_EQ(tree.top->FindActivity(L"top"), tree.top);
    EXPECT_EQ(tree.top->FindActivity(L"bottom"), tree.bottom);
    // The folder s3 was added third, so it sits at index 2 of side, two levels below top.
    EXPECT_EQ(tree.top->FindActivity(L"s3"), side->GetActivities()->GetAt(2));
    // Identifiers are compared with their case, and a null identifier finds nothing.
    EXPECT_EQ(tree.top->FindActivity(L"BOTTOM"), nullptr);
    EXPECT_EQ(tree.top->FindActivity(nullptr), nullptr);
    // The search never climbs, so an ancestor is not found from below.
    EXPECT_EQ(tree.bottom->FindActivity(L"top"), nullptr);
}

TEST(GalleryActivity, RecursiveSetOrganization)
{
    Tree tree;
    CGalleryOrganization* other = nullptr;
    ASSERT_EQ(CGalleryOrganization::CreateInstance(&other), S_OK);
    // The call starts at middle, so the folders and the item from there down change over, while
    // top above it keeps its organization.
    EXPECT_EQ(CGalleryActivity::RecursiveSetOrganization(tree.middle, other), S_OK);
    EXPECT_EQ(tree.top->GetOrganization(), tree.organization);
    EXPECT_EQ(tree.middle->GetOrganization(), other);
    EXPECT_EQ(tree.bottom->GetOrganization(), other);
    EXPECT_EQ(tree.item->GetOrganization(), other);
    // The old organization goes back in before the other one is deleted; otherwise the nodes would
    // point at a deleted object when the tree is torn down.
    CGalleryActivity::RecursiveSetOrganization(tree.middle, tree.organization);
    CGalleryOrganization::DeleteInstance(&other);
}

TEST(GalleryActivity, SanityChecks)
{
    Tree tree;
    EXPECT_TRUE(tree.manifest->PerformSanityChecks(true));
    EXPECT_TRUE(tree.top->PerformSanityChecks(true));
    EXPECT_TRUE(tree.organization->PerformSanityChecks(true));

    // A sub-folder in another organization than its parent.
    tree.bottom->SetOrganization(nullptr);
    // The fault lies in bottom, yet it is found from its parent, and the organization fails along
    // with it. With false as argument, the folder middle passes, since that check does not reach
    // into its sub-folders.
    EXPECT_FALSE(tree.middle->PerformSanityChecks(true));
    EXPECT_FALSE(tree.organization->PerformSanityChecks(true));
    EXPECT_TRUE(tree.middle->PerformSanityChecks(false));
    tree.bottom->SetOrganization(tree.organization);

    // A top folder without organization.
    CGalleryActivity* lone = newFolder(L"lone");
    // Having neither parent nor organization matters to the deep check only; the shallow one
    // accepts such a folder.
    EXPECT_TRUE(lone->PerformSanityChecks(false));
    EXPECT_FALSE(lone->PerformSanityChecks(true));
    // The kind of the underlying object is part of the shallow check too, so a wrong one fails
    // without looking any deeper.
    lone->GetGalleryObject()->SetType(eGalleryObjectTypeOrganization);
    EXPECT_FALSE(lone->PerformSanityChecks(false));
    lone->GetGalleryObject()->SetType(eGalleryObjectTypeActivity);
    CGalleryActivity::DeleteInstance(&lone);

    // An item of the wrong kind deep in the tree fails the whole manifest.
    tree.item->GetGalleryObject()->SetType(eGalleryObjectTypeActivity);
    // The item lies three folders down from top, so the failure has to be passed up through bottom
    // and middle before top and then the manifest report it.
    EXPECT_FALSE(tree.top->PerformSanityChecks(true));
    EXPECT_FALSE(tree.manifest->PerformSanityChecks(true));
    // The right kind is restored so that the fixture tears down an ordinary tree.
    tree.item->GetGalleryObject()->SetType(eGalleryObjectTypeFile);
}

TEST(GalleryActivityList, EditsAndLookUps)
{
    CGalleryActivityCollection* list = nullptr;
    EXPECT_EQ(CGalleryActivityCollection::CreateInstance(nullptr), E_INVALIDARG);
    ASSERT_EQ(CGalleryActivityCollection::CreateInstance(&list), S_OK);
    CGalleryActivity* a = newFolder(L"a");
    CGalleryActivity* b = newFolder(L"b");
    CGalleryActivity* c = newFolder(L"c");

    EXPECT_EQ(list->Add(nullptr), E_INVALIDARG);
    EXPECT_EQ(list->Insert(0, nullptr), E_INVALIDARG);
    // The list starts as b, then a at index 0 pushes b to index 1, and MaxIndex means the end,
    // which gives a, b, c.
    EXPECT_EQ(list->Add(b), S_OK);
    EXPECT_EQ(list->Insert(0, a), S_OK);
    EXPECT_EQ(list->Insert(static_cast<unsigned long>(CGallery::MaxIndex), c), S_OK);
    EXPECT_EQ(list->Insert(4, a), E_INVALIDARG); // count + 1
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetAt(0), a);
    EXPECT_EQ(list->GetAt(1), b);
    EXPECT_EQ(list->GetAt(2), c);
    // Reading at the count itself, one past the last entry, gives null instead of failing.
    EXPECT_EQ(list->GetAt(3), nullptr);

    // SetAt returns the entry it replaced, so null here means that nothing changed: index 3 is
    // past the end, and a null folder is not accepted.
    EXPECT_EQ(list->SetAt(3, a), nullptr);
    EXPECT_EQ(list->SetAt(1, nullptr), nullptr);
    // For a moment the list is a, c, c. The next call puts b back and gets c in return, and no
    // folder is released by the exchange.
    EXPECT_EQ(list->SetAt(1, c), b);
    EXPECT_EQ(list->SetAt(1, b), c);

    EXPECT_EQ(list->IndexOf(L"b"), 1u);
    EXPECT_EQ(list->GetByIdentifier(L"c"), c);
    // MaxIndex is also the answer for an entry that is not found. Insert reads the same value as
    // the end of the list, so a failed look-up must be tested before it is used as a position.
    EXPECT_EQ(list->IndexOf(L"B"), static_cast<unsigned long>(CGallery::MaxIndex));
    EXPECT_EQ(
        list->IndexOf(static_cast<const wchar_t*>(nullptr)), static_cast<unsigned long>(CGallery::MaxIndex));
    EXPECT_TRUE(list->Contains(c));
    EXPECT_EQ(list->GetByIdentifier(L"none"), nullptr);

    // A fresh enumerator stands before the first entry, so MoveNext has to come before the first
    // GetCurrent.
    CGalleryActivityEnumerator e = list->GetEnumerator();
    EXPECT_EQ(e.GetCurrent(), nullptr);
    std::vector<CGalleryActivity*> seen;
    while (e.MoveNext())
        seen.push_back(e.GetCurrent());
    EXPECT_EQ(seen, (std::vector<CGalleryActivity*> { a, b, c }));
    // Once past the end it stays there, with null as its current entry, until Reset puts it before
    // the first entry again.
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent(), nullptr);
    e.Reset();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent(), a);

    CGalleryActivityCollection* copy = nullptr;
    ASSERT_EQ(CGalleryActivityCollection::CreateInstance(&copy), S_OK);
    EXPECT_EQ(copy->AddRange(nullptr), E_INVALIDARG);
    // An empty source is no error but adds nothing, hence S_FALSE, which still counts as success
    // for the SUCCEEDED macro. A null source is a bad argument.
    EXPECT_EQ(list->AddRange(copy), S_FALSE);
    EXPECT_EQ(copy->AddRange(list), S_OK);
    EXPECT_EQ(copy->GetCount(), 3u);
    CGalleryActivityCollection::DeleteInstance(&copy); // the folders stay

    // Removing at the count is likewise S_FALSE and leaves the list alone.
    EXPECT_EQ(list->RemoveAt(3), S_FALSE);
    EXPECT_EQ(list->GetCount(), 3u);
    // Later entries move down by one, so three removals at index 0 empty the list. The folders
    // outlive their removal and are added again below.
    EXPECT_EQ(list->RemoveAt(0), S_OK);
    EXPECT_EQ(list->GetAt(0), b);
    EXPECT_EQ(list->RemoveAt(0), S_OK);
    EXPECT_EQ(list->RemoveAt(0), S_OK);
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_TRUE(list->PerformSanityChecks(true));
    EXPECT_FALSE(list->GetEnumerator().MoveNext());

    // Dispose releases the folders it holds.
    list->Add(a);
    list->Add(b);
    list->Add(c);
    // After this call a, b and c must not be used or deleted by hand, whereas deleting the copy
    // above left them alive.
    list->Dispose();
    EXPECT_EQ(list->GetCount(), 0u);
    CGalleryActivityCollection::DeleteInstance(&list);
}

// ---- actions ----

TEST(GalleryActions, MasksOfEveryKind)
{
    Tree tree;
    // Holds the expected masks for one state of the organization. Here top is the folder directly
    // in the organization and sub the one inside another folder; their masks differ only under My
    // Content.
    struct Case {
        const char* name;
        bool readOnly;
        bool myContent;
        uint32_t item, top, sub, manifest;
    };
    // Read-only takes bits away and adds none: an item goes from 0x732B to 0x1209, losing 0x6122.
    // My Content takes 0x0200 from the item in both states and gives the top folder 0x3644 whether
    // read-only or not, while sub-folder and manifest keep their usual masks.
    const Case cases[] = {
        { "writable", false, false, 0x732B, 0x774E, 0x774E, 0x5048 },
        { "read-only", true, false, 0x1209, 0x1240, 0x1240, 0x1040 },
        { "writable My Content", false, true, 0x712B, 0x3644, 0x774E, 0x5048 },
        { "read-only My Content", true, true, 0x1009, 0x3644, 0x1240, 0x1040 },
    };
    for (const Case& c : cases) {
        tree.organization->SetReadOnly(c.readOnly);
        // The object lives for one pass of the loop, so each case gets its own My Content, or none
        // when null is passed.
        ScopedMyContent myContent(c.myContent ? tree.organization->GetGalleryObject() : nullptr, nullptr);
        EXPECT_EQ(tree.item->GetActions(), c.item) << c.name;
        EXPECT_EQ(tree.item->GetGalleryObject()->GetActions(), c.item) << c.name;
        EXPECT_EQ(tree.top->GetGalleryObject()->GetActions(), c.top) << c.name;
        EXPECT_EQ(tree.middle->GetGalleryObject()->GetActions(), c.sub) << c.name;
        EXPECT_EQ(tree.manifest->GetGalleryObject()->GetActions(), c.manifest) << c.name;
        for (const CGalleryObject* node : { tree.item->GetGalleryObject(), tree.top->GetGalleryObject(),
                 tree.manifest->GetGalleryObject() }) {
            const uint32_t mask = node->GetActions();
            // All granted bits asked for together are allowed.
            EXPECT_TRUE(node->GetAction(static_cast<eGalleryAction>(mask))) << c.name;
            // Turns the mask over within its low 15 bits. For the writable item, 0x732B leaves
            // 0x0CD4, none of which is granted. No request here mixes granted and refused bits.
            EXPECT_FALSE(node->GetAction(static_cast<eGalleryAction>(~mask & 0x7FFF))) << c.name;
        }
    }
}

TEST(GalleryActions, FolderOfDeletedManifestFileGrantsNothing)
{
    Tree tree;
    const CGalleryObject* folder = tree.middle->GetGalleryObject();
    EXPECT_TRUE(folder->GetAction(eGalleryAction_0040));
    // The tree in memory stays the same; only the file goes. The answer changes at once, so the
    // folder looks at the disk when asked and not when the tree was built.
    ASSERT_EQ(::unlink(tree.xml.GetFilePathStringA_UTF8().GetString()), 0);
    EXPECT_FALSE(folder->GetAction(eGalleryAction_0040));
    // Asking for no action at all is still granted.
    EXPECT_TRUE(folder->GetAction(eGalleryActionNone));
    // Items and manifests keep their masks.
    EXPECT_TRUE(tree.item->GetGalleryObject()->GetAction(eGalleryAction_0001));

    // A folder without any manifest is treated like one whose manifest file is gone.
    CGalleryActivity* orphan = newFolder(L"orphan");
    EXPECT_FALSE(orphan->GetGalleryObject()->GetAction(eGalleryAction_0040));
    CGalleryActivity::DeleteInstance(&orphan);
}

// ---- ancestry and manifests of nodes ----

TEST(GalleryAncestry, NearestFirst)
{
    Tree tree;
    CAtlArray<CGalleryObject*> ancestors;
    CGalleryObject::GetAncestry(tree.item->GetGalleryObject(), ancestors);
    const std::vector<CGalleryObject*> expected { tree.bottom->GetGalleryObject(),
        tree.middle->GetGalleryObject(), tree.top->GetGalleryObject(), tree.organization->GetGalleryObject(),
        tree.manifest->GetGalleryObject() };
    // Stops the test on a different count, since the loop below indexes both arrays up to the
    // expected size.
    ASSERT_EQ(ancestors.GetCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ancestors[i], expected[i]) << i;

    // The array is emptied by hand so that each result stands on its own.
    ancestors.RemoveAll();
    CGalleryObject::GetAncestry(tree.top->GetGalleryObject(), ancestors);
    ASSERT_EQ(ancestors.GetCount(), 2u);
    EXPECT_EQ(ancestors[0], tree.organization->GetGalleryObject());
    EXPECT_EQ(ancestors[1], tree.manifest->GetGalleryObject());

    ancestors.RemoveAll();
    // The manifest is the root and has no ancestors, and a null node yields none either, so the
    // array stays empty after both calls.
    CGalleryObject::GetAncestry(tree.manifest->GetGalleryObject(), ancestors);
    CGalleryObject::GetAncestry(nullptr, ancestors);
    EXPECT_EQ(ancestors.GetCount(), 0u);

    EXPECT_EQ(tree.item->GetGalleryObject()->GetManifest(), tree.manifest);
    EXPECT_EQ(tree.bottom->GetGalleryObject()->GetManifest(), tree.manifest);
}

// ---- items ----

TEST(GalleryFile, CreateHrefAndPaths)
{
    EXPECT_EQ(CGalleryFile::CreateInstance(nullptr), E_INVALIDARG);
    CGalleryFile* lone = newItem(L"lone");
    EXPECT_EQ(lone->GetType(), eGalleryObjectTypeFile);
    EXPECT_STREQ(lone->GetHref(), L"");
    EXPECT_EQ(lone->GetOrganization(), nullptr);
    EXPECT_EQ(lone->GetManifest(), nullptr);
    // This fixed path is what an item returns when no real one can be formed, so callers get a
    // usable path object and not an error.
    const CAtlString notFound = COrvanDirectoryPath::GetScrivletTempDirectoryPath()
                                    .CreateFilePath(L"filenotfound.galleryitem")
                                    .GetFilePathString();
    lone->SetHref(L"a/b.galleryitem");
    // No manifest: the same stand-in path.
    EXPECT_EQ(lone->GetHrefFilePath().GetFilePathString(), notFound);
    EXPECT_FALSE(lone->PerformSanityChecks(true)); // no parent
    CGalleryFile::DeleteInstance(&lone);

    Tree tree;
    EXPECT_EQ(tree.item->GetHrefFilePath().GetFilePathString(), notFound);
    EXPECT_EQ(tree.item->SetHref(L"a/b.galleryitem"), S_OK);
    // The href is appended to the folder of the manifest file. Neither a/ nor b.galleryitem exists
    // there, so forming the path does not depend on the target being present.
    EXPECT_EQ(tree.item->GetHrefFilePath().GetFilePathString(),
        tree.xml.GetDirectoryPath().GetDirectoryPathString() + L"/a/b.galleryitem");
    EXPECT_TRUE(tree.item->PerformSanityChecks(true));
    // Null is accepted and clears the href to an empty string.
    EXPECT_EQ(tree.item->SetHref(nullptr), S_OK);
    EXPECT_STREQ(tree.item->GetHref(), L"");
}

TEST(GalleryFileList, CapacitySteps)
{
    CGalleryFileCollection* list = nullptr;
    ASSERT_EQ(CGalleryFileCollection::CreateInstance(&list), S_OK);
    EXPECT_EQ(list->GetCapacity(), 0u);
    // One item is added thousands of times: the list takes duplicates and stores only the pointer,
    // so a single deletion at the end is enough.
    CGalleryFile* item = newItem(L"same");
    struct Step {
        unsigned long count, capacity;
    };
    // The capacity goes 16, 64, 256, 4096, 16384 and then grows by 4096 at a time: item 16385
    // needs 16384 + 4096 = 20480, and item 20481 needs 24576.
    const Step steps[] = { { 1, 16 }, { 16, 16 }, { 17, 64 }, { 65, 256 }, { 257, 4096 }, { 4096, 4096 },
        { 4097, 16384 }, { 16385, 20480 }, { 20481, 24576 } };
    for (const Step& step : steps) {
        // The list is not restarted between steps, so the counts in the table must rise. The
        // ASSERT also ends the loop if an addition fails, as the count would then never be
        // reached.
        while (list->GetCount() < step.count)
            ASSERT_EQ(list->Add(item), S_OK);
        EXPECT_EQ(list->GetCapacity(), step.capacity) << step.count;
    }
    EXPECT_EQ(list->Add(nullptr), E_INVALIDARG);
    // Removal keeps the array; removing the very last frees it.
    list->RemoveAt(5);
    EXPECT_EQ(list->GetCount(), 20480u);
    EXPECT_EQ(list->GetCapacity(), 24576u);
    // An index far past the end is ignored.
    list->RemoveAt(999999);
    EXPECT_EQ(list->GetCount(), 20480u);
    list->RemoveAll();
    EXPECT_EQ(list->GetCapacity(), 0u);
    list->Add(item);
    list->RemoveAt(0);
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_EQ(list->GetCapacity(), 0u);
    EXPECT_TRUE(list->PerformSanityChecks(true));
    CGalleryFileCollection::DeleteInstance(&list);
    CGalleryFile::DeleteInstance(&item);
}

TEST(GalleryFileList, SortLookUpsAndRanges)
{
    CGalleryFileCollection* list = nullptr;
    ASSERT_EQ(CGalleryFileCollection::CreateInstance(&list), S_OK);
    CGalleryFile* c = newItem(L"c", L"cherry");
    CGalleryFile* a = newItem(L"a", L"Apple");
    CGalleryFile* b = newItem(L"b", L"banana");
    for (CGalleryFile* item : { c, a, b })
        list->Add(item);
    // The items went in as c, a, b. Titles and identifiers both give the order a, b, c.
    list->Sort();
    EXPECT_EQ(list->GetAt(0), a);
    EXPECT_EQ(list->GetAt(1), b);
    EXPECT_EQ(list->GetAt(2), c);
    EXPECT_EQ(list->IndexOf(L"c"), 2u);
    EXPECT_EQ(list->IndexOf(b), 1u);
    EXPECT_EQ(list->GetByIdentifier(L"a"), a);
    // The look-ups take an identifier or an item, so a bare nullptr needs the cast to pick the
    // identifier form.
    EXPECT_FALSE(list->Contains(static_cast<const wchar_t*>(nullptr)));
    EXPECT_EQ(
        list->IndexOf(static_cast<const wchar_t*>(nullptr)), static_cast<unsigned long>(CGallery::MaxIndex));

    CGalleryFileCollection* other = nullptr;
    ASSERT_EQ(CGalleryFileCollection::CreateInstance(&other), S_OK);
    // This list answers a null source with E_FAIL, where the list of folders answers E_INVALIDARG.
    EXPECT_EQ(other->AddRange(nullptr), E_FAIL);
    EXPECT_EQ(list->AddRange(other), S_FALSE);
    EXPECT_EQ(other->AddRange(list), S_OK);
    EXPECT_EQ(other->GetCount(), 3u);
    CGalleryFileCollection::DeleteInstance(&other);

    CGalleryFileEnumerator e = list->GetEnumerator();
    int seen = 0;
    // Adds one for each entry that is not null, so three proves both the number of steps and that
    // each had an item.
    while (e.MoveNext())
        seen += e.GetCurrent() != nullptr;
    EXPECT_EQ(seen, 3);
    EXPECT_FALSE(e.MoveNext());

    // Items without a parent fail the deep check of their list.
    EXPECT_TRUE(list->PerformSanityChecks(false));
    EXPECT_FALSE(list->PerformSanityChecks(true));
    // Disposing of the list releases the three items; deleting the other list earlier did not, as
    // they are still in use here.
    list->Dispose();
    CGalleryFileCollection::DeleteInstance(&list);
}

// ---- file stamps ----

TEST(GalleryFileStamp, CreateCompareIncrement)
{
    // A null address gives E_POINTER here, unlike the other classes, while a filled pointer gives
    // the same E_INVALIDARG as for folders.
    EXPECT_EQ(CGalleryFileStamp::CreateInstance(nullptr), E_POINTER);
    CGalleryFileStamp* a = nullptr;
    ASSERT_EQ(CGalleryFileStamp::CreateInstance(&a), S_OK);
    EXPECT_EQ(CGalleryFileStamp::CreateInstance(&a), E_INVALIDARG);
    // A new stamp holds the current time. Five seconds of slack allow for a slow run between
    // creation and comparison.
    EXPECT_NEAR(static_cast<double>(a->GetSeconds()), static_cast<double>(time(nullptr)), 5);
    EXPECT_TRUE(a->PerformSanityChecks(true));

    CGalleryFileStamp* b = nullptr;
    ASSERT_EQ(a->Clone(&b), S_OK);
    EXPECT_EQ(a->Compare(b), 0);
    // A stamp compared with null counts as the earlier one.
    EXPECT_EQ(a->Compare(nullptr), -1);
    b->Increment(1.0);
    EXPECT_EQ(a->Compare(b), -1);
    EXPECT_EQ(b->Compare(a), 1);

    const int64_t start = a->GetSeconds();
    struct Case {
        double step;
        int64_t change;
    };
    // The step is cut towards zero, so 7.9 adds 7 and -1.5 takes away 1, and is held within the
    // signed 32-bit range, so 1e12 adds 2147483647. The sum itself is kept in 64 bits.
    for (const Case& c : { Case { 7.9, 7 }, Case { -1.5, -1 }, Case { 0.99, 0 }, Case { 1e12, 2147483647 },
             Case { -1e12, -2147483648LL } }) {
        // Increment changes the stamp in place, so each case starts again from the same second.
        a->SetSeconds(start);
        a->Increment(c.step);
        EXPECT_EQ(a->GetSeconds() - start, c.change) << c.step;
    }
    CGalleryFileStamp::DeleteInstance(&a);
    CGalleryFileStamp::DeleteInstance(&b);
    EXPECT_EQ(a, nullptr);
}

TEST(GalleryFileStamp, FilesRoundTrip)
{
    COrvanDirectoryPath folder = COrvanDirectoryPath::GetTempDirectoryPath();
    // A name that is not UTF-8 reaches the same file both ways.
    const CAtlString name = MakePathFromFileSystemString("stamp-\xff.txt");
    const COrvanFilePath file = folder.CreateFilePath(name);
    touch(file);
    ASSERT_TRUE(file.FileExists());

    CGalleryFileStamp* stamp = nullptr;
    ASSERT_EQ(CGalleryFileStamp::CreateInstance(&stamp), S_OK);
    stamp->SetSeconds(1000000000);
    EXPECT_EQ(stamp->SetStampOfFile(file.GetFilePathString().GetString()), S_OK);
    // Clears the stamp so that the value checked next can only have come from the file.
    stamp->SetSeconds(0);
    EXPECT_EQ(stamp->GetStampFromFile(file.GetFilePathString().GetString()), S_OK);
    EXPECT_EQ(stamp->GetSeconds(), 1000000000);

    const CAtlString missing = folder.CreateFilePath(L"missing").GetFilePathString();
    // A failed read leaves the stamp as it was, which the next line confirms.
    EXPECT_EQ(stamp->GetStampFromFile(missing.GetString()), E_FAIL);
    EXPECT_EQ(stamp->GetSeconds(), 1000000000);
    EXPECT_EQ(stamp->SetStampOfFile(missing.GetString()), E_FAIL);
    EXPECT_EQ(stamp->GetStampFromFile(nullptr), E_INVALIDARG);

    CGalleryFileStamp* other = nullptr;
    ASSERT_EQ(CGalleryFileStamp::CreateInstance(&other), S_OK);
    other->GetStampFromFile(file.GetFilePathString().GetString());
    EXPECT_EQ(stamp->Compare(other), 0);
    // One second is enough to make the other stamp the later one.
    other->Increment(1);
    EXPECT_EQ(stamp->Compare(other), -1);
    CGalleryFileStamp::DeleteInstance(&stamp);
    CGalleryFileStamp::DeleteInstance(&other);
}

} // namespace

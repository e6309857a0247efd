/*
 * Exercises the gallery node class through its public calls: creation and deletion, type checks,
 * manifest lookup, display titles, action masks, and sorting with duplicate removal. Most tests
 * build nodes through a small owning wrapper, then compare the results with literal expectations,
 * often held in a table whose row name is printed on failure. Display titles depend on shared
 * static state, so one fixture installs the display resources and removes them again, and a scoped
 * object marks the My Content folder. The ordering tests first pin down the pairwise comparison,
 * then rely on it to judge the sorted arrays.
 */
#include "CGallery.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryMemory.h"
#include "CGalleryMetadata.h"
#include "CGalleryObject.h"
#include "CGalleryOrganization.h"
#include "GalleryStandIns.h"
#include "ScopedMyContent.h"

#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A node with metadata, deleted (metadata and all) at the end.
struct Node {
    explicit Node(eGalleryObjectType type, const wchar_t* identifier = nullptr,
        const wchar_t* title = nullptr, unsigned long created = 0, const wchar_t* sortOverride = nullptr)
    {
        // Starts null because CreateInstance fills it in. EXPECT is used rather than ASSERT since
        // the ASSERT macros return from the function, which a constructor does not allow.
        CGalleryMetadata* metadata = nullptr;
        EXPECT_EQ(CGalleryMetadata::CreateInstance(&metadata), S_OK);
        // Null arguments are skipped, so a node can have metadata and still lack an identifier or
        // title. That is a different case from having no metadata at all.
        if (identifier)
            metadata->SetIdentifier(identifier);
        if (title)
            metadata->GetTitle()->Add(L"en", title);
        if (sortOverride)
            metadata->SetSortOverride(sortOverride);
        metadata->SetCreationDateTime(created);
        EXPECT_EQ(CGalleryObject::CreateInstance(type, metadata, &object), S_OK);
    }
    // Without metadata.
    explicit Node(eGalleryObjectType type, std::nullptr_t)
    {
        // A literal nullptr as the second and last argument matches this overload exactly, so
        // Node(type, nullptr) has no metadata. Node(type, L"urn:a", nullptr) takes the other
        // constructor and gets metadata without a title.
        EXPECT_EQ(CGalleryObject::CreateInstance(type, nullptr, &object), S_OK);
    }
    ~Node() { CGalleryObject::DeleteInstance(&object); }
    // A copy would hold the same pointer, and both destructors would then delete the same node.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Must be null before CreateInstance runs, which refuses a pointer that already holds a node.
    CGalleryObject* object = nullptr;
};

class GalleryObjectDisplay : public ::testing::Test {
protected:
    void SetUp() override { CGallery::DisplayResources = boost::make_shared<StandInDisplayResources>(); }
    // The resources are static, so they are cleared here to keep later tests from seeing them.
    // Locals of the test body, such as nodes, are already destroyed by this point.
    void TearDown() override { CGallery::DisplayResources.reset(); }
};

TEST(GalleryObject, CreateAndDelete)
{
    CGalleryObject* object = nullptr;
    EXPECT_EQ(CGalleryObject::CreateInstance(nullptr), E_INVALIDARG);
    // ASSERT stops the test on failure, because the lines below dereference the pointer.
    ASSERT_EQ(CGalleryObject::CreateInstance(&object), S_OK);
    EXPECT_EQ(object->GetType(), eGalleryObjectTypeNone);
    EXPECT_EQ(object->GetMetadata(), nullptr);
    EXPECT_STREQ(object->GetIdentifier(), L"");
    EXPECT_STREQ(object->GetTitle(), L"");
    // Remembers the address to show that the two refused calls below leave the pointer as it was,
    // so the node it holds is not lost.
    CGalleryObject* kept = object;
    EXPECT_EQ(CGalleryObject::CreateInstance(&object), E_INVALIDARG);
    EXPECT_EQ(CGalleryObject::CreateInstance(eGalleryObjectTypeFile, nullptr, &object), E_INVALIDARG);
    EXPECT_EQ(object, kept);
    CGalleryObject::DeleteInstance(&object);
    EXPECT_EQ(object, nullptr);
    // The pointer is null after the first delete, so deleting again does nothing. A null address
    // is accepted too.
    CGalleryObject::DeleteInstance(&object);
    CGalleryObject::DeleteInstance(nullptr);

    Node item(eGalleryObjectTypeFile, L"urn:x", L"Cat");
    EXPECT_EQ(item.object->GetType(), eGalleryObjectTypeFile);
    EXPECT_STREQ(item.object->GetIdentifier(), L"urn:x");
    EXPECT_STREQ(item.object->GetTitle(), L"Cat");
}

// A node inside a managed block is not freed; only the pointer goes.
TEST(GalleryObject, DeleteKeepsManagedMemory)
{
    CGalleryMemory* block = nullptr;
    ASSERT_EQ(CGalleryMemory::CreateInstance(64, &block), S_OK);
    // Treats storage a little past the start of the block as a node. No constructor runs; only the
    // type is written.
    CGalleryObject* object = reinterpret_cast<CGalleryObject*>(block->GetBase() + 4);
    object->SetType(eGalleryObjectTypeThemeFolder);
    // DeleteInstance nulls the pointer it is given, so a second pointer is passed and the first
    // stays usable for reading the node afterwards.
    CGalleryObject* handle = object;
    CGalleryObject::DeleteInstance(&handle);
    EXPECT_EQ(handle, nullptr);
    // The type can still be read because the block is alive. The block is released last, and the
    // node's storage goes with it.
    EXPECT_EQ(object->GetType(), eGalleryObjectTypeThemeFolder);
    CGalleryMemory::DeleteInstance(&block);
}

TEST(GalleryObject, ManifestObjectModelTypes)
{
    for (uint32_t type = 0; type <= 16; ++type) {
        Node node(static_cast<eGalleryObjectType>(type), nullptr);
        // Walks the numeric type values instead of names, so gaps are covered as well: 4 gives
        // true, 5 to 9 give false, 10 and 11 give true, 12 gives false.
        const bool expected = (type >= 1 && type <= 4) || type == 10 || type == 11;
        EXPECT_EQ(node.object->IsManifestObjectModelType(), expected) << type;
    }
}

TEST(GalleryObject, ManifestOfOrganizationsAndManifests)
{
    CGalleryOrganization* organization = nullptr;
    ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
    // A distinct non-null address just past the organization, not a real manifest. The test only
    // compares it and must not read through it.
    CGalleryManifest* manifest = reinterpret_cast<CGalleryManifest*>(organization + 1);
    EXPECT_EQ(organization->GetGalleryObject()->GetManifest(), nullptr);
    organization->SetManifest(manifest);
    EXPECT_EQ(organization->GetGalleryObject()->GetManifest(), manifest);
    CGalleryOrganization::DeleteInstance(&organization);

    for (eGalleryObjectType type : { eGalleryObjectTypeManifest, eGalleryObjectTypeDisconnectedManifest }) {
        Node node(type, nullptr);
        // A node of either manifest type is its own manifest, so the same address comes back. Both
        // sides are cast to void* because the pointer types differ.
        EXPECT_EQ(static_cast<void*>(node.object->GetManifest()), static_cast<void*>(node.object));
    }
    for (eGalleryObjectType type : { eGalleryObjectTypeSearchResults, eGalleryObjectTypeRepository,
             eGalleryObjectTypeThemeFolder, eGalleryObjectTypeWebSite }) {
        Node node(type, nullptr);
        EXPECT_EQ(node.object->GetManifest(), nullptr) << type;
    }
}

TEST_F(GalleryObjectDisplay, TitleByType)
{
    Node myContent(eGalleryObjectTypeActivity, L"http://local.orvan.example/My%20Content", L"Mine");
    // Declared after the node it refers to, so it is destroyed first and the registration does not
    // outlive the node.
    ScopedMyContent scoped(nullptr, myContent.object);

    // Here the identifier decides: the title "Content pack" gives way to the gallery name. The
    // next node differs only in the case of one letter and keeps its own title.
    Node brightfold(eGalleryObjectTypeActivity, L"http://orvan.example/Brightfold", L"Content pack");
    Node notBrightfold(eGalleryObjectTypeActivity, L"http://orvan.example/brightfold", L"Lower case");
    Node untitledFolder(eGalleryObjectTypeActivity, L"urn:folder");
    // The title holds one character, a byte order mark, so it is not empty as a string, yet the
    // folder is expected to show as untitled.
    Node blankFolder(eGalleryObjectTypeDisconnectedActivity, L"urn:blank", L"\uFEFF");
    Node bareFolder(eGalleryObjectTypeActivity, nullptr);
    Node namedFolder(eGalleryObjectTypeDisconnectedActivity, L"urn:named", L"Maps");
    // An item without a title stays empty, unlike folders and organizations, which fall back to
    // the untitled text.
    Node untitledItem(eGalleryObjectTypeFile, L"urn:item");
    Node namedItem(eGalleryObjectTypeFile, L"urn:cat", L"Cat");
    Node untitledOrganization(eGalleryObjectTypeOrganization, L"urn:org");
    Node themes(eGalleryObjectTypeThemeFolder, nullptr);
    Node site(eGalleryObjectTypeWebSite, L"urn:site", L"Museum");
    // Has a title of its own, but search results are expected to display an empty one.
    Node results(eGalleryObjectTypeSearchResults, L"urn:results", L"Found");

    const struct {
        const char* name;
        CGalleryObject* object;
        const wchar_t* expected;
    } cases[] = {
        { "My Content folder", myContent.object, L"en/My Content" },
        { "Brightfold folder", brightfold.object, L"en/Brightfold Gallery" },
        { "identifier compared exactly", notBrightfold.object, L"Lower case" },
        { "folder with empty title", untitledFolder.object, L"en/Untitled" },
        { "folder with a blank XML title", blankFolder.object, L"en/Untitled" },
        { "folder without metadata", bareFolder.object, L"en/Untitled" },
        { "disconnected folder", namedFolder.object, L"Maps" },
        { "item with empty title", untitledItem.object, L"" },
        { "item", namedItem.object, L"Cat" },
        { "organization with empty title", untitledOrganization.object, L"en/Untitled" },
        { "theme folder", themes.object, L"en/Backgrounds and Themes" },
        { "web site", site.object, L"Museum" },
        { "search results", results.object, L"" },
    };
    // Wrapping both sides in std::wstring compares the characters; two raw wide pointers would be
    // compared by address.
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.object->GetDisplayTitle()), std::wstring(c.expected)) << c.name;
}

// Another folder with the same title is not My Content: the metadata decides.
TEST_F(GalleryObjectDisplay, MyContentIsKnownByItsMetadata)
{
    Node myContent(eGalleryObjectTypeActivity, L"urn:mine", L"Mine");
    // Identifier and title match the registered folder, so only the metadata object differs. A
    // match by identifier would give "en/My Content" here instead of "Mine".
    Node other(eGalleryObjectTypeActivity, L"urn:mine", L"Mine");
    ScopedMyContent scoped(nullptr, myContent.object);
    EXPECT_EQ(std::wstring(other.object->GetDisplayTitle()), L"Mine");
}

// Uses TEST without the fixture, so no display resources are installed and the built-in English
// text appears without the "en/" prefix.
TEST(GalleryObject, DisplayTitleWithoutBrowseViewIsEnglish)
{
    Node untitled(eGalleryObjectTypeActivity, L"urn:folder");
    Node themes(eGalleryObjectTypeThemeFolder, nullptr);
    EXPECT_EQ(std::wstring(untitled.object->GetDisplayTitle()), L"Untitled");
    EXPECT_EQ(std::wstring(themes.object->GetDisplayTitle()), L"Backgrounds and Themes");
}

TEST(GalleryObject, Actions)
{
    Node results(eGalleryObjectTypeSearchResults, nullptr);
    // 4672 is 4096 + 512 + 64, a combination of three bits.
    EXPECT_EQ(results.object->GetActions(), 4672u);
    // Search results hand their mask to hosts but grant no action here.
    EXPECT_FALSE(results.object->GetAction(eGalleryAction_1000));
    // Asking for no action succeeds even on nodes that grant nothing, as the loop below also
    // shows.
    EXPECT_TRUE(results.object->GetAction(eGalleryActionNone));

    for (eGalleryObjectType type : { eGalleryObjectTypeNone, eGalleryObjectTypeRepository,
             eGalleryObjectTypeThemeFolder, eGalleryObjectTypeWebSite, eGalleryObjectTypeOnlineResources }) {
        Node node(type, nullptr);
        EXPECT_EQ(node.object->GetActions(), 0u) << type;
        EXPECT_FALSE(node.object->GetAction(eGalleryAction_0040)) << type;
        EXPECT_TRUE(node.object->GetAction(eGalleryActionNone)) << type;
    }

    CGalleryOrganization* organization = nullptr;
    ASSERT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
    // The pointer is kept across SetReadOnly, so the second set of checks shows that the mask
    // follows the organization's current state.
    const CGalleryObject* object = organization->GetGalleryObject();
    EXPECT_EQ(object->GetActions(), 30030u);
    EXPECT_TRUE(object->GetAction(static_cast<eGalleryAction>(eGalleryAction_0002 | eGalleryAction_4000)));
    organization->SetReadOnly(true);
    // 4160 is 4096 + 64, and both bits are also in the writable mask of 30030, so read-only only
    // takes actions away.
    EXPECT_EQ(object->GetActions(), 4160u);
    EXPECT_TRUE(object->GetAction(eGalleryAction_1000));
    // A request for several actions needs all of them: the first flag alone is granted above, but
    // adding one that read-only removes makes the whole request fail.
    EXPECT_FALSE(object->GetAction(static_cast<eGalleryAction>(eGalleryAction_1000 | eGalleryAction_0002)));
    CGalleryOrganization::DeleteInstance(&organization);
}

// ---- sort order ----

TEST(GalleryObjectOrder, TieBreaks)
{
    // The values are chosen so that lower-ranked keys disagree with the expected order. apple has
    // a later creation time and a higher identifier than banana, yet sorts first by title; early
    // has a higher identifier than late, yet sorts first by creation time.
    Node apple(eGalleryObjectTypeFile, L"urn:b", L"apple", 5);
    Node appleUpper(eGalleryObjectTypeFile, L"urn:a", L"APPLE", 5);
    Node banana(eGalleryObjectTypeFile, L"urn:a", L"banana", 1);
    // The title would sort after banana, but the override "aardvark" replaces it as the sort key,
    // so the node comes first.
    Node overridden(eGalleryObjectTypeFile, L"urn:z", L"zebra", 9, L"aardvark");
    Node early(eGalleryObjectTypeFile, L"urn:z", L"cherry", 1);
    Node late(eGalleryObjectTypeFile, L"urn:a", L"cherry", 2);
    Node idLow(eGalleryObjectTypeFile, L"urn:A", L"date", 3);
    Node idHigh(eGalleryObjectTypeFile, L"urn:a", L"date", 3);
    Node twinA(eGalleryObjectTypeFile, L"urn:same", L"fig", 3);
    Node twinB(eGalleryObjectTypeFile, L"urn:same", L"fig", 3);
    Node untitled(eGalleryObjectTypeActivity, L"urn:a", nullptr);
    Node bare(eGalleryObjectTypeActivity, nullptr);
    Node bare2(eGalleryObjectTypeFile, nullptr);
    // Web sites and repositories stand outside the ordering. The title "aaa" would precede
    // "banana", but the node still sorts after it, and two outside nodes compare equal whatever
    // their titles.
    Node outside(eGalleryObjectTypeWebSite, L"urn:a", L"aaa");
    Node outside2(eGalleryObjectTypeRepository, L"urn:b", L"bbb");

    // The twins agree in every other key, so the address decides. Allocation order does not fix
    // which is lower, hence min and max.
    CGalleryObject* lowTwin = std::min(twinA.object, twinB.object);
    CGalleryObject* highTwin = std::max(twinA.object, twinB.object);
    const struct {
        const char* name;
        const CGalleryObject* a;
        const CGalleryObject* b;
        int expected;
    } cases[] = {
        { "sort override before title", overridden.object, banana.object, -1 },
        { "title", apple.object, banana.object, -1 },
        { "title without case, then exactly", appleUpper.object, apple.object, -1 },
        { "empty title last", untitled.object, banana.object, 1 },
        { "creation time", early.object, late.object, -1 },
        { "identifier exactly", idLow.object, idHigh.object, -1 },
        { "address", lowTwin, highTwin, -1 },
        { "address reversed", highTwin, lowTwin, 1 },
        { "same node", apple.object, apple.object, 0 },
        { "null last", nullptr, apple.object, 1 },
        { "null first argument only", apple.object, nullptr, -1 },
        { "both null", nullptr, nullptr, 0 },
        { "without metadata after with", bare.object, banana.object, 1 },
        { "with metadata before without", banana.object, bare.object, -1 },
        { "both without metadata", bare.object, bare2.object, 0 },
        { "outside after inside", outside.object, banana.object, 1 },
        { "inside before outside", banana.object, outside.object, -1 },
        { "outside against inside without metadata", outside.object, bare.object, 0 },
        { "inside without metadata against outside", bare.object, outside.object, 0 },
        { "both outside", outside.object, outside2.object, 0 },
    };
    for (const auto& c : cases) {
        const int result = CGalleryObject::CompareObjects(c.a, c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1: a result of 7
        // becomes 1 and -3 becomes -1.
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.name;
    }
}

using ObjectArray = CAtlArray<CGalleryObject*>;

std::vector<CGalleryObject*> contentsOf(const ObjectArray& array)
{
    // Copies the pointers, not the nodes, so a test can reorder the vector without touching the
    // array or the ownership of the nodes.
    return std::vector<CGalleryObject*>(array.GetData(), array.GetData() + array.GetCount());
}

TEST(GalleryObjectOrder, SortRemoveDuplicatesSmallCases)
{
    ObjectArray nulls;
    nulls.Add(nullptr);
    nulls.Add(nullptr);
    // Nulls are dropped, and S_FALSE reports that nothing remains. It is also a success code, so
    // the exact value is compared.
    EXPECT_EQ(CGalleryObject::SortRemoveDuplicates(nulls, nullptr), S_FALSE);
    EXPECT_EQ(nulls.GetCount(), 0u);

    ObjectArray empty;
    EXPECT_EQ(CGalleryObject::SortRemoveDuplicates(empty, nullptr), S_FALSE);

    Node one(eGalleryObjectTypeFile, L"urn:one", L"one");
    ObjectArray single;
    single.Add(nullptr);
    single.Add(one.object);
    EXPECT_EQ(CGalleryObject::SortRemoveDuplicates(single, nullptr), S_OK);
    ASSERT_EQ(single.GetCount(), 1u);
    EXPECT_EQ(single[0], one.object);

    // A cancel already set is reported even when nothing needed sorting.
    std::atomic<bool> cancel { true };
    EXPECT_EQ(CGalleryObject::SortRemoveDuplicates(single, &cancel), E_ABORT);
    EXPECT_EQ(single.GetCount(), 1u);
}

// One node per identifier where equal identifiers are sorted neighbours (the
// gallery tree's case: the same folder seen twice with the same title); one
// identifier under two titles that sort apart keeps both.
TEST(GalleryObjectOrder, DuplicatesAreSortedNeighbours)
{
    Node first(eGalleryObjectTypeActivity, L"urn:pictures", L"Pictures", 1);
    Node second(eGalleryObjectTypeActivity, L"urn:pictures", L"Pictures", 1);
    Node third(eGalleryObjectTypeActivity, L"urn:pictures", L"Pictures", 1);
    Node maps(eGalleryObjectTypeActivity, L"urn:maps", L"Maps");
    // The two titles sort at opposite ends, with Maps and Pictures between them, so the equal
    // identifiers never become neighbours.
    Node renamedA(eGalleryObjectTypeFile, L"urn:cat", L"A cat");
    Node renamedZ(eGalleryObjectTypeFile, L"urn:cat", L"Z cat");

    ObjectArray objects;
    // The cast gives the null the same type as the other entries; a bare nullptr would make the
    // list's element type impossible to deduce.
    for (CGalleryObject* object : { renamedZ.object, third.object, maps.object,
             static_cast<CGalleryObject*>(nullptr), first.object, renamedA.object, second.object })
        objects.Add(object);
    EXPECT_EQ(CGalleryObject::SortRemoveDuplicates(objects, nullptr), S_OK);

    const std::vector<CGalleryObject*> result = contentsOf(objects);
    // Seven entries go in: the null is dropped and three Pictures nodes become one, which leaves 7
    // - 1 - 2 = 4.
    ASSERT_EQ(result.size(), 4u);
    EXPECT_EQ(result[0], renamedA.object);
    EXPECT_EQ(result[1], maps.object);
    EXPECT_STREQ(result[2]->GetIdentifier(), L"urn:pictures");
    // The lowest address of the three equal folders sorts first and stays.
    EXPECT_EQ(result[2], std::min({ first.object, second.object, third.object }));
    EXPECT_EQ(result[3], renamedZ.object);
}

// Many nodes: the result is sorted and a permutation of the input, also
// with long runs of nodes that compare equal.
TEST(GalleryObjectOrder, SortsLargeArrays)
{
    // Nodes can be neither copied nor moved, so they are held by pointer. The array only borrows
    // them, and this vector must outlive its use.
    std::vector<std::unique_ptr<Node>> nodes;
    ObjectArray objects;
    for (int i = 0; i < 600; ++i) {
        const std::wstring id = L"urn:" + std::to_wstring(i);
        // Spreads 97 different titles in scattered order (1 gives t62, 2 gives t27), so each title
        // is shared by six or seven of the 600 nodes. The identifiers are all distinct, so nothing
        // may be removed as a duplicate.
        const std::wstring title = L"t" + std::to_wstring((i * 7919) % 97);
        // Every fifth node is a web site. These 120 compare equal to one another and form the long
        // run of ties.
        if (i % 5 == 0)
            nodes.push_back(std::make_unique<Node>(eGalleryObjectTypeWebSite, id.c_str(), title.c_str()));
        else
            nodes.push_back(std::make_unique<Node>(
                eGalleryObjectTypeFile, id.c_str(), title.c_str(), static_cast<unsigned long>(i % 3)));
        objects.Add(nodes.back()->object);
    }
    std::vector<CGalleryObject*> before = contentsOf(objects);
    EXPECT_EQ(CGalleryObject::SortRemoveDuplicates(objects, nullptr), S_OK);
    std::vector<CGalleryObject*> after = contentsOf(objects);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 1; i < after.size(); ++i)
        EXPECT_LE(CGalleryObject::CompareObjects(after[i - 1], after[i]), 0) << i;
    // Sorting both copies by address turns the permutation check into a plain comparison. It has
    // to follow the neighbour check, since it destroys the sorted order.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
}

// A cancel set by another thread while the sort runs stops it: E_ABORT and
// the array a permutation of its input.
TEST(GalleryObjectOrder, CancelFromAnotherThread)
{
    // Large enough for the sort to still be running when the cancel arrives 5 ms after the start.
    // The product below peaks near 475 million, which fits in an int.
    constexpr int kCount = 60000;
    std::vector<std::unique_ptr<Node>> nodes;
    ObjectArray objects;
    for (int i = 0; i < kCount; ++i) {
        const std::wstring title = L"title " + std::to_wstring((i * 7919) % kCount);
        // 7919 shares no factor with 60000, so every title is different. The identifier is the
        // same throughout, so duplicate removal after a cancel would drop nodes and fail the
        // permutation check.
        nodes.push_back(std::make_unique<Node>(eGalleryObjectTypeFile, L"urn:x", title.c_str()));
        objects.Add(nodes.back()->object);
    }
    std::vector<CGalleryObject*> before = contentsOf(objects);

    std::atomic<bool> cancel { false };
    std::atomic<bool> started { false };
    std::thread canceller([&] {
        // Waits for the main thread to reach the sort, so the delay is not used up while this
        // thread is being started.
        while (!started)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel = true;
    });
    started = true;
    const HRESULT hr = CGalleryObject::SortRemoveDuplicates(objects, &cancel);
    // The thread uses local flags by reference and must finish before they go out of scope;
    // destroying a joinable std::thread would also terminate the program.
    canceller.join();

    EXPECT_EQ(hr, E_ABORT);
    std::vector<CGalleryObject*> after = contentsOf(objects);
    // The order after a cancel is unspecified, so only the set of pointers is compared: none lost,
    // none repeated.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
}

} // namespace

/*
 * Exercises installing a collection into a gallery and taking it out again, on trees in memory and
 * folders on disc. The fixture's gallery has a content folder given by its XML path; a test builds
 * a collection, lets Source create its files, and passes the tree's slot to Install. Success
 * empties the slot, failure leaves the tree with the caller. Install records a copy of the
 * collection's XML, and Uninstall works from a second tree that carries the copy's path. Failure
 * tests limit file sizes in a child process or remove write permission, then compare tree and disc
 * with the state before.
 */
#include "CGalleryInstalledManifestMap.h"
#include "GalleryStandIns.h"
#include "GalleryTestTree.h"
#include "ThreadCount.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <csignal>
#include <cwchar>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testtree;

namespace {

// A gallery manifest in its own content folder, and collections in source
// folders holding their item files and an XML file of their own.
class GalleryInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        content = freshFolder(L"gallery");
        // The content folder follows from this path. The XML file itself is not written here, and
        // a manifest without a path refuses to install.
        gallery->SetXmlPath(content.CreateFilePath(L"imsmanifest.xml").GetFilePathString().GetString());
    }

    // The collection's folder with its XML file and one file per href.
    static COrvanDirectoryPath Source(
        Tree& collection, const wchar_t* name, std::initializer_list<const char*> files)
    {
        const COrvanDirectoryPath folder = freshFolder(name);
        const COrvanFilePath xml = folder.CreateFilePath(L"imsmanifest.xml");
        // Not a real manifest but a marker: the folder's name in it tells later whose XML became
        // the uninstall copy. Tests that open the copy save the tree over this file first.
        write(bytes(xml), std::string("<manifest>") + bytes(folder) + "</manifest>");
        collection->SetXmlPath(xml.GetFilePathString().GetString());
        // Each file's text names the place it came from, so a copy can be traced to its source and
        // a replaced file differs from the earlier one.
        for (const char* file : files)
            write(bytes(folder) + "/" + file, std::string("from ") + bytes(folder) + "/" + file);
        return folder;
    }

    // Collection "coll-a": organization "org" > folder "shared" > items
    // "a1" (a1.png) and "a2" (a2.png), and folder "only-a" > item "a3".
    static void BuildA(Tree& a)
    {
        // Builds the tree only; a test that installs it also calls Source with a1.png, a2.png and
        // a3.png.
        CGalleryOrganization* organization = a.Organization(L"org", L"Org A");
        CGalleryActivity* shared = Tree::Folder(organization, nullptr, L"shared", L"Shared A");
        Tree::Item(shared, L"a1", L"a1.png", L"A one");
        Tree::Item(shared, L"a2", L"a2.png", L"A two");
        Tree::Item(Tree::Folder(organization, nullptr, L"only-a", L"Only A"), L"a3", L"a3.png");
    }

    // Searches the tree, organization by organization, and returns the first match or null.
    // Whether the item's file exists is a separate question, answered by InGallery.
    CGalleryFile* FindItem(const wchar_t* id) const
    {
        for (unsigned long o = 0; o < gallery->GetOrganizations()->GetCount(); ++o) {
            const CGalleryActivityCollection* folders
                = gallery->GetOrganizations()->GetAt(o)->GetActivities();
            for (unsigned long f = 0; f < folders->GetCount(); ++f) {
                if (CGalleryFile* item = findIn(folders->GetAt(f), id))
                    return item;
            }
        }
        return nullptr;
    }

    // Counts items, not files on disc: two items that point at the same file count as two.
    int ItemCount() const
    {
        int count = 0;
        for (unsigned long o = 0; o < gallery->GetOrganizations()->GetCount(); ++o) {
            const CGalleryActivityCollection* folders
                = gallery->GetOrganizations()->GetAt(o)->GetActivities();
            for (unsigned long f = 0; f < folders->GetCount(); ++f)
                count += static_cast<int>(folders->GetAt(f)->GetTotalFilesCount());
        }
        return count;
    }

    // Looks at the disc only, so tests can tell a change of the tree from a change of the files.
    bool InGallery(const char* name) const { return exists(bytes(content) + "/" + name); }

    Tree gallery { L"gallery" };
    COrvanDirectoryPath content;

private:
    static CGalleryFile* findIn(CGalleryActivity* folder, const wchar_t* id)
    {
        // A folder's own items come before those of its subfolders, and a subfolder is searched to
        // its end before the next one.
        if (CGalleryFile* item = folder->GetFiles()->GetByIdentifier(id))
            return item;
        for (unsigned long i = 0; i < folder->GetActivities()->GetCount(); ++i) {
            if (CGalleryFile* item = findIn(folder->GetActivities()->GetAt(i), id))
                return item;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(GalleryInstall, NewOrganizationMovesOverWhole)
{
    Tree a(L"coll-a");
    BuildA(a);
    Source(a, L"source-a", { "a1.png", "a2.png", "a3.png" });
    CGalleryActivity* first = nullptr;
    EXPECT_EQ(gallery->Install(a.slot(), &first, nullptr), S_OK);
    EXPECT_EQ(a.get(), nullptr);
    ASSERT_EQ(gallery->GetOrganizations()->GetCount(), 1u);
    CGalleryOrganization* organization = gallery->GetOrganizations()->GetAt(0);
    // The nodes were built for the collection, which the slot no longer holds, so their links to
    // the manifest must now lead to the gallery.
    EXPECT_EQ(organization->GetManifest(), gallery.get());
    EXPECT_EQ(first, organization->GetActivities()->GetAt(0));
    EXPECT_STREQ(first->GetIdentifier(), L"shared");
    EXPECT_EQ(ItemCount(), 3);
    EXPECT_EQ(FindItem(L"a3")->GetManifest(), gallery.get());
    EXPECT_TRUE(InGallery("a1.png") && InGallery("a2.png") && InGallery("a3.png"));
    // The copied file's text names source-a, which proves that the content came over and not just
    // the name.
    EXPECT_NE(read(bytes(content) + "/a1.png").find("source-a/a1.png"), std::string::npos);
    const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(L"coll-a", content);
    EXPECT_NE(read(bytes(copy)).find("source-a"), std::string::npos);
}

TEST_F(GalleryInstall, InstallingTwiceReplacesTheCopyAndMatchesEverything)
{
    Tree a(L"coll-a");
    BuildA(a);
    Source(a, L"source-a", { "a1.png", "a2.png", "a3.png" });
    ASSERT_EQ(gallery->Install(a.slot(), nullptr, nullptr), S_OK);
    // A user's own item in the shared folder is left alone.
    CGalleryActivity* shared = gallery->GetOrganizations()->GetAt(0)->GetActivities()->GetAt(0);
    // Added straight to the gallery's tree and unknown to the collection, so it shows whether an
    // update removes items it does not list.
    Tree::Item(shared, L"mine", L"mine.png");

    Tree again(L"coll-a");
    CGalleryOrganization* organization = again.Organization(L"org", L"Org A2");
    organization->GetMetadata()->GetKeywords()->Add(L"en", L"fresh");
    CGalleryActivity* folder = Tree::Folder(organization, nullptr, L"shared", L"Shared A2");
    // Same identifier as before but another file, title, format and sort order; the update must
    // carry each of these over to the existing item.
    CGalleryFile* item = Tree::Item(folder, L"a1", L"a1-v2.png", L"A one v2");
    item->GetMetadata()->SetFormat(L"image/png");
    item->GetMetadata()->SetSortOverride(L"001");
    Tree::Item(folder, L"a4", L"a4.png");
    Source(again, L"source-a2", { "a1-v2.png", "a4.png" });

    CGalleryActivity* first = nullptr;
    // 4 is not S_OK but still a success code, as are HRESULT values from zero up. A caller
    // comparing with S_OK would take it for a failure.
    EXPECT_EQ(gallery->Install(again.slot(), &first, nullptr), 4);
    EXPECT_EQ(gallery->GetOrganizations()->GetCount(), 1u);
    EXPECT_EQ(gallery->GetOrganizations()->GetAt(0)->GetActivities()->GetCount(), 2u);
    // The folder was matched by its identifier, so the gallery's own node stays and is the one
    // reported, with its title changed.
    EXPECT_EQ(first, shared);
    // Three items from the first install, the user's own and the new a4 make five; a1 is updated
    // in place and adds none.
    EXPECT_EQ(ItemCount(), 5);
    CGalleryFile* a1 = FindItem(L"a1");
    ASSERT_NE(a1, nullptr);
    EXPECT_STREQ(a1->GetHref(), L"a1-v2.png");
    EXPECT_STREQ(a1->GetMetadata()->GetFormat(), L"image/png");
    EXPECT_STREQ(a1->GetMetadata()->GetSortOverride(), L"001");
    EXPECT_EQ(titleIn(a1->GetMetadata(), L"en"), L"A one v2");
    EXPECT_EQ(titleIn(shared->GetMetadata(), L"en"), L"Shared A2");
    EXPECT_EQ(titleIn(gallery->GetOrganizations()->GetAt(0)->GetMetadata(), L"en"), L"Org A2");
    EXPECT_EQ(gallery->GetOrganizations()->GetAt(0)->GetMetadata()->GetKeywords()->GetCount(), 1u);
    EXPECT_NE(FindItem(L"mine"), nullptr);
    const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(L"coll-a", content);
    // The search is for "source-a2", which the first copy's text does not contain, so it proves
    // that the newer XML is in place.
    EXPECT_NE(read(bytes(copy)).find("source-a2"), std::string::npos);
    // Both installs use the same identifier and therefore the same file: the copy is replaced and
    // not joined by another.
    EXPECT_EQ(entriesIn(copy.GetDirectoryPath()), 1);
}

TEST_F(GalleryInstall, IntoATargetFolderKeepsNoCopyAndLeavesTheOrganization)
{
    CGalleryOrganization* mine = gallery.Organization(L"my-org", L"My Org");
    CGalleryActivity* target = Tree::Folder(mine, nullptr, L"my-folder", L"Mine");
    Tree a(L"coll-a");
    BuildA(a);
    Source(a, L"source-a", { "a1.png", "a2.png", "a3.png" });
    CGalleryActivity* first = nullptr;
    // With a target folder the collection's folders move below it, and its organization is not
    // taken over.
    EXPECT_EQ(gallery->Install(a.slot(), &first, target), S_OK);
    EXPECT_EQ(gallery->GetOrganizations()->GetCount(), 1u);
    EXPECT_EQ(titleIn(mine->GetMetadata(), L"en"), L"My Org");
    ASSERT_EQ(target->GetActivities()->GetCount(), 2u);
    CGalleryActivity* moved = target->GetActivities()->GetAt(0);
    // The moved folders were at the top of another organization, so both their parent and their
    // organization have to be set anew.
    EXPECT_EQ(moved->GetParent(), target);
    EXPECT_EQ(moved->GetOrganization(), mine);
    EXPECT_EQ(target->GetActivities()->GetAt(1)->GetOrganization(), mine);
    // The folder reported is the target itself and not the first one moved, unlike an install
    // without a target.
    EXPECT_EQ(first, target);
    EXPECT_TRUE(InGallery("a1.png"));
    EXPECT_FALSE(exists(bytes(CGalleryManifest::GetUninstallFilePath(L"coll-a", content))));
    EXPECT_EQ(entriesIn(gallery->GetUninstallDirectoryPath()), 0);
}

TEST_F(GalleryInstall, UninstallKeepsWhatAnotherCollectionShares)
{
    // DisplayResources owns the object once it is reset to it. The raw pointer serves only to read
    // the counter, and it dangles after the reset at the end.
    StandInDisplayResources* resources = new StandInDisplayResources;
    CGallery::DisplayResources.reset(resources);

    Tree a(L"coll-a");
    BuildA(a);
    Source(a, L"source-a", { "a1.png", "a2.png", "a3.png" });
    ASSERT_EQ(gallery->Install(a.slot(), nullptr, nullptr), S_OK);
    // Collection B shares the folder "shared" and, spelled differently, the
    // file of a2.
    Tree b(L"coll-b");
    CGalleryActivity* shared = Tree::Folder(b.Organization(L"org"), nullptr, L"shared");
    Tree::Item(shared, L"b1", L"b1.png");
    Tree::Item(shared, L"b2", L"./a2.png");
    Source(b, L"source-b", { "b1.png", "a2.png" });
    ASSERT_EQ(gallery->Install(b.slot(), nullptr, nullptr), S_OK);
    // a2 and b2 are two items although their hrefs, a2.png and ./a2.png, name one file.
    EXPECT_EQ(ItemCount(), 5);

    // Uninstall A from its copy, rebuilt in memory with the copy's path.
    Tree copyOfA(L"coll-a");
    BuildA(copyOfA);
    const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(L"coll-a", content);
    // The path leads to the recorded copy, which a successful uninstall deletes along with the
    // item files.
    copyOfA->SetXmlPath(copy.GetFilePathString().GetString());
    // Takes out a1, a2 and a3, but of their files only a1.png and a3.png: b2 still refers to
    // a2.png, so hrefs must be compared as paths and not as text.
    EXPECT_EQ(gallery->Uninstall(copyOfA.slot()), S_OK);
    EXPECT_EQ(copyOfA.get(), nullptr);
    EXPECT_FALSE(exists(bytes(copy)));

    EXPECT_EQ(ItemCount(), 2);
    EXPECT_NE(FindItem(L"b1"), nullptr);
    EXPECT_NE(FindItem(L"b2"), nullptr);
    EXPECT_EQ(FindItem(L"a1"), nullptr);
    ASSERT_EQ(gallery->GetOrganizations()->GetCount(), 1u);
    // "only-a" went empty and went; "shared" still holds B's items.
    EXPECT_EQ(gallery->GetOrganizations()->GetAt(0)->GetActivities()->GetCount(), 1u);
    EXPECT_FALSE(InGallery("a1.png"));
    EXPECT_FALSE(InGallery("a3.png"));
    EXPECT_TRUE(InGallery("a2.png"));
    EXPECT_TRUE(InGallery("b1.png"));
    // Two thumbnails go, matching the two files deleted; the shared file keeps its own.
    EXPECT_EQ(resources->deletedThumbnails.load(), 2);

    // B goes too, and with its last folder the organization.
    Tree copyOfB(L"coll-b");
    Tree::Item(Tree::Folder(copyOfB.Organization(L"org"), nullptr, L"shared"), L"b1", L"b1.png");
    Tree::Item(copyOfB->GetOrganizations()->GetAt(0)->GetActivities()->GetAt(0), L"b2", L"./a2.png");
    copyOfB->SetXmlPath(
        CGalleryManifest::GetUninstallFilePath(L"coll-b", content).GetFilePathString().GetString());
    // Nothing refers to a2.png any more, so it goes now, although A's uninstall had passed it
    // over.
    EXPECT_EQ(gallery->Uninstall(copyOfB.slot()), S_OK);
    EXPECT_EQ(gallery->GetOrganizations()->GetCount(), 0u);
    EXPECT_FALSE(InGallery("a2.png"));
    EXPECT_EQ(entriesIn(gallery->GetUninstallDirectoryPath()), 0);
    CGallery::DisplayResources.reset();
}

// Lists may hold several nodes of one identifier: each node of the
// collection takes out the first match the list still holds, from the
// collection's end, and a folder goes once it is empty. Letter case tells
// identifiers apart.
TEST_F(GalleryInstall, UnMergeTakesEachMatchOnceInListOrder)
{
    CGalleryOrganization* organization = gallery.Organization(L"org");
    CGalleryActivity* f1 = Tree::Folder(organization, nullptr, L"f");
    Tree::Item(f1, L"a", L"a-1.png");
    Tree::Item(f1, L"A", L"A.png");
    Tree::Item(f1, L"a", L"a-2.png");
    Tree::Item(f1, L"b", L"b.png");
    Tree::Item(Tree::Folder(organization, nullptr, L"g"), L"x", L"x-1.png");
    Tree::Item(Tree::Folder(organization, nullptr, L"g"), L"x", L"x-2.png");
    Tree::Item(Tree::Folder(organization, nullptr, L"f"), L"a", L"a-3.png");
    // The files exist on disc so that the test can also see which ones are deleted along with
    // their items.
    for (const char* file : { "a-1.png", "A.png", "a-2.png", "b.png", "x-1.png", "x-2.png", "a-3.png" })
        write(bytes(content) + "/" + file);

    Tree collection(L"coll");
    CGalleryOrganization* theirs = collection.Organization(L"org");
    Tree::Item(Tree::Folder(theirs, nullptr, L"g"), L"x", L"x.png");
    Tree::Item(Tree::Folder(theirs, nullptr, L"g"), L"x", L"x.png");
    CGalleryActivity* f = Tree::Folder(theirs, nullptr, L"f");
    // The href differs from those in the gallery: matching goes by identifier, and the files
    // deleted are the gallery items' own, a-1.png and a-2.png.
    Tree::Item(f, L"a", L"a.png");
    Tree::Item(f, L"a", L"a.png");
    // Taken from the end, f comes first: its two items remove a-1.png and a-2.png from the first
    // gallery f, which stays because A and b remain. The next g empties the first gallery g and
    // removes it, so the last one finds the second. The later f with a-3.png is never reached.
    ASSERT_EQ(gallery->UnMerge(collection.get()), S_OK);

    // Hrefs are collected because the identifiers repeat and could not tell which node survived.
    std::vector<std::wstring> left;
    const CGalleryActivityCollection* folders = organization->GetActivities();
    ASSERT_EQ(folders->GetCount(), 2u);
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        EXPECT_STREQ(folders->GetAt(i)->GetIdentifier(), L"f");
        for (unsigned long j = 0; j < folders->GetAt(i)->GetFiles()->GetCount(); ++j)
            left.emplace_back(folders->GetAt(i)->GetFiles()->GetAt(j)->GetHref());
    }
    EXPECT_EQ(left, (std::vector<std::wstring> { L"A.png", L"b.png", L"a-3.png" }));
    for (const char* gone : { "a-1.png", "a-2.png", "x-1.png", "x-2.png" })
        EXPECT_FALSE(InGallery(gone)) << gone;
    EXPECT_TRUE(InGallery("a-3.png") && InGallery("A.png"));
}

// A merged item updates the first item of its identifier; one the folder
// lacks moves over, and a second of the same identifier in the collection
// then updates that one.
TEST_F(GalleryInstall, MergeMatchesTheFirstItemOfAnIdentifier)
{
    CGalleryActivity* folder = Tree::Folder(gallery.Organization(L"org"), nullptr, L"f");
    Tree::Item(folder, L"x", L"x-1.png");
    Tree::Item(folder, L"x", L"x-2.png");
    Tree collection(L"coll-m");
    CGalleryActivity* theirs = Tree::Folder(collection.Organization(L"org"), nullptr, L"f");
    Tree::Item(theirs, L"x", L"x-new.png");
    Tree::Item(theirs, L"n", L"n-1.png");
    Tree::Item(theirs, L"n", L"n-2.png");
    Tree::Item(theirs, L"X", L"big-x.png");
    // There is a source file for each href, n-1.png included, though no item of the gallery refers
    // to that one in the end.
    Source(collection, L"source-m", { "x-new.png", "n-1.png", "n-2.png", "big-x.png" });
    // The first x changes from x-1.png to x-new.png and the second stays. n is new and moves over
    // with n-1.png, then the collection's second n changes it to n-2.png. X differs in case and
    // becomes an item of its own, which makes four.
    ASSERT_EQ(gallery->Install(collection.slot(), nullptr, nullptr), S_OK);

    std::vector<std::wstring> items;
    for (unsigned long j = 0; j < folder->GetFiles()->GetCount(); ++j) {
        const CGalleryFile* item = folder->GetFiles()->GetAt(j);
        items.push_back(std::wstring(item->GetIdentifier()) + L"=" + item->GetHref());
        EXPECT_EQ(item->GetParent(), folder);
    }
    EXPECT_EQ(
        items, (std::vector<std::wstring> { L"x=x-new.png", L"x=x-2.png", L"n=n-2.png", L"X=big-x.png" }));
}

namespace {

// Runs body in a child process whose files may grow to at most limit bytes,
// with SIGXFSZ ignored: a write past it fails, as on a full disc. The
// child's exit code, -1 when it did not exit.
template <class Body> int inChildWithFileLimit(rlim_t limit, Body body)
{
    // The child works on a copy of the parent's memory: what the body does to the gallery's tree
    // is lost with it, while its changes on disc remain for the parent to inspect.
    const pid_t child = ::fork();
    if (child == 0) {
        // The signal's default action would end the process. Ignored, it leaves the write to fail
        // with an error that the code under test can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit files { limit, limit };
        ::setrlimit(RLIMIT_FSIZE, &files);
        ::_exit(body());
    }
    int status = 0;
    // The fork is checked first, because waitpid with -1 would wait for any child. A child ended
    // by a signal is reported as -1 too.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Every name below folder, relative, sorted.
std::vector<std::string> namesBelow(const COrvanDirectoryPath& folder)
{
    std::vector<std::string> names;
    const std::string root = bytes(folder);
    // Folders are listed as well as files. The extra character cut off is the slash after the
    // root, so names read like "Uninstall" or "mine.png".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        names.push_back(entry.path().string().substr(root.size() + 1));
    // The order of directory iteration is unspecified, so lists could not be compared unsorted.
    std::sort(names.begin(), names.end());
    return names;
}

struct FailedInstall {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool update; // coll-a again with one item more, else coll-b
    bool recordFails; // the uninstall copy cannot be written, else the save
    bool itemFails = false; // the new item's file is too large for the disc
};

class GalleryInstallFailure : public GalleryInstall, public testing::WithParamInterface<FailedInstall> { };

} // namespace

// An install that fails after its files were copied (a full disc at the
// manifest's save, or an uninstall copy that cannot be written) takes them
// back: the gallery, in memory and on disc, is what it was, and the later
// uninstall of what is installed leaves only the gallery's own files and
// the user's.
TEST_P(GalleryInstallFailure, TakesBackWhatItCopied)
{
    const FailedInstall& c = GetParam();
    Tree a(L"coll-a");
    BuildA(a);
    Source(a, L"source-a", { "a1.png", "a2.png", "a3.png" });
    // Collections are installed from their own manifest files.
    ASSERT_EQ(a->SaveAs(a->GetXmlPath(), false), S_OK);
    // Runs in the parent and without a limit, so the gallery and the first uninstall copy are
    // complete on disc before the failure is provoked.
    ASSERT_EQ(gallery->Install(a.slot(), nullptr, nullptr), S_OK);
    write(bytes(content) + "/mine.png", "the user's");
    const std::vector<std::string> before = namesBelow(content);
    std::vector<std::pair<std::string, std::string>> filesBefore;
    // rfind with position 0 tests for a prefix. The manifest and the uninstall copies are left out
    // here; both are checked further down by opening them.
    for (const std::string& name : before)
        if (name.rfind("imsmanifest", 0) != 0 && name.rfind("Uninstall", 0) != 0
            && std::filesystem::is_regular_file(bytes(content) + "/" + name))
            filesBefore.emplace_back(name, read(bytes(content) + "/" + name));

    Tree next(c.update ? L"coll-a" : L"coll-b");
    if (c.update) {
        BuildA(next);
        // Folder 1 is "only-a", so the new item lands in a folder the gallery already has.
        Tree::Item(next->GetOrganizations()->GetAt(0)->GetActivities()->GetAt(1), L"a4", L"a4.png");
        // The files have the names already installed but other texts, so a replaced file that is
        // not put back is noticed.
        Source(next, L"source-next", { "a1.png", "a2.png", "a3.png", "a4.png" });
    } else {
        CGalleryOrganization* organization = next.Organization(L"org");
        // "shared" merges into the gallery's folder while "only-b" is new to it, so both kinds of
        // change have to be undone.
        CGalleryActivity* shared = Tree::Folder(organization, nullptr, L"shared");
        Tree::Item(shared, L"b1", L"b1.png");
        Tree::Item(Tree::Folder(organization, nullptr, L"only-b"), L"b2", L"b2.png");
        Source(next, L"source-next", { "b1.png", "b2.png" });
    }
    ASSERT_EQ(next->SaveAs(next->GetXmlPath(), false), S_OK);
    const std::string record = bytes(CGalleryManifest::GetUninstallFilePath(next->GetIdentifier(), content));
    // A folder under the copy's name makes it impossible to write a file there; no size limit is
    // needed for this case.
    if (c.recordFails)
        std::filesystem::create_directory(record);

    // Item files and the collection's manifest fit below the limit; the
    // gallery's manifest, its title grown in memory, does not.
    const size_t collectionBytes = read(bytes(COrvanFilePath(CAtlString(next->GetXmlPath())))).size();
    // If the collection's manifest took 3000 bytes, the limit would be 5048, while the title set
    // below has 7096 letters and does not fit on its own.
    const rlim_t limit = c.recordFails ? RLIM_INFINITY : collectionBytes + 2048;
    const std::string tooLarge = bytes(content) + "/a4.png";
    // Overwrites the small a4.png from Source with one 100 bytes above the limit, so the copying
    // of that file is what fails. It is written in the parent, which has no limit.
    if (c.itemFails)
        write(bytes(COrvanFilePath(CAtlString(next->GetXmlPath())).GetDirectoryPath()) + "/a4.png",
            std::string(limit + 100, 'x'));
    // Changed in memory only, after the install above was saved: the manifest on disc is still the
    // short one, and the next save is the first to meet the long title.
    gallery->GetMetadata()->GetTitle()->Add(L"en", std::wstring(collectionBytes + 4096, L'g').c_str());
    // gtest failures recorded in the child would not reach the parent, so each check has an exit
    // code of its own.
    const int status = inChildWithFileLimit(limit, [&] {
        // Counted before the install, so that the comparison afterwards shows only threads the
        // install started.
        const int threads = mosaiq::test::threadCount();
        if (SUCCEEDED(gallery->Install(next.slot(), nullptr, nullptr)))
            return 10;
        // The sync that ran beside the failed save ended with the install.
        if (mosaiq::test::threadCountSettledAt(threads) != threads)
            return 13;
        // Has to be checked in here, since the parent's tree never goes through the failed
        // install. Three items are a1, a2 and a3.
        if (ItemCount() != 3 || FindItem(L"a4") || FindItem(L"b1") || FindItem(L"b2") || !FindItem(L"a1"))
            return 11;
        // The message has to name the file that stopped the install: the uninstall copy, the
        // oversized a4.png in the gallery, or the gallery's manifest.
        const std::string written = c.recordFails
            ? record
            : (c.itemFails ? tooLarge : bytes(COrvanFilePath(CAtlString(gallery->GetXmlPath()))));
        if (CGallery::ConvertUTF8(CGalleryManifest::TakeLastWriteFailure()).GetString()
            != "could not write " + written
                + (c.recordFails ? std::string(": Is a directory") : std::string(": File too large")))
            return 12;
        return 0;
    });
    EXPECT_EQ(status, 0)
        << "10: the install succeeded, 11: the tree in memory holds the collection, 12: the "
           "failure does not say what could not be written and why, 13: a thread outlived the install";
    // Every item file as it was, the replaced ones too.
    for (const auto& file : filesBefore)
        EXPECT_EQ(read(bytes(content) + "/" + file.first), file.second) << file.first;

    // The names must match exactly, so leftover temporary files count as failures too. The one
    // addition allowed is the folder the test itself put in the copy's place.
    std::vector<std::string> expected = before;
    if (c.recordFails)
        expected.push_back(record.substr(bytes(content).size() + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesBelow(content), expected);
    // A tree of its own, read from the file, shows what a later start would load: "shared" with a1
    // and a2, and two folders in all.
    Tree onDisc(L"gallery");
    ASSERT_EQ(onDisc->Open(gallery->GetXmlPath(), nullptr, false), S_OK);
    EXPECT_EQ(onDisc->GetOrganizations()->GetAt(0)->GetActivities()->GetAt(0)->GetFiles()->GetCount(), 2u);
    EXPECT_EQ(onDisc->GetOrganizations()->GetAt(0)->GetActivities()->GetCount(), 2u);

    // The test's own obstacle has to go, or it would turn up in the last comparison of names.
    if (c.recordFails)
        std::filesystem::remove(record);
    Tree copyOfA(L"coll-a");
    const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(L"coll-a", content);
    // The copy is opened from disc, so a failed update of coll-a must have left the earlier record
    // readable.
    ASSERT_EQ(copyOfA->Open(copy.GetFilePathString().GetString(), nullptr, false), S_OK);
    ASSERT_EQ(gallery->Uninstall(copyOfA.slot()), S_OK);
    // The Uninstall folder stays, empty. An item file left over from the failed install would
    // appear in this list.
    EXPECT_EQ(namesBelow(content), (std::vector<std::string> { "Uninstall", "imsmanifest.xml", "mine.png" }));
    EXPECT_EQ(read(bytes(content) + "/mine.png"), "the user's");
}

// Values go by position: update, recordFails, itemFails. { true, false, true } is thus coll-a
// again, with an a4.png too large to copy, and the last flag is false when omitted.
INSTANTIATE_TEST_SUITE_P(Installs, GalleryInstallFailure,
    testing::Values(FailedInstall { "NewCollectionAtTheSave", false, false },
        FailedInstall { "UpdateAtTheSave", true, false },
        FailedInstall { "UpdateAtAnItemFile", true, false, true },
        FailedInstall { "NewCollectionAtTheUninstallCopy", false, true }),
    [](const testing::TestParamInfo<FailedInstall>& info) { return std::string(info.param.name); });

TEST_F(GalleryInstall, UninstallCopyThatCannotGoChangesNothing)
{
    // Permission bits do not hold root back, so the deletion would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root deletes from read-only folders";
    Tree a(L"coll-a");
    BuildA(a);
    Source(a, L"source-a", { "a1.png", "a2.png", "a3.png" });
    ASSERT_EQ(gallery->Install(a.slot(), nullptr, nullptr), S_OK);
    Tree copyOfA(L"coll-a");
    BuildA(copyOfA);
    const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(L"coll-a", content);
    copyOfA->SetXmlPath(copy.GetFilePathString().GetString());
    const std::string uninstall = bytes(gallery->GetUninstallDirectoryPath());
    // Deleting a file needs write permission on its folder, not on the file. The permission is
    // given back right after the call, so that the folder can be cleared later.
    ASSERT_EQ(::chmod(uninstall.c_str(), 0555), 0);
    EXPECT_EQ(gallery->Uninstall(copyOfA.slot()), E_FAIL);
    ::chmod(uninstall.c_str(), 0755);
    // The caller keeps the tree and can try again. The copy, the three items and their files are
    // all still there, so the refusal must come before anything is taken out.
    EXPECT_NE(copyOfA.get(), nullptr);
    EXPECT_TRUE(exists(bytes(copy)));
    EXPECT_EQ(ItemCount(), 3);
    EXPECT_TRUE(InGallery("a1.png"));
}

// A file the uninstall cannot delete keeps the collection's copy, so that
// the collection still counts as installed and a later uninstall, once the
// file may go, finishes the work; the failure names the file and why.
TEST_F(GalleryInstall, UninstallThatCannotDeleteAFileKeepsTheCopy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root deletes from read-only folders";
    Tree a(L"coll-a");
    CGalleryActivity* folder = Tree::Folder(a.Organization(L"org"), nullptr, L"f");
    // This file has a folder of its own, so that its deletion can be blocked while a2.png beside
    // that folder can still go.
    Tree::Item(folder, L"a1", L"held/a1.png");
    Tree::Item(folder, L"a2", L"a2.png");
    // No files are listed, because held has to be created before a file can be written into it.
    Source(a, L"source-held", {});
    const COrvanDirectoryPath source = COrvanFilePath(CAtlString(a->GetXmlPath())).GetDirectoryPath();
    std::filesystem::create_directory(bytes(source) + "/held");
    for (const char* name : { "held/a1.png", "a2.png" })
        write(bytes(source) + "/" + name, name);
    ASSERT_EQ(a->SaveAs(a->GetXmlPath(), false), S_OK);
    ASSERT_EQ(gallery->Install(a.slot(), nullptr, nullptr), S_OK);
    const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(L"coll-a", content);
    const std::string held = bytes(content) + "/held";
    // The folder is made read-only only after the install, which had to write into it.
    ASSERT_EQ(::chmod(held.c_str(), 0555), 0);

    Tree first(L"coll-a");
    ASSERT_EQ(first->Open(copy.GetFilePathString().GetString(), nullptr, false), S_OK);
    EXPECT_EQ(gallery->Uninstall(first.slot()), E_FAIL);
    EXPECT_EQ(std::string(CGallery::ConvertUTF8(CGalleryManifest::TakeLastWriteFailure()).GetString()),
        "could not remove " + held + "/a1.png: Permission denied");
    ::chmod(held.c_str(), 0755);
    EXPECT_TRUE(exists(bytes(copy)));
    EXPECT_TRUE(exists(held + "/a1.png"));
    // One file that cannot be deleted does not stop the others: a2.png is gone although the
    // uninstall reports failure.
    EXPECT_FALSE(InGallery("a2.png"));

    Tree again(L"coll-a");
    ASSERT_EQ(again->Open(copy.GetFilePathString().GetString(), nullptr, false), S_OK);
    // The second attempt starts again from the copy and is not disturbed by a2.png being gone
    // already.
    EXPECT_EQ(gallery->Uninstall(again.slot()), S_OK);
    EXPECT_FALSE(exists(held + "/a1.png"));
    EXPECT_FALSE(exists(bytes(copy)));
}

TEST_F(GalleryInstall, HostileHrefsCopyAndDeleteNothing)
{
    // Holds the file that the climbing and linked hrefs lead to; its text is compared after each
    // attempt.
    const COrvanDirectoryPath outside = freshFolder(L"outside");
    write(bytes(outside) + "/secret.png", "secret");
    write(bytes(content) + "/keep.png", "keep");

    const struct {
        const char* name;
        const wchar_t* href;
    } cases[] = {
        { "climbs", L"../outside/secret.png" },
        { "climbs with backslash", L"..\\outside\\secret.png" },
        { "absolute", L"/etc/passwd" },
        { "link to a file", L"link.png" },
        { "through a linked folder", L"linked/secret.png" },
        { "the folder itself", L"." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree hostile(L"coll-h");
        CGalleryActivity* folder = Tree::Folder(hostile.Organization(L"org-h"), nullptr, L"f");
        // A harmless item goes first. It must not be copied either, so the hrefs have to be judged
        // before the copying starts.
        Tree::Item(folder, L"ok", L"fine.png");
        Tree::Item(folder, L"bad", c.href);
        const COrvanDirectoryPath source = Source(hostile, L"source-h", { "fine.png" });
        ::symlink((bytes(outside) + "/secret.png").c_str(), (bytes(source) + "/link.png").c_str());
        ::symlink(bytes(outside).c_str(), (bytes(source) + "/linked").c_str());

        EXPECT_EQ(gallery->Install(hostile.slot(), nullptr, nullptr), E_FAIL);
        EXPECT_NE(hostile.get(), nullptr);
        // The refusal leaves the gallery's tree empty, so each row starts from the same state.
        EXPECT_EQ(gallery->GetOrganizations()->GetCount(), 0u);
        EXPECT_FALSE(InGallery("fine.png"));
        EXPECT_FALSE(InGallery("link.png"));
        EXPECT_EQ(read(bytes(outside) + "/secret.png"), "secret");

        // The same href met when deleting is passed over as well.
        ::symlink((bytes(outside) + "/secret.png").c_str(), (bytes(content) + "/link.png").c_str());
        ::symlink(bytes(outside).c_str(), (bytes(content) + "/linked").c_str());
        // DeleteUnreferencedFiles is called directly, because the install refuses such items and
        // they never reach the gallery's tree. That tree is empty, so no reference protects a
        // file.
        auto removed = boost::make_shared<CAtlList<CGalleryFile*>>();
        CGalleryFile* item = nullptr;
        ASSERT_EQ(CGalleryFile::CreateInstance(&item), S_OK);
        item->SetHref(c.href);
        removed->AddTail(item);
        gallery->DeleteUnreferencedFiles(removed, true);
        EXPECT_EQ(read(bytes(outside) + "/secret.png"), "secret");
        EXPECT_TRUE(exists(bytes(outside)));
        // Guards against the "." href, which names the content folder itself.
        EXPECT_TRUE(InGallery("keep.png"));
        // The link itself stays as well, not just what it points to. It is removed after the
        // checks so that the next row can create it again.
        EXPECT_TRUE(InGallery("link.png"));
        ::unlink((bytes(content) + "/link.png").c_str());
        ::unlink((bytes(content) + "/linked").c_str());
    }
}

TEST_F(GalleryInstall, CopyFilesKeepsSubfoldersAndSkipsItsOwnFolder)
{
    Tree a(L"coll-a");
    CGalleryActivity* folder = Tree::Folder(a.Organization(L"org"), nullptr, L"f");
    Tree::Item(folder, L"deep", L"pictures/deep.png");
    Tree::Item(folder, L"flat", L"flat.png");
    const COrvanDirectoryPath source = Source(a, L"source-copy", { "flat.png" });
    ::mkdir((bytes(source) + "/pictures").c_str(), 0755);
    write(bytes(source) + "/pictures/deep.png", "deep");
    // An old file in the target is replaced, a link there is not written through.
    const COrvanDirectoryPath target = freshFolder(L"copy-target");
    const COrvanDirectoryPath outside = freshFolder(L"copy-outside");
    // The target already has a link called flat.png that leads here. Copying through it would
    // overwrite this file, so the link itself has to be replaced.
    write(bytes(outside) + "/victim", "victim");
    ::symlink((bytes(outside) + "/victim").c_str(), (bytes(target) + "/flat.png").c_str());

    EXPECT_EQ(a->CopyFiles(target), S_OK);
    EXPECT_EQ(read(bytes(target) + "/pictures/deep.png"), "deep");
    EXPECT_EQ(read(bytes(target) + "/flat.png"), read(bytes(source) + "/flat.png"));
    EXPECT_EQ(read(bytes(outside) + "/victim"), "victim");

    // Source and target are the same folder. That counts as success and must leave the files
    // whole, as copying a file onto itself could empty it.
    EXPECT_EQ(a->CopyFiles(source), S_OK);
    EXPECT_EQ(read(bytes(source) + "/pictures/deep.png"), "deep");
    // A missing source file fails the copy.
    ::unlink((bytes(source) + "/flat.png").c_str());
    // The target still has flat.png from the first copy, but that does not make up for the missing
    // source.
    EXPECT_EQ(a->CopyFiles(target), E_FAIL);
}

TEST_F(GalleryInstall, CopyFilesChecksEveryFolderOfManyItems)
{
    // Many items share a folder; each folder is judged as a whole, and one
    // hostile folder among good ones refuses the collection before a copy.
    const COrvanDirectoryPath outside = freshFolder(L"many-outside");
    write(bytes(outside) + "/secret.png", "secret");
    const struct {
        const char* name;
        std::vector<const wchar_t*> hrefs;
        bool linkSourceFolder; // source "linked" -> outside
        bool linkTargetFolder; // target "sub" -> outside
        // CopyFiles returns one result for the whole collection, so a single bad folder turns the
        // row into a failure.
        HRESULT result;
    } cases[] = {
        { "plain folders", { L"sub/a.png", L"sub/b.png", L"other/c.png", L"d.png" }, false, false, S_OK },
        { "a linked source folder after good ones", { L"sub/a.png", L"sub/b.png", L"linked/secret.png" },
            true, false, E_FAIL },
        { "a linked target folder", { L"d.png", L"sub/a.png", L"sub/b.png" }, false, true, E_FAIL },
        { "a source folder linked inside", { L"alias/a.png", L"sub/b.png" }, false, false, S_OK },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree many(L"coll-many");
        CGalleryActivity* folder = Tree::Folder(many.Organization(L"org"), nullptr, L"f");
        int n = 0;
        for (const wchar_t* href : c.hrefs)
            Tree::Item(folder, (L"i" + std::to_wstring(n++)).c_str(), href);
        // Only d.png is created here; the other files need their subfolders first.
        const COrvanDirectoryPath source = Source(many, L"many-source", { "d.png" });
        for (const char* sub : { "/sub", "/other" })
            ::mkdir((bytes(source) + sub).c_str(), 0755);
        // The text of each file is its own path below the source, so files that were mixed up
        // would be noticed.
        for (const char* file : { "/sub/a.png", "/sub/b.png", "/other/c.png" })
            write(bytes(source) + file, file);
        ::symlink("sub", (bytes(source) + "/alias").c_str());
        // The alias link made above points from the source folder back into it and is accepted.
        // This one leads outside and must be refused.
        if (c.linkSourceFolder)
            ::symlink(bytes(outside).c_str(), (bytes(source) + "/linked").c_str());
        const COrvanDirectoryPath target = freshFolder(L"many-target");
        if (c.linkTargetFolder)
            ::symlink(bytes(outside).c_str(), (bytes(target) + "/sub").c_str());

        EXPECT_EQ(many->CopyFiles(target), c.result);
        if (c.result == S_OK) {
            for (const wchar_t* href : c.hrefs) {
                const std::string name(href, href + std::wcslen(href));
                EXPECT_EQ(read(bytes(target) + "/" + name), read(bytes(source) + "/" + name)) << name;
            }
        } else {
            // The single entry is the "sub" link that the test put there. Neither row may have
            // copied the files that come before the bad folder, such as d.png.
            EXPECT_EQ(entriesIn(target), c.linkTargetFolder ? 1 : 0);
        }
        // A file written through a linked folder would appear here as a second entry.
        EXPECT_EQ(entriesIn(outside), 1);
        EXPECT_EQ(read(bytes(outside) + "/secret.png"), "secret");
    }
}

TEST_F(GalleryInstall, ArgumentsAndAGalleryWithoutAFolder)
{
    Tree a(L"coll-a");
    BuildA(a);
    EXPECT_EQ(gallery->Install(nullptr, nullptr, nullptr), E_INVALIDARG);
    // A slot that holds null is rejected like a missing slot.
    CGalleryManifest* none = nullptr;
    EXPECT_EQ(gallery->Install(&none, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(gallery->Merge(nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(gallery->Uninstall(nullptr), E_INVALIDARG);
    EXPECT_EQ(gallery->UnMerge(nullptr), E_INVALIDARG);
    // No XML path: the content folder would be the root.
    Tree homeless(L"homeless");
    Source(a, L"source-a", { "a1.png", "a2.png", "a3.png" });
    EXPECT_EQ(homeless->Install(a.slot(), nullptr, nullptr), E_FAIL);
    // The failed install leaves the collection with the caller, and the next attempt uses it
    // again.
    EXPECT_NE(a.get(), nullptr);
    // A collection without its XML file cannot be installed for uninstalling.
    a->SetXmlPath(L"");
    EXPECT_EQ(gallery->Install(a.slot(), nullptr, nullptr), E_FAIL);
    EXPECT_EQ(gallery->GetOrganizations()->GetCount(), 0u);
}

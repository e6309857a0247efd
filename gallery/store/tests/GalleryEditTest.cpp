/*
 * Exercises the calls that edit the gallery, from adding, copying, moving and deleting to
 * exporting, against real manifests and files on disk. A typical test builds folders and items
 * under My Content, saves the manifest, makes a CGallery call and then checks four things: the
 * return code, the tree, the files and the notifications the recorder caught. The recorder keeps
 * its calls for the whole test, so expected counts add up from one step to the next. The last test
 * leaves the gallery aside and checks the plain file copy alone.
 */
#include "CFileManipulator.h"
#include "CGalleryCachedObject.h"
#include "CGalleryMultiprocHelper.h"
#include "GalleryFacadeFixture.h"
#include "GalleryFileCopy.h"
#include "PathNameFunctions.h"
#include "Preferences.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace facade;
using testtree::read;
using testtree::write;

namespace {

// Takes the raw bytes of a file system name, so a test can also pass a name that is not UTF-8,
// which CGallery::ConvertUTF8 could not be given.
COrvanFilePath pathOf(const std::string& bytesPath)
{
    return COrvanFilePath(MakePathFromFileSystemString(bytesPath.c_str()));
}

// Callers append "/" and a name. The exact path comparison in BadAdditionsChangeNothing holds only
// because the result has no slash at its end.
std::string contentOf(const CGalleryManifest* manifest)
{
    return bytes(manifest->GetContentDirectoryPath());
}

// Gives the path in the same byte form as contentOf, so the two can be compared directly.
std::string fileOf(const CGalleryFile* item)
{
    return bytes(item->GetHrefFilePath());
}

// The entries of a folder, hidden ones included.
int countIn(const std::string& folder)
{
    int count = 0;
    // The iterator leaves out "." and ".." and does not descend, so a subfolder counts as one
    // entry. A missing folder throws and fails the test instead of counting as zero.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

// Gives each test a My Content folder that is already saved, and a recorder that is in place
// before the edits under test begin.
class GalleryEditTest : public FacadeTest {
protected:
    void SetUp() override
    {
        // The test framework calls only the override, so the base fixture has to be set up by
        // hand, and before anything here builds on it.
        FacadeTest::SetUp();
        myFolder = MakeMyContent();
        // Writes the new folder out, so a test starts with a file that agrees with the tree. Edits
        // of a manifest whose file has changed since are refused.
        Save({ g_pgmPersonalManifest });
    }

    // Belongs to the tree of the personal manifest. Once that manifest is read again the tree is a
    // new one, and this pointer must not be used any more.
    CGalleryActivity* myFolder = nullptr;
    // Each call is kept as a pair: the kind of notification first, then the objects it named.
    Recorder recorder;
};

// One bad path makes the whole call return E_FAIL, yet it does not stop the others: the picture
// stands between two packages, and both of them are added.
TEST_F(GalleryEditTest, AddsGalleryItemsAndRefusesOtherFiles)
{
    const COrvanDirectoryPath outside = freshFolder(L"to-add");
    writePackage(bytes(outside) + "/Frog.GalleryItem");
    writePackage(bytes(outside) + "/Lesson.scrivlet", "Named lesson");
    write(bytes(outside) + "/picture.png", "png");
    // A name already taken in the content folder: the copy gets another.
    write(contentOf(g_pgmPersonalManifest) + "/Frog.GalleryItem", "older file");

    CAtlArray<COrvanFilePath> paths;
    paths.Add(pathOf(bytes(outside) + "/Frog.GalleryItem"));
    paths.Add(pathOf(bytes(outside) + "/picture.png"));
    paths.Add(pathOf(bytes(outside) + "/Lesson.scrivlet"));
    CAtlArray<COrvanFilePath> failed;
    EXPECT_EQ(CGallery::AddFilePathsToGallery(myFolder, paths, failed, true), E_FAIL);
    // An ASSERT, because the next line reads element 0 and must not run on an empty array.
    ASSERT_EQ(failed.GetCount(), 1u);
    EXPECT_EQ(failed[0].GetFileName(), CAtlString(L"picture.png"));

    ASSERT_EQ(myFolder->GetFiles()->GetCount(), 2u);
    const CGalleryFile* frog = myFolder->GetFiles()->GetAt(0);
    // Only the difference from the taken name is checked. What the new name looks like is left
    // open, so later checks ask the item for its href.
    EXPECT_NE(std::wstring(frog->GetHref()), L"Frog.GalleryItem");
    EXPECT_EQ(read(contentOf(g_pgmPersonalManifest) + "/Frog.GalleryItem"), "older file");
    EXPECT_TRUE(exists(fileOf(frog)));
    // The identifier is the folder's identifier, a slash and the encoded href. It is worked out
    // from the href the copy really got, since that name is not known beforehand.
    const std::wstring expectedId = std::wstring(CGallery::MyContentActivityIdentifier) + L"/"
        + CGallery::EncodeFileURI(frog->GetHref(), nullptr, L'%').GetString();
    EXPECT_EQ(std::wstring(frog->GetIdentifier()), expectedId);
    EXPECT_EQ(testtree::titleIn(frog->GetMetadata(), L"en"),
        COrvanFilePath(frog->GetHref()).GetBaseFileName().GetString())
        << "untitled: named after its file";
    EXPECT_EQ(testtree::titleIn(myFolder->GetFiles()->GetAt(1)->GetMetadata(), L"en"), L"Named lesson");
    // The identifier went into the copied package too.
    CGalleryMetadata* stored = nullptr;
    // Loads the package from disk into separate metadata, so the check does not merely see what
    // the tree holds in memory.
    ASSERT_EQ(CGalleryMetadata::CreateInstance(&stored), S_OK);
    EXPECT_EQ(stored->Load(frog->GetHrefFilePath()), S_OK);
    EXPECT_EQ(std::wstring(stored->GetIdentifier()), expectedId);
    // Pairs with CreateInstance. The checks in between are EXPECTs, which do not leave the test,
    // so a failed one still gets here.
    CGalleryMetadata::DeleteInstance(&stored);

    ASSERT_EQ(recorder.calls.size(), 1u) << "one notification for all";
    EXPECT_EQ(recorder.calls[0].first, eGalleryNotificationObjectsAdded);
    // Three paths went in, but the refused picture is not among the objects told.
    EXPECT_EQ(recorder.calls[0].second.size(), 2u);
    EXPECT_FALSE(g_pgmPersonalManifest->GetUpdated()) << "saved";
}

// When no path can be added, the folder, the content directory and the observers must see nothing
// of the attempt. The later steps cover an odd file name, an empty list and a missing destination.
TEST_F(GalleryEditTest, BadAdditionsChangeNothing)
{
    const COrvanDirectoryPath outside = freshFolder(L"to-add");
    write(bytes(outside) + "/broken.galleryitem", "not a zip");
    // Taken before the call, so that a half-finished copy would show up as an extra entry, hidden
    // or not.
    const int before = countIn(contentOf(g_pgmPersonalManifest));

    // Two different failures: a file that exists but is no package, and a path with nothing behind
    // it. Both must end up in the failed list.
    CAtlArray<COrvanFilePath> paths;
    paths.Add(pathOf(bytes(outside) + "/broken.galleryitem"));
    paths.Add(pathOf(bytes(outside) + "/missing.galleryitem"));
    CAtlArray<COrvanFilePath> failed;
    EXPECT_EQ(CGallery::AddFilePathsToGallery(myFolder, paths, failed, true), E_FAIL);
    EXPECT_EQ(failed.GetCount(), 2u);
    EXPECT_EQ(myFolder->GetFiles()->GetCount(), 0u);
    EXPECT_EQ(countIn(contentOf(g_pgmPersonalManifest)), before) << "no copy left behind";
    EXPECT_TRUE(recorder.calls.empty());

    // A name that is not UTF-8 keeps its bytes through the copy.
    const std::string odd = bytes(outside) + "/caf\xe9.galleryitem";
    // The byte 0xE9 directly before the dot is not valid UTF-8, so any detour of the name through
    // UTF-8 would change it or lose it.
    writePackage(odd);
    // Both arrays are used again, so the entries of the first call have to go before the next one
    // is judged.
    paths.RemoveAll();
    failed.RemoveAll();
    paths.Add(pathOf(odd));
    EXPECT_EQ(CGallery::AddFilePathsToGallery(myFolder, paths, failed, false), S_OK);
    ASSERT_EQ(myFolder->GetFiles()->GetCount(), 1u);
    // The name is free in the content folder, so the copy keeps it, unlike Frog.GalleryItem in the
    // test above.
    EXPECT_EQ(
        fileOf(myFolder->GetFiles()->GetAt(0)), contentOf(g_pgmPersonalManifest) + "/caf\xe9.galleryitem");

    // An empty list is no error and gives S_FALSE. A null destination gives E_ABORT even though
    // the path passed is a good one. Neither puts anything into the failed list.
    CAtlArray<COrvanFilePath> none;
    failed.RemoveAll();
    EXPECT_EQ(CGallery::AddFilePathsToGallery(myFolder, none, failed, true), S_FALSE);
    EXPECT_EQ(CGallery::AddFilePathsToGallery(nullptr, paths, failed, true), E_ABORT);
    EXPECT_TRUE(failed.IsEmpty());
}

// Adds the same archive twice: first with no hook set, then with one that names another manifest.
// Only the target differs between the two calls.
TEST_F(GalleryEditTest, GalleryCollectionsAreCopiedIntoMyContentOrInstalled)
{
    // A collection with one folder and one item, packed as ".gallery".
    Tree collection(L"http://orvan.example/collection");
    // Gives the collection its place on disk before contentOf asks for its content folder to put
    // the package there.
    collection->SetXmlPath(
        freshFolder(L"collection").CreateFilePath(CAtlString(L"imsmanifest.xml")).GetFilePathString());
    writePackage(contentOf(collection.get()) + "/pond.galleryitem");
    CGalleryOrganization* organization = collection.Organization(L"collection-org", L"Collection");
    CGalleryActivity* animals = Tree::Folder(organization, nullptr, L"collection-animals", L"Animals");
    Tree::Item(animals, L"pond", L"pond.galleryitem", L"Pond");
    // The archive lies in a folder of its own, apart from the collection it is packed from.
    const std::string archive = bytes(freshFolder(L"archives")) + "/animals.gallery";
    ASSERT_EQ(collection->SaveAs(CGallery::ConvertUTF8(archive.c_str()), false), S_OK);

    CAtlArray<COrvanFilePath> paths;
    paths.Add(pathOf(archive));
    CAtlArray<COrvanFilePath> failed;
    // No installation engine: My Content takes it.
    EXPECT_EQ(CGallery::AddFilePathsToGallery(myFolder, paths, failed, false), S_FALSE)
        << "copies count as no file";
    EXPECT_TRUE(failed.IsEmpty());
    // The folder Animals itself arrives as a child of My Content. The collection's organization
    // does not appear as a level in between.
    ASSERT_EQ(myFolder->GetActivities()->GetCount(), 1u);
    const CGalleryActivity* copy = myFolder->GetActivities()->GetAt(0);
    EXPECT_EQ(CGallery::GetLastInstalledObject(), copy);
    EXPECT_EQ(testtree::titleIn(copy->GetMetadata(), L"en"), L"Animals");
    ASSERT_EQ(copy->GetFiles()->GetCount(), 1u);
    // The item's package must have been unpacked from the archive too, not just its node copied.
    EXPECT_TRUE(exists(fileOf(copy->GetFiles()->GetAt(0))));

    // The engine names a team manifest: installed there, observers told.
    CGalleryManifest* team = AddTeam(L"team", L"team");
    Save({ team });
    CGalleryHooks::Online online;
    // Answers with the team manifest whatever string it is asked about. The pointer is captured by
    // value, so the hook does not depend on the local variable.
    online.defaultInstallationManifest = [team](const wchar_t*) { return team; };
    CGalleryHooks::SetOnline(online);
    // The return code is the same as for the copy above, so the organization found in the team
    // manifest is what tells an installation from a copy.
    EXPECT_EQ(CGallery::AddFilePathsToGallery(myFolder, paths, failed, true), S_FALSE);
    EXPECT_TRUE(failed.IsEmpty());
    EXPECT_EQ(team->GetOrganizations()->GetCount(), 1u);
    // The recorder still holds what the first addition may have told, so only the last call is
    // looked at.
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back().first, eGalleryNotificationObjectsChanged);
    EXPECT_EQ(recorder.calls.back().second[0], obj(team));
}

// The organization decides: inside one, the very same node changes its parent; into another, a new
// node and a new file are made and the original stays.
TEST_F(GalleryEditTest, MovesWithinAnOrganizationAndCopiesAcross)
{
    CGalleryActivity* from = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"from", L"From");
    CGalleryActivity* to = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"to", L"To");
    writePackage(contentOf(g_pgmPersonalManifest) + "/frog.galleryitem");
    CGalleryFile* frog = Tree::Item(from, L"frog-id", L"frog.galleryitem", L"Frog");
    CGalleryManifest* team = AddTeam(L"team", L"team");
    CGalleryActivity* elsewhere = Tree::Folder(addOrganization(team, L"team-org"), nullptr, L"team-folder");
    Save({ g_pgmPersonalManifest, team });

    CAtlArray<CGalleryObject*> objects;
    objects.Add(obj(frog));
    EXPECT_EQ(CGallery::CopyOrMoveObjectsWithinGallery(objects, to), S_OK);
    EXPECT_EQ(from->GetFiles()->GetCount(), 0u);
    // Compares pointers: a move must keep the node, and with it the identifier and the href, so
    // references held elsewhere still fit.
    ASSERT_EQ(to->GetFiles()->GetAt(0), frog) << "moved, not copied";
    EXPECT_EQ(frog->GetParent(), to);
    EXPECT_STREQ(frog->GetIdentifier(), L"frog-id");
    EXPECT_STREQ(frog->GetHref(), L"frog.galleryitem");

    // The same array again. The item now sits in the folder "to", and the destination belongs to
    // the team manifest.
    EXPECT_EQ(CGallery::CopyOrMoveObjectsWithinGallery(objects, elsewhere), S_OK);
    EXPECT_EQ(to->GetFiles()->GetAt(0), frog) << "the original stays";
    ASSERT_EQ(elsewhere->GetFiles()->GetCount(), 1u);
    const CGalleryFile* copy = elsewhere->GetFiles()->GetAt(0);
    // The copy is named after its new folder: an href of frog.galleryitem gives
    // team-folder/frog.galleryitem. The old identifier lives on only as the original id checked
    // below.
    EXPECT_EQ(std::wstring(copy->GetIdentifier()), std::wstring(L"team-folder/") + copy->GetHref());
    EXPECT_TRUE(exists(fileOf(copy)));
    // The file has to lie in the team's own content folder, otherwise the copy would depend on a
    // file of the personal manifest.
    EXPECT_EQ(copy->GetHrefFilePath().GetDirectoryPath().GetDirectoryPathString(),
        team->GetContentDirectoryPath().GetDirectoryPathString());
    EXPECT_STREQ(copy->GetMetadata()->GetOriginalId(), L"frog-id");

    // A folder copied across takes its items along under new names.
    objects.RemoveAll();
    objects.Add(obj(to));
    EXPECT_EQ(CGallery::CopyOrMoveObjectsWithinGallery(objects, elsewhere), S_OK);
    ASSERT_EQ(elsewhere->GetActivities()->GetCount(), 1u);
    const CGalleryActivity* folderCopy = elsewhere->GetActivities()->GetAt(0);
    // A folder copied across must point to the organization it now lives in, not to the one it
    // came from.
    EXPECT_EQ(folderCopy->GetOrganization(), elsewhere->GetOrganization());
    EXPECT_EQ(folderCopy->GetFiles()->GetCount(), 1u);
    // One notification for each of the three calls: the move, the copied item and the copied
    // folder.
    EXPECT_EQ(recorder.calls.size(), 3u);
}

// The tree is parent with the children folder and sibling, then child below folder and grandchild
// below child. Folder is what gets dropped, so a drop on child or grandchild would cut it off from
// the tree in a ring.
TEST_F(GalleryEditTest, DropsOntoItselfItsParentOrInsideItselfAreRefused)
{
    CGalleryActivity* parent = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"parent");
    CGalleryActivity* folder = Tree::Folder(g_pgoMyContentOrganization, parent, L"folder");
    CGalleryActivity* child = Tree::Folder(g_pgoMyContentOrganization, folder, L"child");
    CGalleryActivity* grandchild = Tree::Folder(g_pgoMyContentOrganization, child, L"grandchild");
    CGalleryActivity* sibling = Tree::Folder(g_pgoMyContentOrganization, parent, L"sibling");
    Save({ g_pgmPersonalManifest });
    // The parent is refused because folder is already there. Of all the destinations, only the
    // sibling would change anything and keep the tree whole.
    const struct {
        const char* name;
        CGalleryActivity* destination;
        bool expected;
    } cases[] = {
        { "itself", folder, false },
        { "its parent", parent, false },
        { "its child", child, false },
        { "a deeper descendant", grandchild, false },
        { "a sibling", sibling, true },
        { "nothing", nullptr, false },
    };
    for (const auto& c : cases) {
        // Adds the name of the case to a failure message, as all cases share one check.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CGallery::WillCopyOrMoveObjectWithinGallery(obj(folder), c.destination), c.expected);
    }
    CAtlArray<CGalleryObject*> objects;
    objects.Add(obj(folder));
    // The real call must agree with the question asked above. A refused drop is not an error but
    // S_FALSE, and the tree stays as it was.
    EXPECT_EQ(CGallery::CopyOrMoveObjectsWithinGallery(objects, grandchild), S_FALSE);
    EXPECT_EQ(folder->GetParent(), parent);
    EXPECT_EQ(grandchild->GetActivities()->GetCount(), 0u);
    // Here the two differ in kind: the question just answers false for a missing destination,
    // while the call reports E_ABORT.
    EXPECT_EQ(CGallery::CopyOrMoveObjectsWithinGallery(objects, nullptr), E_ABORT);
}

// The parent may be a folder or an organization. The new folder comes back through the second
// argument.
TEST_F(GalleryEditTest, AddsFoldersUnderFoldersAndOrganizations)
{
    CGalleryActivity* made = nullptr;
    ASSERT_EQ(CGallery::AddNewActivityToGallery(obj(myFolder), &made), S_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), myFolder);
    // A search by rfind that starts at position 0 can match only there, so a result of 0 means
    // that the identifier begins with My Content's identifier and a slash.
    EXPECT_EQ(std::wstring(made->GetIdentifier())
                  .rfind(std::wstring(CGallery::MyContentActivityIdentifier) + L"/", 0),
        0u);
    // A new folder has no title in any language; nothing is filled in for it.
    EXPECT_EQ(made->GetMetadata()->GetTitle()->GetCount(), 0u);
    ASSERT_EQ(CGallery::AddNewActivityToGallery(obj(g_pgoMyContentOrganization), &made), S_OK);
    // Index 0 is My Content's own folder, so the new one comes after it.
    EXPECT_EQ(g_pgoMyContentOrganization->GetActivities()->GetAt(1), made);
    // A folder directly under an organization has no parent folder, so code that walks up through
    // GetParent must expect null here.
    EXPECT_EQ(made->GetParent(), nullptr);
    EXPECT_EQ(recorder.calls.size(), 2u);
    // The pointer still holds the folder made before. A failed call has to clear it, so that the
    // caller cannot take the old folder for a new one.
    EXPECT_EQ(CGallery::AddNewActivityToGallery(nullptr, &made), E_ABORT);
    EXPECT_EQ(made, nullptr);
}

// Two items name one package. Deleting the first must leave the file for the second, and deleting
// the second must take it away.
TEST_F(GalleryEditTest, ASharedFileGoesWithTheLastItemUsingIt)
{
    writePackage(contentOf(g_pgmPersonalManifest) + "/shared.galleryitem");
    CGalleryFile* first = Tree::Item(myFolder, L"one", L"shared.galleryitem");
    CGalleryFile* second = Tree::Item(myFolder, L"two", L"shared.galleryitem");
    Save({ g_pgmPersonalManifest });
    // Kept as a string, because the items cannot be asked for their path once they are deleted.
    const std::string file = fileOf(first);

    CAtlArray<CGalleryObject*> objects;
    objects.Add(obj(first));
    EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), S_OK);
    EXPECT_TRUE(exists(file));
    EXPECT_EQ(myFolder->GetFiles()->GetCount(), 1u);
    objects.RemoveAll();
    objects.Add(obj(second));
    EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), S_OK);
    EXPECT_FALSE(exists(file));
    // Reaches two although only one package file was deleted.
    EXPECT_EQ(m_display->deletedThumbnails.load(), 2);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[1].first, eGalleryNotificationObjectsRemoved);
}

// Items naming one file in different spellings share it: it goes only with
// the last of them.
TEST_F(GalleryEditTest, ASharedFileIsKnownUnderEverySpellingOfItsHref)
{
    const std::string content = contentOf(g_pgmPersonalManifest);
    // The second and third case write their package into this folder.
    std::filesystem::create_directory(content + "/sub");
    // The first two members are the hrefs of the two items, the third is the plain path where the
    // package really lies. The spellings differ by a leading "./", a doubled slash and a
    // backslash.
    const struct {
        const wchar_t* first;
        const wchar_t* second;
        const char* file;
    } cases[] = {
        { L"./shared.galleryitem", L"shared.galleryitem", "shared.galleryitem" },
        { L"sub//x.galleryitem", L"sub/x.galleryitem", "sub/x.galleryitem" },
        { L"sub\\x.galleryitem", L"sub/x.galleryitem", "sub/x.galleryitem" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Written anew in each round, since the round before ended by deleting its file.
        writePackage(content + "/" + c.file);
        CGalleryFile* first = Tree::Item(myFolder, L"one", c.first);
        CGalleryFile* second = Tree::Item(myFolder, L"two", c.second);
        Save({ g_pgmPersonalManifest });
        for (CGalleryFile* item : { first, second }) {
            CAtlArray<CGalleryObject*> objects;
            objects.Add(obj(item));
            EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), S_OK);
            // After the first item is deleted the right side is true and the file must still
            // exist; after the second it is false and the file must be gone.
            EXPECT_EQ(exists(content + "/" + c.file), item == first);
        }
    }
}

// The manifest is saved before any file goes: when the save fails, the
// files stay, the nodes go back where they were and the failure is told.
TEST_F(GalleryEditTest, AFailedSaveDeletesNothing)
{
    const std::string content = contentOf(g_pgmPersonalManifest);
    CGalleryActivity* folder = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"folder");
    writePackage(content + "/a.galleryitem");
    writePackage(content + "/b.galleryitem");
    writePackage(content + "/c.galleryitem");
    CGalleryFile* a = Tree::Item(myFolder, L"a", L"a.galleryitem");
    Tree::Item(myFolder, L"b", L"b.galleryitem");
    Tree::Item(folder, L"c", L"c.galleryitem");
    Save({ g_pgmPersonalManifest });
    // Read before the attempt, to prove later that the failed save left the old manifest whole,
    // byte for byte.
    const std::string xml = read(bytes(COrvanFilePath(g_pgmPersonalManifest->GetXmlPath())));
    recorder.calls.clear();

    // A single item and a folder with an item inside it, so that putting back is checked for both
    // kinds. The item b is not listed and must survive throughout.
    CAtlArray<CGalleryObject*> objects;
    objects.Add(obj(a));
    objects.Add(obj(folder));
    HRESULT hr = S_OK;
    {
        // Makes writing the manifest fail. The limit ends with this block, so the checks and the
        // second deletion below run without it.
        testtree::FileSizeLimit limit(64);
        hr = CGallery::DeleteObjectsFromGallery(objects);
    }
    EXPECT_TRUE(FAILED(hr));
    for (const char* name : { "a.galleryitem", "b.galleryitem", "c.galleryitem" })
        EXPECT_TRUE(exists(content + "/" + name)) << name;
    EXPECT_EQ(read(bytes(COrvanFilePath(g_pgmPersonalManifest->GetXmlPath()))), xml);
    ASSERT_EQ(myFolder->GetFiles()->GetCount(), 2u);
    // The item was first, before b, so it must return to index 0 and not to the end of the list.
    // The same pointer must come back too, not a copy.
    EXPECT_EQ(myFolder->GetFiles()->GetAt(0), a);
    ASSERT_EQ(myFolder->GetActivities()->GetCount(), 1u);
    EXPECT_EQ(myFolder->GetActivities()->GetAt(0), folder);
    EXPECT_TRUE(recorder.calls.empty()) << "nothing was removed";
    EXPECT_EQ(m_display->deletedThumbnails.load(), 0);

    // With room to save, the same deletion goes through.
    EXPECT_TRUE(g_pgmPersonalManifest->IsUpToDate());
    // Uses the pointers of the failed attempt again, which works only because the same nodes were
    // put back.
    EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), S_OK);
    EXPECT_FALSE(exists(content + "/a.galleryitem"));
    EXPECT_FALSE(exists(content + "/c.galleryitem"));
    EXPECT_TRUE(exists(content + "/b.galleryitem"));
}

// The folder holds inner and b, and inner holds a. Deleting the folder alone already covers
// everything else in the list.
TEST_F(GalleryEditTest, DeletingFoldersTakesTheirItemsAndListedChildrenOnce)
{
    CGalleryActivity* folder = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"folder");
    CGalleryActivity* inner = Tree::Folder(g_pgoMyContentOrganization, folder, L"inner");
    writePackage(contentOf(g_pgmPersonalManifest) + "/a.galleryitem");
    writePackage(contentOf(g_pgmPersonalManifest) + "/b.galleryitem");
    CGalleryFile* a = Tree::Item(inner, L"a", L"a.galleryitem");
    Tree::Item(folder, L"b", L"b.galleryitem");
    Save({ g_pgmPersonalManifest });

    // The folder, a child of it and an item inside, one of them twice.
    CAtlArray<CGalleryObject*> objects;
    // Each further entry lies inside the folder or repeats it. Handled one by one, they would be
    // removed a second time after their parent had gone.
    objects.Add(obj(folder));
    objects.Add(obj(inner));
    objects.Add(obj(a));
    objects.Add(obj(folder));
    EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), S_OK);
    EXPECT_EQ(myFolder->GetActivities()->GetCount(), 0u);
    EXPECT_FALSE(exists(contentOf(g_pgmPersonalManifest) + "/a.galleryitem"));
    EXPECT_FALSE(exists(contentOf(g_pgmPersonalManifest) + "/b.galleryitem"));

    objects.RemoveAll();
    objects.Add(obj(myFolder));
    // The folder is refused by the deletion itself, so callers need not filter it out beforehand.
    EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), E_INVALIDARG) << "My Content's own folder stays";
    EXPECT_EQ(g_pgoMyContentOrganization->GetActivities()->GetCount(), 1u);
}

// The hit is not deleted directly but through the folder around it, so the search has to be reset
// for items further down as well.
TEST_F(GalleryEditTest, DeletingASearchResultResetsTheSearchFirst)
{
    g_pgsrSearchResults = &m_search;
    CGalleryActivity* folder = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"folder");
    CGalleryFile* hit = Tree::Item(folder, L"hit", L"hit.galleryitem");
    Save({ g_pgmPersonalManifest });
    m_search.text = L"frog";
    // The results refer to a node that is about to go, so they must be emptied before the node is
    // removed.
    m_search.results.Add(obj(hit));

    CAtlArray<CGalleryObject*> objects;
    objects.Add(obj(folder));
    EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), S_OK);
    EXPECT_TRUE(m_search.text.IsEmpty());
    ASSERT_EQ(recorder.calls.size(), 1u);
    const std::vector<CGalleryObject*>& seen = recorder.calls[0].second;
    // A single notification covers both the search node and the deleted folder, with the search
    // node in first place.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], m_search.node.get());
    // The search node that was told along with the folder must not stay in the array the caller
    // passed.
    EXPECT_EQ(objects.GetCount(), 1u) << "taken out of the caller's array again";
}

// The selection mixes an item and a web site. The site decides: it goes, while the item stays even
// though it is listed first.
TEST_F(GalleryEditTest, DeletingAWebSiteRemovesOnlyIt)
{
    m_sites->sites.push_back(std::make_unique<Node>(eGalleryObjectTypeWebSite, L"site"));
    UseWebSites();
    CGalleryFile* item = Tree::Item(myFolder, L"item", L"item.galleryitem");
    CAtlArray<CGalleryObject*> objects;
    objects.Add(obj(item));
    objects.Add(m_sites->sites[0]->get());
    EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), S_OK);
    EXPECT_TRUE(m_sites->sites.empty());
    EXPECT_EQ(myFolder->GetFiles()->GetCount(), 1u);
}

// The export must leave the original tree alone and still write the folder with its item and
// identifier.
TEST_F(GalleryEditTest, ExportsOneFolderUnderANewOrganization)
{
    CGalleryActivity* folder = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"export-me", L"Export me");
    Tree::Item(folder, L"item", L"item.galleryitem", L"Item");
    const std::string target = bytes(freshFolder(L"export")) + "/exported.xml";
    CAtlArray<CGalleryObject*> objects;
    objects.Add(obj(folder));
    ASSERT_EQ(CGallery::ExportObjectsAsCollection(objects, pathOf(target)), S_OK);
    // The folder needs an organization around it in the exported file. It must not have been taken
    // out of its own tree for that.
    EXPECT_EQ(folder->GetParent(), myFolder) << "stays where it was";
    EXPECT_EQ(folder->GetOrganization(), g_pgoMyContentOrganization);

    Tree exported;
    // Opens the written file as a separate manifest, so the checks below see what reached the
    // disk.
    ASSERT_EQ(exported->Open(CGallery::ConvertUTF8(target.c_str()), nullptr, false), S_OK);
    ASSERT_EQ(exported->GetOrganizations()->GetCount(), 1u);
    const CGalleryOrganization* organization = exported->GetOrganizations()->GetAt(0);
    // The folder keeps its identifier, but the organization made for the export must not carry My
    // Content's.
    EXPECT_STRNE(organization->GetIdentifier(), CGallery::MyContentOrganizationIdentifier);
    ASSERT_EQ(organization->GetActivities()->GetCount(), 1u);
    EXPECT_STREQ(organization->GetActivities()->GetAt(0)->GetIdentifier(), L"export-me");
    EXPECT_EQ(organization->GetActivities()->GetAt(0)->GetFiles()->GetCount(), 1u);

    CAtlArray<CGalleryObject*> empty;
    EXPECT_EQ(CGallery::ExportObjectsAsCollection(empty, pathOf(target)), E_FAIL);
}

// Starts from loose package files that belong to no manifest. The export makes the manifest, the
// organization and the folder around them.
TEST_F(GalleryEditTest, ExportsItemFilesAsOneFolder)
{
    const COrvanDirectoryPath content = freshFolder(L"loose");
    writePackage(bytes(content) + "/one.galleryitem", "One");
    CAtlArray<COrvanFilePath> items;
    items.Add(pathOf(bytes(content) + "/one.galleryitem"));
    const std::string target = bytes(content) + "/My Set.xml";
    ASSERT_EQ(CGallery::ExportFilePathsAsCollection(content, items, pathOf(target)), S_OK);

    Tree exported;
    ASSERT_EQ(exported->Open(CGallery::ConvertUTF8(target.c_str()), nullptr, false), S_OK);
    // The title comes from the target's file name without its extension: "My Set.xml" gives "My
    // Set".
    EXPECT_EQ(testtree::titleIn(exported->GetMetadata(), L"en"), L"My Set");
    const CGalleryActivity* folder = exported->GetOrganizations()->GetAt(0)->GetActivities()->GetAt(0);
    EXPECT_EQ(std::wstring(folder->GetIdentifier()), std::wstring(exported->GetIdentifier()) + L"/activity");
    ASSERT_EQ(folder->GetFiles()->GetCount(), 1u);
    EXPECT_EQ(testtree::titleIn(folder->GetFiles()->GetAt(0)->GetMetadata(), L"en"), L"One");

    // The list now has one good and one missing file. Unlike adding to the gallery, which keeps
    // the good ones, the export fails as a whole.
    items.Add(pathOf(bytes(content) + "/missing.galleryitem"));
    const std::string second = bytes(content) + "/second.xml";
    // A failed HRESULT is negative, so this accepts any error code and refuses S_OK as well as
    // S_FALSE.
    EXPECT_LT(CGallery::ExportFilePathsAsCollection(content, items, pathOf(second)), 0);
    EXPECT_FALSE(exists(second)) << "nothing written";
}

// Moving to an empty folder makes a manifest there, with the organization and the folder that My
// Content needs.
TEST_F(GalleryEditTest, MovesMyContentToAnEmptyFolder)
{
    const COrvanDirectoryPath target = freshFolder(L"new-home");
    ASSERT_EQ(CGallery::SetMyContentLocation(target), S_OK);
    const std::string xml = bytes(target) + "/imsmanifest.xml";
    EXPECT_TRUE(exists(xml));
    // From here on the getters are asked afresh instead of using myFolder, which was made for the
    // old location.
    EXPECT_EQ(CGallery::GetMyContentManifest()->GetContentDirectoryPath().GetDirectoryPathString(),
        target.GetDirectoryPathString());
    ASSERT_NE(CGallery::GetMyContent(), nullptr);
    EXPECT_STREQ(CGallery::GetMyContent()->GetIdentifier(), CGallery::MyContentActivityIdentifier);
    EXPECT_STREQ(
        CGallery::GetMyContentOrganization()->GetIdentifier(), CGallery::MyContentOrganizationIdentifier);
    EXPECT_EQ(CGallery::GetMyContentManifestXmlPath(), CGallery::ConvertUTF8(xml.c_str()));
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].first, eGalleryNotificationObjectsChanged);
    EXPECT_EQ(recorder.calls[0].second[0], obj(CGallery::GetMyContent()));

    // Read back from disk: the organization and folder are in the file.
    Tree reread;
    ASSERT_EQ(reread->Open(CGallery::ConvertUTF8(xml.c_str()), nullptr, false), S_OK);
    ASSERT_EQ(reread->GetOrganizations()->GetCount(), 1u);
    EXPECT_EQ(reread->GetOrganizations()->GetAt(0)->GetActivities()->GetCount(), 1u);
    // Removes the stored location, so that it does not carry over into tests that run later.
    DeletePreference(1, CGallery::PreferencesPath, CAtlString(L"DefaultManifest"), CGallery::PreferenceFile);
}

// All four kinds of edit are tried on a manifest whose file has changed since it was saved. Each
// must give up before it alters the tree, the files or the manifest, or the change on disk would
// be overwritten.
TEST_F(GalleryEditTest, EditsOfAManifestChangedOnDiskAreRefused)
{
    CGalleryActivity* folder = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"folder");
    CGalleryFile* item = Tree::Item(folder, L"item", L"item.galleryitem");
    writePackage(contentOf(g_pgmPersonalManifest) + "/item.galleryitem");
    const COrvanDirectoryPath outside = freshFolder(L"to-add");
    writePackage(bytes(outside) + "/new.galleryitem");
    Save({ g_pgmPersonalManifest });
    // Has to follow Save, which would make the file and the tree agree again.
    TouchLater(g_pgmPersonalManifest);
    // Read after the file was touched, so any later difference can come only from one of the
    // refused edits.
    const std::string xmlBefore
        = read(CGallery::ConvertUTF8(g_pgmPersonalManifest->GetXmlPath()).GetString());

    CAtlArray<CGalleryObject*> objects;
    objects.Add(obj(item));
    CAtlArray<COrvanFilePath> paths;
    paths.Add(pathOf(bytes(outside) + "/new.galleryitem"));
    CAtlArray<COrvanFilePath> failed;
    EXPECT_EQ(CGallery::AddNewActivityToGallery(obj(folder)), E_ABORT);
    EXPECT_EQ(CGallery::AddFilePathsToGallery(folder, paths, failed, true), E_ABORT);
    EXPECT_EQ(CGallery::CopyOrMoveObjectsWithinGallery(objects, myFolder), E_ABORT);
    EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), E_ABORT);

    EXPECT_EQ(folder->GetActivities()->GetCount(), 0u);
    EXPECT_EQ(folder->GetFiles()->GetCount(), 1u);
    EXPECT_TRUE(exists(fileOf(item)));
    // The call was refused as a whole, so no single file is blamed.
    EXPECT_TRUE(failed.IsEmpty());
    EXPECT_EQ(read(CGallery::ConvertUTF8(g_pgmPersonalManifest->GetXmlPath()).GetString()), xmlBefore);
    EXPECT_TRUE(recorder.calls.empty());
}

// The refused edit is meant to wait for change detection: once it has read
// the file again, a kept reference finds its folder in the new tree and the
// same edit goes through.
TEST_F(GalleryEditTest, AfterTheChangedFileIsReadAgainTheEditGoesThrough)
{
    g_pgsrSearchResults = &m_search;
    CGalleryActivity* folder = Tree::Folder(g_pgoMyContentOrganization, myFolder, L"folder", L"Folder");
    Save({ g_pgmPersonalManifest });
    // Made while the folder is still in the tree. It is the only reference that can be used after
    // the reload, as the plain pointer belongs to the old tree.
    const CGalleryCachedObject cached(obj(folder));
    TouchLater(g_pgmPersonalManifest);
    ASSERT_EQ(CGallery::AddNewActivityToGallery(obj(folder)), E_ABORT);

    CGalleryManifest* before = g_pgmPersonalManifest;
    ASSERT_EQ(CGallery::Lock(), S_OK);
    // The check runs between Lock and Unlock. Its result is kept in a variable and asserted
    // afterwards, because a failing ASSERT would leave the test with the lock held.
    const bool reloaded = CGalleryMultiprocHelper::Check(before);
    CGallery::Unlock();
    ASSERT_TRUE(reloaded);
    ASSERT_NE(CGallery::GetMyContentManifest(), nullptr);
    // Looks the folder up again by what the reference kept, so the result belongs to the manifest
    // that is current now.
    CGalleryObject* found = cached.GetObject();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetManifest(), CGallery::GetMyContentManifest());
    EXPECT_STREQ(found->GetIdentifier(), L"folder");

    CGalleryActivity* made = nullptr;
    EXPECT_EQ(CGallery::AddNewActivityToGallery(found, &made), S_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), CGalleryActivity::FromGalleryObject(found));
    // The folder went with the tree that was replaced, so the stale pointer is cleared.
    myFolder = nullptr;
}

// Hrefs of a manifest read from elsewhere that point out of its folder.
TEST_F(GalleryEditTest, HostileHrefsNeverReachOutsideTheContentFolder)
{
    const std::string content = contentOf(g_pgmPersonalManifest);
    const COrvanDirectoryPath victims = freshFolder(L"victims");
    const std::string victim = bytes(victims) + "/victim.galleryitem";
    writePackage(victim);
    const std::string original = read(victim);
    // This link lies inside the content folder and its href looks harmless; only following it
    // shows that it leads out. The other two hrefs leave by ".." and by an absolute path.
    std::filesystem::create_symlink(victim, content + "/link.galleryitem");
    // The content folder and the victims folder are siblings.
    const std::vector<std::wstring> hrefs = { L"../victims/victim.galleryitem",
        CGallery::ConvertUTF8(victim.c_str()).GetString(), L"link.galleryitem" };

    CGalleryManifest* team = AddTeam(L"team", L"team");
    CGalleryActivity* destination = Tree::Folder(addOrganization(team, L"team-org"), nullptr, L"team-folder");
    Save({ g_pgmPersonalManifest, team });
    // The baseline for the team's folder, so that even a partial copy would be noticed.
    const int teamEntries = countIn(contentOf(team));
    // Each round adds its own item and ends by deleting it, so the next one starts with the same
    // tree.
    for (const std::wstring& href : hrefs) {
        SCOPED_TRACE(CGallery::ConvertUTF8(href.c_str()).GetString());
        CGalleryFile* item = Tree::Item(myFolder, L"hostile", href.c_str());
        Save({ g_pgmPersonalManifest });
        CAtlArray<CGalleryObject*> objects;
        objects.Add(obj(item));
        // The copy must fail outright, since it would bring the content of an outside file into
        // the gallery.
        EXPECT_LT(CGallery::CopyOrMoveObjectsWithinGallery(objects, destination), 0);
        EXPECT_EQ(destination->GetFiles()->GetCount(), 0u);
        EXPECT_EQ(countIn(contentOf(team)), teamEntries) << "nothing copied";
        // Deleting still succeeds: the item leaves the tree so that the user can get rid of it,
        // but the file its href points to is not touched.
        EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), S_OK);
        EXPECT_EQ(read(victim), original) << "nothing outside deleted";
    }
    EXPECT_TRUE(exists(content + "/link.galleryitem")) << "a link that leads out is refused, not followed";
}

// The target is a link to another file. Depending on the last argument, the copy either refuses
// the taken name or replaces the link itself; in both cases the file behind the link keeps its
// content.
TEST(GalleryFileCopyTest, NeverWritesThroughALinkAtTheTarget)
{
    const COrvanDirectoryPath folder = freshFolder(L"copy");
    const std::string source = bytes(folder) + "/source";
    const std::string victim = bytes(folder) + "/victim";
    const std::string target = bytes(folder) + "/target";
    write(source, "new bytes");
    write(victim, "precious");
    std::filesystem::create_symlink(victim, target);

    EXPECT_FALSE(GalleryFileCopy::Copy(pathOf(source), pathOf(target), false)) << "something is at the name";
    EXPECT_EQ(read(victim), "precious");
    // A refused copy must leave the link in place as well, not remove it before giving up.
    EXPECT_TRUE(std::filesystem::is_symlink(target));

    EXPECT_TRUE(GalleryFileCopy::Copy(pathOf(source), pathOf(target), true));
    EXPECT_EQ(read(victim), "precious") << "the link was replaced, not followed";
    // The target is now a file of its own, so writing to it later no longer reaches the other
    // file.
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(read(target), "new bytes");

    const std::string fresh = bytes(folder) + "/fresh";
    EXPECT_TRUE(GalleryFileCopy::Copy(pathOf(source), pathOf(fresh), false));
    EXPECT_EQ(read(fresh), "new bytes");
    EXPECT_FALSE(GalleryFileCopy::Copy(pathOf(bytes(folder)), pathOf(bytes(folder) + "/dir-copy"), false))
        << "a folder is no file";
    // The four are source, victim, target and fresh. The refused folder copy must have left
    // nothing either.
    EXPECT_EQ(countIn(bytes(folder)), 4) << "no temporary file left";
}

} // namespace

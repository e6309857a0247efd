/*
 * Covers a manifest from creation through consistency checks to disposal, then the list that holds
 * manifests. Between these it tests how file names are derived, how a change on disk is noticed,
 * and how an activity of one manifest is found in another. Most tests own their manifests through
 * a small wrapper that disposes and deletes them, and build organizations and nested folders with
 * its helper. Tests that touch the disk work in folders emptied at the start. The list tests share
 * a fixture that installs global display resources before the list is made and clears them after
 * it is gone.
 */
#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFileStamp.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryMemory.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanDirectoryPath.h"
#include "GalleryStandIns.h"

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string bytes(const COrvanDirectoryPath& path)
{
    return path.GetDirectoryPathStringA_UTF8().GetString();
}

std::string bytes(const COrvanFilePath& path)
{
    return path.GetFilePathStringA_UTF8().GetString();
}

// Replaces any earlier content. The stream is a temporary, closed at the end of the statement, so
// the bytes are in the file before the next call looks at it.
void write(const std::string& path, const char* text = "data")
{
    std::ofstream(path) << text;
}

// lstat does not follow links, so a dangling link counts as existing and a link is judged apart
// from its target.
bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// A new, empty folder of that name, so that repeated runs start afresh.
COrvanDirectoryPath tempFolder(const wchar_t* name)
{
    COrvanDirectoryPath folder = COrvanDirectoryPath::GetTempDirectoryPath();
    folder.AddDirectoryToPath(name);
    CDirectoryManipulator::RemoveDirectoryAndContents(folder);
    CDirectoryManipulator::CreateDirectory(folder);
    return folder;
}

// Owns one manifest. The destructor does nothing once the pointer is null, which lets a test
// delete the manifest itself first; copying is forbidden because two owners would dispose the same
// object.
struct Manifest {
    Manifest() { EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK); }
    ~Manifest()
    {
        if (manifest) {
            manifest->Dispose();
            CGalleryManifest::DeleteInstance(&manifest);
        }
    }
    Manifest(const Manifest&) = delete;
    Manifest& operator=(const Manifest&) = delete;
    CGalleryManifest* operator->() const { return manifest; }

    // An organization holding a chain of folders, each inside the last.
    CGalleryActivity* addChain(const wchar_t* organizationId, std::initializer_list<const wchar_t*> folders)
    {
        CGalleryOrganization* organization = nullptr;
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
        organization->GetMetadata()->SetIdentifier(organizationId);
        organization->SetManifest(manifest);
        manifest->GetOrganizations()->Add(organization);
        CGalleryActivity* parent = nullptr;
        // The first folder has a null parent and goes into the organization's own collection; each
        // later one goes into the folder before it. For top, mid, leaf the result is leaf, and an
        // empty list gives null.
        for (const wchar_t* id : folders) {
            CGalleryActivity* folder = nullptr;
            EXPECT_EQ(CGalleryActivity::CreateInstance(&folder), S_OK);
            folder->GetMetadata()->SetIdentifier(id);
            folder->SetOrganization(organization);
            folder->SetParent(parent);
            (parent ? parent->GetActivities() : organization->GetActivities())->Add(folder);
            parent = folder;
        }
        return parent;
    }

    CGalleryManifest* manifest = nullptr;
};

TEST(GalleryManifest, CreateInitializesAndSanityChecks)
{
    EXPECT_EQ(CGalleryManifest::CreateInstance(nullptr), E_INVALIDARG);
    Manifest m;
    // A pointer that is already in use must be refused and left as it was, or the manifest it
    // holds could no longer be freed.
    CGalleryManifest* kept = m.manifest;
    EXPECT_EQ(CGalleryManifest::CreateInstance(&m.manifest), E_INVALIDARG);
    EXPECT_EQ(m.manifest, kept);
    EXPECT_EQ(m->GetType(), eGalleryObjectTypeManifest);
    EXPECT_STREQ(m->GetXmlPath(), L"");
    EXPECT_STREQ(m->GetCachePath(), L"");
    EXPECT_FALSE(m->GetUpdated());
    EXPECT_FALSE(m->GetTemporary());
    EXPECT_NE(m->GetFileStamp(), nullptr);
    EXPECT_NE(m->GetMemory(), nullptr);
    EXPECT_NE(m->GetStringVersions(), nullptr);
    EXPECT_EQ(m->GetOrganizations()->GetCount(), 0u);
    EXPECT_TRUE(m->PerformSanityChecks(true));

    // The setter turns the backslash into a slash, and both directory paths below are derived from
    // the stored result.
    m->SetXmlPath(L"/x/y\\imsmanifest.xml");
    EXPECT_STREQ(m->GetXmlPath(), L"/x/y/imsmanifest.xml");
    EXPECT_EQ(m->GetContentDirectoryPath().GetDirectoryPathString(), L"/x/y");
    EXPECT_EQ(m->GetUninstallDirectoryPath().GetDirectoryPathString(), L"/x/y/Uninstall");
    m->SetCachePath(L"/c/a.cache");
    EXPECT_STREQ(m->GetCachePath(), L"/c/a.cache");

    m->GetGalleryObject()->SetType(eGalleryObjectTypeActivity);
    EXPECT_FALSE(m->PerformSanityChecks(false));
    m->GetGalleryObject()->SetType(eGalleryObjectTypeDisconnectedManifest);
    EXPECT_TRUE(m->PerformSanityChecks(true));
    // Back to the proper type, so that the deep check further down can fail only because of the
    // organization.
    m->GetGalleryObject()->SetType(eGalleryObjectTypeManifest);

    // An organization of the wrong kind fails the deep check.
    m.addChain(L"org", { L"f" });
    EXPECT_TRUE(m->PerformSanityChecks(true));
    m->GetOrganizations()->GetAt(0)->GetGalleryObject()->SetType(eGalleryObjectTypeFile);
    EXPECT_TRUE(m->PerformSanityChecks(false));
    EXPECT_FALSE(m->PerformSanityChecks(true));
    // Restored before m goes out of scope, so disposal meets an organization of the right type.
    m->GetOrganizations()->GetAt(0)->GetGalleryObject()->SetType(eGalleryObjectTypeOrganization);
}

TEST(GalleryManifest, InsideAManagedBlockIsFinalizedNotFreed)
{
    CGalleryMemory* block = nullptr;
    ASSERT_EQ(CGalleryMemory::CreateInstance(4 + sizeof(CGalleryManifest), &block), S_OK);
    // At a 4-byte offset, as records lie in a cache.
    CGalleryManifest* placed = reinterpret_cast<CGalleryManifest*>(block->GetBase() + 4);
    // No constructor runs on these raw bytes; Initialize alone makes them a usable manifest.
    ASSERT_EQ(placed->Initialize(), S_OK);
    CGalleryManifest* p = placed;
    // DeleteInstance clears the pointer it is given, so it gets a copy. The block still owns the
    // storage, which is why placed can be read afterwards, until the block itself is deleted.
    CGalleryManifest::DeleteInstance(&p);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(placed->GetOrganizations(), nullptr);
    EXPECT_EQ(placed->GetFileStamp(), nullptr);
    EXPECT_EQ(placed->GetMemory(), nullptr);
    CGalleryMemory::DeleteInstance(&block);
}

TEST(GalleryManifest, UninstallFilePath)
{
    const COrvanDirectoryPath content = tempFolder(L"uninstall");
    const COrvanFilePath path = CGalleryManifest::GetUninstallFilePath(L"ab", content);
    // The name joins the hash of the identifier and the hash of the identifier reversed, both in
    // hex. For "ba" the same two hashes change places, which gives the different name expected
    // below.
    CAtlString expected;
    expected.Format(L"imsmanifest%x%x.xml", static_cast<unsigned>(CGallery::GetHashFromString(L"ab")),
        static_cast<unsigned>(CGallery::GetHashFromString(L"ba")));
    EXPECT_EQ(path.GetFileName(), expected);
    EXPECT_EQ(
        path.GetDirectoryPath().GetDirectoryPathString(), content.GetDirectoryPathString() + L"/Uninstall");
    // Asking for the path creates the Uninstall folder, as the content folder was empty before,
    // but not the file.
    EXPECT_TRUE(path.GetDirectoryPath().DirectoryExists());
    EXPECT_FALSE(path.FileExists());
    EXPECT_EQ(
        CGalleryManifest::GetUninstallFilePath(L"ab", content).GetFilePathString(), path.GetFilePathString());
    EXPECT_NE(CGalleryManifest::GetUninstallFilePath(L"ba", content).GetFileName(), expected);

    EXPECT_TRUE(CGalleryManifest::GetUninstallFilePath(nullptr, content).IsEmptyPath());
    EXPECT_TRUE(CGalleryManifest::GetUninstallFilePath(L"ab", COrvanDirectoryPath()).IsEmptyPath());

    // A link planted in the folder's place is never written through.
    const COrvanDirectoryPath planted = tempFolder(L"planted");
    const COrvanDirectoryPath elsewhere = tempFolder(L"elsewhere");
    ASSERT_EQ(::symlink(bytes(elsewhere).c_str(), (bytes(planted) + "/Uninstall").c_str()), 0);
    EXPECT_TRUE(CGalleryManifest::GetUninstallFilePath(L"ab", planted).IsEmptyPath());
}

TEST(GalleryManifest, GenerateNewFileName)
{
    const COrvanDirectoryPath source = tempFolder(L"source");
    const COrvanDirectoryPath target = tempFolder(L"target");
    write(bytes(source) + "/pic.galleryitem", "picture bytes");
    const uint32_t checksum = source.CreateFilePath(L"pic.galleryitem").GetFileChecksum();
    CAtlString first;
    // The title is put in upper case with spaces as underscores, followed by the checksum of the
    // source file in hex and the source's extension. When that name is taken, a three-digit
    // counter starting at 001 goes before the extension.
    first.Format(L"MY_PICTURE_1_0X%X.GALLERYITEM", checksum);
    CAtlString second;
    second.Format(L"MY_PICTURE_1_0X%X_001.GALLERYITEM", checksum);
    CAtlString third;
    third.Format(L"MY_PICTURE_1_0X%X_002.GALLERYITEM", checksum);

    // Each call looks at the target folder afresh, so the answer moves on as the test fills the
    // names. The call only proposes a name: the symlink below could not be made if the file
    // already existed.
    auto generate = [&] {
        return CGalleryManifest::GenerateNewFileName(L"my picture 1", L"pic.galleryitem", source, target);
    };
    EXPECT_EQ(generate(), first);
    write(bytes(target.CreateFilePath(first)));
    EXPECT_EQ(generate(), second);
    // A dangling link counts as taken: nothing is written through it.
    ASSERT_EQ(
        ::symlink((bytes(target) + "/nowhere").c_str(), bytes(target.CreateFilePath(second)).c_str()), 0);
    EXPECT_EQ(generate(), third);
    EXPECT_FALSE(exists(bytes(target) + "/nowhere"));
}

TEST(GalleryManifest, IsUpToDate)
{
    const COrvanDirectoryPath folder = tempFolder(L"uptodate");
    const COrvanFilePath xml = folder.CreateFilePath(L"imsmanifest.xml");
    write(bytes(xml));
    Manifest m;
    m->SetXmlPath(xml.GetFilePathString().GetString());
    // A stamp not read from the file describes no state of it.
    EXPECT_FALSE(m->IsUpToDate());
    ASSERT_EQ(m->GetFileStamp()->GetStampFromFile(m->GetXmlPath()), S_OK);
    EXPECT_TRUE(m->IsUpToDate());
    // A stamp moved by hand no longer says what the file was like, whether
    // behind or ahead of it.
    m->GetFileStamp()->Increment(10);
    EXPECT_FALSE(m->IsUpToDate());
    ASSERT_EQ(m->GetFileStamp()->GetStampFromFile(m->GetXmlPath()), S_OK);

    // Any change of the file counts, an older time or the same time too.
    struct stat before { };
    // Keeps the original times, so that later steps can restore them and change one property of
    // the file at a time.
    ASSERT_EQ(::stat(bytes(xml).c_str(), &before), 0);
    struct timespec times[2] = { before.st_atim, before.st_mtim };
    times[1].tv_sec -= 100;
    ASSERT_EQ(::utimensat(AT_FDCWD, bytes(xml).c_str(), times, 0), 0);
    EXPECT_FALSE(m->IsUpToDate());
    // With size and modification time as they were, the file counts as unchanged, although
    // utimensat has moved its change time.
    times[1] = before.st_mtim;
    ASSERT_EQ(::utimensat(AT_FDCWD, bytes(xml).c_str(), times, 0), 0);
    EXPECT_TRUE(m->IsUpToDate());
    // The file grows from 4 to 11 bytes in place and gets its old time back, so the time alone
    // could not reveal the change.
    write(bytes(xml), "longer data");
    ASSERT_EQ(::utimensat(AT_FDCWD, bytes(xml).c_str(), times, 0), 0);
    EXPECT_FALSE(m->IsUpToDate());
    ASSERT_EQ(m->GetFileStamp()->GetStampFromFile(m->GetXmlPath()), S_OK);
    // Replaced by another file of the same size and time.
    const std::string other = bytes(xml) + ".other";
    // Written while the first file still exists, so the two cannot share an inode number. After
    // the rename, size and modification time equal those in the stamp and only the file's identity
    // differs.
    write(other, "longer data");
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    ASSERT_EQ(::rename(other.c_str(), bytes(xml).c_str()), 0);
    EXPECT_FALSE(m->IsUpToDate());
    // A file that is gone is not up to date either, even though the stamp was once read from it.
    ASSERT_EQ(::unlink(bytes(xml).c_str()), 0);
    EXPECT_FALSE(m->IsUpToDate());
}

TEST(GalleryManifest, MatchingActivity)
{
    Manifest mine;
    // The same folder chain under another organization comes first, so a search by folder
    // identifiers alone would return the wrong leaf.
    mine.addChain(L"other", { L"top", L"mid", L"leaf" });
    CGalleryActivity* wanted = mine.addChain(L"org", { L"top", L"mid", L"leaf" });
    Manifest foreign;
    CGalleryActivity* leaf = foreign.addChain(L"org", { L"top", L"mid", L"leaf" });
    EXPECT_EQ(mine->GetMatchingActivity(leaf), wanted);
    // An activity in the middle of a chain is matched too, not just the last one.
    EXPECT_EQ(mine->GetMatchingActivity(leaf->GetParent()), wanted->GetParent());
    EXPECT_EQ(mine->GetMatchingActivity(nullptr), nullptr);

    Manifest cased;
    // Only the letter case of the organization differs, which is enough to prevent a match.
    CGalleryActivity* other = cased.addChain(L"ORG", { L"top", L"mid", L"leaf" });
    EXPECT_EQ(mine->GetMatchingActivity(other), nullptr);
    Manifest partial;
    // Organization and leaf agree but the middle folder does not: every step of the path has to
    // match, not just its ends.
    CGalleryActivity* deeper = partial.addChain(L"org", { L"top", L"elsewhere", L"leaf" });
    EXPECT_EQ(mine->GetMatchingActivity(deeper), nullptr);
}

TEST(GalleryManifest, OpenDisconnected)
{
    Manifest m;
    // The test creates nothing at this path; all that is expected below comes from the string. The
    // folder part becomes the identifier, and its last segment, "Science", becomes the title.
    EXPECT_EQ(m->OpenDisconnected(L"/srv/team/Science/imsmanifest.xml", nullptr, true), S_OK);
    EXPECT_EQ(m->GetType(), eGalleryObjectTypeDisconnectedManifest);
    EXPECT_STREQ(m->GetXmlPath(), L"/srv/team/Science/imsmanifest.xml");
    EXPECT_STREQ(m->GetIdentifier(), L"/srv/team/Science");
    EXPECT_STREQ(m->GetGalleryObject()->GetTitle(), L"Science ( Not Connected ) ");
    ASSERT_EQ(m->GetOrganizations()->GetCount(), 1u);
    // The placeholder tree has one organization and one activity of the disconnected kind, both
    // linked back to the manifest, so it passes the same deep check as a real one.
    CGalleryOrganization* organization = m->GetOrganizations()->GetAt(0);
    EXPECT_EQ(organization->GetManifest(), m.manifest);
    EXPECT_STREQ(organization->GetIdentifier(), L"/srv/team/Science");
    ASSERT_EQ(organization->GetActivities()->GetCount(), 1u);
    CGalleryActivity* folder = organization->GetActivities()->GetAt(0);
    EXPECT_EQ(folder->GetType(), eGalleryObjectTypeDisconnectedActivity);
    EXPECT_EQ(folder->GetOrganization(), organization);
    EXPECT_STREQ(folder->GetGalleryObject()->GetTitle(), L"Science ( Not Connected ) ");
    EXPECT_EQ(folder->GetGalleryObject()->GetManifest(), m.manifest);
    EXPECT_TRUE(m->PerformSanityChecks(true));
}

// ---- disposing temporary manifests ----

TEST(GalleryManifestDispose, RemovesOnlyItsOwnFolderInsideTheTemporaryFolder)
{
    const COrvanDirectoryPath temporary = COrvanDirectoryPath::GetTempDirectoryPath();
    ASSERT_FALSE(temporary.IsEmptyPath());
    const std::string temp = bytes(temporary);
    const std::string home = std::getenv("HOME");
    // Splits the temporary path at its last slash: "/work/tmp" gives the parent "/work" and, in
    // capitals, "/TMP", a sibling that differs only in letter case.
    const std::string parent = temp.substr(0, temp.rfind('/'));
    std::string upper = temp.substr(temp.rfind('/'));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A last segment without letters would stay the same in capitals, and the letter case row
    // would then lie inside the temporary folder.
    ASSERT_NE(upper, temp.substr(temp.rfind('/')));

    ::mkdir((temp + "/a").c_str(), 0700);
    ::mkdir((home + "/linked").c_str(), 0700);
    write(home + "/linked/keep");
    ::symlink((home + "/linked").c_str(), (temp + "/link").c_str());

    // The two paths are kept apart because the manifest may name a folder through ".." or a link,
    // while the files have to be made and looked for where they really are.
    struct Case {
        const char* name;
        std::string folder; // the content folder as the manifest names it
        std::string real; // where it lies
        bool temporary;
        bool removed;
    };
    // The dot-dot row begins with the temporary path, yet a, then the temporary folder, are both
    // left again and it ends in parent + "/x". Comparing the start of the text would not be
    // enough; the folder a was made above so that the path resolves.
    const Case cases[] = {
        { "inside", temp + "/pkg", temp + "/pkg", true, true },
        { "inside, not temporary", temp + "/kept", temp + "/kept", false, false },
        { "outside", home + "/pkg", home + "/pkg", true, false },
        { "dot-dot out", temp + "/a/../../x", parent + "/x", true, false },
        { "other letter case", parent + upper + "/pkg", parent + upper + "/pkg", true, false },
        { "link out", temp + "/link", home + "/linked", true, false },
    };
    for (const Case& c : cases) {
        CDirectoryManipulator::CreateDirectory(COrvanDirectoryPath(CAtlString(c.real.c_str())));
        write(c.real + "/imsmanifest.xml");
        // A hidden file must not keep a folder from being removed, and its survival shows that a
        // spared folder was not emptied.
        write(c.real + "/.hidden");
        Manifest m;
        m->SetXmlPath(CAtlString((c.folder + "/imsmanifest.xml").c_str()).GetString());
        m->SetTemporary(c.temporary);
        m->Dispose();
        // Leaves the pointer null, so the destructor of m does not dispose the manifest a second
        // time.
        CGalleryManifest::DeleteInstance(&m.manifest);
        EXPECT_EQ(!exists(c.real), c.removed) << c.name;
        if (!c.removed) {
            EXPECT_TRUE(exists(c.real + "/.hidden")) << c.name;
        }
    }
    // In the link row neither the link nor anything behind it may be touched, and no row may take
    // the temporary folder itself along.
    EXPECT_TRUE(exists(home + "/linked/keep"));
    EXPECT_TRUE(exists(temp + "/link"));
    EXPECT_TRUE(exists(temp));
}

// ---- manifest lists ----

class GalleryManifestList : public ::testing::Test {
protected:
    // The resources are in place before any list call, since removing a manifest reports its
    // thumbnails to them.
    void SetUp() override
    {
        resources = boost::make_shared<StandInDisplayResources>();
        CGallery::DisplayResources = resources;
        ASSERT_EQ(CGalleryManifestCollection::CreateInstance(&list), S_OK);
    }
    // Runs after the test body's locals are destroyed, so a list must no longer depend on
    // manifests that the test owned. The global is cleared last, to keep it from reaching the next
    // test.
    void TearDown() override
    {
        CGalleryManifestCollection::DeleteInstance(&list);
        CGallery::DisplayResources.reset();
    }

    // Shared with the global so that a test can read the count of deleted thumbnails.
    boost::shared_ptr<StandInDisplayResources> resources;
    CGalleryManifestCollection* list = nullptr;
};

TEST_F(GalleryManifestList, InsertRemoveAndLookUps)
{
    Manifest a, b, c;
    a->GetMetadata()->SetIdentifier(L"a");
    b->GetMetadata()->SetIdentifier(L"b");
    c->GetMetadata()->SetIdentifier(L"c");
    a->SetXmlPath(L"/g/a/imsmanifest.xml");
    b.addChain(L"org", { L"one" });
    b.addChain(L"org2", { L"two" });

    EXPECT_EQ(CGalleryManifestCollection::CreateInstance(nullptr), E_INVALIDARG);
    EXPECT_EQ(list->Add(nullptr), E_INVALIDARG);
    EXPECT_EQ(list->Insert(0, nullptr), E_INVALIDARG);
    // The list grows from c to a, c and then a, c, b; the indexes used below rest on this order.
    EXPECT_EQ(list->Add(c.manifest), S_OK);
    EXPECT_EQ(list->Insert(0, a.manifest), S_OK);
    EXPECT_EQ(list->Insert(2, b.manifest), S_OK); // the count appends
    // With three entries, index 3 would append but 4 lies beyond the end, so the list must stay as
    // it is.
    EXPECT_TRUE(FAILED(list->Insert(4, a.manifest)));
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetAt(0), a.manifest);
    EXPECT_EQ(list->GetAt(1), c.manifest);
    EXPECT_EQ(list->GetAt(2), b.manifest);
    EXPECT_EQ(list->GetAt(3), nullptr);

    // Look-ups work by path, identifier or pointer, and the first two tell upper from lower case.
    // A miss gives -1 here and null from GetByIdentifier.
    EXPECT_EQ(list->IndexOf(COrvanFilePath(CAtlString(L"/g/a/imsmanifest.xml"))), 0);
    EXPECT_EQ(list->IndexOf(COrvanFilePath(CAtlString(L"/g/A/imsmanifest.xml"))), -1);
    EXPECT_EQ(list->IndexOf(L"b"), 2);
    EXPECT_EQ(list->IndexOf(L"B"), -1);
    EXPECT_EQ(list->IndexOf(c.manifest), 1);
    EXPECT_EQ(list->GetByIdentifier(L"c"), c.manifest);
    EXPECT_EQ(list->GetByIdentifier(L"none"), nullptr);
    EXPECT_TRUE(list->Contains(L"a"));
    EXPECT_TRUE(list->PerformSanityChecks(true));

    // An index equal to the count removes nothing and answers S_FALSE, which is a success code; no
    // thumbnail is deleted.
    EXPECT_EQ(list->RemoveAt(3), S_FALSE);
    EXPECT_EQ(resources->deletedThumbnails, 0);
    EXPECT_EQ(list->RemoveAt(2), S_OK);
    EXPECT_EQ(resources->deletedThumbnails, 2); // one per top-level folder
    EXPECT_EQ(list->GetCount(), 2u);
    EXPECT_NE(b->GetOrganizations(), nullptr); // not released
    EXPECT_EQ(list->RemoveAt(0), S_OK);
    // After the first removal c has moved down to index 0.
    EXPECT_EQ(list->RemoveAt(0), S_OK);
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_TRUE(list->PerformSanityChecks(true));
}

TEST_F(GalleryManifestList, EnumeratorParksAtTheEnd)
{
    CGalleryManifestEnumerator empty = list->GetEnumerator();
    EXPECT_FALSE(empty.MoveNext());
    EXPECT_EQ(empty.GetCurrent(), nullptr);

    Manifest a, b;
    list->Add(a.manifest);
    list->Add(b.manifest);
    CGalleryManifestEnumerator e = list->GetEnumerator();
    // An enumerator starts before the first entry, so there is no current one until MoveNext has
    // succeeded.
    EXPECT_EQ(e.GetCurrent(), nullptr);
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent(), a.manifest);
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent(), b.manifest);
    EXPECT_FALSE(e.MoveNext());
    // A further call at the end stays there instead of starting again; only Reset makes the
    // entries available once more.
    EXPECT_FALSE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent(), nullptr);
    e.Reset();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_EQ(e.GetCurrent(), a.manifest);
    // Called while a and b are still alive: they own these manifests and are destroyed before
    // TearDown deletes the list.
    list->Finalize();
}

TEST_F(GalleryManifestList, DisposeReleasesTheManifests)
{
    for (int i = 0; i < 3; ++i) {
        // Plain pointers instead of the owning wrapper, because here the list's Dispose releases
        // the manifests and a wrapper would do it again.
        CGalleryManifest* manifest = nullptr;
        ASSERT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        list->Add(manifest);
    }
    // One wrong entry in the middle is seen only by the deep check; the shallow one does not look
    // at the entries' types.
    list->GetAt(1)->GetGalleryObject()->SetType(eGalleryObjectTypeFile);
    EXPECT_TRUE(list->PerformSanityChecks(false));
    EXPECT_FALSE(list->PerformSanityChecks(true));
    list->Dispose(); // checked for leaks by the sanitizer builds
    EXPECT_EQ(list->GetCount(), 0u);
}

} // namespace

/*
 * Checks how folder trees on disk become nested repositories, how the list that holds repositories
 * grows and shrinks, and how folders are registered in a preference. The scan test builds small
 * trees, scans them and flattens the result into strings to compare with the expected ones. The
 * registration tests work on one stored value, the folder paths joined by "|", next to the list in
 * memory and an observer that records what it hears. That value outlives a test, so the fixture
 * deletes it before the test body runs.
 */
#include "CGallery.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryRepository.h"
#include "CGalleryRepositoryCollection.h"
#include "GalleryTestTree.h"
#include "IGalleryObserver.h"
#include "Preferences.h"
#include "ScopedRepositories.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testtree;

namespace {

// An empty but well-formed manifest is enough, because the tests count manifests and never look
// inside them.
const char* const kManifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest identifier=\"m\">"
                              "<organizations/><resources/></manifest>";
// Hrefs that leave the content folder make the whole document fail.
const char* const kBadManifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest identifier=\"b\">"
                                 "<organizations/><resources><resource identifier=\"r\" href=\"/etc/passwd\">"
                                 "<file href=\"/etc/passwd\"/></resource></resources></manifest>";

// Makes missing parents too and accepts a folder that already exists, so "." works as a relative
// path.
void makeDir(const COrvanDirectoryPath& root, const std::string& relative)
{
    std::filesystem::create_directories(bytes(root) + "/" + relative);
}

void addManifest(const COrvanDirectoryPath& root, const std::string& relative, const char* text = kManifest)
{
    makeDir(root, relative);
    write(bytes(root) + "/" + relative + "/imsmanifest.xml", text);
}

// Manifests and sub-repositories, depth first, as "path:m" and "path:r".
void describe(const CGalleryRepository* repository, const std::string& prefix, std::vector<std::string>& out)
{
    // A manifest is listed under the repository that owns it, not under its own folder. With a
    // manifest only in a/b/c the output is "a:r", "a/b:r", "a/b/m": c is a collection of b and
    // gets no ":r" entry.
    for (unsigned long i = 0; i < repository->GetManifests()->GetCount(); ++i)
        out.push_back(prefix + "m");
    for (unsigned long i = 0; i < repository->GetRepositories()->GetCount(); ++i) {
        const CGalleryRepository* child = repository->GetRepositories()->GetAt(i);
        EXPECT_EQ(child->GetContainer(), repository);
        const std::string name
            = CGallery::ConvertUTF8(child->GetDirectoryPath().GetLastDirectoryName()).GetString();
        out.push_back(prefix + name + ":r");
        describe(child, prefix + name + "/", out);
    }
}

// The build step is a plain function pointer, so the lambdas can capture nothing and work from the
// root they are given. The tree is compared only when the result is S_OK; otherwise any failure
// code will do.
struct ScanCase {
    const char* name;
    void (*build)(const COrvanDirectoryPath& root);
    HRESULT result;
    std::vector<std::string> tree;
};

TEST(GalleryRepositoryTest, ScanFindsCollectionsAndSubRepositories)
{
    const std::vector<ScanCase> cases = {
        { "manifest in the folder itself",
            [](const COrvanDirectoryPath& root) {
                // A manifest in the root itself ends the search there, so "below" adds neither a
                // repository nor a second "m".
                addManifest(root, ".");
                addManifest(root, "below");
            },
            S_OK, { "m" } },
        { "a/b/c with a manifest only in c",
            [](const COrvanDirectoryPath& root) { addManifest(root, "a/b/c"); }, S_OK,
            { "a:r", "a/b:r", "a/b/m" } },
        { "CVS skipped, cvs scanned",
            [](const COrvanDirectoryPath& root) {
                // The name is matched by case. Both folders lie in the same root, so the test
                // needs a file system that tells them apart.
                addManifest(root, "CVS");
                addManifest(root, "cvs/x");
            },
            S_OK, { "cvs:r", "cvs/m" } },
        { "link cycle and link to a folder outside not followed",
            [](const COrvanDirectoryPath& root) {
                addManifest(root, "a/real");
                // The link leads back to the root; a scan that followed it would go on to
                // a/loop/a/loop and so on.
                std::filesystem::create_directory_symlink(bytes(root), bytes(root) + "/a/loop");
                const COrvanDirectoryPath outside = freshFolder(L"repo-outside");
                addManifest(outside, "x");
                // If followed, this link would add "a/out:r" and "a/out/m", since the folder
                // outside does hold a manifest in x.
                std::filesystem::create_directory_symlink(bytes(outside), bytes(root) + "/a/out");
            },
            S_OK, { "a:r", "a/m" } },
        { "a manifest that fails stops the scan",
            [](const COrvanDirectoryPath& root) {
                // The good manifest shows that a failure drops the whole result: the caller gets a
                // null pointer, not a partial tree.
                addManifest(root, "a/ok");
                addManifest(root, "b/bad", kBadManifest);
            },
            E_FAIL, {} },
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvanDirectoryPath root = freshFolder(L"repo-scan");
        c.build(root);
        CGalleryRepository* repository = nullptr;
        const HRESULT hr = CGalleryRepository::CreateInstance(root, &repository);
        if (c.result == S_OK) {
            ASSERT_EQ(hr, S_OK);
            ASSERT_NE(repository, nullptr);
            std::vector<std::string> tree;
            describe(repository, "", tree);
            EXPECT_EQ(tree, c.tree);
            EXPECT_TRUE(repository->PerformSanityChecks(true));
            repository->Dispose();
            CGalleryRepository::DeleteInstance(&repository);
        } else {
            EXPECT_TRUE(FAILED(hr));
            EXPECT_EQ(repository, nullptr);
        }
    }
    CGalleryRepository* repository = nullptr;
    // The variable's own address serves as a non-null value. CreateInstance must refuse a pointer
    // that is already set, and must do so without following it, because no repository lies there.
    CGalleryRepository* set = repository = reinterpret_cast<CGalleryRepository*>(&repository);
    EXPECT_EQ(CGalleryRepository::CreateInstance(freshFolder(L"repo-x"), &set), E_INVALIDARG);
    EXPECT_EQ(CGalleryRepository::CreateInstance(freshFolder(L"repo-x"), nullptr), E_INVALIDARG);
}

TEST(GalleryRepositoryTest, CollectionGrowsInSteps)
{
    CGalleryRepositoryCollection* list = nullptr;
    ASSERT_EQ(CGalleryRepositoryCollection::CreateInstance(&list), S_OK);
    EXPECT_EQ(list->Add(nullptr), E_INVALIDARG);
    EXPECT_TRUE(list->PerformSanityChecks(true));
    // Any non-null address will do: the list never touches the repositories.
    auto* fake = reinterpret_cast<CGalleryRepository*>(&list);
    std::vector<uint64_t> capacities;
    uint64_t last = 0;
    // The count is one more than 16384 + 4096 = 20480, so the last add is the one that forces the
    // step to 24576.
    for (int i = 0; i < 16384 + 4097; ++i) {
        ASSERT_EQ(list->Add(fake), S_OK);
        if (list->GetCapacity() != last)
            capacities.push_back(last = list->GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint64_t> { 16, 64, 256, 4096, 16384, 20480, 24576 }));
    // An index equal to the count is past the end: GetAt answers null for it and RemoveAt leaves
    // the list as it is.
    EXPECT_EQ(list->GetAt(list->GetCount()), nullptr);
    list->RemoveAt(list->GetCount());
    EXPECT_EQ(list->GetCount(), 16384u + 4097u);
    while (list->GetCount())
        list->RemoveAt(0);
    // Emptying the list brings the capacity back to zero, not just the count.
    EXPECT_EQ(list->GetCapacity(), 0u);
    EXPECT_TRUE(list->PerformSanityChecks(false));
    CGalleryRepositoryCollection::DeleteInstance(&list);
    EXPECT_EQ(list, nullptr);
}

class Recorder : public IGalleryObserver {
public:
    // Keeps the type and the first object, or null for an empty array. The tests compare the
    // stored pointer and never follow it.
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects) override
    {
        heard.push_back({ type, objects.IsEmpty() ? nullptr : objects[0] });
    }
    std::vector<std::pair<eGalleryNotificationType, CGalleryObject*>> heard;
};

// Reads the stored value, not the list in memory, so a test can see where the two differ. The
// fallback text keeps a missing value apart from an empty one.
std::string registered()
{
    return CGallery::ConvertUTF8(GetPreferenceString(1, CGallery::PreferencesPath, L"Repositories",
                                     L"<absent>", nullptr, CGallery::PreferenceFile))
        .GetString();
}

class GalleryRegistrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        DeletePreference(1, CGallery::PreferencesPath, L"Repositories", CGallery::PreferenceFile);
        CGallery::RegisterObserver(&recorder);
    }
    // The recorder is a member of the fixture, so it has to be unregistered before the fixture is
    // destroyed.
    void TearDown() override { CGallery::UnregisterObserver(&recorder); }

    ScopedRepositories repositories;
    Recorder recorder;
};

TEST_F(GalleryRegistrationTest, RegisterAndUnregister)
{
    const COrvanDirectoryPath root = freshFolder(L"repo-reg");
    addManifest(root, "a/x");
    const std::string path = bytes(root);

    // Twice registered: written twice, two repositories, two notifications.
    EXPECT_EQ(CGalleryRepository::RegisterRepository(root), S_OK);
    EXPECT_EQ(CGalleryRepository::RegisterRepository(root), S_OK);
    EXPECT_EQ(registered(), path + "|" + path);
    ASSERT_EQ(repositories.get()->GetCount(), 2u);
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[1].first, eGalleryNotificationObjectsAdded);
    EXPECT_EQ(recorder.heard[1].second, repositories.get()->GetAt(1)->GetGalleryObject());

    // An unknown folder: the list is rewritten unchanged, nobody told.
    EXPECT_EQ(CGalleryRepository::UnregisterRepository(freshFolder(L"repo-unknown")), S_OK);
    EXPECT_EQ(registered(), path + "|" + path);
    EXPECT_EQ(recorder.heard.size(), 2u);

    // Two entries name this folder and one call takes away just one of them, from the value and
    // from the list alike, with one notification.
    EXPECT_EQ(CGalleryRepository::UnregisterRepository(root), S_OK);
    EXPECT_EQ(registered(), path);
    EXPECT_EQ(repositories.get()->GetCount(), 1u);
    ASSERT_EQ(recorder.heard.size(), 3u);
    EXPECT_EQ(recorder.heard[2].first, eGalleryNotificationObjectsRemoved);

    // A folder that cannot be scanned stays registered but is not added.
    const COrvanDirectoryPath bad = freshFolder(L"repo-bad");
    addManifest(bad, ".", kBadManifest);
    // The result tells only that the path was stored; S_OK does not mean that the folder could be
    // scanned.
    EXPECT_EQ(CGalleryRepository::RegisterRepository(bad), S_OK);
    EXPECT_EQ(registered(), path + "|" + bytes(bad));
    EXPECT_EQ(repositories.get()->GetCount(), 1u);
    EXPECT_EQ(recorder.heard.size(), 3u);
}

TEST_F(GalleryRegistrationTest, RegisteredListSkipsEmptyAndVanishedFolders)
{
    const COrvanDirectoryPath a = freshFolder(L"repo-a");
    const COrvanDirectoryPath b = freshFolder(L"repo-b");
    const COrvanDirectoryPath gone = freshFolder(L"repo-gone");
    // Removed after it was made, so the path is well formed but no folder stands behind it.
    std::filesystem::remove(bytes(gone));
    // Four fields: a, an empty one, the vanished folder, b. Two are returned, in their stored
    // order.
    const std::string text = bytes(a) + "||" + bytes(gone) + "|" + bytes(b);
    WritePreferenceString(1, CGallery::PreferencesPath, L"Repositories", CGallery::ConvertUTF8(text.c_str()),
        CGallery::PreferenceFile);
    CAtlArray<COrvanDirectoryPath> folders;
    EXPECT_EQ(CGalleryRepository::GetRegisteredRepositories(folders), S_OK);
    ASSERT_EQ(folders.GetCount(), 2u);
    EXPECT_EQ(bytes(folders[0]), bytes(a));
    EXPECT_EQ(bytes(folders[1]), bytes(b));
    // Reading filters only what it returns; the empty field and the vanished folder stay in the
    // stored value.
    EXPECT_EQ(registered(), text);
}

} // namespace

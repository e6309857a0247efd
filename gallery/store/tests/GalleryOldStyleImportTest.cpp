/*
 * Tests two separate parts of the import of older galleries: OpenOldStyleManifest, which reads a
 * directory with a galleryindex.xml into an activity, and the scope object that tells a registered
 * helper when work on a zip archive begins and ends.
 */
#include "CGalleryZipArchiveOEMCPHelper.h"
#include "GalleryTestTree.h"
#include "IGalleryZipArchiveOEMCPHelper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace testtree;

// The old gallery has a folder Animals with Cats inside and a folder whose name is a single blank.
// Neither file named in the index exists, and the import still has to succeed.
TEST(GalleryOldStyleImport, FoldersBecomeFoldersAndMissingFilesAreSkipped)
{
    const COrvanDirectoryPath content = freshFolder(L"old-content");
    const COrvanDirectoryPath old = freshFolder(L"old-gallery");
    ::mkdir((bytes(old) + "/Animals").c_str(), 0755);
    ::mkdir((bytes(old) + "/Animals/Cats").c_str(), 0755);
    ::mkdir((bytes(old) + "/ ").c_str(), 0755);
    write(bytes(old) + "/Animals/cat.png", "cat");
    write(bytes(old) + "/galleryindex.xml",
        "<content><items><record name=\"Gone\" file=\"missing.png\"/>"
        "<record name=\"Out\" file=\"../old-content/x.png\"/></items></content>");
    Tree gallery(L"g");
    gallery->SetXmlPath(content.CreateFilePath(L"imsmanifest.xml").GetFilePathString().GetString());
    CGalleryActivity* top = Tree::Folder(gallery.Organization(L"o"), nullptr, L"top");
    EXPECT_EQ(OpenOldStyleManifest(top, old.CreateFilePath(L"galleryindex.xml"), old, nullptr), S_OK);
    EXPECT_EQ(top->GetFiles()->GetCount(), 0u);
    // Cats is not counted here, as it belongs below Animals. The folder with the blank name comes
    // first and gets the title "Untitled".
    ASSERT_EQ(top->GetActivities()->GetCount(), 2u);
    CGalleryActivity* untitled = top->GetActivities()->GetAt(0);
    CGalleryActivity* animals = top->GetActivities()->GetAt(1);
    EXPECT_EQ(titleIn(untitled->GetMetadata(), L"en"), L"Untitled");
    EXPECT_EQ(titleIn(animals->GetMetadata(), L"en"), L"Animals");
    // rfind with position 0 tests for a prefix: the new identifier has to start with that of the
    // folder it was imported into.
    EXPECT_EQ(std::wstring(animals->GetIdentifier()).rfind(L"top/", 0), 0u);
    ASSERT_EQ(animals->GetActivities()->GetCount(), 1u);
    EXPECT_EQ(animals->GetActivities()->GetAt(0)->GetParent(), animals);
    EXPECT_EQ(animals->GetActivities()->GetAt(0)->GetOrganization(), top->GetOrganization());
}

namespace {

// Hands out a preset token and records the calls, so a test can see that the token from
// BeginArchive comes back in EndArchive.
class CountingNames : public IGalleryZipArchiveOEMCPHelper {
public:
    explicit CountingNames(uint64_t token)
        : token(token)
    {
    }
    uint64_t BeginArchive(const COrvanFilePath&) override
    {
        ++begun;
        return token;
    }
    void EndArchive(uint64_t ended) override { endedWith = ended; }
    uint64_t token;
    int begun = 0;
    uint64_t endedWith = 0;
};

} // namespace

// There is room for one helper at a time. A second one is refused, and only the registered helper
// can be unregistered.
TEST(GalleryZipArchiveOEMCPHelper, BracketsAnArchiveWhileRegistered)
{
    CountingNames first(7);
    CountingNames second(0);
    ASSERT_TRUE(CGalleryZipArchiveOEMCPHelper::RegisterHelper(&first));
    EXPECT_FALSE(CGalleryZipArchiveOEMCPHelper::RegisterHelper(&second));
    {
        // The constructor begins the archive and the destructor ends it, so endedWith is still 0
        // inside the block and becomes 7 after it.
        CGalleryZipArchiveOEMCPHelper scope(COrvanFilePath(CAtlString(L"/x.gallery")));
        EXPECT_EQ(first.begun, 1);
        EXPECT_EQ(first.endedWith, 0u);
    }
    EXPECT_EQ(first.endedWith, 7u);
    EXPECT_FALSE(CGalleryZipArchiveOEMCPHelper::UnregisterHelper(&second));
    EXPECT_TRUE(CGalleryZipArchiveOEMCPHelper::UnregisterHelper(&first));
    // Gone from the registration: never called again.
    {
        CGalleryZipArchiveOEMCPHelper scope(COrvanFilePath(CAtlString(L"/y.gallery")));
    }
    EXPECT_EQ(first.begun, 1);
    // A token of 0 has nothing to end.
    ASSERT_TRUE(CGalleryZipArchiveOEMCPHelper::RegisterHelper(&second));
    {
        CGalleryZipArchiveOEMCPHelper scope(COrvanFilePath(CAtlString(L"/z.gallery")));
    }
    EXPECT_EQ(second.begun, 1);
    EXPECT_EQ(second.endedWith, 0u);
    // The registration outlasts the test while the helper is a local, so it has to be removed
    // here.
    EXPECT_TRUE(CGalleryZipArchiveOEMCPHelper::UnregisterHelper(&second));
}

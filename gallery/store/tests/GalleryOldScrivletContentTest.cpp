/*
 * Tests the job that turns an old content folder into a gallery manifest and adds it to the team
 * content. Each test fills a fresh folder, or a manifest in memory, runs the job and then checks
 * what is left on disk, in the team collection and in the extension records. savedShape reads
 * imsmanifest.xml back from disk, so the checks cover what was really written and not the job's
 * own objects.
 */
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryOldScrivletContent.h"
#include "GalleryStandIns.h"
#include "GalleryTestTree.h"
#include "ScopedTeamContent.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testtree;

namespace {

// Compared with the number taken in SetUp, never with a fixed value, because records may exist
// before the test starts.
size_t teamRecords()
{
    CAtlArray<CGalleryExtensionInfo> found;
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, found);
    return found.GetCount();
}

// The saved manifest's shape: one entry per organization, its top folders'
// titles, then the identifiers of the first top folder's sub-folders.
std::vector<std::wstring> savedShape(const COrvanDirectoryPath& folder)
{
    Tree saved(L"saved");
    EXPECT_EQ(
        saved->Open(folder.CreateFilePath(L"imsmanifest.xml").GetFilePathString(), nullptr, false), S_OK);
    std::vector<std::wstring> shape;
    for (unsigned long o = 0; o < saved->GetOrganizations()->GetCount(); ++o) {
        const CGalleryActivityCollection* top = saved->GetOrganizations()->GetAt(o)->GetActivities();
        shape.push_back(L"org");
        for (unsigned long f = 0; f < top->GetCount(); ++f) {
            const wchar_t* title = top->GetAt(f)->GetMetadata()->GetTitle()->GetString(L"en");
            shape.push_back(title ? title : L"<untitled>");
            const CGalleryActivityCollection* subs = top->GetAt(f)->GetActivities();
            for (unsigned long s = 0; s < subs->GetCount(); ++s) {
                const wchar_t* subTitle = subs->GetAt(s)->GetMetadata()->GetTitle()->GetString(L"en");
                // The title is preferred and the identifier only stands in when there is none. The
                // two leading spaces set sub-folders apart from top folders. Deeper levels and
                // items do not show up in the shape.
                shape.push_back(
                    std::wstring(L"  ") + (subTitle ? subTitle : subs->GetAt(s)->GetIdentifier()));
            }
        }
    }
    return shape;
}

class OldContent : public testing::Test {
protected:
    void SetUp() override
    {
        folder = freshFolder(L"old-scrivlet");
        // A nested thumbnail is placed in advance, so that the tests can tell whether a job
        // emptied the folder or left it alone.
        std::filesystem::create_directories(bytes(folder) + "/Thumbnails/deep");
        write(bytes(folder) + "/Thumbnails/deep/t.png");
        ASSERT_EQ(CGalleryOldScrivletContent::CreateInstance(&job), S_OK);
        job->SetContentFolder(folder);
        records = teamRecords();
    }
    void TearDown() override { CGalleryOldScrivletContent::DeleteInstance(&job); }

    ScopedTeamContent teamContent;
    COrvanDirectoryPath folder;
    CGalleryOldScrivletContent* job = nullptr;
    size_t records = 0;
};

// Whatever the number of organizations, the result has one organization with one folder. A with A1
// and A2 and B with B1 become A1, A2, B1 below that folder, and the titles A and B are gone.
TEST_F(OldContent, TwoOrganizationsGatherUnderOneFolder)
{
    Tree filled(L"old");
    CGalleryOrganization* a = filled.Organization(L"a", L"A");
    Tree::Folder(a, nullptr, L"a1", L"A1");
    Tree::Folder(a, nullptr, L"a2", L"A2");
    Tree::Folder(filled.Organization(L"b", L"B"), nullptr, L"b1", L"B1");
    // Taken out of the tree holder, whose slot is then set to null, so that the holder no longer
    // refers to the manifest once Convert has it.
    CGalleryManifest* manifest = filled.get();
    *filled.slot() = nullptr;

    EXPECT_EQ(job->Convert(manifest), S_OK);
    EXPECT_TRUE(job->IsFinished());
    EXPECT_EQ(savedShape(folder),
        (std::vector<std::wstring> {
            L"org", CGalleryOldScrivletContent::FolderTitle, L"  A1", L"  A2", L"  B1" }));
    ASSERT_EQ(teamContent.get()->GetCount(), 1u);
    EXPECT_EQ(teamRecords(), records + 1);
    EXPECT_TRUE(exists(bytes(folder) + "/Thumbnails"));
    // The Thumbnails folder itself stays, but the nested entry made in SetUp has been removed.
    EXPECT_EQ(entriesIn(COrvanDirectoryPath(folder.GetDirectoryPathString() + L"/Thumbnails")), 0);
}

TEST_F(OldContent, IndexFoldersAreConverted)
{
    std::filesystem::create_directories(bytes(folder) + "/Animals");
    write(bytes(folder) + "/Animals/cat.png", "cat");
    write(bytes(folder) + "/galleryindex.xml", "<content><items/></content>");
    // The exit code is read straight afterwards, so Start(true) has to have finished the job when
    // it returns. The index lists no items, so the Animals folder in the result comes from the
    // directory on disk.
    EXPECT_EQ(job->Start(true), S_OK);
    EXPECT_EQ(job->GetExitCode(), S_OK);
    EXPECT_TRUE(job->IsFinished());
    EXPECT_EQ(savedShape(folder),
        (std::vector<std::wstring> { L"org", CGalleryOldScrivletContent::FolderTitle, L"  Animals" }));
}

TEST_F(OldContent, NothingToConvertWritesNothing)
{
    // The round without an index file has to come first, because the file written in the second
    // one stays in the folder. The Thumbnails directory is there in both and does not count as
    // content.
    for (const char* index : { "", "<content><items/></content>" }) {
        SCOPED_TRACE(index);
        if (*index)
            write(bytes(folder) + "/galleryindex.xml", index);
        // Start itself succeeds; the failure shows only in the exit code.
        EXPECT_EQ(job->Start(true), S_OK);
        EXPECT_EQ(job->GetExitCode(), E_FAIL);
        EXPECT_FALSE(job->IsFinished());
        EXPECT_FALSE(exists(bytes(folder) + "/imsmanifest.xml"));
        EXPECT_EQ(teamContent.get()->GetCount(), 0u);
        EXPECT_EQ(teamRecords(), records);
        // A failed job must leave the old thumbnails in place.
        EXPECT_TRUE(exists(bytes(folder) + "/Thumbnails/deep/t.png"));
    }
}

TEST_F(OldContent, CancelledJobStopsAnOpen)
{
    EXPECT_EQ(job->NotifyOpenProgress(0.25f), S_OK);
    job->Cancel();
    // After Cancel the callback answers with a failure, which tells the open operation to stop.
    // The progress value is still stored, so 0.5 is expected and not 0.25.
    EXPECT_EQ(job->NotifyOpenProgress(0.5f), E_FAIL);
    EXPECT_FLOAT_EQ(job->GetProgress(), 0.5f);
    EXPECT_EQ(job->GetGalleryObject()->GetType(), eGalleryObjectTypeOldScrivletContent);
}

} // namespace

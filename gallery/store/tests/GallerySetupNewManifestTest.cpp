/*
 * Runs CGalleryManifest::SetupNewManifest on fresh folders and compares the state before and
 * after. One test opens a folder as team content, the other opens one into a repository. Both
 * watch the collection held by ScopedTeamContent and the number of extension records; the first
 * also checks titles, identifiers, the file on disk and what an observer hears. ScopedTeamContent
 * has to be in place before the call, because that collection is where the new manifest is looked
 * for.
 */
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryRepository.h"
#include "GalleryStandIns.h"
#include "GalleryTestTree.h"
#include "IGalleryObserver.h"
#include "ScopedTeamContent.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testtree;

namespace {

class Recorder : public IGalleryObserver {
public:
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects) override
    {
        // Stores the first object alone, or null for an empty list, so the size of heard counts
        // notifications and not objects.
        heard.push_back({ type, objects.IsEmpty() ? nullptr : objects[0] });
    }
    std::vector<std::pair<eGalleryNotificationType, CGalleryObject*>> heard;
};

std::wstring title(const CGalleryMetadata* metadata)
{
    const wchar_t* text = metadata->GetTitle()->GetString(CGallery::DefaultLanguage);
    // GetString can yield null, from which a std::wstring must not be built.
    return text ? text : L"<none>";
}

size_t records(const CAtlString& type)
{
    CAtlArray<CGalleryExtensionInfo> found;
    CGalleryExtensionInfo::GetExtensions(type, found);
    return found.GetCount();
}

TEST(GallerySetupNewManifestTest, NewTeamContentManifestIsTitledAndRecordedOnce)
{
    ScopedTeamContent teamContent;
    Recorder recorder;
    CGallery::RegisterObserver(&recorder);
    const COrvanDirectoryPath folder = freshFolder(L"Shared Lessons");
    // Counted first, so the checks rest on the difference and records already present do no harm.
    const size_t before = records(CGalleryExtensionInfo::PersonalTeamContentExtensionType);

    ASSERT_EQ(CGalleryManifest::SetupNewManifest(folder, true, nullptr, true), S_OK);
    ASSERT_EQ(teamContent.get()->GetCount(), 1u);
    const CGalleryManifest* manifest = teamContent.get()->GetAt(0);
    ASSERT_EQ(manifest->GetOrganizations()->GetCount(), 1u);
    const CGalleryOrganization* organization = manifest->GetOrganizations()->GetAt(0);
    ASSERT_EQ(organization->GetActivities()->GetCount(), 1u);
    const CGalleryActivity* activity = organization->GetActivities()->GetAt(0);
    // All three levels take their title from the folder name.
    EXPECT_EQ(title(manifest->GetMetadata()), L"Shared Lessons");
    EXPECT_EQ(title(organization->GetMetadata()), L"Shared Lessons");
    EXPECT_EQ(title(activity->GetMetadata()), L"Shared Lessons");
    const std::wstring ids[]
        = { manifest->GetIdentifier(), organization->GetIdentifier(), activity->GetIdentifier() };
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_EQ(activity->GetOrganization(), organization);
    EXPECT_TRUE(exists(bytes(folder) + "/imsmanifest.xml"));
    // One call adds one record: with 2 before, 3 are expected here.
    EXPECT_EQ(records(CGalleryExtensionInfo::PersonalTeamContentExtensionType), before + 1);
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].first, eGalleryNotificationObjectsAdded);

    // Already loaded as team content: nothing written, nobody told.
    EXPECT_EQ(CGalleryManifest::SetupNewManifest(folder, false, nullptr, true), S_OK);
    EXPECT_EQ(teamContent.get()->GetCount(), 1u);
    EXPECT_EQ(records(CGalleryExtensionInfo::PersonalTeamContentExtensionType), before + 1);
    EXPECT_EQ(recorder.heard.size(), 1u);
    CGallery::UnregisterObserver(&recorder);
}

TEST(GallerySetupNewManifestTest, OpenedIntoARepositoryWritesNoRecord)
{
    ScopedTeamContent teamContent;
    const COrvanDirectoryPath root = freshFolder(L"setup-repo");
    CGalleryRepository* repository = nullptr;
    ASSERT_EQ(CGalleryRepository::CreateInstance(root, &repository), S_OK);
    const size_t before = records(CGalleryExtensionInfo::TeamContentExtensionType);
    const COrvanDirectoryPath folder = freshFolder(L"setup-into-repo");
    EXPECT_EQ(CGalleryManifest::SetupNewManifest(folder, true, repository, false), S_OK);
    EXPECT_EQ(repository->GetManifests()->GetCount(), 1u);
    // With a repository given, the manifest goes there and the team content stays empty.
    EXPECT_EQ(teamContent.get()->GetCount(), 0u);
    EXPECT_EQ(records(CGalleryExtensionInfo::TeamContentExtensionType), before);
    // The repository is disposed of before the instance is deleted, while the pointer is still
    // valid.
    repository->Dispose();
    CGalleryRepository::DeleteInstance(&repository);
}

} // namespace

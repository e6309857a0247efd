/*
 * Checks the gallery facade without a loaded gallery: its fixed texts, its initial values, its
 * lock, and the registry of hooks that supply the browse and online parts. The tests use no
 * fixture and work directly on process-wide state. The check of initial values therefore depends
 * on no earlier test in the same process leaving content behind, and the hook test ends by
 * clearing what it registered.
 */
#include "CGallery.h"
#include "CGalleryHooks.h"
#include "CGalleryProgramVersions.h"
#include "GalleryStandIns.h"
#include "IGalleryDisplayResources.h"
#include "IGallerySearchHistory.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// These texts end up in stored manifests and preferences.
TEST(GalleryFacade, IdentifiersAndNames)
{
    // Wrapping the constant in a std::wstring makes the check compare text instead of addresses.
    EXPECT_EQ(std::wstring(CGallery::MyContentManifestIdentifier),
        L"http://local.orvan.example/default?manifest=My%20Content");
    EXPECT_EQ(std::wstring(CGallery::MyContentOrganizationIdentifier),
        L"http://local.orvan.example/default?organization=My%20Content");
    EXPECT_EQ(
        std::wstring(CGallery::MyContentActivityIdentifier), L"http://local.orvan.example/My%20Content");
    EXPECT_EQ(std::wstring(CGallery::PlaceholderHost), L"local.orvan.example");
    EXPECT_EQ(std::wstring(CGallery::MakerHost), L"orvan.example");
    EXPECT_EQ(std::wstring(CGallery::PreferencesPath), L"Software\\Orvan Technologies\\Gallery");
    EXPECT_EQ(std::wstring(CGallery::PreferenceFile), L"Gallery");
    EXPECT_EQ(std::wstring(CGalleryProgramVersions::Scrivlet), L"x-orvanco-scrivlet");
    EXPECT_EQ(std::wstring(CGallery::WhitespaceChars),
        L"\b\t\n\v\f\r \u00A0\u00A5\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u200B"
        L"\u202F\u205F\u3000\uFEFF");
    // All 64 bits set, the largest value the type can hold.
    EXPECT_EQ(CGallery::MaxIndex, ~uint64_t(0));
}

TEST(GalleryFacade, NothingIsLoadedAtStart)
{
    EXPECT_FALSE(CGallery::EnableContentCreatorTools);
    EXPECT_FALSE(CGallery::BrowseChunking);
    EXPECT_FALSE(CGallery::SafeMode);
    EXPECT_FALSE(CGallery::DidUrlDownloadAskForAuthentication);
    EXPECT_FALSE(CGallery::DisplayResources);
    EXPECT_EQ(CGallery::GetMyContentManifest(), nullptr);
    EXPECT_EQ(CGallery::GetMyContentOrganization(), nullptr);
    EXPECT_EQ(CGallery::GetMyContent(), nullptr);
    EXPECT_EQ(CGallery::GetStockManifest(), nullptr);
    EXPECT_EQ(CGallery::GetTeamContentManifests(), nullptr);
    EXPECT_EQ(CGallery::GetRepositories(), nullptr);
    EXPECT_EQ(CGallery::GetOnlineResources(), nullptr);
    EXPECT_EQ(CGallery::GetOnlineMarketplace(), nullptr);
    EXPECT_EQ(CGallery::GetSearchResults(), nullptr);
    EXPECT_FALSE(CGallery::GetSearchHistory());
    EXPECT_EQ(CGallery::GetOldScrivletContent(), nullptr);
    EXPECT_EQ(CGallery::GetBrowseThread(), nullptr);
    EXPECT_EQ(CGallery::GetLastInstalledObject(), nullptr);
    EXPECT_EQ(CGallery::GetProgramVersions(), nullptr);
    EXPECT_EQ(CGallery::GetGalleryThemeVirtualFolder(), nullptr);
    // A path below a mount point is not reported as remote merely because of how it looks.
    EXPECT_FALSE(CGallery::IsRemoteFilesystem(L"/mnt/share/gallery"));
}

TEST(GalleryFacade, TheLockIsRecursive)
{
    ASSERT_EQ(CGallery::Lock(), S_OK);
    // The same thread locks a second time. A lock that is not recursive would block or fail here.
    ASSERT_EQ(CGallery::Lock(), S_OK);
    EXPECT_EQ(CGallery::Unlock(), 0);
    // Still held: another thread takes it only after the last unlock.
    bool taken = false;
    // Starts while this thread still holds one of its two locks, so the new thread has to wait
    // inside Lock until the second Unlock below.
    std::thread other([&taken] {
        taken = CGallery::Lock() == S_OK;
        CGallery::Unlock();
    });
    EXPECT_EQ(CGallery::Unlock(), 0);
    // taken is an ordinary bool, so it may be read only after join, which makes the other thread's
    // write visible here.
    other.join();
    EXPECT_TRUE(taken);
}

// Does nothing; it gives the searchHistory hook a concrete type to return.
class History : public IGallerySearchHistory {
public:
    void Add(const wchar_t*) override { }
    void RemoveAll() override { }
};

TEST(GalleryHooks, RegisteredSetsReplaceEachOther)
{
    // A hook that has not been registered is an empty function and tests as false; calling it
    // would fail.
    EXPECT_FALSE(CGalleryHooks::GetBrowse().displayResources);
    EXPECT_FALSE(CGalleryHooks::GetOnline().onlineResources);
    EXPECT_FALSE(CGalleryHooks::GetApplicationFolder());

    CGalleryHooks::Browse browse;
    browse.displayResources = [] { return boost::make_shared<StandInDisplayResources>(); };
    browse.searchHistory = [] { return boost::make_shared<History>(); };
    CGalleryHooks::SetBrowse(browse);
    CGalleryHooks::Online online;
    // Returns a raw pointer that the caller owns, which is why the entry is deleted further down.
    online.onlineResources = [] { return new StandInOnlineEntry; };
    CGalleryHooks::SetOnline(online);
    CGalleryHooks::SetApplicationFolder([] { return CAtlString(L"/opt/mosaiq/bin"); });

    // Hooks are copies, usable from any thread.
    boost::shared_ptr<IGalleryDisplayResources> resources;
    // Fetches the hook and calls it on the other thread. The join that follows has to come before
    // resources is read.
    std::thread user([&resources] { resources = CGalleryHooks::GetBrowse().displayResources(); });
    user.join();
    ASSERT_TRUE(resources);
    EXPECT_EQ(std::wstring(resources->GetString(eGalleryStringOnlineResources)), L"en/Online Resources");
    // This member was not set in the registered set, so it stays empty although its neighbours are
    // filled.
    EXPECT_FALSE(CGalleryHooks::GetBrowse().searchResults);
    IGalleryOnlineEntry* entry = CGalleryHooks::GetOnline().onlineResources();
    ASSERT_NE(entry, nullptr);
    delete entry;
    // The first pair of parentheses fetches the hook, the second calls it.
    EXPECT_EQ(std::wstring(CGalleryHooks::GetApplicationFolder()()), L"/opt/mosaiq/bin");

    // A new set replaces the old one as a whole.
    CGalleryHooks::SetBrowse(CGalleryHooks::Browse());
    // The empty set carries no searchHistory, so the one registered above is gone rather than
    // merged in.
    EXPECT_FALSE(CGalleryHooks::GetBrowse().searchHistory);
    // Clear also drops the online set and the application folder, which SetBrowse does not take as
    // arguments.
    CGalleryHooks::Clear();
    EXPECT_FALSE(CGalleryHooks::GetOnline().onlineResources);
    EXPECT_FALSE(CGalleryHooks::GetApplicationFolder());
}

} // namespace

// The installer's start of the gallery with the installation library's real
// hooks: the link list comes from the loopback server named by the override
// preference, so nothing reaches the network.

#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryHooks.h"
#include "CGalleryInitializeThread.h"
#include "CGalleryManifest.h"
#include "COrvanDirectoryPath.h"
#include "GalleryInstallHooks.h"
#include "HttpTestServer.h"
#include "IGalleryOnlineEntry.h"
#include "Preferences.h"

#include <QDir>
#include <QString>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;

namespace {

CAtlString wide(const QString& text)
{
    return CAtlString(text.toStdWString().c_str());
}

TEST(GalleryInstallerStart, FetchesTheLinkListOnceAndWritesNothing)
{
    const char* oldHome = std::getenv("HOME");
    // Copied into a string because the pointer from getenv may no longer be valid once HOME is set
    // anew.
    const std::string savedHome = oldHome ? oldHome : "";
    COrvanDirectoryPath home = COrvanDirectoryPath::GetTempDirectoryPath();
    home.AddDirectoryToPath(CAtlString(L"installer-start-home"));
    // Removed and created again, so anything found in it at the end was written by this start.
    CDirectoryManipulator::RemoveDirectoryAndContents(home);
    ASSERT_TRUE(CDirectoryManipulator::CreateDirectory(home));
    const std::string homeBytes = home.GetDirectoryPathStringA_UTF8().GetString();
    ::setenv("HOME", homeBytes.c_str(), 1);

    HttpTestServer server;
    ASSERT_TRUE(server.start());
    server.setResource(
        "/links.xml", HttpResource::content("<urlresources version=\"0.1\"></urlresources>", "text/xml"));
    WritePreferenceString(1, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride",
        wide(server.url("/links.xml").toString()), CGallery::PreferenceFile);

    // Cleared first, so that hooks left by another test cannot take part in this start.
    CGalleryHooks::Clear();
    RegisterGalleryInstallHooks();

    ASSERT_EQ(CGallery::Initialize(false), S_OK);
    // The fetch is already in the log when Initialize returns, with no wait needed in between.
    EXPECT_EQ(server.requests("/links.xml").size(), 1);
    // The load ran in the caller; Qt's network threads are no gallery jobs,
    // so threads are counted in the store's own tests.
    ASSERT_NE(CGallery::InitializeThread, nullptr);
    EXPECT_TRUE(CGallery::InitializeThread->IsFinished());
    EXPECT_FALSE(CGallery::InitializeThread->IsRunning());
    ASSERT_NE(CGallery::GetMyContentManifest(), nullptr);
    // Wrapped in a CAtlString so that the texts are compared and not two pointers.
    EXPECT_EQ(
        CAtlString(CGallery::GetMyContentManifest()->GetXmlPath()), CGallery::GetMyContentManifestXmlPath());
    EXPECT_NE(CGallery::GetMyContent(), nullptr);
    EXPECT_EQ(CGallery::GetStockManifest(), nullptr);
    EXPECT_NE(CGallery::GetOnlineResources(), nullptr);
    EXPECT_NE(CGallery::GetOnlineMarketplace(), nullptr);
    // Hidden entries are included, so a settings folder with a leading dot would be noticed as
    // well.
    EXPECT_TRUE(QDir(QString::fromStdString(homeBytes))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());

    CGallery::Uninitialize();
    // Uninitialize has to leave the static pointers null, or the next start in this process would
    // meet objects from this one.
    EXPECT_EQ(CGallery::GetOnlineResources(), nullptr);
    EXPECT_EQ(CGallery::GetMyContentManifest(), nullptr);
    EXPECT_EQ(CGallery::InitializeThread, nullptr);

    // Preferences and hooks outlive the test, so they are put back by hand. A failed ASSERT above
    // leaves the test before this point.
    DeletePreference(1, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride", CGallery::PreferenceFile);
    CGalleryHooks::Clear();
    ::setenv("HOME", savedHome.c_str(), 1);
}

// An unreachable link list costs nothing but the addresses.
TEST(GalleryInstallerStart, UnreachableLinkListStillStarts)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start());
    // The address is taken while the server runs and the server is then stopped, which gives a
    // well-formed address where nobody answers.
    const QUrl gone = server.url("/links.xml");
    server.stop();
    WritePreferenceString(1, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride",
        wide(gone.toString()), CGallery::PreferenceFile);
    CGalleryHooks::Clear();
    RegisterGalleryInstallHooks();

    // The failed fetch must not turn into a failed start, so the result is still S_OK.
    ASSERT_EQ(CGallery::Initialize(false), S_OK);
    EXPECT_NE(CGallery::GetMyContent(), nullptr);
    ASSERT_NE(CGallery::GetOnlineMarketplace(), nullptr);
    IGalleryOnlineEntry* marketplace = CGallery::GetOnlineMarketplace();
    // The result of this first call is dropped. Join waits for the entry's work to end, and the
    // address that counts is the one read after it.
    marketplace->GetUrl();
    marketplace->Join();
    EXPECT_EQ(std::wstring(marketplace->GetUrl().GetString()), L"about:blank");
    CGallery::Uninitialize();

    DeletePreference(1, CGallery::PreferencesPath, L"OnlineMarketplaceUrlOverride", CGallery::PreferenceFile);
    CGalleryHooks::Clear();
}

} // namespace

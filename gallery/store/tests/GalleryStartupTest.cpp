// The gallery's counted start-up and shut-down, with stand-ins for the
// browse view and the online library. Each test runs in a HOME of its own,
// so that no test sees another's caches or My Content.

#include "GalleryStartup.h"
#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryHooks.h"
#include "CGalleryInitializeThread.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryRepository.h"
#include "CGalleryRepositoryCollection.h"
#include "GalleryCacheImage.h"
#include "GalleryStandIns.h"
#include "GalleryTestTree.h"
#include "IGalleryObserver.h"
#include "IGallerySearchHistory.h"
#include "IGallerySearchResults.h"
#include "IGalleryThemeFolder.h"
#include "IGalleryWebSiteCollection.h"
#include "Preferences.h"
#include "ThreadCount.h"

#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using testtree::bytes;
using testtree::exists;
using testtree::read;
using testtree::write;

using mosaiq::test::threadCount;
using mosaiq::test::threadCountSettledAt;

// What the stand-ins saw, shared by every stand-in of one test.
struct Seen {
    std::atomic<int> linkListFetches { 0 };
    std::atomic<int> sitesLoaded { 0 };
    std::atomic<int> themeCollected { 0 };
    std::atomic<int> searchCancelled { 0 };
    // Stays at 1 after one cancel followed by one join. A join without an earlier cancel adds 100,
    // which no check for 1 can mistake for a good order.
    std::atomic<int> searchJoined { 0 };
    // Shared by the search object, the theme folder and both online entries, so one start and stop
    // with all hooks set gives 4. The web site collection is not counted.
    std::atomic<int> deleted { 0 };
    std::atomic<int> proxiesDeleted { 0 };
    std::atomic<int> initialized { 0 };
};

// Counts its cancel, join and deletion, and otherwise answers with empty values.
class Search : public IGallerySearchResults {
public:
    explicit Search(Seen* seen)
        : m_seen(seen)
    {
    }
    ~Search() override { ++m_seen->deleted; }
    CGalleryObject* GetGalleryObject() override { return nullptr; }
    const wchar_t* GetSearchText() override { return L""; }
    HRESULT SetSearchText(const CAtlString&, bool) override { return S_OK; }
    CAtlArray<CGalleryObject*>& GetList() override { return m_list; }
    // Joined only after it was cancelled, or the join would wait forever.
    void Cancel() override { ++m_seen->searchCancelled; }
    void Join() override { m_seen->searchJoined += m_seen->searchCancelled.load() ? 1 : 100; }

private:
    Seen* m_seen;
    CAtlArray<CGalleryObject*> m_list;
};

// Counts how often it is asked to collect and when it is deleted.
class Theme : public IGalleryThemeFolder {
public:
    explicit Theme(Seen* seen)
        : m_seen(seen)
    {
    }
    ~Theme() override { ++m_seen->deleted; }
    CGalleryObject* GetGalleryObject() override { return nullptr; }
    void CollectGalleryObjects() override { ++m_seen->themeCollected; }

private:
    Seen* m_seen;
};

// Counts loads. It is handed out through a shared pointer, so its lifetime follows the pointers
// and not a delete at shut-down.
class Sites : public IGalleryWebSiteCollection {
public:
    explicit Sites(Seen* seen)
        : m_seen(seen)
    {
    }
    void LoadSites() override { ++m_seen->sitesLoaded; }
    void GetSites(CAtlArray<CGalleryObject*>&) override { }
    bool Erase(CGalleryObject*) override { return false; }

private:
    Seen* m_seen;
};

class History : public IGallerySearchHistory {
public:
    void Add(const wchar_t*) override { }
    void RemoveAll() override { }
};

// Serves as both the online resources and the marketplace; the base class supplies the behaviour
// and this class adds the count of deletions.
class Entry : public StandInOnlineEntry {
public:
    explicit Entry(Seen* seen)
        : m_seen(seen)
    {
    }
    ~Entry() override { ++m_seen->deleted; }

private:
    Seen* m_seen;
};

// Counts the notification that a load has completed and ignores all other types, so changes to the
// gallery do not disturb the number.
class InitializedCounter : public IGalleryObserver {
public:
    explicit InitializedCounter(Seen* seen)
        : m_seen(seen)
    {
    }
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>&) override
    {
        if (type == eGalleryNotificationInitialized)
            ++m_seen->initialized;
    }

private:
    Seen* m_seen;
};

// Gives each test a fresh home folder, a set of counting hooks and a registered observer, but does
// not start the gallery; each test does that itself, after writing the files it needs. Hooks and
// observer point into m_seen, so TearDown stops the gallery and removes both before the members
// die.
class GalleryLifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("HOME");
        // getenv gives null for an unset variable, from which a std::string must not be built.
        m_oldHome = old ? old : "";
        // The running test's name goes into the folder name, which keeps the homes of different
        // tests apart.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_home = testtree::freshFolder(CAtlString(("home-" + name).c_str()));
        ::setenv("HOME", bytes(m_home).c_str(), 1);
        m_stockXml = m_home;
        m_stockXml.AddDirectoryToPath(CAtlString(L"stock"));
        // Names the stock manifest without creating it. Tests that want a stock collection call
        // WriteStock before the start; the others run with the file absent.
        WritePreferenceString(1, CGallery::PreferencesPath, L"GalleryTasterManifest",
            m_stockXml.CreateFilePath(CAtlString(L"imsmanifest.xml")).GetFilePathString(),
            CGallery::PreferenceFile);
        // Taken before any start, as the number the thread count must return to after a shut-down.
        m_baseThreads = threadCount();

        // The lambdas capture this local pointer by value, so they need neither the fixture nor a
        // reference to a local variable.
        Seen* seen = &m_seen;
        CGalleryHooks::Browse browse;
        browse.displayResources = []() -> boost::shared_ptr<IGalleryDisplayResources> {
            return boost::make_shared<StandInDisplayResources>();
        };
        browse.searchHistory
            = []() -> boost::shared_ptr<IGallerySearchHistory> { return boost::make_shared<History>(); };
        // A new object on each call, passed on as a raw pointer. The gallery becomes its owner,
        // which the count of deletions checks.
        browse.searchResults = [seen]() -> IGallerySearchResults* { return new Search(seen); };
        browse.themeFolder = [seen]() -> IGalleryThemeFolder* { return new Theme(seen); };
        CGalleryHooks::SetBrowse(browse);
        CGalleryHooks::Online online;
        online.loadUrls = [seen]() { ++seen->linkListFetches; };
        online.onlineResources = [seen]() -> IGalleryOnlineEntry* { return new Entry(seen); };
        online.onlineMarketplace = [seen]() -> IGalleryOnlineEntry* { return new Entry(seen); };
        // Created once and captured, so each request returns the same collection.
        boost::shared_ptr<Sites> sites = boost::make_shared<Sites>(seen);
        online.webSites = [sites]() -> boost::shared_ptr<IGalleryWebSiteCollection> { return sites; };
        online.downloaderSignalProxy = [seen]() -> QObject* {
            QObject* proxy = new QObject;
            // QObject emits destroyed from its destructor, which lets a plain QObject report its
            // deletion without a subclass.
            QObject::connect(proxy, &QObject::destroyed, [seen]() { ++seen->proxiesDeleted; });
            return proxy;
        };
        CGalleryHooks::SetOnline(online);
        CGallery::RegisterObserver(&m_observer);
    }

    void TearDown() override
    {
        // A failed ASSERT leaves a test early, with starts not yet matched by stops. No test has
        // more than two starts open at once, so four calls are enough, and calls beyond the count
        // do nothing, as StartsAndStopsAreCounted checks.
        for (int i = 0; i < 4; ++i)
            CGallery::Uninitialize();
        CGallery::UnregisterObserver(&m_observer);
        CGalleryHooks::Clear();
        ::GalleryStartup::SetSanityChecksFail(false);
        ::setenv("HOME", m_oldHome.c_str(), 1);
    }

    // Waits for the background load to end.
    static HRESULT WaitForLoad()
    {
        // There is no thread before the first start or after the last stop; this turns that into a
        // failed check in the caller instead of a null access.
        if (!CGallery::InitializeThread)
            return E_FAIL;
        // The exit code is the result of the load, so it is read after the join.
        CGallery::InitializeThread->Join();
        return CGallery::InitializeThread->GetExitCode();
    }

    std::string StockXml() const { return bytes(m_stockXml.CreateFilePath(CAtlString(L"imsmanifest.xml"))); }
    std::string MyContentXml() const
    {
        return bytes(COrvanFilePath(CGallery::GetMyContentManifestXmlPath()));
    }

    // A stock collection of one organization, saved as XML only.
    void WriteStock(const wchar_t* identifier = L"http://orvan.example/stock")
    {
        testtree::Tree tree(identifier);
        CGalleryOrganization* organization = tree.Organization(L"http://orvan.example/stock/org", L"Stock");
        testtree::Tree::Folder(organization, nullptr, L"http://orvan.example/stock/folder", L"Animals");
        // SetUp only composes this path, so the folder has to be made before the file can be saved
        // in it.
        CDirectoryManipulator::CreateDirectory(m_stockXml);
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // a stock file and fails at its own checks.
        ASSERT_EQ(tree->SaveAs(CAtlString(StockXml().c_str()), false), S_OK);
    }

    COrvanDirectoryPath m_home;
    // The folder of the stock manifest, despite the name; StockXml() adds the file name.
    COrvanDirectoryPath m_stockXml;
    std::string m_oldHome;
    int m_baseThreads = 0;
    Seen m_seen;
    // Declared after m_seen, whose address it takes.
    InitializedCounter m_observer { &m_seen };
};

std::wstring title(CGalleryMetadata* metadata)
{
    return testtree::titleIn(metadata, L"en");
}

// Initialize(false) does the whole load before it returns, so the test checks results at once,
// without WaitForLoad. It then looks at the counters, at the objects in memory, and at the home
// folder, which must stay empty through start and stop.
TEST_F(GalleryLifecycle, InstallerStartRunsInTheCallerAndWritesNothing)
{
    ASSERT_EQ(CGallery::Initialize(false), S_OK);

    ASSERT_NE(CGallery::InitializeThread, nullptr);
    // The thread object exists even though the work ran in the caller, and it already reports that
    // it is finished.
    EXPECT_TRUE(CGallery::InitializeThread->IsFinished());
    EXPECT_EQ(threadCountSettledAt(m_baseThreads), m_baseThreads);
    EXPECT_EQ(m_seen.initialized.load(), 1);
    EXPECT_EQ(m_seen.linkListFetches.load(), 1);
    EXPECT_EQ(m_seen.sitesLoaded.load(), 1);
    EXPECT_EQ(m_seen.themeCollected.load(), 1);
    EXPECT_NE(CGallery::GetOnlineResources(), nullptr);
    EXPECT_NE(CGallery::GetOnlineMarketplace(), nullptr);
    EXPECT_NE(CGallery::GetSearchResults(), nullptr);
    EXPECT_TRUE(CGallery::GetSearchHistory());
    EXPECT_NE(CGallery::GetProgramVersions(), nullptr);

    // My Content in memory only: one organization, one folder.
    CGalleryManifest* myContent = CGallery::GetMyContentManifest();
    ASSERT_NE(myContent, nullptr);
    // The manifest knows the path it would be saved to, although no file is there.
    EXPECT_EQ(CAtlString(myContent->GetXmlPath()), CGallery::GetMyContentManifestXmlPath());
    EXPECT_STREQ(myContent->GetIdentifier(), CGallery::MyContentManifestIdentifier);
    ASSERT_EQ(myContent->GetOrganizations()->GetCount(), 1u);
    ASSERT_NE(CGallery::GetMyContentOrganization(), nullptr);
    ASSERT_NE(CGallery::GetMyContent(), nullptr);
    EXPECT_EQ(title(CGallery::GetMyContentOrganization()->GetMetadata()), L"My Content");
    EXPECT_EQ(title(CGallery::GetMyContent()->GetMetadata()), L"My Content");
    EXPECT_EQ(CGallery::GetMyContentOrganization()->GetActivities()->GetCount(), 1u);
    EXPECT_EQ(CGallery::GetStockManifest(), nullptr);
    ASSERT_NE(CGallery::GetTeamContentManifests(), nullptr);
    EXPECT_EQ(CGallery::GetTeamContentManifests()->GetCount(), 0u);
    ASSERT_NE(CGallery::GetRepositories(), nullptr);
    EXPECT_EQ(CGallery::GetRepositories()->GetCount(), 0u);
    // Neither My Content nor a cache nor the stock folder has been created.
    EXPECT_EQ(testtree::entriesIn(m_home), 0);

    // Built with an explicit length, so the text need not end in a null character.
    const std::string header(GalleryCacheImage::HeaderText(), GalleryCacheImage::HeaderLength);
    EXPECT_EQ(header.substr(header.size() - 8), "abcd1234");

    CGallery::Uninitialize();
    EXPECT_EQ(CGallery::GetMyContentManifest(), nullptr);
    EXPECT_EQ(CGallery::GetOnlineResources(), nullptr);
    EXPECT_EQ(CGallery::GetSearchResults(), nullptr);
    EXPECT_EQ(CGallery::InitializeThread, nullptr);
    EXPECT_FALSE(CGallery::GetSearchHistory());
    // Both entries, the search object and the theme folder.
    EXPECT_EQ(m_seen.deleted.load(), 4);
    EXPECT_EQ(m_seen.searchCancelled.load(), 1);
    // The value 1 also proves the order, since a join before the cancel would have added 100.
    EXPECT_EQ(m_seen.searchJoined.load(), 1);
    EXPECT_EQ(m_seen.proxiesDeleted.load(), 1);
    // Checked again because a shut-down could save as well.
    EXPECT_EQ(testtree::entriesIn(m_home), 0);
}

// SetUp has installed the hooks, so they are removed again before the start. The pieces they would
// supply stay null, while My Content is still built and the load is still announced.
TEST_F(GalleryLifecycle, WithoutHooksTheStartDoesWithoutThePieces)
{
    CGalleryHooks::Clear();
    ASSERT_EQ(CGallery::Initialize(false), S_OK);
    EXPECT_NE(CGallery::GetMyContent(), nullptr);
    EXPECT_EQ(CGallery::GetOnlineResources(), nullptr);
    EXPECT_EQ(CGallery::GetSearchResults(), nullptr);
    EXPECT_EQ(CGallery::GetGalleryThemeVirtualFolder(), nullptr);
    EXPECT_EQ(m_seen.initialized.load(), 1);
    CGallery::Uninitialize();
    EXPECT_EQ(CGallery::GetMyContent(), nullptr);
}

// Three starts on the same files, each with another source for the stock collection: first the
// XML, then the cache, then the XML again because the cache is damaged. The identifier is the same
// each time, so the state of the files is what tells the sources apart.
TEST_F(GalleryLifecycle, FullStartReadsXmlThenCachesAndFallsBackFromADamagedCache)
{
    WriteStock();
    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    ASSERT_EQ(WaitForLoad(), S_OK);
    EXPECT_EQ(m_seen.initialized.load(), 1);
    ASSERT_NE(CGallery::GetStockManifest(), nullptr);
    EXPECT_STREQ(CGallery::GetStockManifest()->GetIdentifier(), L"http://orvan.example/stock");
    // A new My Content is saved.
    EXPECT_TRUE(exists(MyContentXml()));
    // The cache path is derived from the path of the XML file, and the first start has written the
    // file there.
    const std::string cache = bytes(CGallery::GetCachePath(COrvanFilePath(CAtlString(StockXml().c_str()))));
    EXPECT_TRUE(exists(cache));
    CGallery::Uninitialize();
    EXPECT_EQ(threadCountSettledAt(m_baseThreads), m_baseThreads);

    // The second start reads the cache: the XML, made unparsable in place
    // with its size and time kept (the state the cache names), is never
    // parsed.
    const std::string xml = read(StockXml());
    struct stat before;
    ASSERT_EQ(::stat(StockXml().c_str(), &before), 0);
    // The marker has 8 characters and the padding fills the rest, so the size is unchanged: an XML
    // of 500 bytes becomes 8 plus 492 spaces.
    write(StockXml(), "<not xml" + std::string(xml.size() - 8, ' '));
    const struct timespec times[2] = { before.st_atim, before.st_mtim };
    // Writing changed the modification time; both saved times are put back, nanoseconds included,
    // or the cache would count as out of date.
    ASSERT_EQ(::utimensat(AT_FDCWD, StockXml().c_str(), times, 0), 0);
    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    ASSERT_EQ(WaitForLoad(), S_OK);
    ASSERT_NE(CGallery::GetStockManifest(), nullptr);
    EXPECT_STREQ(CGallery::GetStockManifest()->GetIdentifier(), L"http://orvan.example/stock");
    CGallery::Uninitialize();

    // A damaged cache falls back to the XML.
    write(StockXml(), xml);
    // With content, size and times of the XML as they were, the damage to the cache is the sole
    // reason left to reject it.
    ASSERT_EQ(::utimensat(AT_FDCWD, StockXml().c_str(), times, 0), 0);
    std::string damaged = read(cache);
    // Guarantees that the middle byte lies at least 100 bytes from either end of the file.
    ASSERT_GT(damaged.size(), 200u);
    // XOR with a value other than zero changes the byte whatever it was, and the length of the
    // file stays the same.
    damaged[damaged.size() / 2] ^= 0x5A;
    write(cache, damaged);
    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    ASSERT_EQ(WaitForLoad(), S_OK);
    ASSERT_NE(CGallery::GetStockManifest(), nullptr);
    EXPECT_STREQ(CGallery::GetStockManifest()->GetIdentifier(), L"http://orvan.example/stock");
    // One announcement for each of the three starts, the one with the damaged cache included.
    EXPECT_EQ(m_seen.initialized.load(), 3);
}

// A first start creates the cache and My Content; the second is made to fail its sanity check. The
// manifest cache must go, while the icon in the same folder and the user's own My Content file
// keep their bytes.
TEST_F(GalleryLifecycle, FailedSanityCheckRemovesOnlyTheCaches)
{
    WriteStock();
    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    ASSERT_EQ(WaitForLoad(), S_OK);
    CGallery::Uninitialize();
    const COrvanDirectoryPath cacheFolder = CGallery::GetCacheFolderPath();
    // Lies in the cache folder but is not a manifest cache, so clearing the whole folder would
    // fail the test.
    const std::string favicon = bytes(cacheFolder) + "/favicon-orvan.example.ico";
    write(favicon, "icon");
    const std::string cache = bytes(CGallery::GetCachePath(COrvanFilePath(CAtlString(StockXml().c_str()))));
    ASSERT_TRUE(exists(cache));
    const std::string myContent = read(MyContentXml());

    ::GalleryStartup::SetSanityChecksFail(true);
    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    // Initialize itself still returned S_OK; a failure in the background shows in the thread's
    // exit code alone.
    EXPECT_EQ(WaitForLoad(), E_FAIL);
    EXPECT_FALSE(exists(cache));
    EXPECT_EQ(read(favicon), "icon");
    EXPECT_EQ(read(MyContentXml()), myContent);
    // The failed load leaves no My Content in memory, though the stock collection it had read is
    // still there.
    EXPECT_EQ(CGallery::GetMyContentManifest(), nullptr);
    EXPECT_NE(CGallery::GetStockManifest(), nullptr);
    // A failed load tells no one and starts no change detection.
    EXPECT_EQ(m_seen.initialized.load(), 1);
    // Joining a load does not by itself make IsFinished true: here it has been joined and still
    // reports false.
    EXPECT_FALSE(CGallery::InitializeThread->IsFinished());
    CGallery::Uninitialize();
    EXPECT_EQ(threadCountSettledAt(m_baseThreads), m_baseThreads);
}

TEST_F(GalleryLifecycle, UnreadableMyContentIsNeverOverwritten)
{
    // No start has run in this home yet, so the folder for the file does not exist.
    CDirectoryManipulator::CreateDirectory(
        COrvanFilePath(CGallery::GetMyContentManifestXmlPath()).GetDirectoryPath());
    // Well formed up to the point where it breaks off: the organizations and manifest elements are
    // never closed.
    const std::string damaged = "<?xml version=\"1.0\"?><manifest identifier=\"mine\"><organizations>";
    write(MyContentXml(), damaged);

    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    ASSERT_EQ(WaitForLoad(), S_OK);
    ASSERT_NE(CGallery::GetMyContent(), nullptr);
    EXPECT_EQ(read(MyContentXml()), damaged);
    // The stand-in counts as changed on disk, so edits are refused.
    EXPECT_EQ(CGallery::AddNewActivityToGallery(CGallery::GetMyContent()->GetGalleryObject()), E_ABORT);
    EXPECT_EQ(read(MyContentXml()), damaged);
    CGallery::Uninitialize();
    // The file is compared after the load, after a refused edit and after the shut-down, the three
    // points at which it might have been saved over.
    EXPECT_EQ(read(MyContentXml()), damaged);
}

// Two starts need two stops: the first stop changes nothing, the second one tears the gallery
// down. A stop too many is ignored, and a later start works as from new.
TEST_F(GalleryLifecycle, StartsAndStopsAreCounted)
{
    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    CGalleryInitializeThread* load = CGallery::InitializeThread;
    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    // The second start joins the load already under way and creates no thread of its own.
    EXPECT_EQ(CGallery::InitializeThread, load);
    ASSERT_EQ(WaitForLoad(), S_OK);

    CGallery::Uninitialize();
    EXPECT_NE(CGallery::GetMyContent(), nullptr);
    // The signal proxy lives as long as the last start, so it is still there after one of two
    // stops.
    EXPECT_EQ(m_seen.proxiesDeleted.load(), 0);
    CGallery::Uninitialize();
    EXPECT_EQ(CGallery::GetMyContent(), nullptr);
    EXPECT_EQ(CGallery::InitializeThread, nullptr);
    EXPECT_EQ(m_seen.proxiesDeleted.load(), 1);
    EXPECT_EQ(threadCountSettledAt(m_baseThreads), m_baseThreads);
    // Must not take the count below zero, or the next single start would not bring the gallery up.
    CGallery::Uninitialize();
    EXPECT_EQ(CGallery::GetMyContent(), nullptr);
    EXPECT_EQ(m_seen.proxiesDeleted.load(), 1);

    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    ASSERT_EQ(WaitForLoad(), S_OK);
    EXPECT_NE(CGallery::GetMyContent(), nullptr);
    // Three successful Initialize calls but two loads, and it is the loads that are announced.
    EXPECT_EQ(m_seen.initialized.load(), 2);
    CGallery::Uninitialize();
    EXPECT_EQ(threadCountSettledAt(m_baseThreads), m_baseThreads);
}

// Stops the gallery without waiting for the load, so the stop has to end the thread and release
// whatever was loaded by then. The number of announcements is not checked, as it depends on how
// far the load got.
TEST_F(GalleryLifecycle, ShutDownDuringTheLoadLeavesNoThread)
{
    WriteStock();
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(CGallery::Initialize(true), S_OK);
        // Rounds 0, 2 and 4 stop at once; rounds 1 and 3 wait 1 and 3 milliseconds, so the stop
        // meets the load at different points.
        if (round % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(round));
        CGallery::Uninitialize();
        EXPECT_EQ(CGallery::InitializeThread, nullptr);
        EXPECT_EQ(threadCountSettledAt(m_baseThreads), m_baseThreads);
        EXPECT_EQ(CGallery::GetStockManifest(), nullptr);
    }
}

// Registers one team manifest that exists, one personal manifest that does not, and a repository
// folder, all before the start, which is when they are read. A missing manifest must not make the
// load fail.
TEST_F(GalleryLifecycle, TeamContentAndRepositoriesJoinTheTree)
{
    WriteStock();
    CGalleryExtensionInfo team;
    team.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
    team.m_name = L"{TEAM}";
    // Points at the stock file, so the same XML is opened both as stock and as team content.
    team.m_manifestPath = CAtlString(StockXml().c_str());
    team.m_enabled = true;
    ASSERT_EQ(team.SetPreferences(), S_OK);
    CGalleryExtensionInfo gone;
    gone.m_type = CGalleryExtensionInfo::PersonalTeamContentExtensionType;
    gone.m_name = L"{GONE}";
    // Nothing creates this folder, which is what leads to the placeholder checked below.
    gone.m_manifestPath = CAtlString((bytes(m_home) + "/gone/imsmanifest.xml").c_str());
    gone.m_enabled = true;
    ASSERT_EQ(gone.SetPreferences(), S_OK);
    COrvanDirectoryPath repository = m_home;
    repository.AddDirectoryToPath(CAtlString(L"repository"));
    CDirectoryManipulator::CreateDirectory(repository);
    ASSERT_EQ(CGalleryRepository::RegisterRepository(repository), S_OK);

    ASSERT_EQ(CGallery::Initialize(true), S_OK);
    ASSERT_EQ(WaitForLoad(), S_OK);
    EXPECT_EQ(m_seen.initialized.load(), 1);
    ASSERT_NE(CGallery::GetTeamContentManifests(), nullptr);
    // The missing manifest counts too: one entry for the stock file and one for the placeholder.
    ASSERT_EQ(CGallery::GetTeamContentManifests()->GetCount(), 2u);
    CAtlArray<CGalleryManifest*> manifests;
    CGallery::GetTopLevelManifests(manifests);
    // The two team manifests stand at the end, at indexes 2 and 3, after two other top-level
    // manifests.
    ASSERT_EQ(manifests.GetCount(), 4u);
    EXPECT_STREQ(manifests[2]->GetIdentifier(), L"http://orvan.example/stock");
    // The missing personal manifest stands in as a disconnected placeholder.
    EXPECT_EQ(manifests[3]->GetType(), eGalleryObjectTypeDisconnectedManifest);
    ASSERT_NE(CGallery::GetRepositories(), nullptr);
    EXPECT_EQ(CGallery::GetRepositories()->GetCount(), 1u);
    CGallery::Uninitialize();
    // The shut-down sends no further announcement of this type.
    EXPECT_EQ(m_seen.initialized.load(), 1);
}

} // namespace

/*
 * Checks which objects the browse walk lists for a given node, in what order, and how a walk
 * reports its end. Some tests go through CGallery::Browse, which either fills the caller's array
 * or leaves a running thread behind for GetBrowseThread; the others drive a CGalleryBrowseThread
 * themselves through Start, Join, Cancel and the getters. Titles are compared as whole lists, so
 * order and duplicates count. A Recorder counts the list-ready notifications, which separate a
 * walk that completed from one refused or cancelled.
 */
#include "BrowseGalleryFixture.h"
#include "BuiltLocale.h"
#include "CGalleryBrowseThread.h"
#include "IGalleryOnlineEntry.h"

#include <thread>

namespace {

using namespace browsetest;

using Titles = std::vector<std::wstring>;

// An online entry that is a node of the tree.
class Entry : public IGalleryOnlineEntry {
public:
    // The node is created and deleted with the entry, so a pointer from GetGalleryObject is good
    // only while the entry lives.
    explicit Entry(eGalleryObjectType type) { CGalleryObject::CreateInstance(type, nullptr, &m_node); }
    ~Entry() override { CGalleryObject::DeleteInstance(&m_node); }
    CGalleryObject* GetGalleryObject() override { return m_node; }
    CAtlString GetName() const override { return CAtlString(); }
    void SetName(const CAtlString&) override { }
    CAtlString GetUrl() override { return CAtlString(); }
    void Cancel() override { }
    void Join() override { }

private:
    CGalleryObject* m_node = nullptr;
};

class BrowseThread : public BrowseGallery { };

TEST_F(BrowseThread, AFolderListsItsMatchesInEveryCollectionWithAndWithoutChunking)
{
    struct Case {
        bool chunking;
        Titles expected;
    };
    const Case cases[] = {
        // The whole list sorted once; the Lion both collections hold is
        // listed once; hidden and too-new items never.
        { false,
            { L"Aardvark", L"Bobcat", L"Cat", L"Dog and cat", L"Elephant", L"Giraffe", L"Lion", L"Zebra" } },
        // Per folder: its items sorted, then its sub-folders' items, in
        // collection order of My Content, the stock, the team.
        { true,
            { L"Dog and cat", L"Lion", L"Zebra", L"Aardvark", L"Lion", L"Bobcat", L"Cat", L"Elephant",
                L"Giraffe" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunking ? "chunking" : "whole list");
        CGallery::BrowseChunking = c.chunking;
        // Either folder must give the same list: the start only tells which folder to match, and
        // the expected order does not depend on it.
        for (CGalleryActivity* start : { stockAnimals, teamAnimals }) {
            CAtlArray<CGalleryObject*> list;
            ASSERT_EQ(CGallery::Browse(start->GetGalleryObject(), &list), S_OK);
            EXPECT_EQ(titles(list), c.expected);
        }
    }
}

TEST_F(BrowseThread, SortsByTheLocalesCollation)
{
    BuiltLocale german(LC_COLLATE, "de_DE");
    if (!german.available())
        GTEST_SKIP() << "no German locale";
    item(stockAnimals, L"apples", L"\u00C4pfel");
    CAtlArray<CGalleryObject*> list;
    ASSERT_EQ(CGallery::Browse(stockAnimals->GetGalleryObject(), &list), S_OK);
    // With its base letter, not after Z as by code point.
    EXPECT_EQ(titles(list),
        Titles({ L"Aardvark", L"\u00C4pfel", L"Bobcat", L"Cat", L"Dog and cat", L"Elephant", L"Giraffe",
            L"Lion", L"Zebra" }));
}

TEST_F(BrowseThread, AFolderOutsideTheTopLevelCollectionsListsOnlyItself)
{
    CGalleryManifest* loose = newManifest(L"loose", L"loose-manifest");
    CGalleryActivity* animals = folder(organization(loose, L"org-gallery"), nullptr, L"animals", L"Animals");
    item(animals, L"okapi", L"Okapi");
    CGalleryBrowseThread thread(animals->GetGalleryObject(), false);
    // Start(true) returns with the walk done, so the results are read at once; after Start(false)
    // a Join has to come first.
    ASSERT_EQ(thread.Start(true), S_OK);
    EXPECT_EQ(thread.GetExitCode(), S_OK);
    EXPECT_EQ(titles(thread.GetList()), Titles({ L"Okapi" }));
    EXPECT_EQ(std::wstring(thread.GetTitle()), L"Animals");
    loose->Dispose();
    CGalleryManifest::DeleteInstance(&loose);
}

TEST_F(BrowseThread, RefusesTheSearchAndOnlineNodes)
{
    Entry resources(eGalleryObjectTypeOnlineResources);
    Entry marketplace(eGalleryObjectTypeOnlineMarketplace);
    g_pgoOnlineResources = &resources;
    g_pgoOnlineMarketplace = &marketplace;
    // The cast gives the braced list a single element type; a bare nullptr among the pointers
    // would not compile.
    for (CGalleryObject* refused : { g_pgsrSearchResults->GetGalleryObject(), resources.GetGalleryObject(),
             marketplace.GetGalleryObject(), static_cast<CGalleryObject*>(nullptr) }) {
        CGalleryBrowseThread thread(refused, true);
        Recorder recorder;
        thread.Start(true);
        EXPECT_EQ(thread.GetExitCode(), E_INVALIDARG);
        EXPECT_EQ(thread.GetList().GetCount(), 0u);
        // IsFinished tells a refusal from an empty result: a refused walk stays unfinished with
        // E_INVALIDARG, while an item, which has nothing to list, finishes with S_OK.
        EXPECT_FALSE(thread.IsFinished());
        EXPECT_EQ(recorder.count(eGalleryNotificationBrowseListReady), 0);
    }
    // Both entries die with this test, so the globals must not keep pointing at them. The checks
    // above are EXPECTs, which let control come this far after a failure.
    g_pgoOnlineResources = nullptr;
    g_pgoOnlineMarketplace = nullptr;
}

TEST_F(BrowseThread, AnItemListsNothingAndFinishes)
{
    CGalleryBrowseThread thread(stockAnimals->GetFiles()->GetAt(0)->GetGalleryObject(), false);
    thread.Start(true);
    EXPECT_EQ(thread.GetExitCode(), S_OK);
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_EQ(thread.GetList().GetCount(), 0u);
    EXPECT_EQ(std::wstring(thread.GetTitle()), L"Aardvark");
}

TEST_F(BrowseThread, AManifestIsTitledByItsFolderAndAnOrganizationListsItsFolders)
{
    CGalleryBrowseThread byManifest(team->GetGalleryObject(), false);
    byManifest.Start(true);
    EXPECT_EQ(std::wstring(byManifest.GetTitle()), L"team-pack");
    EXPECT_EQ(titles(byManifest.GetList()), Titles({ L"Elephant", L"Giraffe" }));

    // An empty title would come first in a plain string comparison, so its place at the end takes
    // a rule of its own.
    CGalleryBrowseThread byOrganization(stockAnimals->GetOrganization()->GetGalleryObject(), false);
    byOrganization.Start(true);
    // The stock's own folders only, the untitled item last.
    EXPECT_EQ(titles(byOrganization.GetList()),
        Titles({ L"Aa photgraph", L"Aardvark", L"Bobcat", L"Cat", L"Lion", L"Zoo photograph", L"" }));

    byOrganization.Reset();
    EXPECT_EQ(byOrganization.GetObject(), nullptr);
    EXPECT_FALSE(byOrganization.IsFinished());
    EXPECT_EQ(byOrganization.GetList().GetCount(), 0u);
    EXPECT_EQ(std::wstring(byOrganization.GetTitle()), L"");
}

TEST_F(BrowseThread, TheAsynchronousBrowseNotifiesOnce)
{
    Recorder recorder;
    ASSERT_EQ(CGallery::Browse(stockAnimals->GetGalleryObject()), S_OK);
    // Use this pointer only before the next Browse: that call leaves GetBrowseThread returning
    // null.
    auto* running = dynamic_cast<CGalleryBrowseThread*>(CGallery::GetBrowseThread());
    ASSERT_NE(running, nullptr);
    running->Join();
    EXPECT_EQ(running->GetExitCode(), S_OK);
    EXPECT_TRUE(running->IsFinished());
    // Eight is the unchunked count; chunking would list the Lion twice and give nine.
    EXPECT_EQ(running->GetList().GetCount(), 8u);
    EXPECT_EQ(recorder.count(eGalleryNotificationBrowseListReady), 1);

    // A listing into the caller's array replaces the asynchronous browse.
    CAtlArray<CGalleryObject*> list;
    EXPECT_EQ(CGallery::Browse(cats->GetGalleryObject(), &list), S_OK);
    EXPECT_EQ(titles(list), Titles({ L"Bobcat", L"Cat" }));
    EXPECT_EQ(CGallery::GetBrowseThread(), nullptr);
    EXPECT_EQ(recorder.count(eGalleryNotificationBrowseListReady), 1);
}

TEST_F(BrowseThread, ACancelFromAnotherThreadEndsTheWalkWithoutNotification)
{
    // Many items, so the walk is still going when the cancel comes.
    for (int i = 0; i < 20000; ++i)
        item(cats, (L"bulk" + std::to_wstring(i)).c_str(), (L"Bulk " + std::to_wstring(i)).c_str());
    Recorder recorder;
    CGalleryBrowseThread thread(stockAnimals->GetGalleryObject(), true);

    // Held by this thread, the lock keeps the walk from starting until the
    // cancel has been given.
    CGallery::Lock();
    ASSERT_EQ(thread.Start(false), S_OK);
    // Joining the canceller before the unlock puts the cancel ahead of the walk, however the
    // threads are scheduled.
    std::thread canceller([&thread] { thread.Cancel(); });
    canceller.join();
    // The unlock has to come before Join: the walk waits for this lock, and joining while holding
    // it would never return.
    CGallery::Unlock();
    thread.Join();
    EXPECT_EQ(thread.GetExitCode(), E_ABORT);
    EXPECT_TRUE(thread.IsFinished());
    // A full walk would give the 20000 bulk items plus the fixture's 8.
    EXPECT_LT(thread.GetList().GetCount(), 20008u);
    EXPECT_EQ(recorder.count(eGalleryNotificationBrowseListReady), 0);

    // And while it runs: whatever point it reached, it ends cancelled or
    // complete, never notifying after a cancel.
    CGalleryBrowseThread racing(stockAnimals->GetGalleryObject(), true);
    ASSERT_EQ(racing.Start(false), S_OK);
    // A short walk can end before IsRunning is ever seen true, so the loop also stops on
    // IsFinished; without that it could spin for good.
    while (!racing.IsRunning() && !racing.IsFinished())
        std::this_thread::yield();
    racing.Cancel();
    racing.Join();
    EXPECT_TRUE(racing.GetExitCode() == E_ABORT || racing.GetExitCode() == S_OK);
    // The recorder still stands at 0 from the first walk, so a count of 1 can come from this one
    // alone.
    EXPECT_EQ(recorder.count(eGalleryNotificationBrowseListReady), racing.GetExitCode() == S_OK ? 1 : 0);
}

} // namespace

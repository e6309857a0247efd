/*
 * Tests the background job that keeps a loaded gallery in step with its manifest files and
 * repository folders on disk. Each test writes real files, changes or deletes them, and runs a
 * check either directly through CheckPhase and the helper, or through the job's own thread.
 * Results are read from the gallery's global pointers and collections, from a recording observer
 * and from a counting search object. Time is faked by process-wide variables handed to
 * CGalleryThreadBase, so intervals pass by adding to a number. The fixture installs these before
 * each test and takes them out again, and it never resets the clock, so tests measure from its
 * current value.
 */
#include "CGalleryExtensionInfo.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryMultiproc.h"
#include "CGalleryMultiprocHelper.h"
#include "CGalleryRepository.h"
#include "CGalleryRepositoryCollection.h"
#include "GalleryState.h"
#include "GalleryTestTree.h"
#include "IGalleryObserver.h"
#include "IGallerySearchResults.h"
#include "Preferences.h"
#include "ScopedRepositories.h"
#include "ScopedTeamContent.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <utime.h>
#include <vector>

using namespace testtree;

namespace {

// The jobs' clock and pause, set per test.
std::atomic<int64_t> g_now { 1000000 };
std::atomic<int> g_sleeps { 0 };
// The count of sleeps starts at 0 and is raised before it is compared, so -1 never matches and no
// cancel happens.
std::atomic<int> g_cancelAfterSleeps { -1 };
// Points at a job on a test's stack, so it has to be cleared before that job goes out of scope.
std::atomic<CGalleryMultiproc*> g_job { nullptr };

int64_t fakeClock()
{
    return g_now.load();
}

// Stands in for the job's pause and returns at once. It cancels from inside the wait, on the
// waiting thread, so a test can end the loop after an exact number of steps.
void fakeSleep(double seconds)
{
    EXPECT_EQ(seconds, 0.5);
    const int done = ++g_sleeps;
    if (done == g_cancelAfterSleeps.load() && g_job.load())
        g_job.load()->Cancel();
}

// Writes a manifest of one organization holding one folder.
void saveManifest(const std::string& path, const wchar_t* identifier = L"m",
    const wchar_t* organization = L"o", const wchar_t* folder = L"f")
{
    // The tests name files in folders that do not exist yet, so the parents are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Tree tree(identifier);
    Tree::Folder(tree.Organization(organization, L"O"), nullptr, folder, L"F");
    // A failed ASSERT here returns from this helper only; the calling test is marked failed but
    // goes on.
    ASSERT_EQ(tree->SaveAs(CGallery::ConvertUTF8(path.c_str()), false), S_OK);
}

// Makes the file newer than any manifest read from it.
void touchLater(const std::string& path, int seconds = 10)
{
    utimbuf times {};
    times.actime = times.modtime = std::time(nullptr) + seconds;
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

std::string xmlIn(const COrvanDirectoryPath& folder, const std::string& sub)
{
    return bytes(folder) + "/" + sub + "/imsmanifest.xml";
}

// The caller owns the result until it is put into a list or a gallery pointer, and otherwise
// passes it to release().
CGalleryManifest* openManifest(const std::string& path)
{
    CGalleryManifest* manifest = nullptr;
    EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
    EXPECT_EQ(manifest->Open(CGallery::ConvertUTF8(path.c_str()), nullptr, false), S_OK);
    return manifest;
}

// Accepts null. Only the local copy of the pointer goes to DeleteInstance, so the caller's own
// pointer still holds the old address and must be cleared by the caller.
void release(CGalleryManifest* manifest)
{
    if (manifest) {
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
    }
}

// The search object: records how often its text was cleared.
class StandInSearch : public IGallerySearchResults {
public:
    // The type is what lets a check tell this object from a manifest or repository; notifications
    // about the search carry its address.
    StandInSearch() { m_object.SetType(eGalleryObjectTypeSearchResults); }
    CGalleryObject* GetGalleryObject() override { return &m_object; }
    const wchar_t* GetSearchText() override { return L""; }
    HRESULT SetSearchText(const CAtlString& text, bool) override
    {
        if (text.IsEmpty())
            ++cleared;
        return S_OK;
    }
    CAtlArray<CGalleryObject*>& GetList() override { return m_list; }
    void Cancel() override { }
    void Join() override { }

    // Atomic because the job's thread can clear the text while the test's thread reads the count.
    std::atomic<int> cleared { 0 };

private:
    CGalleryObject m_object;
    CAtlArray<CGalleryObject*> m_list;
};

// One notification as it arrived: the first object of its list, or null for an empty list, and the
// thread that delivered it.
struct Heard {
    eGalleryNotificationType type;
    CGalleryObject* object;
    std::thread::id thread;
    bool lockFree;
};

// Records each notification with its thread and whether another thread
// could take the gallery lock meanwhile.
class Recorder : public IGalleryObserver {
public:
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects) override
    {
        // Detached, so that a lock wrongly held fails the test instead of
        // hanging it.
        auto taken = std::make_shared<std::promise<void>>();
        // The shared pointer keeps the promise alive if the wait below times out and this call
        // returns before the detached thread gets the lock.
        std::future<void> done = taken->get_future();
        // The lock is tried from a second thread because an attempt on the notifying thread would
        // not show whether others can get in.
        std::thread([taken] {
            CGallery::Lock();
            CGallery::Unlock();
            taken->set_value();
        }).detach();
        const bool lockFree = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        {
            // Held only while the entry is stored. The action below runs after it is released, so
            // it may call Take() or cause another notification without blocking on this mutex.
            std::lock_guard<std::mutex> lock(mutex);
            heard.push_back(
                { type, objects.IsEmpty() ? nullptr : objects[0], std::this_thread::get_id(), lockFree });
        }
        if (action)
            action(type);
    }
    // Empties the record as it reads it, so each call returns just what was heard since the one
    // before. Tests also call it to drop notifications they do not care about.
    std::vector<Heard> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Heard> out;
        out.swap(heard);
        return out;
    }
    // Optional hook run on the notifying thread. It is not guarded by the mutex, so it is set and
    // cleared while no check is running.
    std::function<void(eGalleryNotificationType)> action;

private:
    std::mutex mutex;
    std::vector<Heard> heard;
};

// The checks are called with the gallery lock held once, as the job does.
class Locked {
public:
    Locked() { CGallery::Lock(); }
    ~Locked() { CGallery::Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// The result tells what happened: the same pointer means up to date or unreadable, another pointer
// means reloaded, and null means that the file is gone or that null was passed in.
CGalleryManifest* checkLocked(CGalleryManifest* manifest, CGalleryManifestCollection* list)
{
    Locked locked;
    return CGalleryMultiprocHelper::Check(manifest, list);
}

// The form without a list returns whether something changed, and the argument's static type picks
// the overload of Check.
template <typename T> bool checkLocked(T* object)
{
    Locked locked;
    return CGalleryMultiprocHelper::Check(object);
}

class GalleryMultiprocTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = freshFolder(L"multiproc");
        // The gallery only borrows this pointer to a fixture member, so TearDown clears it before
        // the fixture is destroyed.
        g_pgsrSearchResults = &search;
        CGallery::RegisterObserver(&recorder);
        CGalleryThreadBase::SetTiming(&fakeClock, &fakeSleep);
        g_sleeps = 0;
        g_cancelAfterSleeps = -1;
        // Team-content records are kept in the preferences and outlive a test. Without this, phase
        // 1 would also load records written by an earlier test.
        RecursivePreferenceDelete(0, CGallery::PreferencesPath + L"\\TeamContent", CGallery::PreferenceFile);
        RecursivePreferenceDelete(
            1, CGallery::PreferencesPath + L"\\PersonalTeamContent", CGallery::PreferenceFile);
    }
    void TearDown() override
    {
        // Null for both brings back the real clock and pause.
        CGalleryThreadBase::SetTiming(nullptr, nullptr);
        CGallery::UnregisterObserver(&recorder);
        g_pgsrSearchResults = nullptr;
        release(g_pgmPersonalManifest);
        g_pgmPersonalManifest = nullptr;
        // These two point into the personal manifest released just above, so they are cleared but
        // not released themselves.
        g_pgoMyContentOrganization = nullptr;
        g_pgaMyContentActivity = nullptr;
        release(g_pgmStockManifest);
        g_pgmStockManifest = nullptr;
        g_job = nullptr;
    }

    // One check of the loop, as the job makes it: with the lock held once.
    bool Phase(CGalleryMultiproc& job, int phase, unsigned long& cycle)
    {
        CGallery::Lock();
        const bool changed = job.CheckPhase(phase, cycle);
        CGallery::Unlock();
        return changed;
    }
    bool Phase(CGalleryMultiproc& job, int phase)
    {
        // Starting at 0 makes phase 3 check the first repository, and the advanced value is thrown
        // away.
        unsigned long cycle = 0;
        return Phase(job, phase, cycle);
    }

    void RecordTeamContent(const std::string& path, int interval = 0)
    {
        CGalleryExtensionInfo record;
        record.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
        // A fresh name for each record lets several exist side by side in one test.
        record.m_name = CGallery::NewGuid();
        record.m_manifestPath = CGallery::ConvertUTF8(path.c_str());
        record.m_enabled = true;
        // With 0 the record sets no interval of its own and the usual 35 s apply.
        record.m_updateCheckInterval = interval;
        ASSERT_EQ(record.SetPreferences(), S_OK);
    }

    COrvanDirectoryPath root;
    StandInSearch search;
    Recorder recorder;
    ScopedRepositories repositories;
    ScopedTeamContent teamContent;
};

TEST_F(GalleryMultiprocTest, DueTest)
{
    const std::string path = xmlIn(root, "due");
    saveManifest(path);
    CGalleryManifest* manifest = openManifest(path);
    CAtlArray<CGalleryExtensionInfo> none;
    CAtlArray<CGalleryExtensionInfo> records;
    records.Add(CGalleryExtensionInfo());
    // The record is matched to the manifest by this path; its interval of 10 then replaces the 35
    // s.
    records[0].m_manifestPath = CGallery::ConvertUTF8(path.c_str());
    records[0].m_updateCheckInterval = 10;

    struct Step {
        int64_t at;
        bool withRecord;
        bool due;
    };
    // A first check is always due; then 35 s on a local disk, or the
    // record's own interval.
    const std::vector<Step> steps = {
        { 0, false, true },
        { 10, false, false },
        { 34, false, false },
        { 35, false, true },
        { 44, true, false },
        { 45, true, true },
        { 54, true, false },
        { 79, false, false },
        { 80, false, true },
    };
    // Only a positive answer moves the remembered time. Asking at 34 says no, and 35 is still due
    // because 35 - 0 = 35. With the record, 44 - 35 = 9 is too early and 45 - 35 = 10 is due; the
    // next one without it comes at 45 + 35 = 80.
    const int64_t start = g_now;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        g_now = start + step.at;
        EXPECT_EQ(CGalleryMultiproc::NeedToCheckRefreshTeamContentManifest(
                      manifest, step.withRecord ? records : none),
            step.due);
    }

    // Read-only: 60 s.
    manifest->GetOrganizations()->GetAt(0)->SetReadOnly(true);
    // Counted from the last due check at 80: 59 s are too few, 60 s are enough.
    g_now = start + 80 + 59;
    EXPECT_FALSE(CGalleryMultiproc::NeedToCheckRefreshTeamContentManifest(manifest, none));
    g_now = start + 80 + 60;
    EXPECT_TRUE(CGalleryMultiproc::NeedToCheckRefreshTeamContentManifest(manifest, none));

    EXPECT_FALSE(CGalleryMultiproc::NeedToCheckRefreshTeamContentManifest(nullptr, none));
    // No organizations: always due, nothing remembered.
    Tree empty(L"empty");
    empty->SetXmlPath(L"/nowhere/imsmanifest.xml");
    EXPECT_TRUE(CGalleryMultiproc::NeedToCheckRefreshTeamContentManifest(empty.get(), none));
    // Asked again at the same clock time. A remembered first check would make this one false.
    EXPECT_TRUE(CGalleryMultiproc::NeedToCheckRefreshTeamContentManifest(empty.get(), none));
    release(manifest);

    CGalleryMultiproc job;
    // The same progress value is passed before and after Cancel(), so only the cancel can turn the
    // answer into E_ABORT, which is how a manifest being opened learns that it should stop.
    EXPECT_EQ(job.NotifyOpenProgress(0.5f), S_OK);
    job.Cancel();
    EXPECT_EQ(job.NotifyOpenProgress(0.5f), E_ABORT);
}

TEST_F(GalleryMultiprocTest, ReloadOfOneManifest)
{
    const std::string a = xmlIn(root, "a"), b = xmlIn(root, "b");
    saveManifest(a, L"a");
    saveManifest(b, L"b");
    CGalleryManifestCollection* list = teamContent.get();
    list->Add(openManifest(a));
    CGalleryManifest* second = openManifest(b);
    list->Add(second);

    // Up to date: the same one, nobody told.
    EXPECT_EQ(checkLocked(second, list), second);
    EXPECT_EQ(checkLocked(static_cast<CGalleryManifest*>(nullptr), list), nullptr);
    EXPECT_TRUE(recorder.Take().empty());

    // Changed: a new one in the same place, told as reloaded.
    saveManifest(b, L"b2");
    touchLater(b);
    // From here on second is only compared as an address, since the list now holds fresh in its
    // place.
    CGalleryManifest* fresh = checkLocked(second, list);
    ASSERT_NE(fresh, second);
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->GetAt(1), fresh);
    EXPECT_EQ(std::wstring(fresh->GetIdentifier()), L"b2");
    auto heard = recorder.Take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, eGalleryNotificationManifestReloaded);
    EXPECT_EQ(heard[0].object, fresh->GetGalleryObject());

    // A change that does not read keeps the loaded one.
    write(b, "<manifest");
    // The loaded manifest carries the stamp of 10 s ahead, so 20 is needed for the broken file to
    // count as changed and be tried at all.
    touchLater(b, 20);
    EXPECT_EQ(checkLocked(fresh, list), fresh);
    EXPECT_EQ(list->GetAt(1), fresh);

    // Without a list the caller puts the new one in place.
    saveManifest(b, L"b3");
    touchLater(b, 30);
    CGalleryManifest* loose = checkLocked(fresh, nullptr);
    ASSERT_NE(loose, fresh);
    EXPECT_EQ(list->GetAt(1), fresh);
    // No list took it over, so it still belongs to the test.
    release(loose);

    // Gone: null, and the caller decides.
    std::filesystem::remove(b);
    EXPECT_EQ(checkLocked(fresh, list), nullptr);
    EXPECT_EQ(list->GetAt(1), fresh);
    // Nothing was taken from the recorder since the one successful reload in the list, so this
    // covers the unreadable file, the reload without a list and the deleted file together.
    EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(GalleryMultiprocTest, MyContentAndStockReloaded)
{
    const std::string mine = xmlIn(root, "mine"), stock = xmlIn(root, "stock");
    // The well-known identifiers are needed so that the organization and activity pointers can be
    // found again in the reloaded manifest.
    saveManifest(
        mine, L"mine", CGallery::MyContentOrganizationIdentifier, CGallery::MyContentActivityIdentifier);
    saveManifest(stock, L"stock");
    g_pgmPersonalManifest = openManifest(mine);
    g_pgmStockManifest = openManifest(stock);
    CGalleryMultiproc job;

    // Up to date: nothing.
    EXPECT_FALSE(Phase(job, 0));
    EXPECT_FALSE(Phase(job, 2));
    // The cast gives the template a pointer type to deduce; a bare nullptr has none.
    EXPECT_FALSE(checkLocked(static_cast<CGalleryManifest*>(nullptr)));

    CGalleryManifest* oldMine = g_pgmPersonalManifest;
    // The content stays the same; a newer file time alone is enough for a reload.
    touchLater(mine);
    EXPECT_TRUE(Phase(job, 0));
    ASSERT_NE(g_pgmPersonalManifest, oldMine);
    // Both pointers have to be moved to the new manifest along with it, or they would still refer
    // to objects of the one that was replaced.
    ASSERT_NE(g_pgoMyContentOrganization, nullptr);
    EXPECT_EQ(g_pgoMyContentOrganization->GetManifest(), g_pgmPersonalManifest);
    ASSERT_NE(g_pgaMyContentActivity, nullptr);
    EXPECT_EQ(std::wstring(g_pgaMyContentActivity->GetIdentifier()), CGallery::MyContentActivityIdentifier);
    EXPECT_EQ(search.cleared, 1);

    CGalleryManifest* oldStock = g_pgmStockManifest;
    saveManifest(stock, L"stock2");
    touchLater(stock);
    EXPECT_TRUE(Phase(job, 2));
    ASSERT_NE(g_pgmStockManifest, oldStock);
    EXPECT_EQ(std::wstring(g_pgmStockManifest->GetIdentifier()), L"stock2");
    EXPECT_EQ(search.cleared, 2);

    auto heard = recorder.Take();
    // One notification for each reload, both about the search object and not about the manifest.
    // Each must come while the gallery lock is free.
    ASSERT_EQ(heard.size(), 2u);
    for (const Heard& h : heard) {
        EXPECT_EQ(h.type, eGalleryNotificationObjectsRemoved);
        EXPECT_EQ(h.object, search.GetGalleryObject());
        EXPECT_TRUE(h.lockFree);
    }

    // A broken file keeps the loaded one; a vanished one too.
    write(stock, "<manifest identifier=\"cut");
    // Past the 10 s stamp of the loaded stock2, so the cut-off file really is tried and rejected.
    touchLater(stock, 20);
    EXPECT_FALSE(Phase(job, 2));
    std::filesystem::remove(mine);
    EXPECT_FALSE(Phase(job, 0));
    EXPECT_NE(g_pgmPersonalManifest, nullptr);
}

TEST_F(GalleryMultiprocTest, RepositoryFollowsItsFolder)
{
    const COrvanDirectoryPath top = freshFolder(L"multiproc-repository");
    saveManifest(xmlIn(top, "one"), L"one");
    std::filesystem::create_directories(bytes(top) + "/empty");
    CGalleryRepository* repository = nullptr;
    ASSERT_EQ(CGalleryRepository::CreateInstance(top, &repository), S_OK);
    repositories.get()->Add(repository);
    CGalleryMultiproc job;
    unsigned long cycle = 0;

    // The result is true whenever the repository holds a manifest, even with nothing changed, so
    // the counts and search resets are what show a change.
    struct Case {
        const char* name;
        std::function<void()> change;
        bool result;
        unsigned long manifests;
        unsigned long subRepositories;
        int searchResets;
    };
    // The cases build on each other and their order matters. The manifest and sub-repository
    // counts start at 1 and 1 from "one" and "empty"; "two" makes 2 and 1, "more" makes 2 and 2,
    // removing "one" gives 1 and 2, and removing "empty" gives 1 and 1.
    const std::vector<Case> cases = {
        { "unchanged: holds a manifest", [] {}, true, 1, 1, 0 },
        { "a new collection appears", [&] { saveManifest(xmlIn(top, "two"), L"two"); }, true, 2, 1, 1 },
        { "CVS is skipped", [&] { saveManifest(xmlIn(top, "CVS"), L"cvs"); }, true, 2, 1, 0 },
        { "a new folder becomes a sub-repository",
            [&] { std::filesystem::create_directories(bytes(top) + "/more/deeper"); }, true, 2, 2, 1 },
        { "a removed collection goes", [&] { std::filesystem::remove_all(bytes(top) + "/one"); }, true, 1, 2,
            1 },
        { "a removed sub-repository goes", [&] { std::filesystem::remove_all(bytes(top) + "/empty"); }, true,
            1, 1, 1 },
        { "a collection in a folder named in bytes that are not UTF-8; a link to a folder is not followed",
            [&] {
                const std::string raw = bytes(top) + "/raw\xff\xfe";
                std::filesystem::create_directories(raw);
                // Saved under a plain name and then copied, because saveManifest converts its path
                // from UTF-8 and the bytes ff fe never occur in UTF-8.
                saveManifest(xmlIn(root, "for-raw"), L"raw");
                std::filesystem::copy_file(xmlIn(root, "for-raw"), raw + "/imsmanifest.xml");
                const COrvanDirectoryPath outside = freshFolder(L"multiproc-outside");
                saveManifest(xmlIn(outside, "x"), L"x");
                // The linked folder has a collection below it, so following the link would add a
                // sub-repository and give 2 where 1 is expected.
                std::filesystem::create_directory_symlink(bytes(outside), bytes(top) + "/link");
            },
            true, 2, 1, 1 },
        { "nothing new: no search reset", [] {}, true, 2, 1, 0 },
        { "a collection that does not read is left out",
            [&] {
                // The folder must count neither as a manifest nor, for lack of a readable one, as
                // a sub-repository: the counts stay 2 and 1.
                std::filesystem::create_directories(bytes(top) + "/bad");
                write(xmlIn(top, "bad"), "<manifest");
            },
            true, 2, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        search.cleared = 0;
        // Back to 0 so that each case checks the top repository; left at 1 the next call would go
        // to a sub-repository.
        cycle = 0;
        EXPECT_EQ(Phase(job, 3, cycle), c.result);
        EXPECT_EQ(cycle, 1u);
        EXPECT_EQ(repository->GetManifests()->GetCount(), c.manifests);
        EXPECT_EQ(repository->GetRepositories()->GetCount(), c.subRepositories);
        EXPECT_EQ(search.cleared, c.searchResets);
        EXPECT_TRUE(repositories.get()->PerformSanityChecks(true));
    }
    recorder.Take();

    // The next cycle checks the sub-repository "more", then "deeper".
    cycle = 1;
    // Unlike the top folder, "more" holds no manifest, so finding nothing new gives false here.
    EXPECT_FALSE(Phase(job, 3, cycle));
    EXPECT_EQ(cycle, 2u);

    // The folder itself vanishes: the repository leaves the gallery.
    std::filesystem::remove_all(bytes(top));
    search.cleared = 0;
    cycle = 0;
    EXPECT_TRUE(Phase(job, 3, cycle));
    EXPECT_EQ(repositories.get()->GetCount(), 0u);
    EXPECT_EQ(search.cleared, 1);
    // Nothing left to check.
    EXPECT_FALSE(Phase(job, 3, cycle));
}

TEST_F(GalleryMultiprocTest, CollectionFolderGetsNoSubRepositories)
{
    const COrvanDirectoryPath top = freshFolder(L"multiproc-collection");
    saveManifest(bytes(top) + "/imsmanifest.xml", L"c");
    CGalleryRepository* repository = nullptr;
    ASSERT_EQ(CGalleryRepository::CreateInstance(top, &repository), S_OK);
    repositories.get()->Add(repository);
    // Made after the repository was created, so the check meets it as a new folder. It must not
    // become a sub-repository, because the folder above it is itself a collection.
    std::filesystem::create_directories(bytes(top) + "/images");
    EXPECT_TRUE(checkLocked(repository->GetGalleryObject()));
    EXPECT_EQ(repository->GetRepositories()->GetCount(), 0u);
    EXPECT_EQ(repository->GetManifests()->GetCount(), 1u);
    EXPECT_EQ(search.cleared, 0);
    // The search object is neither a manifest nor a repository, so there is nothing to check and
    // the answer is false.
    EXPECT_FALSE(checkLocked(search.GetGalleryObject()));
    EXPECT_FALSE(checkLocked(static_cast<CGalleryObject*>(nullptr)));
}

TEST_F(GalleryMultiprocTest, TeamContentDisconnectsAndReconnects)
{
    const std::string path = xmlIn(root, "team");
    saveManifest(path, L"team");
    RecordTeamContent(path);
    CGalleryMultiproc job;
    CGalleryManifestCollection* list = teamContent.get();

    // A new record is loaded and told as reloaded; not a change of a known one.
    EXPECT_FALSE(Phase(job, 1));
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetAt(0)->GetType(), eGalleryObjectTypeManifest);
    auto heard = recorder.Take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, eGalleryNotificationManifestReloaded);
    EXPECT_EQ(heard[0].object, list->GetAt(0)->GetGalleryObject());

    // The first check of a known one is due; nothing changed.
    EXPECT_FALSE(Phase(job, 1));
    EXPECT_TRUE(recorder.Take().empty());

    // Deleted: a placeholder, but only once the 35 s have passed.
    std::filesystem::remove(path);
    // Counted from the due check just above: at 34 s the deleted file goes unnoticed, and at 35 s
    // it is looked for and found gone.
    g_now += 34;
    EXPECT_FALSE(Phase(job, 1));
    EXPECT_EQ(list->GetAt(0)->GetType(), eGalleryObjectTypeManifest);
    g_now += 1;
    EXPECT_TRUE(Phase(job, 1));
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetAt(0)->GetType(), eGalleryObjectTypeDisconnectedManifest);
    heard = recorder.Take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object, list->GetAt(0)->GetGalleryObject());

    // Restored: reconnected at the next due check.
    saveManifest(path, L"team");
    // The check that disconnected it started a new interval, so 10 s are too few and 10 + 25 = 35
    // s are due.
    g_now += 10;
    EXPECT_FALSE(Phase(job, 1));
    EXPECT_EQ(list->GetAt(0)->GetType(), eGalleryObjectTypeDisconnectedManifest);
    g_now += 25;
    EXPECT_TRUE(Phase(job, 1));
    ASSERT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetAt(0)->GetType(), eGalleryObjectTypeManifest);
    EXPECT_EQ(std::wstring(list->GetAt(0)->GetIdentifier()), L"team");

    // The single-manifest check reports a changed team-content file.
    saveManifest(path, L"team2");
    touchLater(path);
    // The clock has not moved since the last due check: this check looks at the file without
    // asking whether the interval has passed.
    EXPECT_TRUE(checkLocked(list->GetAt(0)));
    EXPECT_EQ(std::wstring(list->GetAt(0)->GetIdentifier()), L"team2");
}

TEST_F(GalleryMultiprocTest, RecordIntervalAndHostRefresh)
{
    const std::string path = xmlIn(root, "quick");
    saveManifest(path, L"quick");
    RecordTeamContent(path, 10);
    CGalleryMultiproc job;
    CGalleryManifestCollection* list = teamContent.get();
    EXPECT_FALSE(Phase(job, 1));
    // The call before only loads the record; this one is the first check and starts the 10 s, so 9
    // is too early and 9 + 1 is due.
    EXPECT_FALSE(Phase(job, 1));
    std::filesystem::remove(path);
    g_now += 9;
    EXPECT_FALSE(Phase(job, 1));
    g_now += 1;
    EXPECT_TRUE(Phase(job, 1));
    EXPECT_EQ(list->GetAt(0)->GetType(), eGalleryObjectTypeDisconnectedManifest);
    recorder.Take();

    // The host's refresh reconnects at once, whatever the interval.
    saveManifest(path, L"quick");
    // Called without holding the gallery lock, unlike the checks. The clock stands still, so phase
    // 1 would not be due yet.
    CGalleryMultiprocHelper::RefreshTeamContentFolderFromGUI(list->GetAt(0));
    EXPECT_EQ(list->GetAt(0)->GetType(), eGalleryObjectTypeManifest);
    auto heard = recorder.Take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, eGalleryNotificationManifestReloaded);
    EXPECT_EQ(heard[0].object, list->GetAt(0)->GetGalleryObject());
}

// Another thread changes the gallery while the check has the lock released.
TEST_F(GalleryMultiprocTest, ObjectsTakenAwayWhileUnlockedAreLeftAlone)
{
    const COrvanDirectoryPath top = freshFolder(L"multiproc-away");
    std::filesystem::create_directories(bytes(top) + "/keep");
    CGalleryRepository* repository = nullptr;
    ASSERT_EQ(CGalleryRepository::CreateInstance(top, &repository), S_OK);
    repositories.get()->Add(repository);
    saveManifest(xmlIn(top, "a"), L"a");
    saveManifest(xmlIn(top, "b"), L"b");
    // Three changes now wait for one check: the new collections "a" and "b" and the vanished
    // "keep". The repository is taken away after the first is handled, so the other two must not
    // be touched.
    std::filesystem::remove_all(bytes(top) + "/keep");

    // At the first search reset the repository is unregistered and released
    // by someone else.
    recorder.action = [&](eGalleryNotificationType) {
        // The notification waits for this thread, which needs the gallery lock, so it can only
        // finish because the check has released the lock. The join makes sure the repository is
        // gone before the check goes on.
        std::thread([&] {
            CGallery::Lock();
            const long index = repositories.get()->IndexOf(repository);
            // The index is negative once the repository has left the list, so a further
            // notification would not delete it twice.
            if (index >= 0) {
                repositories.get()->RemoveAt(static_cast<unsigned long>(index));
                repository->Dispose();
                CGalleryRepository::DeleteInstance(&repository);
            }
            CGallery::Unlock();
        }).join();
    };
    CGalleryMultiproc job;
    EXPECT_TRUE(Phase(job, 3));
    // The hook refers to local variables of this test and would also run on the notifications of
    // the second half.
    recorder.action = nullptr;
    EXPECT_EQ(repositories.get()->GetCount(), 0u);
    // Only the first new collection was reported; nothing after the repository went.
    EXPECT_EQ(recorder.Take().size(), 1u);

    // A team-content manifest taken out while a new one opens is not
    // refreshed afterwards.
    const std::string known = xmlIn(root, "known"), fresh = xmlIn(root, "fresh");
    saveManifest(known, L"known");
    RecordTeamContent(known);
    EXPECT_FALSE(Phase(job, 1));
    saveManifest(fresh, L"fresh");
    RecordTeamContent(fresh);
    // Due, and gone on disk: it would be disconnected if it were still there.
    std::filesystem::remove(known);
    g_now += 35;
    recorder.Take();

    // Progress is reported while the new manifest "fresh" opens, which gives a point inside phase
    // 1 at which to remove "known" from another thread.
    class Meddler : public CGalleryMultiproc {
    public:
        HRESULT NotifyOpenProgress(float) override
        {
            std::thread([] {
                CGallery::Lock();
                CGalleryManifestCollection* list = CGallery::GetTeamContentManifests();
                for (unsigned long i = 0; i < list->GetCount(); ++i) {
                    CGalleryManifest* m = list->GetAt(i);
                    if (std::wstring(m->GetIdentifier()) == L"known") {
                        list->RemoveAt(i);
                        release(m);
                        // The list has shifted and m is released, so the loop must not go on with
                        // either.
                        break;
                    }
                }
                CGallery::Unlock();
            }).join();
            // Success lets the opening continue; a failure such as E_ABORT would ask it to stop.
            return S_OK;
        }
    } meddler;
    // False shows that "known" was left alone, since disconnecting a manifest makes phase 1 return
    // true.
    EXPECT_FALSE(Phase(meddler, 1));
    ASSERT_EQ(teamContent.get()->GetCount(), 1u);
    EXPECT_EQ(std::wstring(teamContent.get()->GetAt(0)->GetIdentifier()), L"fresh");
}

TEST_F(GalleryMultiprocTest, LoopWaitsAndCancels)
{
    // Sleeps are half-second steps: 15 s are 30 of them, so four quiet phases take 120. With a
    // change, the first wait is 9 s or 18 steps, and 18 + 90 = 108.
    struct Case {
        const char* name;
        bool changeMyContent;
        int expectedSleeps;
    };
    // Four quiet phases wait 15 s each; a change in the first one 9 s.
    const std::vector<Case> cases = {
        { "nothing changes", false, 4 * 30 },
        { "My Content changed", true, 18 + 3 * 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mine = xmlIn(root, "loop");
        saveManifest(
            mine, L"mine", CGallery::MyContentOrganizationIdentifier, CGallery::MyContentActivityIdentifier);
        // Does nothing in the first round, where the pointer is still null, and drops the manifest
        // of the round before in the second.
        release(g_pgmPersonalManifest);
        g_pgmPersonalManifest = openManifest(mine);
        if (c.changeMyContent)
            touchLater(mine);
        CGalleryMultiproc job;
        // Set before Start, because the sleep function reads it on the job's thread to find the
        // job to cancel.
        g_job = &job;
        g_sleeps = 0;
        g_cancelAfterSleeps = c.expectedSleeps;
        ASSERT_EQ(job.Start(false), S_OK);
        job.Join();
        EXPECT_EQ(job.GetExitCode(), E_ABORT);
        // The cancel came during the last expected step, so equality also shows that no further
        // step was waited afterwards.
        EXPECT_EQ(g_sleeps, c.expectedSleeps);
        g_job = nullptr;
        const auto heard = recorder.Take();
        ASSERT_EQ(heard.size(), c.changeMyContent ? 1u : 0u);
        for (const Heard& h : heard) {
            // Start(false) runs the loop on its own thread, so notifications must come from there
            // and not from the test's thread.
            EXPECT_NE(h.thread, std::this_thread::get_id());
            EXPECT_TRUE(h.lockFree);
        }
    }

    // Cancelled before the first check: nothing checked, nothing waited.
    CGalleryMultiproc early;
    early.Cancel();
    g_sleeps = 0;
    // Start(true) runs the job to its end before it returns, so the exit code can be read without
    // Join. The earlier Cancel must not be undone by starting.
    early.Start(true);
    EXPECT_EQ(early.GetExitCode(), E_ABORT);
    EXPECT_EQ(g_sleeps, 0);
}

TEST_F(GalleryMultiprocTest, CancelEndsARealWaitWithinHalfASecond)
{
    CGalleryThreadBase::SetTiming(nullptr, nullptr);
    CGalleryMultiproc job;
    ASSERT_EQ(job.Start(false), S_OK);
    // Gives the job time to get through its first check and into the wait that is to be cut short.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(job.IsRunning());
    const auto cancelled = std::chrono::steady_clock::now();
    job.Cancel();
    job.Join();
    // A wait of 15 s is cut at the next half-second step.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::milliseconds(1500));
    EXPECT_EQ(job.GetExitCode(), E_ABORT);
}

} // namespace

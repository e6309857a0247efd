/*
 * Brings the gallery's shared state up and takes it down again under a use count. The first
 * Initialize sets up the basics and starts an initialize thread, whose ThreadProc holds the
 * gallery lock while it opens the manifests, makes My Content if there is none, and checks the
 * result. What it opens is held in global pointers, so a load that stops halfway leaves the
 * clean-up to the shut-down. Cancelling is cooperative: the load asks cancelled() between its
 * steps. The last Uninitialize joins the load before it releases the objects that the load fills
 * in.
 */
#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryFileStamp.h"
#include "CGalleryHooks.h"
#include "CGalleryInitializeThread.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryMetadata.h"
#include "CGalleryMultiproc.h"
#include "CGalleryOldScrivletContent.h"
#include "CGalleryRepository.h"
#include "CGalleryRepositoryCollection.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "GalleryMyContent.h"
#include "GalleryStartup.h"
#include "GalleryState.h"
#include "IGalleryDisplayResources.h"
#include "IGalleryOnlineEntry.h"
#include "IGallerySearchHistory.h"
#include "IGallerySearchResults.h"
#include "IGalleryThemeFolder.h"
#include "IGalleryWebSiteCollection.h"
#include "Preferences.h"

#include <QObject>

#include <atomic>
#include <vector>

namespace {

// Created by the first Initialize through the installation library's hook,
// deleted by the last Uninitialize.
QObject* g_pDownloaderSignalProxy = nullptr;

// Atomic because SetSanityChecksFail can set it while the load reads it on its own thread.
std::atomic<bool> g_bSanityChecksFail { false };

// What a failed sanity check took out of the facade: other threads may
// still hold it, so it lives until the shut-down.
std::vector<CGalleryManifest*> g_droppedManifests;
std::vector<CGalleryManifestCollection*> g_droppedCollections;
std::vector<CGalleryRepositoryCollection*> g_droppedRepositories;

// False when there is no initialize thread object.
bool cancelled()
{
    return CGallery::InitializeThread && CGallery::InitializeThread->IsCancelled();
}

// The argument itself must not be null, though the pointer it holds may be: then there is nothing
// to do. The two helpers after this one keep the same order, Dispose and then DeleteInstance.
void releaseManifest(CGalleryManifest** manifest)
{
    if (!*manifest)
        return;
    (*manifest)->Dispose();
    CGalleryManifest::DeleteInstance(manifest);
}

void releaseCollection(CGalleryManifestCollection** collection)
{
    if (!*collection)
        return;
    (*collection)->Dispose();
    CGalleryManifestCollection::DeleteInstance(collection);
}

void releaseRepositories(CGalleryRepositoryCollection** repositories)
{
    if (!*repositories)
        return;
    (*repositories)->Dispose();
    CGalleryRepositoryCollection::DeleteInstance(repositories);
}

// Opens one manifest of the load. *result receives the open's result (or
// E_FAIL when nothing could be tried), so that the caller can tell a
// missing file (S_FALSE) from a damaged one.
CGalleryManifest* openManifest(const wchar_t* path, bool disconnectedAllowed, HRESULT* result = nullptr)
{
    HRESULT hr = E_FAIL;
    CGalleryManifest* manifest = nullptr;
    if (!cancelled() && SUCCEEDED(CGalleryManifest::CreateInstance(&manifest))) {
        IGalleryManifestOpenObserver* observer = CGallery::InitializeThread;
        hr = manifest->Open(path, observer, !CGallery::SafeMode);
        // S_FALSE is a success code, so it has to be tested before FAILED, or a missing file would
        // be handed back as an open manifest.
        if (hr == S_FALSE) {
            // hr keeps S_FALSE even when the disconnected open works, so *result then still says
            // the file is missing although a manifest is returned.
            if (disconnectedAllowed && SUCCEEDED(manifest->OpenDisconnected(path, nullptr, false))
                && !cancelled()) {
                if (result)
                    *result = hr;
                return manifest;
            }
            releaseManifest(&manifest);
        } else if (FAILED(hr) || cancelled()) {
            // A cancel during a successful Open drops the manifest too. *result still holds that
            // success, so the caller has to test cancelled() itself before acting on it.
            releaseManifest(&manifest);
        }
    }
    if (result)
        *result = hr;
    // Null after a release, which relies on DeleteInstance clearing the pointer it is given.
    return manifest;
}

// A record that cannot be opened or added is skipped; only a cancel makes this fail. Once Add
// succeeds the manifest belongs to the collection, so it is released here just when Add fails.
HRESULT openTeamContent(const CAtlString& type, bool disconnectedAllowed)
{
    CAtlArray<CGalleryExtensionInfo> records;
    CGalleryExtensionInfo::GetExtensions(type, records);
    for (size_t i = 0; i < records.GetCount(); ++i) {
        if (cancelled())
            return E_FAIL;
        CGalleryManifest* manifest = openManifest(records[i].m_manifestPath, disconnectedAllowed);
        if (manifest && FAILED(g_pgmcCollections->Add(manifest)))
            releaseManifest(&manifest);
    }
    return S_OK;
}

// Follows the rule of openTeamContent: one bad folder does not stop the others. A repository that
// Add refuses is still owned here and has to be disposed and deleted.
HRESULT openRepositories()
{
    CAtlArray<COrvanDirectoryPath> folders;
    CGalleryRepository::GetRegisteredRepositories(folders);
    for (size_t i = 0; i < folders.GetCount(); ++i) {
        if (cancelled())
            return E_FAIL;
        CGalleryRepository* repository = nullptr;
        if (FAILED(CGalleryRepository::CreateInstance(folders[i], &repository)))
            continue;
        if (FAILED(g_pgrcRepositories->Add(repository))) {
            repository->Dispose();
            CGalleryRepository::DeleteInstance(&repository);
        }
    }
    return S_OK;
}

// An empty My Content for the XML path. A stand-in for a file that exists
// but could not be read is stamped at 1970, so that it counts as changed on
// disk: edits are refused and nothing ever saves over that file.
HRESULT makeMyContent(const CAtlString& path, bool standIn)
{
    CGalleryManifest* manifest = nullptr;
    HRESULT hr = CGalleryManifest::CreateInstance(&manifest);
    if (FAILED(hr))
        return hr;
    hr = manifest->SetXmlPath(path);
    if (SUCCEEDED(hr)) {
        manifest->SetTemporary(false);
        hr = manifest->GetMetadata()->SetIdentifier(CGallery::MyContentManifestIdentifier);
    }
    // The manifest becomes the global only when both path and identifier are set; until then a
    // failure releases it here.
    if (FAILED(hr)) {
        releaseManifest(&manifest);
        return hr;
    }
    if (standIn && manifest->GetFileStamp())
        manifest->GetFileStamp()->SetSeconds(0);
    g_pgmPersonalManifest = manifest;
    return S_OK;
}

// Tests the four loaded objects one by one. Each that fails is moved to its dropped list and its
// global set to null, and a single failure makes the result E_FAIL whatever the later checks say.
// A forced failure hits only My Content, without running its check, but also gives E_FAIL and
// clears the caches.
void runSanityChecks(HRESULT& result)
{
    result = S_OK;
    const bool forced = g_bSanityChecksFail.load();
    if (forced || (g_pgmPersonalManifest && !g_pgmPersonalManifest->PerformSanityChecks(true))) {
        if (g_pgmPersonalManifest)
            g_droppedManifests.push_back(g_pgmPersonalManifest);
        g_pgmPersonalManifest = nullptr;
        // FindOrCreate finds or makes these two for the personal manifest, so they leave the
        // globals together with it.
        g_pgaMyContentActivity = nullptr;
        g_pgoMyContentOrganization = nullptr;
        result = E_FAIL;
    }
    if (g_pgmStockManifest && !g_pgmStockManifest->PerformSanityChecks(true)) {
        g_droppedManifests.push_back(g_pgmStockManifest);
        g_pgmStockManifest = nullptr;
        result = E_FAIL;
    }
    if (g_pgmcCollections && !g_pgmcCollections->PerformSanityChecks(true)) {
        g_droppedCollections.push_back(g_pgmcCollections);
        g_pgmcCollections = nullptr;
        result = E_FAIL;
    }
    if (g_pgrcRepositories && !g_pgrcRepositories->PerformSanityChecks(true)) {
        g_droppedRepositories.push_back(g_pgrcRepositories);
        g_pgrcRepositories = nullptr;
        result = E_FAIL;
    }
    // Only the caches go, so that the next start reads the XML files: the
    // folder also holds the default My Content and the favicons.
    if (result == E_FAIL)
        CDirectoryManipulator::RemoveFilesFromDirectory(CGallery::GetCacheFolderPath(), L"*.cache");
}

// Runs under the gallery lock taken by ThreadProc. With full false it opens none of the manifests
// and ends with an empty My Content that is not saved here. An early return leaves the globals
// filled so far for Uninitialize to release.
HRESULT InitializeThreadProc(bool full)
{
    CGallery::AllocateString(CGallery::GetBoardLanguage(), &g_pwszCurrentLanguage);

    CGallery::EnableContentCreatorTools
        = GetPreferenceInt(0, CGallery::PreferencesPath, L"EnableContentCreatorTools", 0, nullptr,
              CGallery::PreferenceFile)
        != 0;
    CGallery::BrowseChunking = GetPreferenceInt(0, CGallery::PreferencesPath, L"BrowseChunking", 0, nullptr,
                                   CGallery::PreferenceFile)
        != 0;

    // The hooks are optional; a missing one leaves its global as it was.
    const CGalleryHooks::Browse browse = CGalleryHooks::GetBrowse();
    const CGalleryHooks::Online online = CGalleryHooks::GetOnline();
    if (browse.searchHistory)
        g_pgshSearchHistory = browse.searchHistory();

    // Both collections must exist before the opening below, as openTeamContent and
    // openRepositories add to them without a null test.
    HRESULT hr = CGalleryManifestCollection::CreateInstance(&g_pgmcCollections);
    if (SUCCEEDED(hr))
        hr = CGalleryRepositoryCollection::CreateInstance(&g_pgrcRepositories);
    if (FAILED(hr))
        return hr;

    if (online.loadUrls)
        online.loadUrls();
    if (online.onlineResources)
        g_pgoOnlineResources = online.onlineResources();
    if (online.onlineMarketplace)
        g_pgoOnlineMarketplace = online.onlineMarketplace();
    if (browse.searchResults) {
        g_pgsrSearchResults = browse.searchResults();
        // Of the objects made through hooks here, only this one ends the load when it comes back
        // null.
        if (!g_pgsrSearchResults)
            return E_OUTOFMEMORY;
    }
    if (browse.themeFolder)
        g_pGalleryThemeVirtualFolder = browse.themeFolder();

    bool newMyContent = false;
    bool myContentUnreadable = false;
    const CAtlString myContentPath = CGallery::GetMyContentManifestXmlPath();
    if (full) {
        if (cancelled())
            return E_FAIL;
        // A stock manifest that does not open stays null and the load goes on without it.
        g_pgmStockManifest = openManifest(CGallery::GetStockManifestXmlPath(), false);
        if (cancelled())
            return E_FAIL;
        HRESULT opened = S_OK;
        g_pgmPersonalManifest = openManifest(myContentPath, false, &opened);
        // Only a missing file is made anew; a file that is there but could
        // not be read is kept as it is for the user to mend or restore.
        myContentUnreadable = !g_pgmPersonalManifest && opened != S_FALSE;
        if (cancelled())
            return E_FAIL;
        // Safe mode leaves out team content and repositories, so just the stock manifest and My
        // Content are opened.
        if (!CGallery::SafeMode) {
            if (FAILED(openTeamContent(CGalleryExtensionInfo::TeamContentExtensionType, false))
                || FAILED(openTeamContent(CGalleryExtensionInfo::PersonalTeamContentExtensionType, true))
                || FAILED(openRepositories()))
                return E_FAIL;
        }
    }

    if (!g_pgmPersonalManifest) {
        if (full)
            CDirectoryManipulator::CreateDirectory(COrvanFilePath(myContentPath).GetDirectoryPath());
        hr = makeMyContent(myContentPath, myContentUnreadable);
        if (FAILED(hr))
            return hr;
        // True only for a full load outside safe mode whose My Content file was missing; only then
        // do the saves and the import below run.
        newMyContent = full && !CGallery::SafeMode && !myContentUnreadable;
    }

    hr = GalleryMyContent::FindOrCreate(
        g_pgmPersonalManifest, &g_pgoMyContentOrganization, &g_pgaMyContentActivity);
    if (FAILED(hr))
        return hr;

    // The new manifest is saved before the import and once more after it, so a cancel in between
    // leaves the first save only. A failed import ends the load before the second one.
    if (newMyContent) {
        g_pgmPersonalManifest->SaveChanges();
        if (!cancelled()) {
            const COrvanFilePath index
                = CGallery::GetOldMyContentFolderPath().CreateFilePath(CAtlString(L"galleryindex.xml"));
            hr = OpenOldStyleManifest(
                g_pgaMyContentActivity, index, CGallery::GetOldMyContentCachePath(), nullptr);
            if (FAILED(hr))
                return hr;
            g_pgmPersonalManifest->SaveChanges();
        }
    }

    // A failed check does not return at once: the theme folder and the web sites are still
    // handled, and the failure is passed back at the end.
    HRESULT result = S_OK;
    runSanityChecks(result);

    if (g_pGalleryThemeVirtualFolder)
        g_pGalleryThemeVirtualFolder->CollectGalleryObjects();
    if (online.webSites) {
        if (const boost::shared_ptr<IGalleryWebSiteCollection> sites = online.webSites())
            sites->LoadSites();
    }
    return result;
}

} // namespace

// Takes effect at the next runSanityChecks; a load already past that point is not touched.
void GalleryStartup::SetSanityChecksFail(bool fail)
{
    g_bSanityChecksFail.store(fail);
}

// openManifest hands this thread object to Open as the observer, so the answer is how a cancel
// gets into an open that is under way: S_OK before the cancel, E_FAIL after it.
HRESULT CGalleryInitializeThread::NotifyOpenProgress(float progress)
{
    m_progress.store(progress);
    return IsCancelled() ? E_FAIL : S_OK;
}

// A load that returns a failure, also because of a cancel, neither sets m_finished nor tells the
// observers.
HRESULT CGalleryInitializeThread::ThreadProc()
{
    CGallery::Lock();
    const HRESULT hr = InitializeThreadProc(m_full);
    CGallery::Unlock();
    if (FAILED(hr))
        return hr;
    // Set before the notification, so an observer that asks at once sees the load as finished. The
    // lock taken above is already released when the observers are called.
    m_finished.store(true);
    CGallery::NotifyObservers(eGalleryNotificationInitialized, static_cast<CGalleryObject*>(nullptr));
    // Under the lock, so that a shut-down that already took the job out
    // never sees a new one appear; none once the load was cancelled.
    CGallery::Lock();
    // The null test keeps it to one job, and a load with m_full false starts none.
    if (m_full && !IsCancelled() && !g_pMultiproc) {
        g_pMultiproc = new CGalleryMultiproc;
        g_pMultiproc->Start(false);
    }
    CGallery::Unlock();
    return hr;
}

// Only the call that raises the count from 0 does the work. A later call returns S_OK at once,
// even while the first load is still running or after it failed, so S_OK does not mean the
// manifests are there. The count stays raised when Start fails, so that call needs its
// Uninitialize too.
HRESULT CGallery::Initialize(bool full)
{
    if (g_iInitCount++ != 0)
        return S_OK;
    Lock();
    if (!g_pProgramVersions)
        CGalleryKeyedStringCollection::CreateInstance(&g_pProgramVersions);
    SetCurrentLanguage(DefaultLanguage, false);
    const CGalleryHooks::Browse browse = CGalleryHooks::GetBrowse();
    if (!DisplayResources && browse.displayResources)
        DisplayResources = browse.displayResources();
    // The cache header already carries the tag of this build's caches.
    const CGalleryHooks::Online online = CGalleryHooks::GetOnline();
    if (!g_pDownloaderSignalProxy && online.downloaderSignalProxy)
        g_pDownloaderSignalProxy = online.downloaderSignalProxy();

    // The object has to be in the global before Start, because cancelled() and openManifest read
    // it from there during the load.
    InitializeThread = new CGalleryInitializeThread(full);
    const HRESULT hr = InitializeThread->Start(!full);
    Unlock();
    return hr;
}

void CGallery::Uninitialize()
{
    // After two Initialize calls the count goes from 2 to 1 and this returns; the next call takes
    // it from 1 to 0 and shuts down. An extra call at 0 does nothing, so the count cannot drop
    // below zero.
    if (g_iInitCount == 0 || --g_iInitCount != 0)
        return;

    delete g_pDownloaderSignalProxy;
    g_pDownloaderSignalProxy = nullptr;

    // The load goes first: it starts the change-detection job when it ends,
    // so that job is only taken once the load can no longer start it.
    if (InitializeThread) {
        // Join must be called without the gallery lock: ThreadProc needs the lock to finish, and
        // holding it here would leave both waiting for ever.
        InitializeThread->Cancel();
        InitializeThread->Join();
    }
    Lock();
    // Taken out under the same lock that ThreadProc holds when it tests and sets g_pMultiproc; the
    // join then happens outside it.
    CGalleryMultiproc* multiproc = g_pMultiproc;
    g_pMultiproc = nullptr;
    Unlock();
    if (multiproc) {
        multiproc->Cancel();
        multiproc->Join();
        delete multiproc;
    }
    delete InitializeThread;
    InitializeThread = nullptr;

    if (g_pgoncOldScrivletContent) {
        g_pgoncOldScrivletContent->Cancel();
        g_pgoncOldScrivletContent->Join();
        CGalleryOldScrivletContent::DeleteInstance(&g_pgoncOldScrivletContent);
    }

    g_pgshSearchHistory.reset();

    // The list holds the addresses of the globals, not their values, so that the globals
    // themselves are set to null.
    for (IGalleryOnlineEntry** entry : { &g_pgoOnlineResources, &g_pgoOnlineMarketplace }) {
        if (*entry) {
            (*entry)->Join();
            delete *entry;
            *entry = nullptr;
        }
    }
    if (g_pgsrSearchResults) {
        g_pgsrSearchResults->Cancel();
        g_pgsrSearchResults->Join();
        delete g_pgsrSearchResults;
        g_pgsrSearchResults = nullptr;
    }
    ResetBrowseThread();

    // The load and the change-detection job have been joined by now, so neither can still use what
    // is released from here on.
    releaseCollection(&g_pgmcCollections);
    releaseRepositories(&g_pgrcRepositories);
    releaseManifest(&g_pgmStockManifest);
    releaseManifest(&g_pgmPersonalManifest);
    g_pgoMyContentOrganization = nullptr;
    g_pgaMyContentActivity = nullptr;
    g_pLastInstalledObject = nullptr;
    // The loop variable is a copy, so the list keeps the old pointers until clear() empties it.
    for (CGalleryManifest* manifest : g_droppedManifests)
        releaseManifest(&manifest);
    g_droppedManifests.clear();
    for (CGalleryManifestCollection* collection : g_droppedCollections)
        releaseCollection(&collection);
    g_droppedCollections.clear();
    for (CGalleryRepositoryCollection* repositories : g_droppedRepositories)
        releaseRepositories(&repositories);
    g_droppedRepositories.clear();

    delete g_pGalleryThemeVirtualFolder;
    g_pGalleryThemeVirtualFolder = nullptr;
    CGalleryKeyedStringCollection::DeleteInstance(&g_pProgramVersions);

    FreeString(&g_pwszCurrentLanguage);
    DisplayResources.reset();
}

/*
 * Brings the gallery's lists in memory back in line with the files on disk. The Check overloads
 * reload changed manifests and add or drop repositories; the team content functions swap manifests
 * for disconnected placeholders and back. Callers hold the gallery lock, except for
 * RefreshTeamContentFolderFromGUI, which takes it itself. Opening files and telling observers is
 * done with the lock released, mostly through Unlocked, so pointers read earlier must be looked up
 * again before use; t_releases tells whether that is needed. Replaced objects are taken out of the
 * gallery before they are disposed.
 */
#include "CGalleryMultiprocHelper.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryMultiproc.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryRepository.h"
#include "CGalleryRepositoryCollection.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "GalleryState.h"
#include "IGalleryObserver.h"
#include "IGallerySearchResults.h"

namespace {

// Counts the releases of the lock on this thread, so that a check knows
// whether the lists may have changed under it since it last looked.
thread_local unsigned long t_releases = 0;

// Releases the gallery lock for its lifetime. The caller holds it once; a
// caller that does not hold it is not left holding it afterwards.
class Unlocked {
public:
    Unlocked()
    {
        // Counted even if Unlock fails: at worst a caller then searches once without need, but it
        // does not miss a release.
        ++t_releases;
        m_released = CGallery::Unlock() == 0;
    }
    ~Unlocked()
    {
        if (m_released)
            CGallery::Lock();
    }
    // A copy would carry m_released along and take the lock a second time when it is destroyed.
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    bool m_released;
};

void dispose(CGalleryManifest* manifest)
{
    if (!manifest)
        return;
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
}

void dispose(CGalleryRepository* repository)
{
    if (!repository)
        return;
    repository->Dispose();
    CGalleryRepository::DeleteInstance(&repository);
}

// Observers run without the lock, so a thread waiting for it can go on meanwhile. Whatever the
// caller read from the gallery before may be gone when this returns.
void notifyUnlocked(eGalleryNotificationType type, CGalleryObject* object)
{
    Unlocked unlocked;
    CGallery::NotifyObservers(type, object);
}

// Clears the search text and tells the observers the search went, with the
// lock released.
void resetSearch()
{
    IGallerySearchResults* search = CGallery::GetSearchResults();
    CGalleryObject* object = nullptr;
    // Without search results the observers are still told, with a null object.
    if (search) {
        search->SetSearchText(CAtlString(), false);
        object = search->GetGalleryObject();
    }
    notifyUnlocked(eGalleryNotificationObjectsRemoved, object);
}

bool holdsRepository(CGalleryRepositoryCollection* list, const CGalleryRepository* repository)
{
    if (!list)
        return false;
    for (unsigned long i = 0; i < list->GetCount(); ++i) {
        CGalleryRepository* entry = list->GetAt(i);
        if (entry == repository || (entry && holdsRepository(entry->GetRepositories(), repository)))
            return true;
    }
    return false;
}

// Whether the repository is still in the gallery's tree; compares addresses
// only, so it is safe on a pointer another thread released.
bool isLive(const CGalleryRepository* repository)
{
    return holdsRepository(CGallery::GetRepositories(), repository);
}

// Where a manifest's list is now: a fixed list (the team content), the list
// of a repository that may have gone, or none.
struct ListOf {
    CGalleryManifestCollection* fixed = nullptr;
    CGalleryRepository* owner = nullptr;

    // Stays true when the owner has gone. That lets reload tell a manifest that belongs to no
    // list, whose fresh copy goes back to the caller, from one whose list vanished, whose fresh
    // copy is dropped.
    bool Given() const { return fixed || owner; }
    CGalleryManifestCollection* Now() const
    {
        // The owner may have been freed, so it is looked for in the tree before GetManifests is
        // called on it.
        if (owner)
            return isLive(owner) ? owner->GetManifests() : nullptr;
        return fixed;
    }
};

// Has three results. Null means there was no manifest or its file is gone, and comes before any
// release. The same pointer means nothing was replaced; it may be stale by then, so after a
// release it is only good for comparing. Another pointer is the fresh manifest: if a list was
// given it already stands there and the old one is disposed, otherwise both are left to the
// caller.
CGalleryManifest* reload(CGalleryManifest* manifest, const ListOf& where)
{
    if (!manifest)
        return nullptr;
    if (manifest->IsUpToDate())
        return manifest;
    // Copied: the manifest is not touched again once the lock was released.
    const CAtlString path = manifest->GetXmlPath();
    if (!COrvanFilePath(path).FileExists())
        return nullptr;
    CGalleryManifestCollection* list = where.Now();
    // Remembered so that, after the release, a manifest taken out by another thread can be told
    // from one that was not listed to begin with. The first is left alone, the second has its
    // fresh copy added to the list.
    const bool wasListed = list && list->Contains(manifest);

    CGalleryManifest* fresh = nullptr;
    if (FAILED(CGalleryManifest::CreateInstance(&fresh)))
        return manifest;
    HRESULT hr;
    {
        Unlocked unlocked;
        hr = fresh->Open(path, nullptr, false);
    }
    // S_FALSE means the file went while it was opened.
    if (hr != S_OK || !fresh->PerformSanityChecks(true)) {
        dispose(fresh);
        return manifest;
    }
    if (!where.Given())
        return fresh;

    // Looked up anew: another thread may have taken the old one out (and
    // released it) while the lock was free; it is no longer ours then.
    list = where.Now();
    const long index = list ? list->IndexOf(manifest) : -1;
    if (index < 0 && (wasListed || !list)) {
        dispose(fresh);
        return manifest;
    }
    // The new one goes in before the old one leaves, so a failed insert keeps the old entry. With
    // index 2 the fresh manifest is inserted at 3 and moves to 2 when the old one is removed,
    // which keeps its place in the list.
    if (index >= 0) {
        if (FAILED(list->Insert(static_cast<unsigned long>(index) + 1, fresh))) {
            dispose(fresh);
            return manifest;
        }
        list->RemoveAt(static_cast<unsigned long>(index));
    } else if (FAILED(list->Add(fresh))) {
        dispose(fresh);
        return manifest;
    }
    // Observers hear of the new manifest while this thread still keeps the old one, so they can
    // let go of its nodes during the call.
    notifyUnlocked(eGalleryNotificationManifestReloaded, fresh->GetGalleryObject());
    // Out of every list before the release, so nobody else reached it.
    dispose(manifest);
    return fresh;
}

// Asks the given list first and only then goes down into each folder in turn, so a match at this
// level wins over a deeper one.
CGalleryActivity* findFolder(CGalleryActivityCollection* folders, const wchar_t* identifier)
{
    if (!folders)
        return nullptr;
    if (CGalleryActivity* found = folders->GetByIdentifier(identifier))
        return found;
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        CGalleryActivity* folder = folders->GetAt(i);
        if (CGalleryActivity* found = folder ? findFolder(folder->GetActivities(), identifier) : nullptr)
            return found;
    }
    return nullptr;
}

// Finds by path, since a pointer kept over a release may be stale. The result holds only until the
// lock is next released.
CGalleryManifest* teamContentAt(const CAtlString& path)
{
    CGalleryManifestCollection* list = CGallery::GetTeamContentManifests();
    const long index = list ? list->IndexOf(COrvanFilePath(path)) : -1;
    return index < 0 ? nullptr : list->GetAt(static_cast<unsigned long>(index));
}

} // namespace

// Appends each repository before its children and leaves what the array already holds. Repository
// A with child B, followed by C, gives A, B, C. Null entries are skipped.
void GetObjectListHelper(CGalleryRepositoryCollection* repositories, CAtlArray<CGalleryObject*>& objects)
{
    if (!repositories)
        return;
    for (unsigned long i = 0; i < repositories->GetCount(); ++i) {
        CGalleryRepository* repository = repositories->GetAt(i);
        if (!repository)
            continue;
        objects.Add(repository->GetGalleryObject());
        GetObjectListHelper(repository->GetRepositories(), objects);
    }
}

CGalleryManifest* CGalleryMultiprocHelper::Check(CGalleryManifest* manifest, CGalleryManifestCollection* list)
{
    ListOf where;
    where.fixed = list;
    return reload(manifest, where);
}

// Tells whether the manifest was replaced or, for team content, found missing. Team content goes
// through its list; My Content and the stock manifest live in globals, so they are reloaded
// without a list and swapped in here. For those two a missing file gives false and the old tree
// stays.
bool CGalleryMultiprocHelper::Check(CGalleryManifest* manifest)
{
    if (!manifest)
        return false;
    const bool myContent = manifest == CGallery::GetMyContentManifest();
    const bool stock = !myContent && manifest == CGallery::GetStockManifest();
    if (!myContent && !stock)
        return Check(manifest, CGallery::GetTeamContentManifests()) != manifest;

    CGalleryManifest* fresh = reload(manifest, ListOf());
    if (!fresh || fresh == manifest)
        return false;
    // The gallery may have been given another manifest while the lock was
    // free (a new My Content location); the old pointer is only compared.
    CGalleryManifest* current = myContent ? CGallery::GetMyContentManifest() : CGallery::GetStockManifest();
    // The fresh manifest belongs to nobody yet, so it has to be disposed when it is not installed.
    if (current != manifest || !fresh->PerformSanityChecks(true)) {
        dispose(fresh);
        return false;
    }
    if (myContent) {
        g_pgmPersonalManifest = fresh;
        // The two My Content globals point into the manifest's tree, so they are looked up in the
        // new one before the old one is freed. Either becomes null when its node is missing.
        CGalleryOrganizationCollection* organizations = fresh->GetOrganizations();
        CGalleryOrganization* organization = organizations
            ? organizations->GetByIdentifier(CGallery::MyContentOrganizationIdentifier)
            : nullptr;
        g_pgoMyContentOrganization = organization;
        g_pgaMyContentActivity = organization
            ? findFolder(organization->GetActivities(), CGallery::MyContentActivityIdentifier)
            : nullptr;
    } else {
        g_pgmStockManifest = fresh;
    }
    // This releases the lock, so the globals must already name the fresh manifest. It also clears
    // the search before the old nodes are freed.
    resetSearch();
    // Released under the lock: a thread that was reading the old tree while
    // it held the lock has finished with it.
    dispose(manifest);
    return true;
}

// Works in three passes: take in new subfolders as manifests or child repositories, drop children
// whose folder vanished, then reload or drop the manifests. Each pass may release the lock, and
// once the repository itself is found gone the method returns what it knows so far.
bool CGalleryMultiprocHelper::Check(CGalleryRepository* repository)
{
    if (!repository)
        return false;
    const unsigned long releasesAtStart = t_releases;
    // After any release the repository may have been taken out and freed by
    // another thread: it is then looked for again before it is touched.
    auto stillThere = [&] { return t_releases == releasesAtStart || isLive(repository); };

    const COrvanDirectoryPath folder = repository->GetDirectoryPath();
    if (!folder.DirectoryExists()) {
        // A repository without a container stands in the gallery's own list.
        CGalleryRepository* container = repository->GetContainer();
        CGalleryRepositoryCollection* holder
            = container ? container->GetRepositories() : CGallery::GetRepositories();
        const long index = holder ? holder->IndexOf(repository) : -1;
        if (index < 0)
            return false;
        holder->RemoveAt(static_cast<unsigned long>(index));
        // The repository is already out of the tree, so a search from the root no longer reaches
        // it while the lock is free. It is freed only after the observers were told.
        resetSearch();
        dispose(repository);
        return true;
    }

    bool changed = false;
    // A collection folder is not looked into, as the scan does not: its
    // content folders are no sub-repositories.
    if (!folder.CreateFilePath(CGallery::ImsManifestXml).FileExists()) {
        CAtlArray<COrvanDirectoryPath> subFolders;
        folder.ListSubDirectories(L"*", subFolders, false);
        for (size_t i = 0; i < subFolders.GetCount(); ++i) {
            const COrvanDirectoryPath& sub = subFolders[i];
            if (sub.GetLastDirectoryName() == L"CVS")
                continue;
            if (!stillThere())
                return changed;
            const COrvanFilePath xml = sub.CreateFilePath(CGallery::ImsManifestXml);
            if (xml.FileExists()) {
                // A known manifest is not opened here; the last pass reloads it if it is out of
                // date.
                if (repository->GetManifests()->IndexOf(xml) >= 0)
                    continue;
                CGalleryManifest* fresh = nullptr;
                if (FAILED(CGalleryManifest::CreateInstance(&fresh)))
                    continue;
                HRESULT hr;
                {
                    Unlocked unlocked;
                    hr = fresh->Open(xml.GetFilePathString(), nullptr, false);
                }
                if (!stillThere()) {
                    dispose(fresh);
                    return changed;
                }
                // The list is asked again, since another thread may have added the same file
                // during the open. Add comes last, so whenever this branch is taken the fresh
                // manifest is in no list and can be disposed.
                if (hr != S_OK || !fresh->PerformSanityChecks(true)
                    || repository->GetManifests()->IndexOf(xml) >= 0
                    || FAILED(repository->GetManifests()->Add(fresh))) {
                    dispose(fresh);
                    continue;
                }
                resetSearch();
                changed = true;
                continue;
            }
            if (repository->GetRepositories()->IndexOf(sub) >= 0)
                continue;
            CGalleryRepository* child = nullptr;
            HRESULT hr;
            {
                Unlocked unlocked;
                hr = CGalleryRepository::CreateInstance(sub, &child);
            }
            // The child may still be null here, which dispose accepts.
            if (!stillThere()) {
                dispose(child);
                return changed;
            }
            if (FAILED(hr))
                continue;
            if (repository->GetRepositories()->IndexOf(sub) >= 0
                || FAILED(repository->GetRepositories()->Add(child))) {
                dispose(child);
                continue;
            }
            // Linked only after the list took it. Check later finds the holding list through the
            // container when the child's folder vanishes.
            child->SetContainer(repository);
            resetSearch();
            changed = true;
        }
    }

    // Vanished sub-repositories, searched from the start after each release.
    for (;;) {
        if (!stillThere())
            return changed;
        CGalleryRepositoryCollection* subs = repository->GetRepositories();
        // Stops at the first child whose folder is missing; reaching the count means none is left.
        // The previous round released the lock in resetSearch, so an index kept from it could
        // point to another child.
        unsigned long index = 0;
        while (index < subs->GetCount() && subs->GetAt(index)->GetDirectoryPath().DirectoryExists())
            ++index;
        if (index == subs->GetCount())
            break;
        CGalleryRepository* gone = subs->GetAt(index);
        subs->RemoveAt(index);
        dispose(gone);
        resetSearch();
        changed = true;
    }

    // The manifests as they were before any release; each is found in the
    // list again before it is used.
    bool holds = false;
    // The list can change whenever a reload or a notification frees the lock, so walking it by
    // index could skip or repeat entries. A manifest added meanwhile waits for the next check.
    CAtlArray<CGalleryManifest*> manifests;
    for (unsigned long i = 0; i < repository->GetManifests()->GetCount(); ++i)
        manifests.Add(repository->GetManifests()->GetAt(i));
    ListOf where;
    where.owner = repository;
    for (size_t i = 0; i < manifests.GetCount(); ++i) {
        if (!stillThere())
            return changed || holds;
        CGalleryManifestCollection* list = repository->GetManifests();
        const long index = list->IndexOf(manifests[i]);
        if (index < 0)
            continue;
        CGalleryManifest* manifest = manifests[i];
        if (!COrvanFilePath(manifest->GetXmlPath()).FileExists()) {
            list->RemoveAt(static_cast<unsigned long>(index));
            dispose(manifest);
            resetSearch();
            changed = true;
            continue;
        }
        // An up-to-date manifest also comes back non-null, so holds says that a manifest with a
        // file was seen. A true result of this method therefore need not mean a change.
        if (reload(manifest, where))
            holds = true;
    }
    return changed || holds;
}

// Dispatches by type; other kinds, a disconnected manifest among them, give false.
bool CGalleryMultiprocHelper::Check(CGalleryObject* object)
{
    if (!object)
        return false;
    switch (object->GetType()) {
    case eGalleryObjectTypeManifest:
        return Check(CGalleryManifest::FromGalleryObject(object));
    case eGalleryObjectTypeRepository:
        return Check(CGalleryRepository::FromGalleryObject(object));
    default:
        return false;
    }
}

// When there is a team content list, this takes over the manifest: it ends up in the list or, if
// Add fails, disposed, so the caller should not use the pointer afterwards. An entry with the same
// path is removed and disposed first, which is how a placeholder gives way to the real manifest.
void CGalleryMultiprocHelper::LoadManifest(CGalleryManifest* manifest)
{
    CGalleryManifestCollection* list = CGallery::GetTeamContentManifests();
    if (!manifest || !list)
        return;
    const long index = list->IndexOf(COrvanFilePath(CAtlString(manifest->GetXmlPath())));
    if (index >= 0) {
        CGalleryManifest* old = list->GetAt(static_cast<unsigned long>(index));
        // Already listed: going on would dispose the very manifest that is to be added.
        if (old == manifest)
            return;
        list->RemoveAt(static_cast<unsigned long>(index));
        dispose(old);
    }
    if (FAILED(list->Add(manifest)))
        dispose(manifest);
}

// Puts a disconnected placeholder for the same path in place of the manifest, so the team content
// stays known and RefreshManifest can reconnect it once the file is back.
void CGalleryMultiprocHelper::UnloadManifest(CGalleryManifest* manifest)
{
    CGalleryManifestCollection* list = CGallery::GetTeamContentManifests();
    const long index = list && manifest ? list->IndexOf(manifest) : -1;
    if (index < 0)
        return;
    CGalleryManifest* placeholder = nullptr;
    if (FAILED(CGalleryManifest::CreateInstance(&placeholder)))
        return;
    // Done while the manifest still exists, since its path is read here.
    placeholder->OpenDisconnected(manifest->GetXmlPath(), nullptr, false);
    list->RemoveAt(static_cast<unsigned long>(index));
    dispose(manifest);
    if (FAILED(list->Add(placeholder)))
        dispose(placeholder);
}

// Handles the two ways in which a manifest changes kind: a placeholder whose file is back is
// opened and loaded, and a connected manifest whose file is gone is unloaded. Only these set
// changed; a plain reload leaves it false because reload has already told the observers.
void CGalleryMultiprocHelper::RefreshManifest(CGalleryManifest* manifest, bool& changed)
{
    changed = false;
    CGalleryManifestCollection* list = CGallery::GetTeamContentManifests();
    if (!manifest || !list)
        return;
    if (manifest->GetType() == eGalleryObjectTypeDisconnectedManifest) {
        const CAtlString path = manifest->GetXmlPath();
        if (!COrvanFilePath(path).FileExists())
            return;
        CGalleryManifest* fresh = nullptr;
        if (FAILED(CGalleryManifest::CreateInstance(&fresh)))
            return;
        HRESULT hr;
        {
            Unlocked unlocked;
            hr = fresh->Open(path, nullptr, false);
        }
        // Only a placeholder still there is replaced: one removed or
        // reconnected meanwhile is somebody else's business.
        CGalleryManifest* now = teamContentAt(path);
        if (hr != S_OK || !now || now->GetType() != eGalleryObjectTypeDisconnectedManifest) {
            dispose(fresh);
            return;
        }
        LoadManifest(fresh);
        changed = true;
        return;
    }
    if (manifest->GetType() == eGalleryObjectTypeManifest && list->Contains(manifest)) {
        // Null comes back before any release, so the manifest is still ours.
        if (!Check(manifest, list)) {
            changed = true;
            UnloadManifest(manifest);
        }
    }
}

void CGalleryMultiprocHelper::RefreshTeamContentFolderFromGUI(CGalleryManifest* manifest)
{
    if (!manifest || FAILED(CGallery::Lock()))
        return;
    const CAtlString path = manifest->GetXmlPath();
    // An equal count after RefreshManifest means this thread did not release the lock in between,
    // so the pointer passed in can still be used if nothing changed.
    const unsigned long releases = t_releases;
    bool changed = false;
    RefreshManifest(manifest, changed);
    if (!changed) {
        // After a release the manifest is found again before it is used.
        CGalleryManifest* now = t_releases == releases ? manifest : teamContentAt(path);
        // Check also covers My Content and the stock manifest, which RefreshManifest passes over
        // unless they stand in the team content list.
        if (now)
            Check(now);
        CGallery::Unlock();
        return;
    }
    // Loading and unloading do not notify, so it is done here. The list entry is a new object by
    // now, hence the lookup by path.
    CGalleryManifest* now = teamContentAt(path);
    CGalleryObject* object = now ? now->GetGalleryObject() : nullptr;
    CGallery::Unlock();
    if (object)
        CGallery::NotifyObservers(eGalleryNotificationManifestReloaded, object);
}

// Opens the team content files named by the extension records that are not listed yet, refreshes
// the listed ones that are due, and then tells the observers about the opened and changed ones in
// one call.
bool CGalleryMultiprocHelper::TeamContentExtensionCheck(CGalleryMultiproc* job)
{
    CAtlArray<CGalleryExtensionInfo> records;
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, records);
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::PersonalTeamContentExtensionType, records);
    if (records.IsEmpty())
        return false;

    // Paths, not pointers: the list may change whenever the lock is free.
    CAtlArray<CAtlString> known;
    CAtlArray<CAtlString> changedPaths;
    for (size_t i = 0; i < records.GetCount(); ++i) {
        const COrvanFilePath path(records[i].m_manifestPath);
        // A path already listed is left for the refresh loop below. If two records name the same
        // new file, the first opens it and the second finds it here.
        if (teamContentAt(path.GetFilePathString())) {
            known.Add(CGallery::StandardizePath(path));
            continue;
        }
        if (!path.FileExists() || (job && job->IsCancelled()))
            continue;
        CGalleryManifest* fresh = nullptr;
        if (FAILED(CGalleryManifest::CreateInstance(&fresh)))
            continue;
        HRESULT hr;
        {
            Unlocked unlocked;
            hr = fresh->Open(path.GetFilePathString(), job, !CGallery::SafeMode);
        }
        CGalleryManifestCollection* list = CGallery::GetTeamContentManifests();
        // While the file was opened the job may have been cancelled, or another thread may have
        // added the same path.
        if (hr != S_OK || (job && job->IsCancelled()) || !list || teamContentAt(path.GetFilePathString())
            || FAILED(list->Add(fresh))) {
            dispose(fresh);
            continue;
        }
        changedPaths.Add(fresh->GetXmlPath());
    }

    bool result = false;
    for (size_t i = 0; i < known.GetCount(); ++i) {
        CGalleryManifest* manifest = teamContentAt(known[i]);
        // The question stamps the check time when it answers true, so it is asked only for a
        // manifest that exists, and the refresh follows at once.
        if (!manifest || !CGalleryMultiproc::NeedToCheckRefreshTeamContentManifest(manifest, records))
            continue;
        bool changed = false;
        RefreshManifest(manifest, changed);
        if (changed) {
            changedPaths.Add(known[i]);
            result = true;
        }
    }

    CAtlArray<CGalleryObject*> objects;
    for (size_t i = 0; i < changedPaths.GetCount(); ++i) {
        CGalleryManifest* manifest = teamContentAt(changedPaths[i]);
        if (!manifest)
            continue;
        // A path can be in changedPaths twice, once opened for one record and once refreshed for
        // another, yet its object is announced once.
        bool seen = false;
        for (size_t j = 0; j < objects.GetCount() && !seen; ++j)
            seen = objects[j] == manifest->GetGalleryObject();
        if (!seen)
            objects.Add(manifest->GetGalleryObject());
    }
    if (!objects.IsEmpty()) {
        Unlocked unlocked;
        CGallery::NotifyObservers(eGalleryNotificationManifestReloaded, objects);
    }
    return result;
}

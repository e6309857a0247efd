// The facade's tree: the levels a gallery panel shows, look-ups by
// identifier and by file, the neighbour to select after a change, and
// browsing. Nothing here locks: callers sharing the tree with gallery
// threads hold the gallery lock around it.

#include "CGallery.h"

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryHooks.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryOldScrivletContent.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryRepository.h"
#include "CGalleryRepositoryCollection.h"
#include "GalleryState.h"
#include "IGalleryBrowseDisplay.h"
#include "IGalleryBrowseThread.h"
#include "IGalleryOnlineEntry.h"
#include "IGallerySearchResults.h"
#include "IGalleryWebSiteCollection.h"

#include <cwchar>

// Tree compares these two as plain text with folder identifiers; they look like addresses, but
// nothing here opens them. A folder carrying one is taken out of the sorted group and gets a fixed
// place near the top.
const wchar_t* const CGallery::SampleCollectionIdentifier = L"http://orvan.example/GalleryTaster";
const wchar_t* const CGallery::GalleryOneIdentifier
    = L"http://c0ffee00-0001-4a11-9a11-000000000001.orvan.example/89452000b2f0d8c5fce9509dc961ae04/Gallery1";

namespace {

// A null on either side is swapped for a literal, since wcscmp must not be given null; two null
// identifiers therefore count as equal. The comparison is exact, letter case included.
bool same(const wchar_t* a, const wchar_t* b)
{
    return std::wcscmp(a ? a : L"", b ? b : L"") == 0;
}

// Compares pointers, not contents. GetTopLevelManifests adds no null entries, so a folder whose
// manifest is null is not found among them, and Tree then lists that folder's own sub-folders
// alone.
template <class T> bool holds(const CAtlArray<T*>& array, const T* element)
{
    for (size_t i = 0; i < array.GetCount(); ++i) {
        if (array[i] == element)
            return true;
    }
    return false;
}

void appendFolders(const CGalleryActivityCollection* folders, CAtlArray<CGalleryObject*>& list)
{
    if (!folders)
        return;
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        if (CGalleryActivity* folder = folders->GetAt(i))
            list.Add(folder->GetGalleryObject());
    }
}

// Searches depth-first: the folder itself, then its files, then each sub-folder, so the first
// match in that order wins when an identifier occurs twice. Sub-folders are walked whatever the
// type, because a wanted file may lie below folders that are not compared themselves.
CGalleryObject* existingIn(CGalleryActivity* folder, const wchar_t* identifier, eGalleryObjectType type)
{
    if (!folder)
        return nullptr;
    if ((type == eGalleryObjectTypeNone || type == eGalleryObjectTypeActivity)
        && same(folder->GetIdentifier(), identifier))
        return folder->GetGalleryObject();
    if (type == eGalleryObjectTypeNone || type == eGalleryObjectTypeFile) {
        const CGalleryFileCollection* items = folder->GetFiles();
        for (unsigned long i = 0; items && i < items->GetCount(); ++i) {
            CGalleryFile* item = items->GetAt(i);
            if (item && same(item->GetIdentifier(), identifier))
                return item->GetGalleryObject();
        }
    }
    const CGalleryActivityCollection* folders = folder->GetActivities();
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i) {
        if (CGalleryObject* found = existingIn(folders->GetAt(i), identifier, type))
            return found;
    }
    return nullptr;
}

// The path passed in must already be standardized, which GetExistingFileByHrefFilePath does once
// for the whole search. Each item's path is standardized here, so both sides are compared in the
// same form.
CGalleryFile* fileIn(CGalleryActivity* folder, const CAtlString& path)
{
    if (!folder)
        return nullptr;
    const CGalleryFileCollection* items = folder->GetFiles();
    for (unsigned long i = 0; items && i < items->GetCount(); ++i) {
        CGalleryFile* item = items->GetAt(i);
        if (item && CGallery::StandardizePath(item->GetHrefFilePath()) == path)
            return item;
    }
    const CGalleryActivityCollection* folders = folder->GetActivities();
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i) {
        if (CGalleryFile* found = fileIn(folders->GetAt(i), path))
            return found;
    }
    return nullptr;
}

// The null test comes first because a global that is not set is null too, and a null manifest
// would otherwise pass for a home manifest.
bool isHomeManifest(const CGalleryManifest* manifest)
{
    return manifest && (manifest == g_pgmPersonalManifest || manifest == g_pgmStockManifest);
}

bool isTeamManifest(const CGalleryManifest* manifest)
{
    return manifest && g_pgmcCollections && g_pgmcCollections->Contains(manifest);
}

// Null means either that the container is neither a folder nor an organization, or that it has no
// folder list. GetNearestLivingRelative treats both as holding no folders.
const CGalleryActivityCollection* foldersOf(CGalleryObject* container)
{
    if (const CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(container))
        return folder->GetActivities();
    if (const CGalleryOrganization* organization = CGalleryOrganization::FromGalleryObject(container))
        return organization->GetActivities();
    return nullptr;
}

// The result is signed so that -1 can mean not found. The neighbour functions then fail both of
// their position tests and return the container.
long indexIn(const CAtlArray<CGalleryObject*>& list, const CGalleryObject* object)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == object)
            return static_cast<long>(i);
    }
    return -1;
}

// The context is the address of layOut's output array, passed through the enumeration as a number,
// so unsigned long has to be as wide as a pointer.
int collectLaidOut(unsigned long context, CGalleryObject* item)
{
    reinterpret_cast<CAtlArray<CGalleryObject*>*>(context)->Add(item);
    return 0;
}

// The items in the order the browse view lays them out; without a browse
// view, in the gallery's own order.
void layOut(const CAtlArray<CGalleryObject*>& sorted, CAtlArray<CGalleryObject*>& ordered)
{
    const boost::function<boost::shared_ptr<IGalleryBrowseDisplay>(const CAtlString&)> make
        = CGalleryHooks::GetBrowse().browseDisplay;
    const boost::shared_ptr<IGalleryBrowseDisplay> display = make ? make(CAtlString(L"Untitled")) : nullptr;
    // Both ways keep files alone: here by type, below by the conversion to CGalleryFile. Folders
    // in a browse listing therefore never become the neighbour of a file.
    if (!display) {
        for (size_t i = 0; i < sorted.GetCount(); ++i) {
            if (sorted[i]->GetType() == eGalleryObjectTypeFile)
                ordered.Add(sorted[i]);
        }
        return;
    }
    CGalleryFileCollection* items = nullptr;
    CGalleryActivityCollection* folders = nullptr;
    if (SUCCEEDED(CGalleryFileCollection::CreateInstance(&items))
        && SUCCEEDED(CGalleryActivityCollection::CreateInstance(&folders))) {
        for (size_t i = 0; i < sorted.GetCount(); ++i) {
            if (CGalleryFile* item = CGalleryFile::FromGalleryObject(sorted[i]))
                items->Add(item);
        }
        // The folder collection is handed over empty, so the display has just the files to
        // arrange; collectLaidOut then receives them in the display's order.
        display->SetDisplayInfo(folders, items);
        display->EnumItems(reinterpret_cast<unsigned long>(&ordered), &collectLaidOut);
    }
    // Only the lists go: the items are the tree's.
    CGalleryFileCollection::DeleteInstance(&items);
    CGalleryActivityCollection::DeleteInstance(&folders);
}

// Puts the missing item back among its former siblings to see where it would stand, then takes the
// one before it, or the one after it when it would come first. If B is missing from A, B, C, its
// index is 1 and A is returned; if A is missing, its index is 0 and B is returned. An item without
// siblings gives the folder. The folder argument must really be a folder, which the caller has
// checked.
CGalleryObject* neighbourOfItem(CGalleryObject* item, CGalleryObject* folder)
{
    CAtlArray<CGalleryObject*> list;
    // Browse copies out what its thread gathered even when that thread reports failure, hence the
    // clearing below. It also ends a background browse still under way, so looking for a neighbour
    // has that side effect.
    if (FAILED(CGallery::Browse(folder, &list))) {
        // No browse view: the folder's own items stand in for its listing.
        list.RemoveAll();
        const CGalleryFileCollection* items = CGalleryActivity::FromGalleryObject(folder)->GetFiles();
        for (unsigned long i = 0; items && i < items->GetCount(); ++i)
            list.Add(items->GetAt(i)->GetGalleryObject());
    }
    list.Add(item);
    CGalleryObject::SortRemoveDuplicates(list, nullptr);
    CAtlArray<CGalleryObject*> ordered;
    layOut(list, ordered);
    // The index is -1 if the display left the item out or the sort dropped it as a duplicate; the
    // folder is the answer then too.
    const long at = indexIn(ordered, item);
    if (at > 0)
        return ordered[static_cast<size_t>(at - 1)];
    if (at == 0 && ordered.GetCount() > 1)
        return ordered[1];
    return folder;
}

// Works like neighbourOfItem, but on the sorted order of Tree, without the browse view. The
// container is an organization or a folder here, so the level holds folders alone; a null
// container would make Tree list the top level instead.
CGalleryObject* neighbourOfFolder(CGalleryObject* folder, CGalleryObject* container)
{
    CAtlArray<CGalleryObject*> list;
    CGallery::Tree(container, list);
    list.Add(folder);
    CGalleryObject::SortRemoveDuplicates(list, nullptr);
    const long at = indexIn(list, folder);
    if (at > 0)
        return list[static_cast<size_t>(at - 1)];
    if (at == 0 && list.GetCount() > 1)
        return list[1];
    return container;
}

} // namespace

// Appends without clearing the array. The order matters to GetExistingObject: an identifier found
// in the personal manifest wins over the same one in the stock manifest or a collection.
void CGallery::GetTopLevelManifests(CAtlArray<CGalleryManifest*>& manifests)
{
    if (g_pgmPersonalManifest)
        manifests.Add(g_pgmPersonalManifest);
    if (g_pgmStockManifest)
        manifests.Add(g_pgmStockManifest);
    for (unsigned long i = 0; g_pgmcCollections && i < g_pgmcCollections->GetCount(); ++i) {
        if (CGalleryManifest* manifest = g_pgmcCollections->GetAt(i))
            manifests.Add(manifest);
    }
}

// Leaves out the organization level and gives one flat list in manifest order. Nothing is merged:
// a category held by two manifests appears as two entries.
void CGallery::GetTopLevelActivities(CAtlArray<CGalleryActivity*>& folders)
{
    CAtlArray<CGalleryManifest*> manifests;
    GetTopLevelManifests(manifests);
    for (size_t m = 0; m < manifests.GetCount(); ++m) {
        const CGalleryOrganizationCollection* organizations = manifests[m]->GetOrganizations();
        for (unsigned long o = 0; organizations && o < organizations->GetCount(); ++o) {
            const CGalleryOrganization* organization = organizations->GetAt(o);
            const CGalleryActivityCollection* list = organization ? organization->GetActivities() : nullptr;
            for (unsigned long f = 0; list && f < list->GetCount(); ++f) {
                if (CGalleryActivity* folder = list->GetAt(f))
                    folders.Add(folder);
            }
        }
    }
}

// Appends one level to the list, keeping what the list already holds. For a null object this is
// the top level, and the returned entry is picked by preference; otherwise it is the first entry
// of the new level, or null if that level is empty.
CGalleryObject* CGallery::Tree(CGalleryObject* object, CAtlArray<CGalleryObject*>& list)
{
    if (!object) {
        CGalleryActivity* myContent = g_pgaMyContentActivity;
        CGalleryActivity* contentPack = nullptr;
        CGalleryActivity* sample = nullptr;
        CGalleryActivity* galleryOne = nullptr;
        CAtlArray<CGalleryObject*> others;
        CAtlArray<CGalleryActivity*> folders;
        GetTopLevelActivities(folders);
        for (size_t i = 0; i < folders.GetCount(); ++i) {
            CGalleryActivity* folder = folders[i];
            // This folder comes in from the global further down, whether or not a manifest lists
            // it; letting it through here would show it twice.
            if (folder == myContent)
                continue;
            const wchar_t* identifier = folder->GetIdentifier();
            if (same(identifier, CGalleryObject::BrightfoldIdentifier))
                contentPack = folder;
            else if (same(identifier, SampleCollectionIdentifier))
                sample = folder;
            else if (same(identifier, GalleryOneIdentifier))
                galleryOne = folder;
            else
                others.Add(folder->GetGalleryObject());
        }
        CGalleryObject::SortRemoveDuplicates(others, nullptr);
        // Repositories are added after the sort, so they keep their collection order and stand
        // behind the sorted folders.
        if (EnableContentCreatorTools) {
            for (unsigned long i = 0; g_pgrcRepositories && i < g_pgrcRepositories->GetCount(); ++i) {
                if (CGalleryRepository* repository = g_pgrcRepositories->GetAt(i))
                    others.Add(repository->GetGalleryObject());
            }
        }

        CAtlArray<CGalleryObject*> front;
        // The order is fixed and absent folders leave no gap: without a contentPack the list
        // begins myContent, galleryOne, sample.
        for (CGalleryActivity* folder : { myContent, contentPack, galleryOne, sample }) {
            if (folder)
                front.Add(folder->GetGalleryObject());
        }
        if (g_pgoOnlineResources && g_pgoOnlineResources->GetGalleryObject())
            front.Add(g_pgoOnlineResources->GetGalleryObject());
        const CGalleryHooks::Online online = CGalleryHooks::GetOnline();
        // The hook may be unset, so it is tested before it is called; without it the marketplace
        // stays out of the list even when its entry exists.
        if (g_pgoOnlineMarketplace && g_pgoOnlineMarketplace->GetGalleryObject() && online.marketplaceEnabled
            && online.marketplaceEnabled())
            front.Add(g_pgoOnlineMarketplace->GetGalleryObject());
        if (g_pgoncOldScrivletContent && !g_pgoncOldScrivletContent->IsFinished())
            front.Add(g_pgoncOldScrivletContent->GetGalleryObject());
        if (online.webSites) {
            if (const boost::shared_ptr<IGalleryWebSiteCollection> sites = online.webSites())
                sites->GetSites(front);
        }
        for (size_t i = 0; i < front.GetCount(); ++i)
            list.Add(front[i]);
        for (size_t i = 0; i < others.GetCount(); ++i)
            list.Add(others[i]);
        // Search results stand last, and only while there is a search text.
        if (g_pgsrSearchResults && !IsEmptyString(g_pgsrSearchResults->GetSearchText())
            && g_pgsrSearchResults->GetGalleryObject())
            list.Add(g_pgsrSearchResults->GetGalleryObject());

        // The preferred entry need not be the first in the list: myContent leads the list but is
        // returned only when neither contentPack nor sample was found.
        if (contentPack)
            return contentPack->GetGalleryObject();
        if (sample)
            return sample->GetGalleryObject();
        return myContent ? myContent->GetGalleryObject() : nullptr;
    }

    CAtlArray<CGalleryObject*> level;
    switch (object->GetType()) {
    case eGalleryObjectTypeActivity:
    case eGalleryObjectTypeDisconnectedActivity: {
        CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(object);
        CAtlArray<CGalleryManifest*> manifests;
        GetTopLevelManifests(manifests);
        // A folder whose manifest is not at the top level, for example one seen only under a
        // repository, fails this test and shows just its own sub-folders.
        if (holds(manifests, folder->GetManifest())) {
            // A category several collections share shows all their sub-folders.
            for (size_t m = 0; m < manifests.GetCount(); ++m) {
                if (const CGalleryActivity* match = manifests[m]->GetMatchingActivity(folder))
                    appendFolders(match->GetActivities(), level);
            }
        } else {
            appendFolders(folder->GetActivities(), level);
        }
        // The merge above can bring in the same sub-folder from several manifests, so duplicates
        // have to go before the level is shown.
        CGalleryObject::SortRemoveDuplicates(level, nullptr);
        break;
    }
    case eGalleryObjectTypeOrganization:
        appendFolders(CGalleryOrganization::FromGalleryObject(object)->GetActivities(), level);
        CGalleryObject::SortRemoveDuplicates(level, nullptr);
        break;
    case eGalleryObjectTypeManifest:
    case eGalleryObjectTypeDisconnectedManifest: {
        const CGalleryOrganizationCollection* organizations
            = CGalleryManifest::FromGalleryObject(object)->GetOrganizations();
        for (unsigned long i = 0; organizations && i < organizations->GetCount(); ++i) {
            if (CGalleryOrganization* organization = organizations->GetAt(i))
                level.Add(organization->GetGalleryObject());
        }
        break;
    }
    case eGalleryObjectTypeRepository: {
        const CGalleryRepository* repository = CGalleryRepository::FromGalleryObject(object);
        // Sub-repositories come before manifests, each group in its collection's order; unlike
        // folders, this level is not sorted.
        const CGalleryRepositoryCollection* repositories = repository->GetRepositories();
        for (unsigned long i = 0; repositories && i < repositories->GetCount(); ++i) {
            if (CGalleryRepository* sub = repositories->GetAt(i))
                level.Add(sub->GetGalleryObject());
        }
        const CGalleryManifestCollection* manifests = repository->GetManifests();
        for (unsigned long i = 0; manifests && i < manifests->GetCount(); ++i) {
            if (CGalleryManifest* manifest = manifests->GetAt(i))
                level.Add(manifest->GetGalleryObject());
        }
        break;
    }
    default:
        break;
    }
    for (size_t i = 0; i < level.GetCount(); ++i)
        list.Add(level[i]);
    return level.IsEmpty() ? nullptr : level[0];
}

// Searches each top-level manifest to its full depth before the next, so a deep match in an
// earlier manifest wins over a shallow one in a later manifest. Repositories are not searched, and
// a type not tested for below gives null.
CGalleryObject* CGallery::GetExistingObject(const wchar_t* identifier, eGalleryObjectType type)
{
    CAtlArray<CGalleryManifest*> manifests;
    GetTopLevelManifests(manifests);
    const bool any = type == eGalleryObjectTypeNone;
    for (size_t m = 0; m < manifests.GetCount(); ++m) {
        CGalleryManifest* manifest = manifests[m];
        if ((any || type == eGalleryObjectTypeManifest) && same(manifest->GetIdentifier(), identifier))
            return manifest->GetGalleryObject();
        // When a manifest is wanted there is nothing to find further down, so the whole descent is
        // skipped.
        if (!(any || type == eGalleryObjectTypeFile || type == eGalleryObjectTypeActivity
                || type == eGalleryObjectTypeOrganization))
            continue;
        const CGalleryOrganizationCollection* organizations = manifest->GetOrganizations();
        for (unsigned long o = 0; organizations && o < organizations->GetCount(); ++o) {
            CGalleryOrganization* organization = organizations->GetAt(o);
            if (!organization)
                continue;
            if ((any || type == eGalleryObjectTypeOrganization)
                && same(organization->GetIdentifier(), identifier))
                return organization->GetGalleryObject();
            if (type == eGalleryObjectTypeOrganization)
                continue;
            const CGalleryActivityCollection* folders = organization->GetActivities();
            for (unsigned long f = 0; folders && f < folders->GetCount(); ++f) {
                if (CGalleryObject* found = existingIn(folders->GetAt(f), identifier, type))
                    return found;
            }
        }
    }
    return nullptr;
}

CGalleryFile* CGallery::GetExistingFileByHrefFilePath(const COrvanFilePath& path)
{
    const CAtlString wanted = StandardizePath(path);
    CAtlArray<CGalleryActivity*> folders;
    GetTopLevelActivities(folders);
    for (size_t i = 0; i < folders.GetCount(); ++i) {
        if (CGalleryFile* found = fileIn(folders[i], wanted))
            return found;
    }
    return nullptr;
}

// A removed object may still name its ancestors, so the chain alone proves nothing: from the
// manifest downward each link is checked against its parent's list, and the last one that holds
// decides the answer. The object must not be deleted yet, since its type and ancestry are read.
CGalleryObject* CGallery::GetNearestLivingRelative(CGalleryObject* object)
{
    if (!object)
        return nullptr;
    if (object->GetType() == eGalleryObjectTypeWebSite)
        return g_pgaMyContentActivity ? g_pgaMyContentActivity->GetGalleryObject() : nullptr;

    CAtlArray<CGalleryObject*> ancestry;
    CGalleryObject::GetAncestry(object, ancestry);
    // Without ancestors, a manifest still among the collections, and not a home one, is its own
    // answer, as is an object outside the manifest model. Others have no relative left.
    if (ancestry.IsEmpty()) {
        const CGalleryManifest* manifest = CGalleryManifest::FromGalleryObject(object);
        if ((manifest && isTeamManifest(manifest) && !isHomeManifest(manifest))
            || !object->IsManifestObjectModelType())
            return object;
        return nullptr;
    }

    const size_t count = ancestry.GetCount();
    // The ancestry runs from the nearest parent up to the manifest. For a file in a sub-folder it
    // is sub-folder, folder, organization, manifest: count is 4 and the organization sits at index
    // 2.
    CGalleryManifest* manifest = CGalleryManifest::FromGalleryObject(ancestry[count - 1]);
    if (!manifest)
        return nullptr;
    const bool team = isTeamManifest(manifest);
    if (!team && !isHomeManifest(manifest))
        return nullptr;

    CGalleryObject* organizationObject = count >= 2 ? ancestry[count - 2] : object;
    CGalleryOrganization* organization = CGalleryOrganization::FromGalleryObject(organizationObject);
    if (!organization || !manifest->GetOrganizations()
        || manifest->GetOrganizations()->IndexOf(organization) == MaxIndex)
        return team ? manifest->GetGalleryObject() : nullptr;
    // With a single ancestor the object is itself the organization and ends here or above. The
    // loop below relies on that, because count - 2 would wrap round to a huge size_t when count is
    // 1.
    if (organizationObject == object)
        return object;

    // Down from the organization toward the object, as far as the chain holds.
    CGalleryObject* current = organizationObject;
    // The test precedes the decrement: with count 4 the body sees i as 1 and then 0, and with
    // count 2 it is skipped, leaving the organization as the nearest ancestor.
    for (size_t i = count - 2; i-- > 0;) {
        const CGalleryActivityCollection* folders = foldersOf(current);
        const CGalleryActivity* next = CGalleryActivity::FromGalleryObject(ancestry[i]);
        if (!folders || !next || !folders->Contains(next)) {
            // An organization is an acceptable answer for a collection but not for a home
            // manifest. If a folder has left its organization, the first gives the organization
            // and the second null; if a sub-folder has left its folder, both give the folder.
            if (team || current->GetType() == eGalleryObjectTypeActivity)
                return current;
            return nullptr;
        }
        current = ancestry[i];
    }

    CGalleryObject* nearest = ancestry[0];
    switch (object->GetType()) {
    case eGalleryObjectTypeFile: {
        const CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(nearest);
        if (folder && folder->GetFiles()
            && folder->GetFiles()->Contains(CGalleryFile::FromGalleryObject(object)))
            return object;
        // A parent that is not a folder has no files to look for a neighbour in, so it is the
        // answer itself.
        return folder ? neighbourOfItem(object, nearest) : nearest;
    }
    case eGalleryObjectTypeActivity: {
        const CGalleryActivityCollection* folders = foldersOf(nearest);
        if (folders && folders->Contains(CGalleryActivity::FromGalleryObject(object)))
            return object;
        return neighbourOfFolder(object, nearest);
    }
    default:
        return object;
    }
}

// With a list, the browse runs synchronously and its entries are copied out; without one, it goes
// on in the background. Either way an earlier background browse is ended first, even if no hook is
// set and E_NOTIMPL follows.
HRESULT CGallery::Browse(CGalleryObject* object, CAtlArray<CGalleryObject*>* list)
{
    ResetBrowseThread();
    const boost::function<IGalleryBrowseThread*(CGalleryObject*, bool)> make
        = CGalleryHooks::GetBrowse().browseThread;
    if (!make)
        return E_NOTIMPL;
    IGalleryBrowseThread* thread = make(object, list == nullptr);
    if (!thread)
        return E_OUTOFMEMORY;
    if (list) {
        const HRESULT hr = thread->Start(true);
        list->Copy(thread->GetList());
        delete thread;
        return hr;
    }
    // Stored before Start, so the global owns the thread object even if starting fails; the next
    // ResetBrowseThread deletes it.
    g_pBrowseThread = thread;
    return thread->Start(false);
}

void CGallery::ResetBrowseThread()
{
    IGalleryBrowseThread* thread = g_pBrowseThread;
    if (!thread)
        return;
    // Cleared first, so that a nested call made while Join waits finds null and does not delete
    // the object a second time. Cancel precedes Join to ask for an early end, and the delete comes
    // last because the thread may use the object until Join returns.
    g_pBrowseThread = nullptr;
    thread->Cancel();
    thread->Join();
    delete thread;
}

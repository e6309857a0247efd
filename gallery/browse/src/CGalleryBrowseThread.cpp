/*
 * Gathers the displayable objects below one gallery object into m_list and gives the result a
 * title. ThreadProc screens the object, walk picks the starting folders by its type, and Browse
 * descends from each of them, adding files to the list. After that, walk drops null and hidden
 * entries and sets the title. Reset, GetTitle and walk each hold a GalleryScopedLock for their
 * whole body. Cancelling is polled between steps and ends in E_ABORT, while the notification
 * follows an uncancelled run that asked for it.
 */
#include "CGalleryBrowseThread.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryObject.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "GalleryScopedLock.h"
#include "IGalleryOnlineEntry.h"
#include "IGallerySearchResults.h"

#include <new>

namespace {

// A null entry matches nothing, so the result of a getter can be passed in unchecked.
bool isEntry(const CGalleryObject* object, IGalleryOnlineEntry* entry)
{
    return entry && entry->GetGalleryObject() == object;
}

// The last folder name of the folder that holds the manifest's file.
CAtlString directoryName(const wchar_t* xmlPath)
{
    std::wstring path(xmlPath ? xmlPath : L"");
    std::wstring::size_type slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos)
        return CAtlString();
    path.erase(slash);
    // Doubled slashes are dropped so that they do not yield an empty name: "/a/b//m.xml" is cut to
    // "/a/b/", then to "/a/b", and gives "b".
    while (!path.empty() && path.back() == L'/')
        path.pop_back();
    slash = path.find_last_of(L'/');
    return CAtlString(path.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str());
}

bool shown(CGalleryObject* object)
{
    // An object without metadata has nothing that could hide it and counts as shown.
    CGalleryMetadata* metadata = object->GetMetadata();
    return !metadata || (metadata->IsVisibleInLanguage(nullptr) && metadata->MeetsRequirements());
}

} // namespace

CGalleryBrowseThread::CGalleryBrowseThread(CGalleryObject* object, bool notify)
    : m_object(object)
    , m_notify(notify)
{
}

CGalleryBrowseThread::~CGalleryBrowseThread()
{
    // The owner joined the run before deleting the job.
    Reset();
}

void CGalleryBrowseThread::Reset()
{
    GalleryScopedLock lock;
    m_finished = false;
    m_title.Empty();
    // ThreadProc refuses a null object, so a job that was reset cannot be run again.
    m_object = nullptr;
    m_list.RemoveAll();
}

CAtlString CGalleryBrowseThread::GetTitle() const
{
    GalleryScopedLock lock;
    return m_title;
}

void CGalleryBrowseThread::append(CAtlArray<CGalleryObject*>& list, CGalleryObject* object)
{
    // When memory runs out the object is left out and the walk goes on with a shorter list.
    try {
        list.Add(object);
    } catch (const std::bad_alloc&) {
    }
}

void CGalleryBrowseThread::Browse(CGalleryActivity* folder, CAtlArray<CGalleryObject*>& list)
{
    if (!folder || IsCancelled())
        return;
    const CGalleryFileCollection* files = folder->GetFiles();
    const CGalleryActivityCollection* folders = folder->GetActivities();
    // With chunking, files are sorted within their own folder and subfolders among themselves, so
    // the list stays grouped by folder. Without it, objects arrive in collection order and walk
    // sorts the whole list at the end.
    if (CGallery::BrowseChunking) {
        CAtlArray<CGalleryObject*> chunk;
        for (unsigned long i = 0; files && i < files->GetCount(); ++i) {
            if (IsCancelled())
                return;
            append(chunk, files->GetAt(i)->GetGalleryObject());
        }
        // An abort here leaves before anything of this folder has reached the list.
        if (CGalleryObject::SortRemoveDuplicates(chunk, &m_cancelled) == E_ABORT)
            return;
        for (size_t i = 0; i < chunk.GetCount(); ++i)
            append(list, chunk[i]);

        CAtlArray<CGalleryObject*> subfolders;
        // Subfolders are held as plain gallery objects so that the same sort can take them;
        // FromGalleryObject turns each back into a folder for the recursion.
        for (unsigned long i = 0; folders && i < folders->GetCount(); ++i)
            append(subfolders, folders->GetAt(i)->GetGalleryObject());
        if (CGalleryObject::SortRemoveDuplicates(subfolders, &m_cancelled) == E_ABORT)
            return;
        for (size_t i = 0; i < subfolders.GetCount(); ++i) {
            if (IsCancelled())
                return;
            Browse(CGalleryActivity::FromGalleryObject(subfolders[i]), list);
            if (IsCancelled())
                return;
        }
        return;
    }
    for (unsigned long i = 0; files && i < files->GetCount(); ++i) {
        if (IsCancelled())
            return;
        append(list, files->GetAt(i)->GetGalleryObject());
    }
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i) {
        if (IsCancelled())
            return;
        Browse(folders->GetAt(i), list);
        if (IsCancelled())
            return;
    }
}

HRESULT CGalleryBrowseThread::walk()
{
    GalleryScopedLock lock;
    CGalleryObject* object = m_object;
    switch (object->GetType()) {
    case eGalleryObjectTypeManifest: {
        const CGalleryOrganizationCollection* organizations
            = CGalleryManifest::FromGalleryObject(object)->GetOrganizations();
        for (unsigned long o = 0; organizations && o < organizations->GetCount() && !IsCancelled(); ++o) {
            const CGalleryActivityCollection* folders = organizations->GetAt(o)->GetActivities();
            for (unsigned long i = 0; folders && i < folders->GetCount() && !IsCancelled(); ++i)
                Browse(folders->GetAt(i), m_list);
        }
        break;
    }
    case eGalleryObjectTypeOrganization: {
        const CGalleryActivityCollection* folders
            = CGalleryOrganization::FromGalleryObject(object)->GetActivities();
        for (unsigned long i = 0; folders && i < folders->GetCount() && !IsCancelled(); ++i)
            Browse(folders->GetAt(i), m_list);
        break;
    }
    case eGalleryObjectTypeActivity: {
        CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(object);
        CAtlArray<CGalleryManifest*> manifests;
        // A folder whose manifest is not a top-level one is browsed alone; otherwise its
        // counterparts in the other top-level manifests are browsed too.
        CGallery::GetTopLevelManifests(manifests);
        bool topLevel = false;
        for (size_t i = 0; i < manifests.GetCount(); ++i)
            topLevel = topLevel || manifests[i] == folder->GetManifest();
        if (!topLevel) {
            Browse(folder, m_list);
            break;
        }
        // One category shows the items of every installed collection.
        for (size_t i = 0; i < manifests.GetCount() && !IsCancelled(); ++i) {
            // The folder stands for itself in its own manifest; elsewhere a manifest without a
            // counterpart yields null and is passed over.
            CGalleryActivity* matching
                = manifests[i] == folder->GetManifest() ? folder : manifests[i]->GetMatchingActivity(folder);
            if (matching)
                Browse(matching, m_list);
        }
        break;
    }
    default:
        break;
    }

    // Set after a cancelled walk as well; the result of ThreadProc tells the two apart.
    m_finished = true;
    // Sorting a chunked list as a whole would destroy its grouping by folder.
    if (!CGallery::BrowseChunking)
        CGalleryObject::SortRemoveDuplicates(m_list, &m_cancelled);

    // Compacts in place: kept never passes i, so no unread entry is overwritten. From a, null,
    // hidden, b it keeps a and b, and the count becomes 2.
    size_t kept = 0;
    for (size_t i = 0; i < m_list.GetCount(); ++i) {
        if (m_list[i] && shown(m_list[i]))
            m_list[kept++] = m_list[i];
    }
    m_list.SetCount(kept);

    if (object->GetType() == eGalleryObjectTypeManifest)
        m_title = directoryName(CGalleryManifest::FromGalleryObject(object)->GetXmlPath());
    else
        m_title = object->GetDisplayTitle();
    return S_OK;
}

HRESULT CGalleryBrowseThread::ThreadProc()
{
    CGalleryObject* object = m_object;
    IGallerySearchResults* search = CGallery::GetSearchResults();
    if (!object || isEntry(object, CGallery::GetOnlineResources())
        || isEntry(object, CGallery::GetOnlineMarketplace())
        || (search && search->GetGalleryObject() == object))
        return E_INVALIDARG;

    // An exception must not leave the thread procedure; it is reported like a cancel.
    try {
        walk();
    } catch (...) {
        return E_ABORT;
    }
    // walk returns S_OK even when its loops stopped early, so the flag is asked again before
    // observers are told.
    if (IsCancelled())
        return E_ABORT;
    if (m_notify)
        CGallery::NotifyObservers(eGalleryNotificationBrowseListReady, static_cast<CGalleryObject*>(nullptr));
    return S_OK;
}

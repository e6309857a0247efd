/*
 * Converts an older content folder into a manifest that the gallery lists as team content.
 * ThreadProc creates the manifest, fillFromIndex imports galleryindex.xml into one organization,
 * and Convert gathers the folders under a single titled folder, saves the file, lists the manifest
 * and notifies observers. The manifest has one owner at a time: ThreadProc until it calls Convert,
 * then Convert, and finally the team content list. Moves between folder lists add to the target
 * before removing from the source, so a failed step leaves the folder where the clean-up can still
 * reach it.
 */
#include "CGalleryOldScrivletContent.h"

#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "IGalleryObserver.h"

#include <new>
#include <sys/stat.h>

const wchar_t* const CGalleryOldScrivletContent::FolderTitle = L"Earlier Scrivlet Content";

namespace {

void oldContentReleaseManifest(CGalleryManifest* manifest)
{
    if (!manifest)
        return;
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
}

void releaseFolder(CGalleryActivity* folder)
{
    if (!folder)
        return;
    folder->Dispose();
    CGalleryActivity::DeleteInstance(&folder);
}

// One organization from the older index: the index's sub-folders become its
// top-level folders, preceded by a folder of the index's own items when it
// lists any. Nothing found leaves the manifest without an organization.
HRESULT fillFromIndex(
    CGalleryManifest* manifest, const COrvanDirectoryPath& old, IGalleryManifestOpenObserver* observer)
{
    const COrvanFilePath index = old.CreateFilePath(L"galleryindex.xml");
    struct stat info { };
    // lstat does not follow links, so a link named galleryindex.xml counts as no index. S_FALSE
    // passes the caller's FAILED test, and Convert then ends the job with E_FAIL because the
    // manifest has no organization.
    if (lstat(index.GetFilePathStringA_UTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return S_FALSE;
    CGalleryOrganization* organization = nullptr;
    HRESULT hr = CGalleryOrganization::CreateInstance(&organization);
    if (FAILED(hr))
        return hr;
    organization->GetMetadata()->SetIdentifier(CGallery::NewIdentifier(L"organization"));
    organization->SetManifest(manifest);
    CGalleryActivity* holder = nullptr;
    if (FAILED(hr = CGalleryActivity::CreateInstance(&holder))) {
        organization->Dispose();
        CGalleryOrganization::DeleteInstance(&organization);
        return hr;
    }
    holder->GetMetadata()->SetIdentifier(CGallery::NewIdentifier(L"activity"));
    holder->GetMetadata()->GetTitle()->Add(CGallery::DefaultLanguage, old.GetLastDirectoryName());
    holder->SetOrganization(organization);
    // The import resolves the folder's manifest through its organization.
    if (FAILED(hr = manifest->GetOrganizations()->Add(organization))) {
        releaseFolder(holder);
        organization->Dispose();
        CGalleryOrganization::DeleteInstance(&organization);
        return hr;
    }
    hr = OpenOldStyleManifest(holder, index, old, observer);
    if (FAILED(hr)) {
        releaseFolder(holder);
        return hr;
    }
    // The older thumbnails are deleted after the conversion, not kept.
    CGalleryActivityCollection* subs = holder->GetActivities();
    // The index moves on only when nothing was removed, because RemoveAt closes the gap. With
    // "Thumbnails" at 1 of three folders, the former folder 2 is at 1 afterwards and is tested
    // next.
    for (unsigned long i = 0; subs && i < subs->GetCount();) {
        CGalleryActivity* sub = subs->GetAt(i);
        const wchar_t* title = sub && sub->GetMetadata()
            ? sub->GetMetadata()->GetTitle()->GetString(CGallery::DefaultLanguage)
            : nullptr;
        if (title && CAtlString(title) == L"Thumbnails") {
            subs->RemoveAt(i);
            releaseFolder(sub);
        } else {
            ++i;
        }
    }
    CGalleryActivityCollection* top = organization->GetActivities();
    // A holder with files of its own goes in whole, its remaining sub-folders still beneath it, so
    // the organization gets one top-level folder. Without files the holder is only scaffolding,
    // and its sub-folders are moved up in its place.
    if (holder->GetFiles() && holder->GetFiles()->GetCount() > 0) {
        if (FAILED(hr = top->Add(holder))) {
            releaseFolder(holder);
            return hr;
        }
        return S_OK;
    }
    while (subs && subs->GetCount() > 0) {
        CGalleryActivity* sub = subs->GetAt(0);
        if (FAILED(hr = top->Add(sub))) {
            releaseFolder(holder);
            return hr;
        }
        subs->RemoveAt(0);
        // The parent was the holder, which is released right after the loop, so the pointer must
        // not stay behind.
        sub->SetParent(nullptr);
    }
    releaseFolder(holder);
    if (top->GetCount() == 0) {
        // Nothing to convert: no organization, so nothing is written.
        manifest->GetOrganizations()->RemoveAll();
        // RemoveAll drops the list's slots but not the organizations in them, so this one still
        // has to be released here.
        organization->Dispose();
        CGalleryOrganization::DeleteInstance(&organization);
    }
    return S_OK;
}

} // namespace

HRESULT CGalleryOldScrivletContent::CreateInstance(CGalleryOldScrivletContent** out)
{
    // The caller's pointer must be null on entry; one that already holds an object is refused
    // rather than overwritten.
    if (!out || *out)
        return E_INVALIDARG;
    auto* job = new (std::nothrow) CGalleryOldScrivletContent;
    if (!job)
        return E_OUTOFMEMORY;
    job->Initialize();
    *out = job;
    return S_OK;
}

void CGalleryOldScrivletContent::DeleteInstance(CGalleryOldScrivletContent** p)
{
    if (!p || !*p)
        return;
    (*p)->Finalize();
    if (!CGallery::IsManagedMemory(*p))
        delete *p;
    *p = nullptr;
}

HRESULT CGalleryOldScrivletContent::Initialize()
{
    m_object.SetMetadata(nullptr);
    m_object.SetType(eGalleryObjectTypeOldScrivletContent);
    m_contentFolder = CGallery::GetOldPhysicalContentPath();
    m_progress = 0.0f;
    m_finished = false;
    return S_OK;
}

// Called back during the import, which was given this job as its observer. After a cancellation
// the answer is E_FAIL, which is how the import learns of it.
HRESULT CGalleryOldScrivletContent::NotifyOpenProgress(float progress)
{
    m_progress = progress;
    return IsCancelled() ? E_FAIL : S_OK;
}

HRESULT CGalleryOldScrivletContent::ThreadProc()
{
    CGalleryManifest* manifest = nullptr;
    HRESULT hr = CGalleryManifest::CreateInstance(&manifest);
    if (FAILED(hr))
        return hr;
    manifest->SetXmlPath(m_contentFolder.CreateFilePath(CGallery::ImsManifestXml).GetFilePathString());
    if (FAILED(hr = fillFromIndex(manifest, m_contentFolder, this))) {
        oldContentReleaseManifest(manifest);
        return hr;
    }
    // Convert takes over the manifest and releases it on its own error paths, so it must not be
    // touched here afterwards.
    return Convert(manifest);
}

HRESULT CGalleryOldScrivletContent::Convert(CGalleryManifest* manifest)
{
    if (!manifest)
        return E_POINTER;
    CGalleryOrganizationCollection* organizations = manifest->GetOrganizations();
    CGalleryOrganization* first = organizations ? organizations->GetAt(0) : nullptr;
    // The last look at cancellation: from here the conversion runs on to its end or to an error.
    if (!first || IsCancelled()) {
        oldContentReleaseManifest(manifest);
        return E_FAIL;
    }
    const COrvanFilePath path = m_contentFolder.CreateFilePath(CGallery::ImsManifestXml);

    CGalleryActivity* folder = nullptr;
    HRESULT hr = CGalleryActivity::CreateInstance(&folder);
    if (FAILED(hr) || FAILED(hr = folder->GetMetadata()->SetIdentifier(CGallery::NewIdentifier(L"activity")))
        || FAILED(hr = folder->GetMetadata()->GetTitle()->Add(CGallery::GetCurrentLanguage(), FolderTitle))) {
        releaseFolder(folder);
        oldContentReleaseManifest(manifest);
        return hr;
    }
    folder->SetOrganization(first);
    // Drains the top-level folders of each organization into the one new folder, so lists of 2 and
    // 1 give it 3. The folder joins the first organization only after this loop, or it would be
    // moved into itself. Resetting the organization all the way down matters because the other
    // organizations are deleted next.
    for (unsigned long o = 0; o < organizations->GetCount(); ++o) {
        CGalleryActivityCollection* top = organizations->GetAt(o)->GetActivities();
        while (top && top->GetCount() > 0) {
            CGalleryActivity* moved = top->GetAt(0);
            if (FAILED(hr = folder->GetActivities()->Add(moved))) {
                releaseFolder(folder);
                oldContentReleaseManifest(manifest);
                return hr;
            }
            top->RemoveAt(0);
            moved->SetParent(folder);
            CGalleryActivity::RecursiveSetOrganization(moved, first);
        }
    }
    while (organizations->GetCount() > 1) {
        // The pointer is fetched before RemoveAt, which forgets the slot without releasing the
        // organization. Working from the end, three organizations lose index 2, then 1, and the
        // first remains.
        CGalleryOrganization* last = organizations->GetAt(organizations->GetCount() - 1);
        organizations->RemoveAt(organizations->GetCount() - 1);
        last->Dispose();
        CGalleryOrganization::DeleteInstance(&last);
    }
    if (FAILED(hr = first->GetActivities()->Add(folder))) {
        releaseFolder(folder);
        oldContentReleaseManifest(manifest);
        return hr;
    }
    // Saving comes before listing, so a manifest that could not be written never reaches the team
    // content list. The new folder is in the tree by now, so releasing the manifest is enough on
    // failure.
    if (FAILED(hr = manifest->SaveAs(path.GetFilePathString(), false))) {
        oldContentReleaseManifest(manifest);
        return hr;
    }
    CGalleryManifestCollection* teamContent = CGallery::GetTeamContentManifests();
    CGallery::Lock();
    hr = teamContent ? teamContent->Add(manifest) : E_POINTER;
    CGallery::Unlock();
    if (FAILED(hr)) {
        oldContentReleaseManifest(manifest);
        return hr;
    }

    CGalleryExtensionInfo record;
    record.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
    record.m_name = CGallery::NewGuid();
    record.m_manifestPath = path.GetFilePathString();
    record.m_enabled = true;
    record.SetPreferences();

    // Only a real folder inside the older content is emptied, never one a
    // link leads to.
    COrvanDirectoryPath thumbnails = m_contentFolder;
    thumbnails.AddDirectoryToPath(L"Thumbnails");
    struct stat info { };
    // The error paths above have all returned by now, so the thumbnails go only once the manifest
    // is saved and listed.
    if (lstat(thumbnails.GetDirectoryPathStringA_UTF8(), &info) == 0 && S_ISDIR(info.st_mode)
        && m_contentFolder.ContainsRealPath(thumbnails))
        CDirectoryManipulator::RemoveAllFilesAndSubDirectories(thumbnails);

    // Set before the notification, so an observer that looks at the job finds it finished.
    m_finished = true;
    CGallery::NotifyObservers(eGalleryNotificationObjectsAdded, manifest->GetGalleryObject());
    return S_OK;
}

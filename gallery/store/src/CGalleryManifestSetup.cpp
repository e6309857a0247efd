// Creating a new gallery manifest and registering it.

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryRepository.h"
#include "IGalleryObserver.h"

namespace {

// The manifest's metadata with an identifier of its own.
HRESULT copyMetadata(CGalleryManifest* manifest, CGalleryMetadata* target, const wchar_t* type)
{
    if (!target)
        return E_POINTER;
    // CopyTo also fills the target's original identifier, from the manifest's own original
    // identifier or, when that is empty, from its identifier. A new manifest "m" thus leaves "m"
    // as the origin of both its organization and its activity.
    HRESULT hr = manifest->GetMetadata()->CopyTo(target);
    // Set after the copy, which would otherwise overwrite it with the manifest's identifier.
    if (SUCCEEDED(hr))
        hr = target->SetIdentifier(CGallery::NewIdentifier(type));
    return FAILED(hr) ? hr : S_OK;
}

// Fills a fresh manifest with metadata, one organization and one activity inside it, then saves it
// at path. On failure the caller has to release the manifest, with whatever was added to it so
// far.
HRESULT buildNew(CGalleryManifest* manifest, const COrvanDirectoryPath& folder, const COrvanFilePath& path)
{
    CGalleryMetadata* metadata = manifest->GetMetadata();
    if (!metadata)
        return E_POINTER;
    HRESULT hr = metadata->SetIdentifier(CGallery::NewIdentifier(L"manifest"));
    if (FAILED(hr))
        return hr;
    metadata->SetCreationDateTime(CGalleryMetadata::NowDateTime());
    if (FAILED(hr = metadata->SetVersion(CGalleryMetadata::NewVersion(false))))
        return hr;
    // The folder's last name becomes the title, once for the default language and once more for
    // the current one when that differs.
    const CAtlString title = folder.GetLastDirectoryName();
    if (FAILED(hr = metadata->GetTitle()->Add(CGallery::DefaultLanguage, title)))
        return hr;
    const CAtlString current = CGallery::GetCurrentLanguage();
    if (current != CGallery::DefaultLanguage && FAILED(hr = metadata->GetTitle()->Add(current, title)))
        return hr;

    CGalleryOrganization* organization = nullptr;
    if (FAILED(hr = CGalleryOrganization::CreateInstance(&organization)))
        return hr;
    if (FAILED(hr = copyMetadata(manifest, organization->GetMetadata(), L"organization"))
        || FAILED(hr = manifest->GetOrganizations()->Add(organization))) {
        // Not in the manifest yet, so it is freed here. Once Add has succeeded, the later failure
        // returns leave it to the manifest.
        organization->Dispose();
        CGalleryOrganization::DeleteInstance(&organization);
        return hr;
    }
    organization->SetManifest(manifest);

    CGalleryActivity* activity = nullptr;
    if (FAILED(hr = CGalleryActivity::CreateInstance(&activity)))
        return hr;
    if (FAILED(hr = copyMetadata(manifest, activity->GetMetadata(), L"activity"))
        || FAILED(hr = organization->GetActivities()->Add(activity))) {
        activity->Dispose();
        CGalleryActivity::DeleteInstance(&activity);
        return hr;
    }
    activity->SetOrganization(organization);

    // SaveChanges writes to the manifest's own path and SaveAs refuses an empty one, so the path
    // has to be set first.
    if (FAILED(hr = manifest->SetXmlPath(path.GetFilePathString())))
        return hr;
    return manifest->SaveChanges();
}

// Takes the pointer by value: the caller's copy keeps the old address, so callers return at once
// without touching it again.
void release(CGalleryManifest* manifest)
{
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
}

} // namespace

// Builds a manifest in the folder (create) or opens the one there, then adds it to the repository,
// or to the team content when none is given.
HRESULT CGalleryManifest::SetupNewManifest(
    COrvanDirectoryPath folder, bool create, CGalleryRepository* repository, bool personal)
{
    CGalleryManifest* manifest = nullptr;
    HRESULT hr = CreateInstance(&manifest);
    if (FAILED(hr))
        return hr;
    const COrvanFilePath path = folder.CreateFilePath(CGallery::ImsManifestXml);
    if (create) {
        if (FAILED(hr = buildNew(manifest, folder, path))) {
            release(manifest);
            return hr;
        }
    } else {
        manifest->Open(path.GetFilePathString(), nullptr, true);
    }

    if (repository) {
        // Without a collection hr still holds an earlier success, hence E_POINTER below.
        if (!repository->GetManifests() || FAILED(hr = repository->GetManifests()->Add(manifest))) {
            release(manifest);
            return FAILED(hr) ? hr : E_POINTER;
        }
    } else {
        const CAtlString standardized = CGallery::StandardizePath(path);
        CGalleryManifestCollection* teamContent = CGallery::GetTeamContentManifests();
        if (!teamContent) {
            release(manifest);
            return E_POINTER;
        }
        // A manifest already loaded from this path, compared without regard to case, wins: the new
        // one is dropped, with no record and no notification, and the call succeeds.
        for (unsigned long i = 0; i < teamContent->GetCount(); ++i) {
            const CGalleryManifest* loaded = teamContent->GetAt(i);
            if (loaded && loaded->GetXmlPath() && standardized.CompareNoCase(loaded->GetXmlPath()) == 0) {
                release(manifest);
                return S_OK;
            }
        }
        CGalleryExtensionInfo record;
        record.m_type = personal ? CGalleryExtensionInfo::PersonalTeamContentExtensionType
                                 : CGalleryExtensionInfo::TeamContentExtensionType;
        record.m_name = CGallery::NewGuid();
        record.m_manifestPath = path.GetFilePathString();
        record.SetPreferences();
        CGallery::Lock();
        if (FAILED(hr = teamContent->Add(manifest))) {
            CGallery::Unlock();
            release(manifest);
            return hr;
        }
        CGallery::Unlock();
    }
    // Sent after Unlock, so observers do not run inside the lock taken above.
    CGallery::NotifyObservers(eGalleryNotificationObjectsAdded, manifest->GetGalleryObject());
    return S_OK;
}

// Exports of gallery nodes and item files as one collection manifest, and
// the move of My Content to another folder.

#include "CGallery.h"
#include "GalleryScopedLock.h"

#include "CDirectoryManipulator.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "GalleryMyContent.h"
#include "GalleryState.h"
#include "Preferences.h"

namespace {

// Identifies and dates a wrapper node before it is saved. The result is that of the first checked
// setter to fail, so a rejected identifier leaves the version unset and the caller stops before
// SaveAs.
HRESULT stampWrapper(CGalleryMetadata* metadata, const CAtlString& identifier)
{
    metadata->SetCreationDateTime(CGalleryMetadata::NowDateTime());
    HRESULT hr = metadata->SetIdentifier(identifier);
    if (SUCCEEDED(hr))
        hr = metadata->SetVersion(CGalleryMetadata::NewVersion(false));
    return hr;
}

// Wrappers only borrow the exported nodes: releasing them frees their own
// lists and metadata, never what the lists point to.
struct Wrappers {
    // Each pointer stays null until its node is created, so an early return at any stage cleans up
    // just the wrappers that exist by then.
    CGalleryManifest* manifest = nullptr;
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* folder = nullptr;

    // Works from the inside out: a holder's lists are emptied before the holder is deleted, and
    // the folder goes before the organization and the manifest. There is no Dispose here, unlike
    // in ExportFilePathsAsCollection, because the listed nodes still belong to the gallery.
    ~Wrappers()
    {
        if (folder) {
            folder->GetFiles()->RemoveAll();
            folder->GetActivities()->RemoveAll();
        }
        CGalleryActivity::DeleteInstance(&folder);
        if (organization)
            organization->GetActivities()->RemoveAll();
        CGalleryOrganization::DeleteInstance(&organization);
        if (manifest)
            manifest->GetOrganizations()->RemoveAll();
        CGalleryManifest::DeleteInstance(&manifest);
    }
};

} // namespace

// Adds only as many wrapper levels as the selection needs. A single manifest is saved as it is, a
// single organization gets a manifest, a single activity gets a manifest and an organization, and
// a single file or several objects get a folder activity as well. An empty selection is E_FAIL.
HRESULT CGallery::ExportObjectsAsCollection(
    const CAtlArray<CGalleryObject*>& objects, const COrvanFilePath& path)
{
    if (objects.IsEmpty())
        return E_FAIL;
    // Null for a multiple selection, so that the single-node shortcuts below are passed over and
    // control reaches the folder at the end.
    CGalleryObject* only = objects.GetCount() == 1 ? objects[0] : nullptr;
    if (CGalleryManifest* manifest = CGalleryManifest::FromGalleryObject(only))
        return manifest->SaveAs(path.GetFilePathString(), false);

    // From here on, every return runs the Wrappers destructor, and it does so after SaveAs has
    // finished with the borrowed nodes.
    Wrappers wrap;
    HRESULT hr = CGalleryManifest::CreateInstance(&wrap.manifest);
    if (SUCCEEDED(hr))
        hr = stampWrapper(wrap.manifest->GetMetadata(), NewIdentifier(L"manifest"));
    // Item files are found through the content folder of the nodes' own
    // manifest, for the export forms that carry files.
    for (size_t i = 0; SUCCEEDED(hr) && i < objects.GetCount(); ++i) {
        // The first owner with a path decides. If the first node's manifest has no path and the
        // second and third have different ones, the second's is taken and the third is not looked
        // at. Finding none is no error.
        const CGalleryManifest* owner = objects[i] ? objects[i]->GetManifest() : nullptr;
        if (owner && !IsEmptyString(owner->GetXmlPath())) {
            hr = wrap.manifest->SetXmlPath(owner->GetXmlPath());
            break;
        }
    }
    if (FAILED(hr))
        return hr;
    // An organization can stand directly in the manifest, so no second one is made around it and
    // wrap.organization stays null.
    if (CGalleryOrganization* organization = CGalleryOrganization::FromGalleryObject(only)) {
        hr = wrap.manifest->GetOrganizations()->Add(organization);
        return SUCCEEDED(hr) ? wrap.manifest->SaveAs(path.GetFilePathString(), false) : hr;
    }

    hr = CGalleryOrganization::CreateInstance(&wrap.organization);
    if (FAILED(hr))
        return hr;
    wrap.organization->SetManifest(wrap.manifest);
    hr = stampWrapper(wrap.organization->GetMetadata(), NewIdentifier(L"organization"));
    if (SUCCEEDED(hr))
        hr = wrap.manifest->GetOrganizations()->Add(wrap.organization);
    if (FAILED(hr))
        return hr;
    // A single activity becomes the top of the wrapper organization, which spares the saved
    // collection an extra folder level.
    if (only && only->GetType() == eGalleryObjectTypeActivity) {
        hr = wrap.organization->GetActivities()->Add(CGalleryActivity::FromGalleryObject(only));
        return SUCCEEDED(hr) ? wrap.manifest->SaveAs(path.GetFilePathString(), false) : hr;
    }

    hr = CGalleryActivity::CreateInstance(&wrap.folder);
    if (FAILED(hr))
        return hr;
    wrap.folder->SetOrganization(wrap.organization);
    hr = stampWrapper(wrap.folder->GetMetadata(), NewIdentifier(L"activity"));
    // Files and activities go to separate lists, so their order relative to each other is not
    // kept: file, activity, file ends as two files and one activity. A null entry adds nothing.
    for (size_t i = 0; SUCCEEDED(hr) && i < objects.GetCount(); ++i) {
        if (CGalleryFile* item = CGalleryFile::FromGalleryObject(objects[i]))
            hr = wrap.folder->GetFiles()->Add(item);
        else if (objects[i] && objects[i]->GetType() == eGalleryObjectTypeActivity)
            hr = wrap.folder->GetActivities()->Add(CGalleryActivity::FromGalleryObject(objects[i]));
    }
    if (SUCCEEDED(hr))
        hr = wrap.organization->GetActivities()->Add(wrap.folder);
    if (FAILED(hr))
        return hr;
    return wrap.manifest->SaveAs(path.GetFilePathString(), false);
}

// Builds a manifest, organization and activity, with a file node for each path, then saves and
// frees them. These nodes are made here and belong to the tree. After the first failure the
// SUCCEEDED guards skip the remaining steps, so nothing is saved, but control still reaches the
// cleanup at the end.
HRESULT CGallery::ExportFilePathsAsCollection(
    const COrvanDirectoryPath& folder, const CAtlArray<COrvanFilePath>& items, const COrvanFilePath& path)
{
    const CAtlString title = path.GetBaseFileName();
    // Read once and shared by the manifest, organization and activity, so their creation times and
    // versions agree even if the clock moves on during the export.
    const unsigned long now = CGalleryMetadata::NowDateTime();
    const CAtlString version = CGalleryMetadata::FormatDateTime(now, false);

    CGalleryManifest* manifest = nullptr;
    HRESULT hr = CGalleryManifest::CreateInstance(&manifest);
    if (FAILED(hr))
        return hr;
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* top = nullptr;
    auto describe = [&](CGalleryMetadata* metadata, const CAtlString& identifier) {
        metadata->SetCreationDateTime(now);
        HRESULT result = metadata->SetVersion(version);
        if (SUCCEEDED(result))
            result = metadata->SetIdentifier(identifier);
        if (SUCCEEDED(result))
            result = metadata->GetTitle()->Add(DefaultLanguage, title);
        return result;
    };
    // This path lies in the items' folder although SaveAs writes elsewhere: the items get bare
    // file names as hrefs, and those are looked up in the manifest's content folder.
    hr = manifest->SetXmlPath(folder.CreateFilePath(CAtlString(ImsManifestXml)).GetFilePathString());
    const CAtlString identifier = NewIdentifier(L"manifest");
    if (SUCCEEDED(hr))
        hr = describe(manifest->GetMetadata(), identifier);
    if (SUCCEEDED(hr))
        hr = CGalleryOrganization::CreateInstance(&organization);
    if (SUCCEEDED(hr)) {
        organization->SetManifest(manifest);
        // Add hands the organization over. Until it succeeds the node must be freed here;
        // afterwards the manifest's Dispose takes care of it. The activity and the items below
        // follow the same rule.
        hr = manifest->GetOrganizations()->Add(organization);
        if (FAILED(hr)) {
            organization->Dispose();
            CGalleryOrganization::DeleteInstance(&organization);
        }
    }
    if (SUCCEEDED(hr))
        hr = describe(organization->GetMetadata(), NewIdentifier(identifier, L"organization"));
    if (SUCCEEDED(hr))
        hr = CGalleryActivity::CreateInstance(&top);
    if (SUCCEEDED(hr)) {
        top->SetOrganization(organization);
        hr = organization->GetActivities()->Add(top);
        if (FAILED(hr)) {
            top->Dispose();
            CGalleryActivity::DeleteInstance(&top);
        }
    }
    if (SUCCEEDED(hr))
        hr = describe(top->GetMetadata(), NewIdentifier(identifier, L"activity"));
    for (size_t i = 0; SUCCEEDED(hr) && i < items.GetCount(); ++i) {
        CGalleryFile* item = nullptr;
        hr = CGalleryFile::CreateInstance(&item);
        if (FAILED(hr))
            break;
        // The item joins the tree before it is filled, so a failure in SetHref or Load needs no
        // cleanup of its own. One package that fails to load fails the whole export.
        item->SetParent(top);
        hr = top->GetFiles()->Add(item);
        if (FAILED(hr)) {
            item->Dispose();
            CGalleryFile::DeleteInstance(&item);
            break;
        }
        // Only the file name is kept, so the items have to lie directly in the given folder.
        hr = item->SetHref(items[i].GetFileName());
        if (SUCCEEDED(hr))
            hr = item->GetMetadata()->Load(items[i]);
        // Readers refuse an item without an identifier: a package that
        // brings none is named after its place in the new collection.
        if (SUCCEEDED(hr) && IsEmptyString(item->GetIdentifier()))
            hr = item->GetMetadata()->SetIdentifier(NewIdentifier(top->GetIdentifier(), item->GetHref()));
    }
    if (SUCCEEDED(hr))
        hr = manifest->SaveAs(path.GetFilePathString(), false);
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    return hr;
}

// Prepares and saves the new manifest completely before touching the globals, so a failure up to
// that point leaves the current My Content in use. A folder created on the way stays on disk.
HRESULT CGallery::SetMyContentLocation(const COrvanDirectoryPath& folder)
{
    if (folder.IsEmptyPath())
        return E_INVALIDARG;
    CGalleryManifest* manifest = nullptr;
    HRESULT hr = CGalleryManifest::CreateInstance(&manifest);
    if (FAILED(hr))
        return hr;
    const COrvanFilePath xml = folder.CreateFilePath(CAtlString(ImsManifestXml));
    if (xml.FileExists()) {
        // S_FALSE passes SUCCEEDED, so without the conversion below the later steps would go on to
        // save over the file.
        hr = manifest->Open(xml.GetFilePathString(), nullptr, false);
        // An "imsmanifest.xml" that is no manifest is not replaced by one.
        if (hr == S_FALSE)
            hr = E_FAIL;
    } else {
        if (!folder.DirectoryExists() && !CDirectoryManipulator::CreateDirectory(folder))
            hr = E_FAIL;
        if (SUCCEEDED(hr))
            hr = manifest->SetXmlPath(xml.GetFilePathString());
        manifest->SetTemporary(false);
        // Only a newly made manifest gets the fixed identifier; an opened one keeps its own.
        if (SUCCEEDED(hr))
            hr = manifest->GetMetadata()->SetIdentifier(MyContentManifestIdentifier);
    }
    // Both will point into the new manifest's tree and live no longer than it does, which is why
    // the three globals are replaced together.
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* top = nullptr;
    if (SUCCEEDED(hr))
        hr = GalleryMyContent::FindOrCreate(manifest, &organization, &top);
    // Saving comes before the preference is written, so the preference is not pointed at a
    // manifest that could not be saved.
    if (SUCCEEDED(hr))
        hr = manifest->SaveChanges();
    if (FAILED(hr)) {
        manifest->Dispose();
        CGalleryManifest::DeleteInstance(&manifest);
        return hr;
    }

    // Covers the preference and all three pointers, so other code that takes the lock does not see
    // nodes of two different manifests.
    GalleryScopedLock lock;
    WritePreferenceString(
        1, PreferencesPath, CAtlString(L"DefaultManifest"), StandardizePath(xml), PreferenceFile);
    CGalleryManifest* old = g_pgmPersonalManifest;
    g_pgmPersonalManifest = manifest;
    g_pgoMyContentOrganization = organization;
    g_pgaMyContentActivity = top;
    // Released first so that observers do not run under this hold. They already find the new
    // globals, while the old manifest is deleted only after they have been told.
    lock.Release();
    NotifyObservers(eGalleryNotificationObjectsChanged, top->GetGalleryObject());
    if (old) {
        old->Dispose();
        CGalleryManifest::DeleteInstance(&old);
    }
    return S_OK;
}

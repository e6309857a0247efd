/*
 * Builds a tree of repositories from folders on disk and keeps the list of registered top folders
 * in the preferences. A sub-folder that holds a manifest becomes a manifest of its repository; one
 * without becomes a child repository that is scanned in turn. CreateInstance runs the scan through
 * Initialize, which calls CreateInstance again for sub-folders, so a failure at any depth undoes
 * the whole tree. Finalize drops only the two lists, so the owner of a filled tree calls Dispose
 * before DeleteInstance. Registering and unregistering change the stored list first and the live
 * one after it.
 */
#include "CGalleryRepository.h"

#include "CGallery.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryRepositoryCollection.h"
#include "IGalleryObserver.h"
#include "Preferences.h"

#include <new>

#include <type_traits>

// FromGalleryObject relies on the prefix sitting at the object's address.
static_assert(std::is_standard_layout<CGalleryRepository>::value, "the node prefix must come first");

CGalleryRepository::CGalleryRepository(const COrvanDirectoryPath& folder)
    : m_directoryPath(CGallery::StandardizePath(folder))
{
    m_object.SetType(eGalleryObjectTypeRepository);
}

// Works as a checked cast: the type is tested first because the cast itself checks nothing, and a
// null object or another kind gives null.
CGalleryRepository* CGalleryRepository::FromGalleryObject(CGalleryObject* object)
{
    if (!object || object->GetType() != eGalleryObjectTypeRepository)
        return nullptr;
    return reinterpret_cast<CGalleryRepository*>(object);
}

const CGalleryRepository* CGalleryRepository::FromGalleryObject(const CGalleryObject* object)
{
    return FromGalleryObject(const_cast<CGalleryObject*>(object));
}

namespace {

const int kRepositoryUserScope = 1;
const wchar_t* const RepositoriesPreference = L"Repositories";
const wchar_t* const RepositorySeparator = L"|";

void readRegistered(CAtlArray<CAtlString>& entries)
{
    const CAtlString text = GetPreferenceString(kRepositoryUserScope, CGallery::PreferencesPath,
        RepositoriesPreference, CAtlString(), nullptr, CGallery::PreferenceFile);
    CGallery::Split(text, entries, RepositorySeparator);
}

// Replaces the whole stored list, so callers read it, change the array and write all of it back.
void writeRegistered(const CAtlArray<CAtlString>& entries)
{
    WritePreferenceString(kRepositoryUserScope, CGallery::PreferencesPath, RepositoriesPreference,
        CGallery::Join(entries, RepositorySeparator), CGallery::PreferenceFile);
}

// Creates, adds and opens the manifest of a collection folder.
HRESULT addManifest(CGalleryManifestCollection* manifests, const COrvanDirectoryPath& folder)
{
    CGalleryManifest* manifest = nullptr;
    HRESULT hr = CGalleryManifest::CreateInstance(&manifest);
    if (FAILED(hr))
        return hr;
    // Once added, the manifest belongs to the collection; only after a failed Add is it still up
    // to this function to delete it.
    hr = manifests->Add(manifest);
    if (FAILED(hr)) {
        CGalleryManifest::DeleteInstance(&manifest);
        return hr;
    }
    const CAtlString xml = folder.CreateFilePath(CGallery::ImsManifestXml).GetFilePathString();
    // If Open fails the manifest stays in the collection, and the Dispose in CreateInstance
    // releases it with the rest of the scan.
    return manifest->Open(xml, nullptr, false);
}

bool holdsManifest(const COrvanDirectoryPath& folder)
{
    return folder.CreateFilePath(CGallery::ImsManifestXml).FileExists();
}

} // namespace

HRESULT CGalleryRepository::CreateInstance(const COrvanDirectoryPath& folder, CGalleryRepository** out)
{
    // The caller's pointer must arrive as null, so a live repository is not overwritten and lost.
    if (!out || *out)
        return E_INVALIDARG;
    auto* repository = new (std::nothrow) CGalleryRepository(folder);
    if (!repository)
        return E_OUTOFMEMORY;
    const HRESULT hr = repository->Initialize(folder);
    if (FAILED(hr)) {
        // Dispose, not only Finalize: what the scan built before the failure
        // would otherwise leak.
        repository->Dispose();
        delete repository;
        *out = nullptr;
        return hr;
    }
    *out = repository;
    return S_OK;
}

// Children are not released here, because Finalize frees the lists only. An object in managed
// memory is finalized but not deleted; the caller's pointer is cleared either way.
void CGalleryRepository::DeleteInstance(CGalleryRepository** p)
{
    if (!p || !*p)
        return;
    (*p)->Finalize();
    if (!CGallery::IsManagedMemory(*p))
        delete *p;
    *p = nullptr;
}

// On failure this returns with the tree half built and leaves the cleaning up to CreateInstance.
HRESULT CGalleryRepository::Initialize(const COrvanDirectoryPath& folder)
{
    m_directoryPath = COrvanDirectoryPath(CGallery::StandardizePath(folder));
    m_object.SetMetadata(nullptr);
    m_object.SetType(eGalleryObjectTypeRepository);
    m_pContainer = nullptr;
    // CGalleryRepositoryCollection::CreateInstance refuses a pointer that is not null, and
    // Finalize leaves it null even when there was a list before.
    Finalize();
    HRESULT hr = CGalleryManifestCollection::CreateInstance(&m_pManifests);
    if (SUCCEEDED(hr))
        hr = CGalleryRepositoryCollection::CreateInstance(&m_pRepositories);
    if (FAILED(hr))
        return hr;

    // With a manifest in the folder itself, its sub-folders are not looked at.
    if (holdsManifest(m_directoryPath))
        return addManifest(m_pManifests, m_directoryPath);

    // Real sub-folders only: links to folders are never listed, so the scan
    // stays below the repository and ends on a link cycle.
    CAtlArray<COrvanDirectoryPath> subFolders;
    m_directoryPath.ListSubDirectories(L"*", subFolders, false);
    for (size_t i = 0; i < subFolders.GetCount(); ++i) {
        const COrvanDirectoryPath& sub = subFolders[i];
        // CVS is the bookkeeping folder of the version control system of that name, not content.
        if (sub.GetLastDirectoryName() == L"CVS")
            continue;
        if (holdsManifest(sub)) {
            hr = addManifest(m_pManifests, sub);
            if (FAILED(hr))
                return hr;
            continue;
        }
        // Starts as null because CreateInstance insists on it. With manifests in /g/a and /g/b/c,
        // the repository /g gets the manifest of a and the child b, and b gets the manifest of c.
        CGalleryRepository* child = nullptr;
        hr = CreateInstance(sub, &child);
        if (FAILED(hr))
            return hr;
        // Set only after the child's own scan, because Initialize clears the container.
        child->SetContainer(this);
        hr = m_pRepositories->Add(child);
        if (FAILED(hr)) {
            child->Dispose();
            DeleteInstance(&child);
            return hr;
        }
    }
    return S_OK;
}

void CGalleryRepository::Finalize()
{
    CGalleryManifestCollection::DeleteInstance(&m_pManifests);
    CGalleryRepositoryCollection::DeleteInstance(&m_pRepositories);
}

// The nodes are released while the lists still point to them, and the lists go last.
void CGalleryRepository::Dispose()
{
    if (m_pRepositories)
        m_pRepositories->Dispose();
    if (m_pManifests)
        m_pManifests->Dispose();
    Finalize();
}

// The shallow check tests only this node's type. The deep one also descends through the child
// repositories and requires the container, if there is one, to be a repository.
bool CGalleryRepository::PerformSanityChecks(bool deep) const
{
    if (m_object.GetType() != eGalleryObjectTypeRepository)
        return false;
    if (!deep)
        return true;
    if (m_pRepositories && !m_pRepositories->PerformSanityChecks(true))
        return false;
    return !m_pContainer || m_pContainer->GetGalleryObject()->GetType() == eGalleryObjectTypeRepository;
}

// A folder that does not exist right now is left out of the result but stays in the preference, so
// one on an unmounted drive shows up again later. Results are appended to what the array already
// holds.
HRESULT CGalleryRepository::GetRegisteredRepositories(CAtlArray<COrvanDirectoryPath>& folders)
{
    CAtlArray<CAtlString> entries;
    readRegistered(entries);
    for (size_t i = 0; i < entries.GetCount(); ++i) {
        COrvanDirectoryPath folder(entries[i]);
        if (folder.DirectoryExists())
            folders.Add(folder);
    }
    return S_OK;
}

// The folder is stored before it is opened, so one that cannot be scanned now stays registered and
// the call still returns S_OK.
HRESULT CGalleryRepository::RegisterRepository(const COrvanDirectoryPath& folder)
{
    CAtlArray<CAtlString> entries;
    readRegistered(entries);
    entries.Add(CGallery::StandardizePath(folder));
    writeRegistered(entries);

    CGalleryRepositoryCollection* list = CGallery::GetRepositories();
    CGalleryRepository* repository = nullptr;
    if (!list || FAILED(CreateInstance(folder, &repository)))
        return S_OK;
    if (FAILED(list->Add(repository))) {
        repository->Dispose();
        DeleteInstance(&repository);
        return S_OK;
    }
    // Sent after Add, so observers already find the repository in the list.
    CGallery::NotifyObservers(eGalleryNotificationObjectsAdded, repository->GetGalleryObject());
    return S_OK;
}

HRESULT CGalleryRepository::UnregisterRepository(const COrvanDirectoryPath& folder)
{
    const CAtlString path = CGallery::StandardizePath(folder);
    CAtlArray<CAtlString> entries;
    readRegistered(entries);
    for (size_t i = 0; i < entries.GetCount(); ++i) {
        // The text is compared exactly, which works because RegisterRepository stored the same
        // standardized form.
        if (entries[i] == path) {
            entries.RemoveAt(i);
            break;
        }
    }
    writeRegistered(entries);

    CGalleryRepositoryCollection* list = CGallery::GetRepositories();
    const long index = list ? list->IndexOf(folder) : -1;
    if (index < 0)
        return S_OK;
    CGalleryRepository* repository = list->GetAt(static_cast<unsigned long>(index));
    // Taken out of the list first and released last: observers see a list without the repository
    // but are still handed a live object.
    list->RemoveAt(static_cast<unsigned long>(index));
    CGallery::NotifyObservers(eGalleryNotificationObjectsRemoved, repository->GetGalleryObject());
    repository->Dispose();
    DeleteInstance(&repository);
    return S_OK;
}

/*
 * Remembers a gallery object by type, identifier and standardized folder path, so that it can be
 * found again after its node has been replaced. The constructor records these while the object is
 * alive; GetObject later walks the gallery's manifests and repositories through the _Resolve
 * overloads, which share one Search and stop once it is done. Objects outside the manifest object
 * model are not searched for, and their recorded pointer is returned as it is.
 */
#include "CGalleryCachedObject.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryObject.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryRepository.h"
#include "CGalleryRepositoryCollection.h"

#include <cwchar>

namespace {

// One search: the first match is kept; finding the recorded node itself
// ends the search.
struct Search {
    // Only its address is compared, so a search works even when that node no longer exists.
    const CGalleryObject* recorded;
    eGalleryObjectType type;
    // Borrowed from the cached object's own string, which outlives the search.
    const wchar_t* identifier;
    CAtlString location;
    CGalleryObject* result = nullptr;

    bool done() const { return result && result == recorded; }
    void take(CGalleryObject* match)
    {
        // Identifiers can repeat. If A and then B match and B is the recorded node, A is taken
        // first and B replaces it; if neither is the recorded one, A stays.
        if (!result || match == recorded)
            result = match;
    }
    bool matches(const CGalleryObject* object) const
    {
        return std::wcscmp(object->GetIdentifier(), identifier) == 0;
    }
};

void _Resolve(Search& search, const CGalleryActivityCollection* folders)
{
    for (unsigned long i = 0; folders && i < folders->GetCount() && !search.done(); ++i) {
        CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        if (search.type == eGalleryObjectTypeActivity && search.matches(folder->GetGalleryObject()))
            search.take(folder->GetGalleryObject());
        if (search.type == eGalleryObjectTypeFile) {
            const CGalleryFileCollection* items = folder->GetFiles();
            for (unsigned long f = 0; items && f < items->GetCount() && !search.done(); ++f) {
                CGalleryFile* item = items->GetAt(f);
                if (item && search.matches(item->GetGalleryObject()))
                    search.take(item->GetGalleryObject());
            }
        }
        // Goes down even when this folder matched, because the recorded node may lie deeper. Once
        // the search is done the nested loop ends at its first test.
        _Resolve(search, folder->GetActivities());
    }
}

void _Resolve(Search& search, CGalleryManifest* manifest)
{
    // The folder path must agree as well, so an equal identifier in another gallery is no match.
    if (!manifest || search.done()
        || CGallery::StandardizePath(manifest->GetContentDirectoryPath()) != search.location)
        return;
    if (search.type == eGalleryObjectTypeManifest || search.type == eGalleryObjectTypeDisconnectedManifest) {
        if (search.matches(manifest->GetGalleryObject()))
            search.take(manifest->GetGalleryObject());
        // A manifest holds no further manifests, so its folders need no visit.
        return;
    }
    const CGalleryOrganizationCollection* organizations = manifest->GetOrganizations();
    for (unsigned long i = 0; organizations && i < organizations->GetCount() && !search.done(); ++i) {
        CGalleryOrganization* organization = organizations->GetAt(i);
        if (!organization)
            continue;
        if (search.type == eGalleryObjectTypeOrganization) {
            if (search.matches(organization->GetGalleryObject()))
                search.take(organization->GetGalleryObject());
        } else {
            _Resolve(search, organization->GetActivities());
        }
    }
}

void _Resolve(Search& search, const CGalleryManifestCollection* manifests)
{
    for (unsigned long i = 0; manifests && i < manifests->GetCount() && !search.done(); ++i)
        _Resolve(search, manifests->GetAt(i));
}

void _Resolve(Search& search, const CGalleryRepositoryCollection* repositories)
{
    for (unsigned long i = 0; repositories && i < repositories->GetCount() && !search.done(); ++i) {
        CGalleryRepository* repository = repositories->GetAt(i);
        if (!repository)
            continue;
        if (search.type == eGalleryObjectTypeRepository) {
            // Repositories are matched by directory path alone; the identifier plays no part.
            if (CGallery::StandardizePath(repository->GetDirectoryPath()) == search.location)
                search.take(repository->GetGalleryObject());
        } else {
            _Resolve(search, repository->GetManifests());
        }
        _Resolve(search, repository->GetRepositories());
    }
}

} // namespace

CGalleryCachedObject::CGalleryCachedObject(CGalleryObject* object)
    : m_object(object)
    , m_type(object ? object->GetType() : eGalleryObjectTypeNone)
    , m_resolvable(object && object->IsManifestObjectModelType())
{
    if (!object)
        return;
    if (m_resolvable)
        m_identifier = object->GetIdentifier();
    // Must record the same paths that _Resolve compares: a repository's own directory, and for
    // everything else the content folder of its manifest. With neither, the location stays empty.
    if (const CGalleryRepository* repository = CGalleryRepository::FromGalleryObject(object))
        m_location = CGallery::StandardizePath(repository->GetDirectoryPath());
    else if (const CGalleryManifest* manifest = object->GetManifest())
        m_location = CGallery::StandardizePath(manifest->GetContentDirectoryPath());
}

CGalleryObject* CGalleryCachedObject::GetObject() const
{
    // The caller must know that such an object is still alive, as nothing here checks it.
    if (!m_resolvable)
        return m_object;
    Search search { m_object, m_type, m_identifier.GetString(), m_location.GetDirectoryPathString() };
    // The order matters when the recorded node is not met: the first match from My Content, stock,
    // team content, then repositories is returned, or null if there is none. After an exact hit
    // the remaining calls do nothing.
    _Resolve(search, CGallery::GetMyContentManifest());
    _Resolve(search, CGallery::GetStockManifest());
    _Resolve(search, CGallery::GetTeamContentManifests());
    _Resolve(search, CGallery::GetRepositories());
    return search.result;
}

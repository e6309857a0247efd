/*
 * Keeps an ordered array of slots, each holding a pointer to a manifest, with a count beside it.
 * Add goes through Insert, and the lookups by pointer, path or identifier yield a position that
 * GetAt turns into a manifest. Positions shift as entries come and go, so an index holds only
 * until the next change. Dispose deals with the manifests and then drops the array, while Finalize
 * drops the array alone.
 */
#include "CGalleryManifestCollection.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanFilePath.h"
#include "GalleryContentRevision.h"
#include "GalleryNodeLife.h"
#include "GalleryNodeList.h"
#include "IGalleryDisplayResources.h"
#include "Win32File.h"

#include <cstring>

namespace {

// Add passes this marker as the index, and Insert swaps it for the current count.
constexpr unsigned long kAppend = static_cast<unsigned long>(CGallery::MaxIndex);

} // namespace

HRESULT CGalleryManifestCollection::CreateInstance(CGalleryManifestCollection** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryManifestCollection::DeleteInstance(CGalleryManifestCollection** p)
{
    GalleryNodeLife::Delete(p);
}

// Frees nothing: run on a filled list, it would lose the array.
HRESULT CGalleryManifestCollection::Initialize()
{
    m_pManifests = nullptr;
    m_nCount = 0;
    return S_OK;
}

void CGalleryManifestCollection::Finalize()
{
    CGallery::FreeMemory(&m_pManifests);
    m_pManifests = nullptr;
    m_nCount = 0;
}

void CGalleryManifestCollection::Dispose()
{
    // The nodes are reached through the array, so this must come before Finalize frees it.
    GalleryNodeList::DisposeNodes(m_pManifests, m_nCount);
    Finalize();
}

CGalleryManifest* CGalleryManifestCollection::GetAt(unsigned long index) const
{
    return index < m_nCount ? m_pManifests[index].m_pNode : nullptr;
}

HRESULT CGalleryManifestCollection::Add(CGalleryManifest* manifest)
{
    return Insert(kAppend, manifest);
}

HRESULT CGalleryManifestCollection::Insert(unsigned long index, CGalleryManifest* manifest)
{
    // Runs ahead of the checks, so a refused insert advances the revision too.
    GalleryContentRevision::Advance();
    if (!manifest)
        return E_INVALIDARG;
    if (index == kAppend)
        index = static_cast<unsigned long>(m_nCount);
    // An index equal to the count is valid and appends: with 3 entries, 3 is accepted and 4
    // refused.
    if (index > m_nCount) {
        const HRESULT hr = GetLastErrorAsHRESULT();
        // The last error may hold no failure; E_FAIL then keeps a bad index from returning
        // success.
        return FAILED(hr) ? hr : E_FAIL;
    }
    return GalleryNodeList::Insert(&m_pManifests, &m_nCount, index, manifest);
}

HRESULT CGalleryManifestCollection::RemoveAt(unsigned long index)
{
    if (index >= m_nCount)
        return S_FALSE;
    const CGalleryManifest* manifest = m_pManifests[index].m_pNode;
    // Thumbnails go first, while the slot still leads to the manifest and its folders. Only the
    // top folders of each organization are passed on here.
    if (manifest && manifest->GetOrganizations() && CGallery::DisplayResources) {
        CGalleryOrganizationEnumerator organizations = manifest->GetOrganizations()->GetEnumerator();
        while (organizations.MoveNext()) {
            const CGalleryOrganization* organization = organizations.GetCurrent();
            if (!organization || !organization->GetActivities())
                continue;
            CGalleryActivityEnumerator folders = organization->GetActivities()->GetEnumerator();
            while (folders.MoveNext())
                CGallery::DisplayResources->DeleteActivityThumbnails(folders.GetCurrent());
        }
    }
    return CGallery::RemoveListItem(index, &m_nCount, sizeof(CGalleryManifestSlot), &m_pManifests);
}

// Both sides are standardized before comparing, so two spellings that standardize alike match. The
// first match wins.
long CGalleryManifestCollection::IndexOf(const COrvanFilePath& path) const
{
    const CAtlString wanted = CGallery::StandardizePath(path);
    for (uint64_t i = 0; i < m_nCount; ++i) {
        const CGalleryManifest* manifest = m_pManifests[i].m_pNode;
        if (manifest
            && CGallery::StandardizePath(COrvanFilePath(CAtlString(manifest->GetXmlPath()))) == wanted)
            return static_cast<long>(i);
    }
    return -1;
}

long CGalleryManifestCollection::IndexOf(const CGalleryManifest* manifest) const
{
    const uint64_t index = GalleryNodeList::Find(m_pManifests, m_nCount, manifest);
    // Find reports a miss as the count: with 3 entries, 3 becomes -1 and 2 stays 2.
    return index == m_nCount ? -1 : static_cast<long>(index);
}

long CGalleryManifestCollection::IndexOf(const wchar_t* identifier) const
{
    const uint64_t index = GalleryNodeList::FindIdentifier(
        m_pManifests, m_nCount, identifier ? identifier : CGallery::EmptyString);
    return index == m_nCount ? -1 : static_cast<long>(index);
}

bool CGalleryManifestCollection::Contains(const CGalleryManifest* manifest) const
{
    return IndexOf(manifest) != -1;
}

bool CGalleryManifestCollection::Contains(const wchar_t* identifier) const
{
    return IndexOf(identifier) != -1;
}

CGalleryManifest* CGalleryManifestCollection::GetByIdentifier(const wchar_t* identifier) const
{
    const long index = IndexOf(identifier);
    return index < 0 ? nullptr : GetAt(static_cast<unsigned long>(index));
}

CGalleryManifestEnumerator CGalleryManifestCollection::GetEnumerator() const
{
    // The range points straight into the array, so it must not be used after Insert or RemoveAt
    // changes the list or Finalize frees it.
    return CGalleryManifestEnumerator(m_pManifests, m_pManifests + m_nCount);
}

bool CGalleryManifestCollection::PerformSanityChecks(bool deep) const
{
    return GalleryNodeList::SanityChecks(m_pManifests, m_nCount, deep);
}

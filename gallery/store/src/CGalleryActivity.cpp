/*
 * Implements the folder node of the gallery tree: its set-up and release, recursive counts and
 * searches, and its passage to and from the binary cache. A folder releases its metadata, files
 * and subfolders, while its parent and organization are back pointers that it merely clears. A
 * subfolder must carry its parent's organization, which RecursiveSetOrganization spreads and
 * PerformSanityChecks tests. Serialize writes the node as a record with offsets in place of
 * pointers, and Fixup turns such a record back into a usable node, or clears its pointers when a
 * check fails.
 */
#include "CGalleryActivity.h"

#include "CGallery.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFileCollection.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"
#include "GalleryNodeLife.h"

#include <cwchar>

HRESULT CGalleryActivity::CreateInstance(CGalleryActivity** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryActivity::DeleteInstance(CGalleryActivity** p)
{
    GalleryNodeLife::Delete(p);
}

CGalleryActivity* CGalleryActivity::FromGalleryObject(CGalleryObject* object)
{
    // The prefix is the first member of a standard-layout record.
    if (!object
        || (object->GetType() != eGalleryObjectTypeActivity
            && object->GetType() != eGalleryObjectTypeDisconnectedActivity))
        return nullptr;
    return reinterpret_cast<CGalleryActivity*>(object);
}

const CGalleryActivity* CGalleryActivity::FromGalleryObject(const CGalleryObject* object)
{
    return FromGalleryObject(const_cast<CGalleryObject*>(object));
}

// Stops at the first failure, so the members after it are then not created. The back pointers
// start as null.
HRESULT CGalleryActivity::Initialize()
{
    m_object.SetType(eGalleryObjectTypeActivity);
    m_pParent = nullptr;
    m_pOrganization = nullptr;
    HRESULT hr = S_OK;
    m_object.SetMetadata(GalleryNodeLife::Created(m_object.GetMetadata(), hr));
    if (FAILED(hr))
        return hr;
    m_pFiles = GalleryNodeLife::Created(m_pFiles, hr);
    if (FAILED(hr))
        return hr;
    m_pActivities = GalleryNodeLife::Created(m_pActivities, hr);
    return hr;
}

void CGalleryActivity::Finalize()
{
    m_pParent = nullptr;
    m_pOrganization = nullptr;
    m_pActivities = GalleryNodeLife::Deleted(m_pActivities);
    m_pFiles = GalleryNodeLife::Deleted(m_pFiles);
    m_object.SetMetadata(GalleryNodeLife::Deleted(m_object.GetMetadata()));
}

// The members are disposed of while their pointers still stand; Finalize has to come last because
// it replaces those pointers.
void CGalleryActivity::Dispose()
{
    if (CGalleryMetadata* metadata = m_object.GetMetadata())
        metadata->Dispose();
    if (m_pFiles)
        m_pFiles->Dispose();
    if (m_pActivities)
        m_pActivities->Dispose();
    Finalize();
}

bool CGalleryActivity::GetOrganizationReadOnly() const
{
    return m_pOrganization && m_pOrganization->GetReadOnly();
}

CGalleryManifest* CGalleryActivity::GetManifest() const
{
    return m_pOrganization ? m_pOrganization->GetManifest() : nullptr;
}

uint32_t CGalleryActivity::GetActions() const
{
    // Only a folder without a parent gets this mask, and it does so before read-only is
    // considered. The test for a null organization matters: without it, a detached folder would
    // match while no My Content organization is set.
    if (!m_pParent && m_pOrganization && m_pOrganization == CGallery::GetMyContentOrganization())
        return eGalleryActionsMyContentActivity;
    return GetOrganizationReadOnly() ? eGalleryActionsReadOnlyActivity : eGalleryActionsActivity;
}

unsigned int CGalleryActivity::GetTotalFilesCount() const
{
    unsigned int total = m_pFiles ? m_pFiles->GetCount() : 0;
    if (!m_pActivities)
        return total;
    CGalleryActivityEnumerator e = m_pActivities->GetEnumerator();
    while (e.MoveNext()) {
        if (const CGalleryActivity* folder = e.GetCurrent())
            total += folder->GetTotalFilesCount();
    }
    return total;
}

// The folder itself is not counted. With subfolders B and C, and D inside B, the sum is (1 + 1) +
// (1 + 0) = 3.
unsigned int CGalleryActivity::GetTotalActivitiesCount() const
{
    if (!m_pActivities)
        return 0;
    unsigned int total = 0;
    CGalleryActivityEnumerator e = m_pActivities->GetEnumerator();
    while (e.MoveNext()) {
        if (const CGalleryActivity* folder = e.GetCurrent())
            total += 1 + folder->GetTotalActivitiesCount();
    }
    return total;
}

// Empty means no files at any depth: a folder that holds nothing but empty folders is empty too,
// although GetTotalActivitiesCount is above 0.
bool CGalleryActivity::IsEmpty() const
{
    if (m_pFiles && m_pFiles->GetCount() > 0)
        return false;
    if (!m_pActivities)
        return true;
    CGalleryActivityEnumerator e = m_pActivities->GetEnumerator();
    while (e.MoveNext()) {
        const CGalleryActivity* folder = e.GetCurrent();
        if (folder && !folder->IsEmpty())
            return false;
    }
    return true;
}

// Searches depth first, starting with this folder, by exact and case-sensitive comparison. Where
// identifiers repeat, the first one met wins.
CGalleryActivity* CGalleryActivity::FindActivity(const wchar_t* identifier)
{
    if (!identifier)
        return nullptr;
    if (std::wcscmp(GetIdentifier(), identifier) == 0)
        return this;
    if (!m_pActivities)
        return nullptr;
    CGalleryActivityEnumerator e = m_pActivities->GetEnumerator();
    while (e.MoveNext()) {
        if (CGalleryActivity* folder = e.GetCurrent()) {
            if (CGalleryActivity* found = folder->FindActivity(identifier))
                return found;
        }
    }
    return nullptr;
}

// Changes the organization of the whole subtree but leaves the parent pointers alone. A null
// organization is accepted, and null entries among the subfolders are passed over because the
// inner results are ignored.
HRESULT CGalleryActivity::RecursiveSetOrganization(
    CGalleryActivity* folder, CGalleryOrganization* organization)
{
    if (!folder)
        return E_INVALIDARG;
    folder->m_pOrganization = organization;
    if (folder->m_pActivities) {
        CGalleryActivityEnumerator e = folder->m_pActivities->GetEnumerator();
        while (e.MoveNext())
            RecursiveSetOrganization(e.GetCurrent(), organization);
    }
    return S_OK;
}

// A disconnected folder fails even the shallow check, since only the plain activity type passes.
bool CGalleryActivity::PerformSanityChecks(bool deep) const
{
    if (m_object.GetType() != eGalleryObjectTypeActivity)
        return false;
    if (!deep)
        return true;
    CGalleryMetadata* metadata = m_object.GetMetadata();
    if (!m_pActivities || !m_pActivities->PerformSanityChecks(true) || !m_pFiles
        || !m_pFiles->PerformSanityChecks(true) || !metadata || !metadata->PerformSanityChecks(true))
        return false;
    // Comparing with the parent is enough here; the folder without a parent must have an
    // organization, which is asked for its shallow check only.
    if (m_pParent)
        return m_pParent->m_pOrganization == m_pOrganization;
    return m_pOrganization && m_pOrganization->PerformSanityChecks(false);
}

HRESULT CGalleryActivity::Serialize(
    CGallerySerializationStream* stream, unsigned long parentOffset, unsigned long organizationOffset) const
{
    if (!stream)
        return E_INVALIDARG;
    // The numbers are the byte offsets of the members in the record: metadata 0, type 8, parent
    // 16, organization 24, files 32, subfolders 40. They must change together with the class
    // layout, because Fixup reads the record as an object.
    GalleryCacheWrite::Record record(sizeof(CGalleryActivity));
    record.Put32(8, m_object.GetType());
    record.Put64(16, parentOffset);
    record.Put64(24, organizationOffset);
    unsigned long position = 0;
    HRESULT hr = record.Write(stream, &position);
    if (FAILED(hr))
        return hr;
    if (CGalleryMetadata* metadata = m_object.GetMetadata()) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 0))
            || FAILED(hr = metadata->Serialize(stream)))
            return hr;
    }
    // Linked just before the subfolders are written; position, the offset of this record, becomes
    // their parent offset. A null member gets no link.
    if (CGalleryActivityCollection* folders = m_pActivities) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 40))
            || FAILED(hr = folders->Serialize(stream, position, organizationOffset)))
            return hr;
    }
    if (CGalleryFileCollection* files = m_pFiles) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 32))
            || FAILED(hr = files->Serialize(stream, position)))
            return hr;
    }
    return S_OK;
}

// Checks the stored values against the place reached in the tree, and gathers the translated
// pointers in locals until the outcome is known. MaxDepth bounds the recursion.
HRESULT CGalleryActivity::Fixup(GalleryCacheFixup& fixup)
{
    const eGalleryObjectType type = m_object.GetType();
    CGalleryMetadata* metadata = nullptr;
    CGalleryActivityCollection* folders = nullptr;
    CGalleryFileCollection* files = nullptr;
    HRESULT hr = E_POINTER;
    if ((type == eGalleryObjectTypeActivity || type == eGalleryObjectTypeDisconnectedActivity)
        && fixup.depth < MaxDepth && fixup.organization && fixup.Back(m_pParent, fixup.folder)
        && fixup.Back(m_pOrganization, fixup.organization)
        && fixup.Forward(m_object.GetMetadata(), &metadata, false)
        && SUCCEEDED(hr = metadata->Fixup(fixup))) {
        // hr holds the metadata's success by now and must be reset, or a failing Forward would be
        // reported as success.
        hr = E_POINTER;
        if (fixup.Forward(m_pActivities, &folders, false)) {
            CGalleryActivity* enclosing = fixup.folder;
            // The children check their stored parent against fixup.folder, so it has to name this
            // folder while subfolders and files are fixed up.
            fixup.folder = this;
            ++fixup.depth;
            hr = folders->Fixup(fixup);
            --fixup.depth;
            if (SUCCEEDED(hr)) {
                hr = E_POINTER;
                if (fixup.Forward(m_pFiles, &files, false))
                    hr = files->Fixup(fixup);
            }
            // Restored before the parent is assigned below; otherwise the folder would become its
            // own parent.
            fixup.folder = enclosing;
        }
    }
    m_pParent = fixup.folder;
    m_pOrganization = fixup.organization;
    // No stored offset may remain where a pointer is expected, so a failure at any step clears all
    // five members.
    if (FAILED(hr)) {
        metadata = nullptr;
        folders = nullptr;
        files = nullptr;
        m_pParent = nullptr;
        m_pOrganization = nullptr;
    }
    m_object.SetMetadata(metadata);
    m_pActivities = folders;
    m_pFiles = files;
    return hr;
}

/*
 * Manages one organization node: its languages, metadata and folder collection, which it owns, and
 * a pointer back to its manifest, which it does not. Initialize creates the three children and
 * Finalize lets them go, while Dispose first passes down the folders and metadata. For the cache,
 * Serialize writes a fixed record followed by the children, and Fixup later checks that record in
 * place and turns its links back into pointers.
 */
#include "CGalleryOrganization.h"

#include "CGallery.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryStringCollection.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"
#include "GalleryNodeLife.h"

HRESULT CGalleryOrganization::CreateInstance(CGalleryOrganization** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryOrganization::DeleteInstance(CGalleryOrganization** p)
{
    GalleryNodeLife::Delete(p);
}

CGalleryOrganization* CGalleryOrganization::FromGalleryObject(CGalleryObject* object)
{
    // The prefix is the first member of a standard-layout record, so the two
    // addresses are interchangeable.
    if (!object || object->GetType() != eGalleryObjectTypeOrganization)
        return nullptr;
    return reinterpret_cast<CGalleryOrganization*>(object);
}

// Casts constness away only to share the type test; the return type puts it back.
const CGalleryOrganization* CGalleryOrganization::FromGalleryObject(const CGalleryObject* object)
{
    return FromGalleryObject(const_cast<CGalleryObject*>(object));
}

HRESULT CGalleryOrganization::Initialize()
{
    m_object.SetType(eGalleryObjectTypeOrganization);
    m_bReadOnly = false;
    m_pManifest = nullptr;
    HRESULT hr = S_OK;
    m_pLanguages = GalleryNodeLife::Created(m_pLanguages, hr);
    if (FAILED(hr))
        return hr;
    m_object.SetMetadata(GalleryNodeLife::Created(m_object.GetMetadata(), hr));
    if (FAILED(hr))
        return hr;
    m_pActivities = GalleryNodeLife::Created(m_pActivities, hr);
    return hr;
}

void CGalleryOrganization::Finalize()
{
    m_pActivities = GalleryNodeLife::Deleted(m_pActivities);
    m_pLanguages = GalleryNodeLife::Deleted(m_pLanguages);
    m_object.SetMetadata(GalleryNodeLife::Deleted(m_object.GetMetadata()));
}

// The children are disposed first because Finalize gives up the pointers that lead to them. The
// object itself remains, so callers follow up with DeleteInstance.
void CGalleryOrganization::Dispose()
{
    if (m_pActivities)
        m_pActivities->Dispose();
    if (CGalleryMetadata* metadata = m_object.GetMetadata())
        metadata->Dispose();
    Finalize();
}

uint32_t CGalleryOrganization::GetActions() const
{
    // Decided by identity before the read-only flag, which therefore has no effect on this
    // organization's actions.
    if (this == CGallery::GetMyContentOrganization())
        return eGalleryActionsMyContentOrganization;
    return m_bReadOnly ? eGalleryActionsReadOnlyOrganization : eGalleryActionsOrganization;
}

bool CGalleryOrganization::PerformSanityChecks(bool deep) const
{
    if (m_object.GetType() != eGalleryObjectTypeOrganization)
        return false;
    // A shallow check stops at the type tag. The deep one also requires folders, manifest and
    // metadata to be present.
    if (!deep)
        return true;
    // The folders deeply, the manifest shallowly: its own deep check comes
    // down here.
    if (!m_pActivities || !m_pActivities->PerformSanityChecks(true))
        return false;
    if (!m_pManifest || !m_pManifest->PerformSanityChecks(false))
        return false;
    CGalleryMetadata* metadata = m_object.GetMetadata();
    return metadata && metadata->PerformSanityChecks(true);
}

HRESULT CGalleryOrganization::Serialize(
    CGallerySerializationStream* stream, unsigned long manifestOffset) const
{
    if (!stream)
        return E_INVALIDARG;
    // The numbers here and in the Link calls are byte offsets within the record: metadata 0, type
    // 8, languages 16, read-only flag 24, manifest 32, folders 40. They must agree with the
    // class's layout, because Fixup reads the record through the members.
    GalleryCacheWrite::Record record(sizeof(CGalleryOrganization));
    record.Put32(8, m_object.GetType());
    record.Put8(24, m_bReadOnly);
    record.Put64(32, manifestOffset);
    unsigned long position = 0;
    HRESULT hr = record.Write(stream, &position);
    if (FAILED(hr))
        return hr;
    // Link names the field but no target, so it has to come directly before the child it refers to
    // is written.
    if (CGalleryStringCollection* languages = m_pLanguages) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 16))
            || FAILED(hr = languages->Serialize(stream)))
            return hr;
    }
    if (CGalleryActivityCollection* folders = m_pActivities) {
        // The folders receive this record's position, as this method received the manifest's, so
        // they can refer back to it.
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 40))
            || FAILED(hr = folders->Serialize(stream, 0, position)))
            return hr;
    }
    if (CGalleryMetadata* metadata = m_object.GetMetadata()) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 0))
            || FAILED(hr = metadata->Serialize(stream)))
            return hr;
    }
    return S_OK;
}

HRESULT CGalleryOrganization::Fixup(GalleryCacheFixup& fixup)
{
    CGalleryStringCollection* languages = nullptr;
    CGalleryActivityCollection* folders = nullptr;
    CGalleryMetadata* metadata = nullptr;
    // Stays E_POINTER if any test in the chain below fails, including a failed languages Fixup,
    // whose own code is not passed on.
    HRESULT hr = E_POINTER;
    if (m_object.GetType() == eGalleryObjectTypeOrganization && GalleryCacheFixup::IsFlag(&m_bReadOnly)
        && fixup.Forward(m_pLanguages, &languages, false) && SUCCEEDED(languages->Fixup(fixup))
        && fixup.Forward(m_pActivities, &folders, false)) {
        // The context tells the folders which organization they belong to, and that top-level ones
        // have no parent folder. The organization is cleared again once they are done.
        fixup.organization = this;
        fixup.folder = nullptr;
        hr = folders->Fixup(fixup);
        fixup.organization = nullptr;
        if (SUCCEEDED(hr)) {
            // The folders left a success code here; without this reset, a metadata link that
            // cannot be resolved would be reported as success.
            hr = E_POINTER;
            if (fixup.Forward(m_object.GetMetadata(), &metadata, false))
                hr = metadata->Fixup(fixup);
        }
    }
    // One failure drops all three children, so no unresolved link is left in a member, and the
    // flag gets a valid value even if the stored byte was not one.
    if (FAILED(hr)) {
        languages = nullptr;
        folders = nullptr;
        metadata = nullptr;
        m_bReadOnly = true;
    }
    m_pLanguages = languages;
    m_pActivities = folders;
    m_object.SetMetadata(metadata);
    return hr;
}

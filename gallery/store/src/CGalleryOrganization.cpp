#include "CGalleryOrganization.h"

#include "CGallery.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryStringCollection.h"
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

const CGalleryOrganization* CGalleryOrganization::FromGalleryObject(const CGalleryObject* object)
{
    return FromGalleryObject(const_cast<CGalleryObject*>(object));
}

HRESULT CGalleryOrganization::Initialize()
{
    m_object.SetType(eGalleryObjectTypeOrganization);
    m_bReadOnly = false;
    m_pManifest = nullptr;
    // Through copies: the record may lie at a 4-byte offset, too loose for a
    // pointer to its 8-byte fields.
    CGalleryStringCollection* languages = nullptr;
    HRESULT hr = CGalleryStringCollection::CreateInstance(&languages);
    m_pLanguages = languages;
    if (FAILED(hr))
        return hr;
    CGalleryMetadata* metadata = nullptr;
    hr = CGalleryMetadata::CreateInstance(&metadata);
    m_object.SetMetadata(metadata);
    if (FAILED(hr))
        return hr;
    CGalleryActivityCollection* activities = nullptr;
    hr = CGalleryActivityCollection::CreateInstance(&activities);
    m_pActivities = activities;
    return hr;
}

void CGalleryOrganization::Finalize()
{
    CGalleryActivityCollection* activities = m_pActivities;
    CGalleryActivityCollection::DeleteInstance(&activities);
    m_pActivities = nullptr;
    CGalleryStringCollection* languages = m_pLanguages;
    CGalleryStringCollection::DeleteInstance(&languages);
    m_pLanguages = nullptr;
    CGalleryMetadata* metadata = m_object.GetMetadata();
    CGalleryMetadata::DeleteInstance(&metadata);
    m_object.SetMetadata(nullptr);
}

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
    if (this == CGallery::GetMyContentOrganization())
        return eGalleryActionsMyContentOrganization;
    return m_bReadOnly ? eGalleryActionsReadOnlyOrganization : eGalleryActionsOrganization;
}

bool CGalleryOrganization::PerformSanityChecks(bool deep) const
{
    if (m_object.GetType() != eGalleryObjectTypeOrganization)
        return false;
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

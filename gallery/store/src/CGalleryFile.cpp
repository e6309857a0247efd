/*
 * Represents one file in the gallery tree as an embedded gallery object, a link to its parent, an
 * href string and metadata. Organization, manifest and read-only state are not stored but looked
 * up through the parent, so a detached file answers null or false. Initialize and Finalize set up
 * and tear down these members, and Dispose runs the metadata's own Dispose first. Serialize writes
 * the node as a flat record, and Fixup turns such a record back into a live node.
 */
#include "CGalleryFile.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "COrvanDirectoryPath.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"
#include "GalleryNodeLife.h"

HRESULT CGalleryFile::CreateInstance(CGalleryFile** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryFile::DeleteInstance(CGalleryFile** p)
{
    GalleryNodeLife::Delete(p);
}

CGalleryFile* CGalleryFile::FromGalleryObject(CGalleryObject* object)
{
    if (!object || object->GetType() != eGalleryObjectTypeFile)
        return nullptr;
    // The type tag is checked first because the cast itself proves nothing. It also relies on the
    // embedded object sitting at the very start of CGalleryFile.
    return reinterpret_cast<CGalleryFile*>(object);
}

const CGalleryFile* CGalleryFile::FromGalleryObject(const CGalleryObject* object)
{
    return FromGalleryObject(const_cast<CGalleryObject*>(object));
}

HRESULT CGalleryFile::Initialize()
{
    m_object.SetType(eGalleryObjectTypeFile);
    m_pParent = nullptr;
    // Points at a shared constant, so nobody may write through this pointer.
    m_pwszHref = const_cast<wchar_t*>(CGallery::EmptyString);
    HRESULT hr = S_OK;
    m_object.SetMetadata(GalleryNodeLife::Created(m_object.GetMetadata(), hr));
    return hr;
}

void CGalleryFile::Finalize()
{
    m_pParent = nullptr;
    m_pwszHref = GalleryNodeLife::Freed(m_pwszHref);
    m_object.SetMetadata(GalleryNodeLife::Deleted(m_object.GetMetadata()));
}

void CGalleryFile::Dispose()
{
    // Has to come before Finalize, which replaces the metadata pointer used here.
    if (CGalleryMetadata* metadata = m_object.GetMetadata())
        metadata->Dispose();
    Finalize();
}

CGalleryOrganization* CGalleryFile::GetOrganization() const
{
    return m_pParent ? m_pParent->GetOrganization() : nullptr;
}

CGalleryManifest* CGalleryFile::GetManifest() const
{
    return m_pParent ? m_pParent->GetManifest() : nullptr;
}

bool CGalleryFile::GetOrganizationReadOnly() const
{
    const CGalleryOrganization* organization = GetOrganization();
    return organization && organization->GetReadOnly();
}

HRESULT CGalleryFile::SetHref(const wchar_t* href)
{
    wchar_t* copy = nullptr;
    // The copy is made before the old string is freed. A failed allocation then leaves the href as
    // it was, and href may even be the current m_pwszHref.
    const HRESULT hr = CGallery::AllocateString(href, &copy);
    if (FAILED(hr))
        return hr;
    wchar_t* old = m_pwszHref;
    CGallery::FreeString(&old);
    m_pwszHref = copy;
    return S_OK;
}

COrvanFilePath CGalleryFile::GetHrefFilePath() const
{
    const CGalleryManifest* manifest = GetManifest();
    // A file with no href or no manifest still gets a path, to a placeholder name in the temp
    // directory, so callers receive no error here.
    if (!m_pwszHref || !m_pwszHref[0] || !manifest)
        return COrvanDirectoryPath::GetScrivletTempDirectoryPath().CreateFilePath(
            L"filenotfound.galleryitem");
    return manifest->GetContentDirectoryPath().CreateFilePath(m_pwszHref);
}

uint32_t CGalleryFile::GetActions() const
{
    const CGalleryOrganization* organization = GetOrganization();
    // The null test matters: without it a detached file would count as My Content whenever that
    // organization is null too.
    const bool myContent = organization && organization == CGallery::GetMyContentOrganization();
    if (GetOrganizationReadOnly())
        return myContent ? eGalleryActionsReadOnlyMyContentFile : eGalleryActionsReadOnlyFile;
    return myContent ? eGalleryActionsMyContentFile : eGalleryActionsFile;
}

bool CGalleryFile::PerformSanityChecks(bool deep) const
{
    if (m_object.GetType() != eGalleryObjectTypeFile)
        return false;
    if (!deep)
        return true;
    CGalleryMetadata* metadata = m_object.GetMetadata();
    // A deep check fails for a detached file. The parent is checked shallowly, since a deep check
    // there could lead back to this file.
    return CGallery::CheckStringSanity(m_pwszHref) && metadata && metadata->PerformSanityChecks(true)
        && m_pParent && m_pParent->PerformSanityChecks(false);
}

HRESULT CGalleryFile::Serialize(CGallerySerializationStream* stream, unsigned long parentOffset) const
{
    if (!stream)
        return E_INVALIDARG;
    // The record is as large as the object and is filled by byte offset: type at 8, parent at 16,
    // href at 24, metadata link at 0. A change to the class layout must be matched here.
    GalleryCacheWrite::Record record(sizeof(CGalleryFile));
    record.Put32(8, m_object.GetType());
    record.Put64(16, parentOffset);
    unsigned long position = 0;
    // Write yields the record's position, which the href and metadata link need, so it goes first.
    HRESULT hr = record.Write(stream, &position);
    if (FAILED(hr) || FAILED(hr = stream->Serialize(position, 24, m_pwszHref)))
        return hr;
    if (CGalleryMetadata* metadata = m_object.GetMetadata()) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 0))
            || FAILED(hr = metadata->Serialize(stream)))
            return hr;
    }
    return S_OK;
}

HRESULT CGalleryFile::Fixup(GalleryCacheFixup& fixup)
{
    wchar_t* href = nullptr;
    CGalleryMetadata* metadata = nullptr;
    // Stays the result if any test in the chain below fails; the chain stops at the first failure.
    HRESULT hr = E_POINTER;
    if (m_object.GetType() == eGalleryObjectTypeFile && fixup.folder && fixup.Back(m_pParent, fixup.folder)
        && fixup.String(m_pwszHref, &href) && fixup.Forward(m_object.GetMetadata(), &metadata, false))
        hr = metadata->Fixup(fixup);
    // After a failure the members still hold stored values that are not usable pointers, so each
    // is replaced by null or the empty string.
    if (FAILED(hr)) {
        href = const_cast<wchar_t*>(CGallery::EmptyString);
        metadata = nullptr;
    }
    m_pParent = SUCCEEDED(hr) ? fixup.folder : nullptr;
    m_pwszHref = href;
    m_object.SetMetadata(metadata);
    return hr;
}

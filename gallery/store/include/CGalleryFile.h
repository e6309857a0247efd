#pragma once

// An item of the gallery (a picture, a lesson page, a sound, a link): its
// metadata, the folder whose list holds it and its href, the item's file
// name relative to the manifest's content folder (sub-folders allowed).
//
// Record of the binary cache, 32 bytes: the CGalleryObject prefix (type 1)
// at 0, parent reference at 16, href reference at 24. Packed to 4 bytes like
// every cache record.
//
// No lock of its own: the gallery lock guards it.

#include "CGalleryObject.h"
#include "COrvanFilePath.h"
#include "WinTypes.h"

#include <cstdint>

class CGalleryActivity;
class CGalleryManifest;
class CGalleryOrganization;

class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryFile {
public:
    // Initialized: type 1, no parent, empty href and metadata. E_INVALIDARG
    // when out is null or already set.
    static HRESULT CreateInstance(CGalleryFile** out);
    // Finalize, then free unless in managed memory; *p becomes null.
    static void DeleteInstance(CGalleryFile** p);
    // The item a node is, or null for another kind.
    static CGalleryFile* FromGalleryObject(CGalleryObject* object);
    static const CGalleryFile* FromGalleryObject(const CGalleryObject* object);

    HRESULT Initialize();
    // Drops the parent, frees the href, deletes the metadata.
    void Finalize();
    void Dispose();

    CGalleryObject* GetGalleryObject() { return &m_object; }
    const CGalleryObject* GetGalleryObject() const { return &m_object; }
    eGalleryObjectType GetType() const { return m_object.GetType(); }
    CGalleryMetadata* GetMetadata() const { return m_object.GetMetadata(); }
    const wchar_t* GetIdentifier() const { return m_object.GetIdentifier(); }

    CGalleryActivity* GetParent() const { return m_pParent; }
    void SetParent(CGalleryActivity* parent) { m_pParent = parent; }
    // The parent's organization and manifest; null without a parent.
    CGalleryOrganization* GetOrganization() const;
    CGalleryManifest* GetManifest() const;
    // False without an organization.
    bool GetOrganizationReadOnly() const;

    wchar_t* GetHref() const { return m_pwszHref; }
    // A copy; null stores the empty string.
    HRESULT SetHref(const wchar_t* href);
    // The href inside the manifest's content folder; without an href or a
    // manifest, "filenotfound.galleryitem" in the lesson product's temporary
    // folder, a file that does not exist.
    COrvanFilePath GetHrefFilePath() const;

    // The eGalleryAction mask by the organization: read-only or writable,
    // My Content or not.
    uint32_t GetActions() const;
    // False unless of type 1; with deep, an href, sound metadata and a
    // parent folder are needed.
    bool PerformSanityChecks(bool deep) const;

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    // The record, its href and its metadata.
    HRESULT Serialize(CGallerySerializationStream* stream, unsigned long parentOffset) const;
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    CGalleryFile() = default;

    CGalleryObject m_object;
    CGalleryActivity* m_pParent;
    wchar_t* m_pwszHref;
};
#pragma pack(pop)

#pragma once

// The top of a manifest's tree (an IMS Content Packaging organization): its
// top-level folders, the languages it offers, its metadata and a read-only
// flag, which fixes the actions a user may take on it.
//
// Record of the binary cache, 48 bytes: the CGalleryObject prefix (type 3)
// at 0, languages reference at 16, read-only flag at 24, 7 bytes of padding,
// manifest reference at 32, folder list reference at 40. Packed to 4 bytes
// so that a record at a 4-byte cache offset is usable in place.
//
// No lock of its own: the gallery lock guards it.

#include "CGalleryObject.h"
#include "WinTypes.h"

#include <cstdint>

class CGalleryActivityCollection;
class CGalleryManifest;
class CGalleryMetadata;
class CGalleryStringCollection;

class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryOrganization {
public:
    // Initialized: type 3, writable, no manifest, empty languages, metadata
    // and folder list. E_INVALIDARG when out is null or already set.
    static HRESULT CreateInstance(CGalleryOrganization** out);
    // Finalize, then free unless in managed memory; *p becomes null.
    static void DeleteInstance(CGalleryOrganization** p);
    // The organization a node is, or null for another kind of node.
    static CGalleryOrganization* FromGalleryObject(CGalleryObject* object);
    static const CGalleryOrganization* FromGalleryObject(const CGalleryObject* object);

    HRESULT Initialize();
    // Deletes the languages, the metadata and the folder list; the folders
    // in it are not released.
    void Finalize();
    // Releases everything the organization owns, deeply.
    void Dispose();

    CGalleryObject* GetGalleryObject() { return &m_object; }
    const CGalleryObject* GetGalleryObject() const { return &m_object; }
    eGalleryObjectType GetType() const { return m_object.GetType(); }
    CGalleryMetadata* GetMetadata() const { return m_object.GetMetadata(); }
    const wchar_t* GetIdentifier() const { return m_object.GetIdentifier(); }

    bool GetReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    CGalleryStringCollection* GetLanguages() const { return m_pLanguages; }
    CGalleryActivityCollection* GetActivities() const { return m_pActivities; }
    // Not owned; set by the manifest that holds the organization.
    CGalleryManifest* GetManifest() const { return m_pManifest; }
    void SetManifest(CGalleryManifest* manifest) { m_pManifest = manifest; }

    // The eGalleryAction mask: the My Content organization's, else a
    // read-only one's, else a writable one's.
    uint32_t GetActions() const;
    // False unless of type 3; with deep, the folders (deeply), the manifest
    // (shallowly) and the metadata must be there and sound.
    bool PerformSanityChecks(bool deep) const;

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    // The record, its languages, its folders with their subtrees and its
    // metadata. E_INVALIDARG for a null stream.
    HRESULT Serialize(CGallerySerializationStream* stream, unsigned long manifestOffset) const;
    // The manifest reference is left for the loading manifest to set.
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    // Allocated zero-filled by CreateInstance, never constructed.
    CGalleryOrganization() = default;

    CGalleryObject m_object;
    CGalleryStringCollection* m_pLanguages;
    bool m_bReadOnly;
    uint8_t m_reserved[7];
    CGalleryManifest* m_pManifest;
    CGalleryActivityCollection* m_pActivities;
};
#pragma pack(pop)

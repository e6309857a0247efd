#pragma once

// A folder of a manifest's tree: its sub-folders and items, the folder that
// holds it (none at the top of an organization) and its organization. The
// parent and organization are plain back-pointers, never released through.
//
// Record of the binary cache, 48 bytes: the CGalleryObject prefix (type 2)
// at 0, parent reference at 16, organization reference at 24, item list at
// 32, sub-folder list at 40. Packed to 4 bytes like every cache record.
//
// No lock of its own: the gallery lock guards it.

#include "CGalleryObject.h"
#include "WinTypes.h"

#include <cstdint>

class CGalleryActivityCollection;
class CGalleryFileCollection;
class CGalleryManifest;
class CGalleryOrganization;

class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryActivity {
public:
    // How deep folders may nest in a tree read from outside (a document or
    // a cache): the tree's walks recurse, and a hostile file must not run
    // them out of stack.
    static constexpr unsigned MaxDepth = 256;

    // Initialized: type 2, no parent or organization, empty metadata and
    // lists. E_INVALIDARG when out is null or already set.
    static HRESULT CreateInstance(CGalleryActivity** out);
    // Finalize, then free unless in managed memory; *p becomes null.
    static void DeleteInstance(CGalleryActivity** p);
    // The folder a node is (type 2 or 11), or null for another kind.
    static CGalleryActivity* FromGalleryObject(CGalleryObject* object);
    static const CGalleryActivity* FromGalleryObject(const CGalleryObject* object);

    HRESULT Initialize();
    // Drops the back-pointers and deletes the two lists (not their nodes)
    // and the metadata.
    void Finalize();
    // Releases the metadata and every item and folder below, then Finalize.
    void Dispose();

    CGalleryObject* GetGalleryObject() { return &m_object; }
    const CGalleryObject* GetGalleryObject() const { return &m_object; }
    eGalleryObjectType GetType() const { return m_object.GetType(); }
    CGalleryMetadata* GetMetadata() const { return m_object.GetMetadata(); }
    const wchar_t* GetIdentifier() const { return m_object.GetIdentifier(); }

    CGalleryActivity* GetParent() const { return m_pParent; }
    void SetParent(CGalleryActivity* parent) { m_pParent = parent; }
    CGalleryOrganization* GetOrganization() const { return m_pOrganization; }
    void SetOrganization(CGalleryOrganization* organization) { m_pOrganization = organization; }
    // False without an organization.
    bool GetOrganizationReadOnly() const;
    // The organization's manifest; null without an organization.
    CGalleryManifest* GetManifest() const;
    CGalleryFileCollection* GetFiles() const { return m_pFiles; }
    CGalleryActivityCollection* GetActivities() const { return m_pActivities; }

    // The eGalleryAction mask: the My Content organization's top folder,
    // else a folder of a read-only organization, else any other.
    uint32_t GetActions() const;
    // Items in this folder and every folder below it.
    unsigned int GetTotalFilesCount() const;
    // Folders below this one at every depth, itself not counted.
    unsigned int GetTotalActivitiesCount() const;
    // No item here or anywhere below.
    bool IsEmpty() const;
    // This folder or the first below it, depth first, the folder before its
    // sub-folders, whose identifier is exactly identifier; null when none.
    CGalleryActivity* FindActivity(const wchar_t* identifier);
    // Sets the organization of the folder and every folder below it.
    static HRESULT RecursiveSetOrganization(CGalleryActivity* folder, CGalleryOrganization* organization);

    // False unless of type 2; with deep, the lists and metadata must be
    // sound and the organization the parent's (or, at the top, present).
    bool PerformSanityChecks(bool deep) const;

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    // The record, its metadata, its sub-folders' subtrees, then its items.
    HRESULT Serialize(CGallerySerializationStream* stream, unsigned long parentOffset,
        unsigned long organizationOffset) const;
    // The parent and organization must be the enclosing folder and
    // organization of the walk.
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    // Allocated zero-filled by CreateInstance, never constructed.
    CGalleryActivity() = default;

    CGalleryObject m_object;
    CGalleryActivity* m_pParent;
    CGalleryOrganization* m_pOrganization;
    CGalleryFileCollection* m_pFiles;
    CGalleryActivityCollection* m_pActivities;
};
#pragma pack(pop)

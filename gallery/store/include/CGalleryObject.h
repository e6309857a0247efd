#pragma once

// The prefix every node of the gallery tree begins with: its metadata and
// its kind. Not polymorphic: what depends on the kind dispatches on the type
// field, and a pointer to any node is a pointer to its CGalleryObject (the
// node's first member), so nodes can be used in place inside a loaded cache
// block.
//
// Record of the binary cache, 16 bytes: metadata reference at 0, type at 8,
// 4 bytes of padding. Packed to 4 bytes because cache records follow strings
// of 4-byte units and so may start at 4-byte, not 8-byte, boundaries.
//
// No lock of its own: nodes belong to the gallery, whose lock guards them.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "GalleryContentRevision.h"
#include "WinTypes.h"
#include "eGalleryAction.h"
#include "eGalleryObjectType.h"

#include <atomic>
#include <cstdint>

class CGalleryManifest;
class CGalleryMetadata;

#pragma pack(push, 4)
class CGalleryObject {
public:
    // The fixed identifier of the maker's content-pack collection, shown as
    // "Brightfold Gallery".
    static const wchar_t* const BrightfoldIdentifier; // "http://orvan.example/Brightfold"

    // A bare node of that type holding (and owning) the metadata; the short
    // form gives type 0 and no metadata. E_INVALIDARG when out is null or
    // already set.
    static HRESULT CreateInstance(eGalleryObjectType type, CGalleryMetadata* metadata, CGalleryObject** out);
    static HRESULT CreateInstance(CGalleryObject** out);
    // Deletes the metadata and frees the node unless it lies in managed
    // memory; *p becomes null. Nothing for null.
    static void DeleteInstance(CGalleryObject** p);

    eGalleryObjectType GetType() const { return m_eType; }
    void SetType(eGalleryObjectType type) { m_eType = type; }
    // No change of ownership.
    CGalleryMetadata* GetMetadata() const { return m_pMetadata; }
    void SetMetadata(CGalleryMetadata* metadata)
    {
        GalleryContentRevision::Advance();
        m_pMetadata = metadata;
    }

    // The metadata's identifier; EmptyString without metadata.
    const wchar_t* GetIdentifier() const;
    // The title in the current gallery language; EmptyString without one.
    const wchar_t* GetTitle() const;
    // The manifest the node belongs to; the node itself for a manifest;
    // null for kinds outside a manifest.
    CGalleryManifest* GetManifest() const;
    // The text the tree shows for the node.
    CAtlString GetDisplayTitle() const;
    // The node's eGalleryAction mask; 0 for kinds without actions.
    uint32_t GetActions() const;
    // Every bit of action is in the mask of an item, folder, organization or
    // manifest, a folder's only while its manifest's file exists; 0 is
    // always granted.
    bool GetAction(eGalleryAction action) const;
    // Appends the node's ancestors, nearest first: an item's folder, then a
    // folder's parent folders, its organization and the manifest; an
    // organization's manifest; nothing for other kinds.
    static void GetAncestry(const CGalleryObject* object, CAtlArray<CGalleryObject*>& ancestors);
    // Items, folders, organizations and manifests, connected or not.
    bool IsManifestObjectModelType() const;

    // The order of gallery listings: nulls last, nodes outside the manifest
    // object model after those inside, nodes without metadata after those
    // with; then sort key (sort override, else title), creation time,
    // identifier and address.
    static int CompareObjects(const CGalleryObject* a, const CGalleryObject* b);
    // Drops null entries, sorts and removes a node whose identifier equals
    // its sorted neighbour's. Only neighbours are compared: one identifier
    // under two sort keys keeps both nodes. cancel (may be null) is set from
    // another thread; once seen set the array is left valid, possibly
    // unsorted, with E_ABORT. S_FALSE when the array ends up empty.
    static HRESULT SortRemoveDuplicates(CAtlArray<CGalleryObject*>& objects, const std::atomic<bool>* cancel);

private:
    friend struct GalleryRecordLayout;

    CGalleryMetadata* m_pMetadata = nullptr;
    eGalleryObjectType m_eType = eGalleryObjectTypeNone;
    uint32_t m_reserved = 0;
};
#pragma pack(pop)

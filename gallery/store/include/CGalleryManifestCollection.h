#pragma once

// A plain list of manifests (the team-content collection, a repository's
// manifests). It owns nothing, except that Dispose releases them.

#include "CGalleryManifestEnumerator.h"
#include "WinTypes.h"

#include <cstdint>

class COrvanFilePath;

class CGalleryManifestCollection {
public:
    // E_INVALIDARG when out is null or already set.
    static HRESULT CreateInstance(CGalleryManifestCollection** out);
    // Frees the array (the manifests untouched) and the list.
    static void DeleteInstance(CGalleryManifestCollection** p);

    HRESULT Initialize();
    void Finalize();
    // Disposes and deletes every manifest, then empties the list.
    void Dispose();

    unsigned long GetCount() const { return static_cast<unsigned long>(m_nCount); }
    // Null out of range.
    CGalleryManifest* GetAt(unsigned long index) const;
    // E_INVALIDARG for null.
    HRESULT Add(CGalleryManifest* manifest);
    // Before element index; all ones or the count appends. An index above
    // the count fails with the last error as an HRESULT (E_FAIL when none)
    // and changes nothing.
    HRESULT Insert(unsigned long index, CGalleryManifest* manifest);
    // Drops the browse view's thumbnails of the manifest's top-level folders
    // first; the manifest is not released. S_FALSE out of range.
    HRESULT RemoveAt(unsigned long index);

    // -1 when none: by standardized xml path, by address, by metadata
    // identifier (CGallery::CompareStrings).
    long IndexOf(const COrvanFilePath& path) const;
    long IndexOf(const CGalleryManifest* manifest) const;
    long IndexOf(const wchar_t* identifier) const;
    bool Contains(const CGalleryManifest* manifest) const;
    bool Contains(const wchar_t* identifier) const;
    CGalleryManifest* GetByIdentifier(const wchar_t* identifier) const;

    CGalleryManifestEnumerator GetEnumerator() const;
    // With deep, every manifest's deep check.
    bool PerformSanityChecks(bool deep) const;

private:
    CGalleryManifestCollection() = default;

    CGalleryManifestSlot* m_pManifests;
    uint64_t m_nCount;
};

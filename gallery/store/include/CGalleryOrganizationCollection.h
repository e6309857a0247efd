#pragma once

// A manifest's list of organizations. The list does not own them, except
// that Dispose releases them.
//
// Record of the binary cache, 16 bytes: array reference at 0, count at 8.
// Packed to 4 bytes like every cache record. The array grows by exactly one
// element per addition.

#include "CGalleryOrganizationEnumerator.h"
#include "WinTypes.h"

#include <cstdint>
#include <vector>

class CGalleryOrganization;

class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryOrganizationCollection {
public:
    // E_INVALIDARG when out is null or already set.
    static HRESULT CreateInstance(CGalleryOrganizationCollection** out);
    // Finalize (the organizations untouched), then free unless in managed
    // memory; *p becomes null.
    static void DeleteInstance(CGalleryOrganizationCollection** p);

    HRESULT Initialize();
    void Finalize() { RemoveAll(); }
    // Disposes and frees every organization, then empties the list.
    void Dispose();

    unsigned long GetCount() const { return static_cast<unsigned long>(m_nCount); }
    // Null out of range.
    CGalleryOrganization* GetAt(unsigned long index) const;
    // The first organization with that identifier (CGallery::CompareStrings);
    // CGallery::MaxIndex for null or when none has it.
    unsigned long IndexOf(const wchar_t* identifier) const;
    bool Contains(const wchar_t* identifier) const;
    CGalleryOrganization* GetByIdentifier(const wchar_t* identifier) const;
    // By address.
    unsigned long IndexOf(const CGalleryOrganization* organization) const;
    bool Contains(const CGalleryOrganization* organization) const;

    // E_INVALIDARG for null.
    HRESULT Add(CGalleryOrganization* organization);
    // Appends the other's organizations in order: E_INVALIDARG for null,
    // S_FALSE when the other is empty, else the first failure or S_OK.
    HRESULT AddRange(const CGalleryOrganizationCollection* other);
    // S_FALSE out of range; the organization is not released.
    HRESULT RemoveAt(unsigned long index);
    // Every organization i with marked[i] at once, the others kept in
    // order; none is released.
    void RemoveMarked(const std::vector<bool>& marked);
    // Frees the array; the organizations untouched.
    void RemoveAll();

    // With deep, every organization's deep check.
    bool PerformSanityChecks(bool deep) const;
    CGalleryOrganizationEnumerator GetEnumerator() const;

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    // The list and each organization's subtree.
    HRESULT Serialize(CGallerySerializationStream* stream, unsigned long manifestOffset) const;
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    CGalleryOrganizationCollection() = default;

    CGalleryOrganizationSlot* m_pOrganizations;
    uint64_t m_nCount;
};
#pragma pack(pop)

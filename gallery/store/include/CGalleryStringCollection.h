#pragma once

// The gallery's list of wide strings (an organization's languages, search
// terms). Each entry either owns its string (freed by the list) or points at
// one that lives elsewhere, in a loaded cache block or another object.
//
// Record of the binary cache, 16 bytes: item array reference at 0, count at
// 8; each item 16 bytes: string reference, owned flag, 7 bytes of padding.
// Packed to 4 bytes so that records at 4-byte cache offsets are usable in
// place. The array grows by exactly one item per addition.
//
// No lock of its own: the gallery lock guards lists reachable from the
// gallery.

#include "CGalleryStringEnumerator.h"
#include "WinTypes.h"

#include <cstdint>

class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
struct CGalleryStringItem {
    const wchar_t* m_pwszString; // never null; EmptyString when empty
    bool m_bOwned;
    uint8_t m_reserved[7];
};

class CGalleryStringCollection {
public:
    // An empty list; E_INVALIDARG when out is null or already set.
    static HRESULT CreateInstance(CGalleryStringCollection** out);
    // Finalize, then free unless in managed memory; *p becomes null.
    static void DeleteInstance(CGalleryStringCollection** p);

    HRESULT Initialize();
    void Finalize() { Clear(); }
    // Frees every owned string and the array; owned strings and arrays in
    // managed memory are left where they are.
    void Clear();

    unsigned long GetCount() const { return static_cast<unsigned long>(m_nCount); }
    // EmptyString out of range.
    const wchar_t* GetAt(unsigned long index) const;

    // Appends the pointer itself, no copy (null stores EmptyString). An owned
    // string must come from CGallery::AllocateString.
    HRESULT Add(const wchar_t* text, bool owned);
    // Before index; at or past the count appends.
    HRESULT InsertAt(unsigned long index, const wchar_t* text, bool owned);
    // Frees the string if owned; S_FALSE, nothing changed, out of range.
    HRESULT RemoveAt(unsigned long index);
    // The first exactly equal string (null is ""); CGallery::MaxIndex when
    // absent.
    unsigned long IndexOf(const wchar_t* text) const;
    bool Contains(const wchar_t* text) const;

    // In the order of CGallery::CompareStrings.
    void Sort();
    // Keeps the first of strings equal by CGallery::CompareStrings.
    void FilterDuplicates();
    // Same count and equal strings position by position.
    bool Equals(const CGalleryStringCollection* other) const;

    CGalleryStringEnumerator GetEnumerator() const;

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    // The record, the item array, then each string.
    HRESULT Serialize(CGallerySerializationStream* stream) const;
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    // Allocated zero-filled by CreateInstance, never constructed.
    CGalleryStringCollection() = default;

    CGalleryStringItem* m_pItems;
    uint64_t m_nCount;
};
#pragma pack(pop)

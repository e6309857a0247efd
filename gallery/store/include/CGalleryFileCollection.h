#pragma once

// A folder's list of items. The list does not own them, except that
// Dispose releases them. The array grows in steps (16, 64, 256, 4096,
// 16384, then 4096 at a time) and never shrinks on removal, except that
// removing the last item frees it.
//
// Record of the binary cache, 24 bytes: array reference at 0, count at 8,
// capacity at 16. Packed to 4 bytes like every cache record.

#include "CGalleryFileEnumerator.h"
#include "WinTypes.h"

#include <cstdint>
#include <vector>

class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryFileCollection {
public:
    // E_INVALIDARG when out is null or already set.
    static HRESULT CreateInstance(CGalleryFileCollection** out);
    // Finalize (the items untouched), then free unless in managed memory.
    static void DeleteInstance(CGalleryFileCollection** p);

    HRESULT Initialize();
    void Finalize() { RemoveAll(); }
    // Disposes and deletes every item, then empties the list.
    void Dispose();

    unsigned long GetCount() const { return static_cast<unsigned long>(m_nCount); }
    unsigned long GetCapacity() const { return static_cast<unsigned long>(m_nCapacity); }
    // Null out of range.
    CGalleryFile* GetAt(unsigned long index) const;

    // E_INVALIDARG for null; a failed growth is returned, nothing changed.
    HRESULT Add(CGalleryFile* file);
    // At index (the count appends); E_INVALIDARG for null or an index past
    // the count. As Add otherwise.
    HRESULT Insert(unsigned long index, CGalleryFile* file);
    // E_FAIL for null; S_FALSE when the other is empty; else the first
    // failure or S_OK.
    HRESULT AddRange(const CGalleryFileCollection* other);
    // Nothing out of range; the item is not released.
    void RemoveAt(unsigned long index);
    // Every item i with marked[i] at once, the others kept in order; none
    // is released.
    void RemoveMarked(const std::vector<bool>& marked);
    // Frees the array; the items untouched.
    void RemoveAll();

    // By address.
    unsigned long IndexOf(const CGalleryFile* file) const;
    bool Contains(const CGalleryFile* file) const;
    // The first item with that identifier (CGallery::CompareStrings);
    // CGallery::MaxIndex for null or when none has it.
    unsigned long IndexOf(const wchar_t* identifier) const;
    bool Contains(const wchar_t* identifier) const;
    CGalleryFile* GetByIdentifier(const wchar_t* identifier) const;

    // By title in the current language (CGallery::CompareStrings); items of
    // equal titles end in no particular order.
    void Sort();
    CGalleryFileEnumerator GetEnumerator() const;
    // With deep, every item's deep check.
    bool PerformSanityChecks(bool deep) const;

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    // The capacity is written equal to the count.
    HRESULT Serialize(CGallerySerializationStream* stream, unsigned long parentOffset) const;
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    CGalleryFileCollection() = default;

    CGalleryFileSlot* m_pItems;
    uint64_t m_nCount;
    uint64_t m_nCapacity;
};
#pragma pack(pop)

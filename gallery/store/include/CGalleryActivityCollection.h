#pragma once

// A list of folders: an organization's top-level folders or a folder's
// sub-folders. The list does not own them, except that Dispose releases
// them. The array grows by exactly one element per addition.
//
// Record of the binary cache, 16 bytes: array reference at 0, count at 8.
// Packed to 4 bytes like every cache record.

#include "CGalleryActivityEnumerator.h"
#include "WinTypes.h"

#include <cstdint>
#include <vector>

class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryActivityCollection {
public:
    // E_INVALIDARG when out is null or already set.
    static HRESULT CreateInstance(CGalleryActivityCollection** out);
    // Finalize (the folders untouched), then free unless in managed memory.
    static void DeleteInstance(CGalleryActivityCollection** p);

    HRESULT Initialize();
    void Finalize() { RemoveAll(); }
    // Disposes and deletes every folder, then empties the list.
    void Dispose();

    unsigned long GetCount() const { return static_cast<unsigned long>(m_nCount); }
    // Null out of range.
    CGalleryActivity* GetAt(unsigned long index) const;
    // Stores folder at index and returns the one it replaced; null, with
    // nothing changed, for a null folder or an index out of range.
    CGalleryActivity* SetAt(unsigned long index, CGalleryActivity* folder);

    // E_INVALIDARG for null.
    HRESULT Add(CGalleryActivity* folder);
    // Before element index; CGallery::MaxIndex or the count appends. An
    // index above the count gives E_INVALIDARG and changes nothing.
    HRESULT Insert(unsigned long index, CGalleryActivity* folder);
    // The other's folders appended (the same pointers): E_INVALIDARG for
    // null, S_FALSE when the other is empty, else the first failure or S_OK.
    HRESULT AddRange(const CGalleryActivityCollection* other);
    // S_FALSE out of range; the folder is not released.
    HRESULT RemoveAt(unsigned long index);
    // Every folder i with marked[i] at once, the others kept in order; none
    // is released.
    void RemoveMarked(const std::vector<bool>& marked);
    // Frees the array; the folders untouched.
    void RemoveAll();

    // The first folder with that identifier (CGallery::CompareStrings);
    // CGallery::MaxIndex for null or when none has it.
    unsigned long IndexOf(const wchar_t* identifier) const;
    CGalleryActivity* GetByIdentifier(const wchar_t* identifier) const;
    bool Contains(const wchar_t* identifier) const;
    // By address.
    unsigned long IndexOf(const CGalleryActivity* folder) const;
    bool Contains(const CGalleryActivity* folder) const;

    CGalleryActivityEnumerator GetEnumerator() const;
    // With deep, every folder's deep check.
    bool PerformSanityChecks(bool deep) const;

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    HRESULT Serialize(CGallerySerializationStream* stream, unsigned long parentOffset,
        unsigned long organizationOffset) const;
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    CGalleryActivityCollection() = default;

    CGalleryActivitySlot* m_pActivities;
    uint64_t m_nCount;
};
#pragma pack(pop)

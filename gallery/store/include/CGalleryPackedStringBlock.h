#pragma once

// What the keyed and the language string collections share: the one packed
// block of wide text they are kept in,
//
//     key NUL value NUL key NUL value NUL ... NUL
//
// its life, its entries by index and its cache record. An empty block is
// CGallery::EmptyString. The derived collections add no fields: each is this
// record alone (8 bytes, packed to 4 so that a record at a 4-byte cache
// offset is usable in place).

#include "CAtlArray.h"
#include "CAtlString.h"
#include "WinTypes.h"

class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryPackedStringBlock {
public:
    HRESULT Initialize();
    void Finalize();
    void Dispose() { Finalize(); }
    HRESULT RemoveAll();
    // False only when there is no block.
    bool PerformSanityChecks(bool deep) const;

    unsigned long GetCount() const;
    // An empty text beyond the entries.
    wchar_t* GetStringAt(unsigned long index) const;
    // Appends the pair; E_INVALIDARG for an empty key, a null value is "".
    HRESULT Add(const wchar_t* key, const wchar_t* value);
    // Adds the pairs index for index in one step, passing over those with an
    // empty key (which Add refuses): added one by one, a long list would
    // copy the block once per entry. E_INVALIDARG, nothing added, when the
    // arrays differ in length.
    HRESULT AddAll(const CAtlArray<CAtlString>& keys, const CAtlArray<CAtlString>& values);
    // Nothing for an index at or beyond the count.
    void RemoveAt(unsigned long index);

    // Binary cache: the record, then the packed block (8 zero bytes when
    // empty). Fixup runs on a record claimed in a loaded cache block and
    // turns its offset into a pointer: E_POINTER for a bad reference (the
    // cache is then dropped whole), S_FALSE and EmptyString for a zero one.
    HRESULT Serialize(CGallerySerializationStream* stream) const;
    HRESULT Fixup(GalleryCacheFixup& fixup);

protected:
    // Allocated zero-filled by CreateInstance, never constructed.
    CGalleryPackedStringBlock() = default;

    // An empty text beyond the entries.
    wchar_t* KeyAt(unsigned long index) const;

    wchar_t* m_pBlock;
};
#pragma pack(pop)

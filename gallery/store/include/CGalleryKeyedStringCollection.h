#pragma once

// Key to text pairs kept in one packed block of wide text:
//
//     key NUL value NUL key NUL value NUL ... NUL
//
// so that a collection is one allocation and can be used in place from a
// loaded cache. Keys are exact and never empty; values may be empty; entries
// keep their order and a key may occur more than once. An empty collection's
// block is CGallery::EmptyString. Changed under the gallery lock by its owner.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryKeyedStringEnumerator.h"
#include "WinTypes.h"

// Record of the binary cache: the block reference alone, 8 bytes; packed to
// 4 bytes so that a record at a 4-byte cache offset is usable in place.
class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryKeyedStringCollection {
public:
    // E_INVALIDARG when out is null or already holds an object.
    static HRESULT CreateInstance(CGalleryKeyedStringCollection** out);
    // Nothing for a null p or *p; *p becomes null.
    static void DeleteInstance(CGalleryKeyedStringCollection** p);

    HRESULT Initialize();
    void Finalize();
    void Dispose() { Finalize(); }
    HRESULT RemoveAll();
    // False only when there is no block.
    bool PerformSanityChecks(bool deep) const;

    unsigned long GetCount() const;
    // An empty text beyond the entries.
    wchar_t* GetKeyAt(unsigned long index) const;
    wchar_t* GetStringAt(unsigned long index) const;
    // Exact, case-sensitive keys.
    bool Contains(const wchar_t* key) const;
    // CGallery::MaxIndex when absent or key is empty.
    unsigned long IndexOf(const wchar_t* key) const;
    // The first value under key; EmptyString when there is none.
    wchar_t* GetString(const wchar_t* key) const;

    // Appends the pair; E_INVALIDARG for an empty key, a null value is "".
    HRESULT Add(const wchar_t* key, const wchar_t* value);
    // Adds the pairs index for index in one step, passing over those with an
    // empty key (which Add refuses): added one by one, a long list would
    // copy the block once per entry. E_INVALIDARG, nothing added, when the
    // arrays differ in length.
    HRESULT AddAll(const CAtlArray<CAtlString>& keys, const CAtlArray<CAtlString>& values);
    // Nothing for an index at or beyond the count.
    void RemoveAt(unsigned long index);
    // The first entry of key removed, the new pair appended.
    HRESULT ReplaceString(const wchar_t* key, const CAtlString& value);
    // S_FALSE when other is empty; the first failure of Add.
    HRESULT AddRange(CGalleryKeyedStringCollection* other);
    HRESULT GetKeys(CAtlArray<CAtlString>& keys) const;
    // Splits text at any of the separators and adds the pieces pairwise; an
    // odd last piece is dropped. S_FALSE when no pair was added.
    HRESULT SplitAddUnique(const wchar_t* text, const wchar_t* separators);

    CGalleryKeyedStringEnumerator GetEnumerator() const;

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    // The record, then the packed block (8 zero bytes when empty). Fixup:
    // S_FALSE, and the block EmptyString, for a zero reference.
    HRESULT Serialize(CGallerySerializationStream* stream) const;
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    // Allocated zero-filled by CreateInstance, never constructed.
    CGalleryKeyedStringCollection() = default;

    wchar_t* m_pBlock;
};
#pragma pack(pop)

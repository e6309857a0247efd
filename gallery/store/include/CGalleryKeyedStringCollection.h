#pragma once

// Key to text pairs kept in one packed block of wide text:
//
//     key NUL value NUL key NUL value NUL ... NUL
//
// (CGalleryPackedStringBlock) so that a collection is one allocation and can
// be used in place from a loaded cache. Keys are exact and never empty; values may be empty; entries
// keep their order and a key may occur more than once. An empty collection's
// block is CGallery::EmptyString. Changed under the gallery lock by its owner.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryKeyedStringEnumerator.h"
#include "CGalleryPackedStringBlock.h"
#include "WinTypes.h"

#pragma pack(push, 4)
class CGalleryKeyedStringCollection : public CGalleryPackedStringBlock {
public:
    // E_INVALIDARG when out is null or already holds an object.
    static HRESULT CreateInstance(CGalleryKeyedStringCollection** out);
    // Nothing for a null p or *p; *p becomes null.
    static void DeleteInstance(CGalleryKeyedStringCollection** p);

    // An empty text beyond the entries.
    wchar_t* GetKeyAt(unsigned long index) const { return KeyAt(index); }
    // Exact, case-sensitive keys.
    bool Contains(const wchar_t* key) const;
    // CGallery::MaxIndex when absent or key is empty.
    unsigned long IndexOf(const wchar_t* key) const;
    // The first value under key; EmptyString when there is none.
    wchar_t* GetString(const wchar_t* key) const;

    // The first entry of key removed, the new pair appended.
    HRESULT ReplaceString(const wchar_t* key, const CAtlString& value);
    // S_FALSE when other is empty; the first failure of Add.
    HRESULT AddRange(CGalleryKeyedStringCollection* other);
    HRESULT GetKeys(CAtlArray<CAtlString>& keys) const;
    // Splits text at any of the separators and adds the pieces pairwise; an
    // odd last piece is dropped. S_FALSE when no pair was added.
    HRESULT SplitAddUnique(const wchar_t* text, const wchar_t* separators);

    CGalleryKeyedStringEnumerator GetEnumerator() const;

private:
    friend struct GalleryRecordLayout;
    // Allocated zero-filled by CreateInstance, never constructed.
    CGalleryKeyedStringCollection() = default;
};
#pragma pack(pop)

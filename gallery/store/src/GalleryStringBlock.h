#pragma once

// The packed block shared by the keyed and language string collections:
// "key NUL value NUL ... NUL". A block that CGallery::IsEmptyString calls
// empty holds no entries, whatever follows its first characters.

#include "WinTypes.h"

#include <cstddef>

namespace GalleryStringBlock {

unsigned long Count(const wchar_t* block);
// Characters up to and including the final NUL; 0 for an empty block.
unsigned long Length(const wchar_t* block);
// The key of entry index, or null beyond the entries.
const wchar_t* EntryAt(const wchar_t* block, unsigned long index);
// The next entry's key, or the final NUL after the last.
const wchar_t* NextEntry(const wchar_t* key);
inline const wchar_t* ValueOf(const wchar_t* key)
{
    while (*key)
        ++key;
    return key + 1;
}

struct Pair {
    const wchar_t* key;
    const wchar_t* value; // null is ""
};

// Appends the pairs with one reallocation through the facade's allocator
// (one per pair would copy a long block once for every entry). The caller
// has checked the keys. On failure the block is unchanged.
HRESULT Append(wchar_t** block, const Pair* pairs, size_t count);
inline HRESULT Append(wchar_t** block, const wchar_t* key, const wchar_t* value)
{
    const Pair pair { key, value };
    return Append(block, &pair, 1);
}
// Removes entry index in place; the block must be writable (MakeWritable).
void RemoveAt(wchar_t* block, unsigned long index);
// A block in a loaded cache is read-only memory: copies it to a block of its
// own before an in-place change.
HRESULT MakeWritable(wchar_t** block);

} // namespace GalleryStringBlock

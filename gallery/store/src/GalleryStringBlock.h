#pragma once

// The packed block shared by the keyed and language string collections:
// "key NUL value NUL ... NUL". A block that CGallery::IsEmptyString calls
// empty holds no entries, whatever follows its first characters.

#include "WinTypes.h"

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

// Appends the pair, growing the block through the facade's allocator. The
// caller has checked the key.
HRESULT Append(wchar_t** block, const wchar_t* key, const wchar_t* value);
// Removes entry index in place; the block must be writable (MakeWritable).
void RemoveAt(wchar_t* block, unsigned long index);
// A block in a loaded cache is read-only memory: copies it to a block of its
// own before an in-place change.
HRESULT MakeWritable(wchar_t** block);

} // namespace GalleryStringBlock

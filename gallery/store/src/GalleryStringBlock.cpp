/*
 * Walks and edits packed blocks of key and value strings, in which an empty key marks the end.
 * Reading functions step from key to key with NextEntry, so their cost grows with the block.
 * Append may move the block and RemoveAt changes it in place, so pointers to entries do not
 * outlast an edit. Call MakeWritable before RemoveAt.
 */
#include "GalleryStringBlock.h"

#include "CGallery.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace GalleryStringBlock {

const wchar_t* NextEntry(const wchar_t* key)
{
    // An empty value still has its own NUL, so the step past it lands on the next key or the final
    // NUL.
    const wchar_t* value = ValueOf(key);
    return value + std::wcslen(value) + 1;
}

unsigned long Count(const wchar_t* block)
{
    if (CGallery::IsEmptyString(block))
        return 0;
    unsigned long count = 0;
    for (const wchar_t* p = block; *p; p = NextEntry(p))
        ++count;
    return count;
}

unsigned long Length(const wchar_t* block)
{
    if (CGallery::IsEmptyString(block))
        return 0;
    const wchar_t* p = block;
    while (*p)
        p = NextEntry(p);
    return static_cast<unsigned long>(p - block) + 1;
}

const wchar_t* EntryAt(const wchar_t* block, unsigned long index)
{
    if (CGallery::IsEmptyString(block))
        return nullptr;
    const wchar_t* p = block;
    // Stops at the final NUL if index is too large: with two entries, index 2 ends there and gives
    // null.
    for (; *p && index > 0; --index)
        p = NextEntry(p);
    return *p ? p : nullptr;
}

HRESULT Append(wchar_t** block, const Pair* pairs, size_t count)
{
    if (count == 0)
        return S_OK;
    const unsigned long oldLength = Length(*block);
    if (oldLength == 0 && *block && *block != CGallery::EmptyString)
        CGallery::FreeString(block); // an empty block of its own: start afresh
    uint64_t added = 0;
    for (size_t i = 0; i < count; ++i)
        added += std::wcslen(pairs[i].key) + std::wcslen(pairs[i].value ? pairs[i].value : L"") + 2;
    // The first key goes over the old final NUL; a fresh block has none.
    const unsigned long at = oldLength ? oldLength - 1 : 0;
    // Adding "k" and "v" to "a NUL b NUL NUL" (length 5): added is 4, at is 4, and the new length
    // is 9.
    const uint64_t newLength = at + added + 1;
    wchar_t* grown = *block;
    const HRESULT hr = CGallery::ReallocateMemory(oldLength, newLength, sizeof(wchar_t), &grown);
    if (FAILED(hr))
        return hr;
    *block = grown;
    wchar_t* out = grown + at;
    for (size_t i = 0; i < count; ++i) {
        // A null value is written as "", just as it was counted above; the two must agree or the
        // copy would not fit the space.
        for (const wchar_t* text : { pairs[i].key, pairs[i].value ? pairs[i].value : L"" }) {
            const size_t length = std::wcslen(text);
            std::wmemcpy(out, text, length + 1);
            out += length + 1;
        }
    }
    // The rest of the grown block is zero: the final NUL.
    return S_OK;
}

void RemoveAt(wchar_t* block, unsigned long index)
{
    wchar_t* entry = const_cast<wchar_t*>(EntryAt(block, index));
    if (!entry)
        return;
    const wchar_t* next = NextEntry(entry);
    const wchar_t* end = next;
    while (*end)
        end = NextEntry(end);
    // The extra character is the final NUL. Removing the last entry moves that alone; the
    // allocation keeps its size.
    std::wmemmove(entry, next, static_cast<size_t>(end - next) + 1);
}

HRESULT MakeWritable(wchar_t** block)
{
    // Null, the shared empty string and blocks outside managed memory are left as they are.
    if (!*block || *block == CGallery::EmptyString || !CGallery::IsManagedMemory(*block))
        return S_OK;
    const unsigned long length = Length(*block);
    // No entries to copy, so the shared empty string stands in without an allocation.
    if (length == 0) {
        *block = const_cast<wchar_t*>(CGallery::EmptyString);
        return S_OK;
    }
    wchar_t* copy = nullptr;
    const HRESULT hr = CGallery::AllocateMemory(length, sizeof(wchar_t), &copy);
    if (FAILED(hr))
        return hr;
    std::wmemcpy(copy, *block, length);
    *block = copy; // the managed block goes with its memory
    return S_OK;
}

} // namespace GalleryStringBlock

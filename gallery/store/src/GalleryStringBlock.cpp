#include "GalleryStringBlock.h"

#include "CGallery.h"

#include <cstring>
#include <cwchar>

namespace GalleryStringBlock {

const wchar_t* NextEntry(const wchar_t* key)
{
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
    for (; *p && index > 0; --index)
        p = NextEntry(p);
    return *p ? p : nullptr;
}

HRESULT Append(wchar_t** block, const wchar_t* key, const wchar_t* value)
{
    if (!value)
        value = L"";
    const unsigned long oldLength = Length(*block);
    if (oldLength == 0 && *block && *block != CGallery::EmptyString)
        CGallery::FreeString(block); // an empty block of its own: start afresh
    const size_t keyLength = std::wcslen(key);
    const size_t valueLength = std::wcslen(value);
    // The key goes over the old final NUL; a fresh block has none to reuse.
    const unsigned long at = oldLength ? oldLength - 1 : 0;
    const unsigned long newLength = at + keyLength + valueLength + 3;
    wchar_t* grown = *block;
    const HRESULT hr = CGallery::ReallocateMemory(oldLength, newLength, sizeof(wchar_t), &grown);
    if (FAILED(hr))
        return hr;
    *block = grown;
    std::wmemcpy(grown + at, key, keyLength + 1);
    std::wmemcpy(grown + at + keyLength + 1, value, valueLength + 1);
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
    std::wmemmove(entry, next, static_cast<size_t>(end - next) + 1);
}

HRESULT MakeWritable(wchar_t** block)
{
    if (!*block || *block == CGallery::EmptyString || !CGallery::IsManagedMemory(*block))
        return S_OK;
    const unsigned long length = Length(*block);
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

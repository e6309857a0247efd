/*
 * Makes, replaces and frees wide strings that carry their own length. The caller's pointer refers
 * to the characters, and a 32-bit byte count sits just in front of them. Lengths are read from
 * that count and not searched for, so the text may contain zeros. As the pointer is not the start
 * of the allocation, a block must be released through SysFreeString.
 */
#include "Bstr.h"

#include "UnicodeConversion.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

namespace {

constexpr size_t prefixSize = sizeof(uint32_t);

// One block from the array allocator: prefix, byteLength bytes, a 0 character.
BSTR allocateBlock(unsigned int byteLength)
{
    // With a 4-byte wchar_t, three characters give a prefix of 12 and a block of 4 + 12 + 4 = 20
    // bytes.
    char* block = new char[size_t(prefixSize) + byteLength + sizeof(wchar_t)];
    const uint32_t prefix = byteLength;
    std::memcpy(block, &prefix, prefixSize);
    std::memset(block + prefixSize + byteLength, 0, sizeof(wchar_t));
    return reinterpret_cast<BSTR>(block + prefixSize);
}

} // namespace

BSTR SysAllocStringLen(const wchar_t* text, unsigned int n)
{
    // The byte count must fit the 32-bit prefix.
    if (n > UINT32_MAX / sizeof(wchar_t))
        throw std::bad_alloc();
    BSTR result = allocateBlock(n * static_cast<unsigned int>(sizeof(wchar_t)));
    if (text)
        std::memcpy(result, text, n * sizeof(wchar_t));
    else
        std::memset(result, 0, n * sizeof(wchar_t));
    return result;
}

BSTR SysAllocString(const wchar_t* text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<unsigned int>(std::wcslen(text)));
}

BSTR SysAllocStringByteLen(const char* bytes, unsigned int n)
{
    BSTR result = allocateBlock(n);
    // Without a source the n bytes stay unset and the caller has to fill them.
    if (bytes)
        std::memcpy(result, bytes, n);
    return result;
}

void SysFreeString(BSTR text)
{
    if (text)
        delete[](reinterpret_cast<char*>(text) - prefixSize);
}

// The new string is made before the old one is freed: callers pass text that
// lies inside the old string to shorten it.
int SysReAllocString(BSTR* target, const wchar_t* text)
{
    if (!target)
        return 0;
    // Null text leaves the target null, and the call still returns 1.
    BSTR replacement = SysAllocString(text);
    SysFreeString(*target);
    *target = replacement;
    return 1;
}

int SysReAllocStringLen(BSTR* target, const wchar_t* text, unsigned int n)
{
    if (!target)
        return 0;
    BSTR replacement = SysAllocStringLen(text, n);
    SysFreeString(*target);
    *target = replacement;
    return 1;
}

unsigned int SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<const char*>(text) - prefixSize, prefixSize);
    return prefix;
}

unsigned int SysStringLen(BSTR text)
{
    // Rounds down when a string made by byte count does not hold whole characters.
    return SysStringByteLen(text) / sizeof(wchar_t);
}

BSTR A2WBSTR(const char* text, int n)
{
    if (!text)
        return nullptr;
    if (n <= 0)
        return SysAllocStringLen(nullptr, 0);
    // UTF-8 never decodes to more characters than it has bytes, so n slots are enough.
    std::vector<wchar_t> decoded(static_cast<size_t>(n));
    const int length = CAtoWCA32(text, decoded.data(), n);
    return SysAllocStringLen(decoded.data(), static_cast<unsigned int>(length));
}

BSTR A2WBSTR(const char* text)
{
    return text ? A2WBSTR(text, static_cast<int>(std::strlen(text))) : nullptr;
}

BSTR A2BSTR(const char* text)
{
    return A2WBSTR(text);
}

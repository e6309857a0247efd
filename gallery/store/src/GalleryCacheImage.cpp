#include "GalleryCacheImage.h"

#include <zlib.h>

#include <cstdint>

#include <cstring>
#include <cwchar>

const char* GalleryCacheImage::HeaderText()
{
    static const char text[] = "ORVAN Scrivlet Binary Manifest\r\nFormat: 2010-06-03(a)\r\n\f"
                               "abcd1234";
    static_assert(sizeof(text) - 1 == HeaderLength, "the header fills the first 64 bytes");
    return text;
}

HRESULT GalleryCacheImage::CheckHeader() const
{
    if (!m_data || m_length < ObjectAreaOffset + ManifestRecordLength || m_length % 4 != 0)
        return E_FAIL;
    if (std::memcmp(m_data, HeaderText(), HeaderLength) != 0)
        return E_FAIL;
    const uint64_t stored = ReadUInt64(CrcOffset);
    if (stored >> 32)
        return E_FAIL;
    // zlib's crc32 takes a uInt length; a cache stays below 4 GiB.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), m_data + ObjectAreaOffset,
        static_cast<uInt>(m_length - ObjectAreaOffset));
    return static_cast<uint32_t>(crc) == static_cast<uint32_t>(stored) ? S_OK : E_FAIL;
}

bool GalleryCacheImage::FindZeroUnit(uint64_t from, uint64_t* end) const
{
    static_assert(sizeof(wchar_t) == 4, "units are UTF-32");
    // The loader's blocks are heap blocks, so units lie at 4-byte addresses
    // and the library's vectorised search can find the zero unit.
    if (reinterpret_cast<uintptr_t>(m_data) % alignof(wchar_t) == 0) {
        const wchar_t* begin = reinterpret_cast<const wchar_t*>(m_data + from);
        const wchar_t* zero = std::wmemchr(begin, 0, (m_length - from) / sizeof(wchar_t));
        if (!zero)
            return false;
        if (end)
            *end = from + (zero - begin + 1) * sizeof(wchar_t);
        return true;
    }
    for (uint64_t at = from; at + 4 <= m_length; at += 4) {
        if (ReadUInt32(at) == 0) {
            if (end)
                *end = at + 4;
            return true;
        }
    }
    return false;
}

bool GalleryCacheImage::IsPackedList(uint64_t offset) const
{
    uint64_t at = offset;
    for (;;) {
        if (!IsInside(at, 4))
            return false;
        if (ReadUInt32(at) == 0)
            return true;
        uint64_t next = 0;
        if (!IsString(at, &next) || !IsString(next, &at))
            return false;
    }
}

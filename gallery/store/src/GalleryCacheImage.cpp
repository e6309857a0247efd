#include "GalleryCacheImage.h"

#include <zlib.h>

#include <cstring>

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

bool GalleryCacheImage::IsInside(uint64_t offset, uint64_t length) const
{
    return offset >= ObjectAreaOffset && offset % 4 == 0 && offset <= m_length
        && length <= m_length - offset;
}

bool GalleryCacheImage::IsForward(uint64_t from, uint64_t fromLength, uint64_t target, uint64_t targetLength) const
{
    return target >= from + fromLength && IsInside(target, targetLength);
}

bool GalleryCacheImage::IsBackward(uint64_t from, uint64_t target, uint64_t targetLength) const
{
    return IsInside(target, targetLength) && target + targetLength <= from;
}

bool GalleryCacheImage::IsString(uint64_t offset, uint64_t* end) const
{
    if (!IsInside(offset, 4))
        return false;
    for (uint64_t at = offset; at + 4 <= m_length; at += 4) {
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

uint64_t GalleryCacheImage::ReadUInt64(uint64_t offset) const
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | m_data[offset + i];
    return value;
}

uint32_t GalleryCacheImage::ReadUInt32(uint64_t offset) const
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | m_data[offset + i];
    return value;
}

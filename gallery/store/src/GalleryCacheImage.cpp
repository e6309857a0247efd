/*
 * Builds and checks the front part of a cache block and searches the text behind it. The
 * constructor derives the start of the object area from the stored path length, and the later
 * checks rest on that one value. It stays UINT64_MAX when the path cannot fit, and IsInside then
 * refuses every offset. SourceBlock writes the fields that SourcePath and SourceState read back at
 * fixed offsets, so the two sides must change together.
 */
#include "GalleryCacheImage.h"

#include <libdeflate.h>

#include <cstdint>

#include <cstring>
#include <cwchar>

namespace {

void putUInt64(std::string& bytes, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

} // namespace

const char* GalleryCacheImage::HeaderText()
{
    // Format (b): the source block behind the CRC. A cache of format (a)
    // names no source and is never taken.
    static const char text[] = "ORVAN Scrivlet Binary Manifest\r\nFormat: 2010-06-03(b)\r\n\f"
                               "abcd1234";
    static_assert(sizeof(text) - 1 == HeaderLength, "the header fills the first 64 bytes");
    return text;
}

std::string GalleryCacheImage::SourceBlock(
    const std::string& xmlPath, const CGalleryFileStamp::FileState& state)
{
    std::string bytes;
    bytes.reserve(ObjectAreaOffsetFor(xmlPath.size()) - SourceOffset);
    putUInt64(bytes, static_cast<uint64_t>(state.seconds));
    putUInt64(bytes, static_cast<uint64_t>(state.nanoseconds));
    putUInt64(bytes, static_cast<uint64_t>(state.size));
    putUInt64(bytes, state.inode);
    putUInt64(bytes, state.device);
    putUInt64(bytes, xmlPath.size());
    bytes += xmlPath;
    // A 5-byte path puts the object area at 120 + 8 = 128, so the block takes 128 - 72 = 56 bytes:
    // 48 of numbers, 5 of path and 3 zeros.
    bytes.resize(ObjectAreaOffsetFor(xmlPath.size()) - SourceOffset, '\0');
    return bytes;
}

GalleryCacheImage::GalleryCacheImage(const unsigned char* data, size_t length)
    : m_data(data)
    , m_length(length)
    , m_objectArea(UINT64_MAX)
{
    if (m_data && m_length >= SourcePathOffset) {
        const uint64_t pathLength = ReadUInt64(SourcePathLengthOffset);
        // Subtracting keeps a huge stored length from wrapping the sum. Rounding can still put the
        // area up to 7 bytes past the end, so other methods compare m_objectArea with m_length
        // again.
        if (pathLength <= m_length - SourcePathOffset)
            m_objectArea = ObjectAreaOffsetFor(pathLength);
    }
}

HRESULT GalleryCacheImage::CheckHeader() const
{
    // The area is compared with the length before the subtraction, which could wrap otherwise.
    // Passing also means at least 120 bytes are there for the reads below.
    if (!m_data || m_length % 4 != 0 || m_objectArea > m_length
        || m_length - m_objectArea < ManifestRecordLength)
        return E_FAIL;
    if (std::memcmp(m_data, HeaderText(), HeaderLength) != 0)
        return E_FAIL;
    const uint64_t stored = ReadUInt64(CrcOffset);
    // The CRC does not cover its own field, so the high half needs this test.
    if (stored >> 32)
        return E_FAIL;
    return Checksum(m_data + CrcStart, m_length - CrcStart) == static_cast<uint32_t>(stored) ? S_OK : E_FAIL;
}

uint32_t GalleryCacheImage::Checksum(const unsigned char* data, size_t length)
{
    // zlib's crc32, folded with carry-less multiplies where the processor has them.
    return libdeflate_crc32(0, data, length);
}

std::string GalleryCacheImage::SourcePath() const
{
    if (m_objectArea > m_length)
        return std::string();
    return std::string(reinterpret_cast<const char*>(m_data + SourcePathOffset),
        static_cast<size_t>(ReadUInt64(SourcePathLengthOffset)));
}

CGalleryFileStamp::FileState GalleryCacheImage::SourceState() const
{
    CGalleryFileStamp::FileState state;
    if (m_objectArea > m_length)
        return state;
    state.seconds = static_cast<int64_t>(ReadUInt64(SourceOffset));
    state.nanoseconds = static_cast<int64_t>(ReadUInt64(SourceOffset + 8));
    state.size = static_cast<int64_t>(ReadUInt64(SourceOffset + 16));
    state.inode = ReadUInt64(SourceOffset + 24);
    state.device = ReadUInt64(SourceOffset + 32);
    return state;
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
        // A zero found three units after from = 100 gives 100 + 4 * 4 = 116.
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
        // A zero unit right after a key is an empty value; only one in a key's place ends the
        // list.
        if (!IsString(at, &next) || !IsString(next, &at))
            return false;
    }
}

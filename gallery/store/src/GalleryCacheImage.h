#pragma once

// A binary manifest cache as read into memory, before its offsets are turned
// into pointers. The file comes from disk and may be damaged or hostile, so
// every check the fix-up relies on lives here: a record, pointer array,
// string or packed list is used only when it lies wholly inside the block
// and starts at a multiple of 4.
//
// The header names the XML file the tree was read from, so that a cache is
// only ever taken for that file as it was then. All numbers little-endian:
//
//   0    64  header text and format tag
//   64    8  CRC-32 of every byte from 72 to the end (high half 0)
//   72    8  the XML file's modification time, whole seconds
//   80    8  its nanoseconds
//   88    8  its size
//   96    8  its inode
//   104   8  its device
//   112   8  P, the length of the XML path in bytes
//   120   P  the path as the file system names it, zeros up to a multiple of 8
//   120 + P rounded up to 8: the manifest record, then the object area
//
// A writer without an XML file behind the tree writes zeros and P = 0.

#include "CGalleryFileStamp.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class GalleryCacheImage {
public:
    static constexpr size_t HeaderLength = 64;
    static constexpr size_t CrcOffset = 64;
    // Where the bytes the CRC covers start.
    static constexpr size_t CrcStart = 72;
    static constexpr size_t SourceOffset = 72;
    static constexpr size_t SourcePathLengthOffset = 112;
    static constexpr size_t SourcePathOffset = 120;
    static constexpr size_t ManifestRecordLength = 80;
    // The header text with the current format tag, no terminator.
    static const char* HeaderText();
    // Where the manifest record lies behind a source path of that length.
    static constexpr uint64_t ObjectAreaOffsetFor(uint64_t pathLength)
    {
        return SourcePathOffset + (pathLength + 7) / 8 * 8;
    }
    // The bytes from 72 up to the manifest record for that source.
    static std::string SourceBlock(const std::string& xmlPath, const CGalleryFileStamp::FileState& state);

    GalleryCacheImage(const unsigned char* data, size_t length);

    // S_OK when the file starts with the header and a readable source block,
    // holds the manifest record behind it, is a multiple of 4 long and its
    // CRC matches; else E_FAIL.
    HRESULT CheckHeader() const;
    // The CRC-32 of zlib's crc32 (IEEE 802.3) over length bytes.
    static uint32_t Checksum(const unsigned char* data, size_t length);

    // Where the manifest record lies; past the end when the source block
    // cannot be read.
    uint64_t ObjectAreaOffset() const { return m_objectArea; }
    // The source the header names (check the header first).
    std::string SourcePath() const;
    CGalleryFileStamp::FileState SourceState() const;

    // length bytes at offset, inside the object area, at a multiple of 4.
    bool IsInside(uint64_t offset, uint64_t length) const
    {
        return offset >= m_objectArea && offset % 4 == 0 && offset <= m_length && length <= m_length - offset;
    }
    // A record referred to from the record [from, from + fromLength): a
    // forward reference must start past that record, a back reference must
    // end before it starts.
    bool IsForward(uint64_t from, uint64_t fromLength, uint64_t target, uint64_t targetLength) const
    {
        return target >= from + fromLength && IsInside(target, targetLength);
    }
    bool IsBackward(uint64_t from, uint64_t target, uint64_t targetLength) const
    {
        return IsInside(target, targetLength) && target + targetLength <= from;
    }
    // UTF-32 units ending in a zero unit, all inside; *end gets the offset
    // after that zero unit.
    bool IsString(uint64_t offset, uint64_t* end = nullptr) const
    {
        if (!IsInside(offset, 4))
            return false;
        // Most strings are short: the first units are looked at here, the
        // rest by the library's search.
        const uint64_t near = offset + 64 < m_length ? offset + 64 : m_length & ~uint64_t(3);
        for (uint64_t at = offset; at < near; at += 4) {
            if (ReadUInt32(at) == 0) {
                if (end)
                    *end = at + 4;
                return true;
            }
        }
        return FindZeroUnit(near, end);
    }
    // Key and value strings in pairs, ended by a zero unit in place of a key.
    bool IsPackedList(uint64_t offset) const;

    // Little-endian numbers at offset, which must be inside.
    uint64_t ReadUInt64(uint64_t offset) const
    {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cache numbers are the machine's own");
        uint64_t value;
        std::memcpy(&value, m_data + offset, sizeof value);
        return value;
    }
    uint32_t ReadUInt32(uint64_t offset) const
    {
        uint32_t value;
        std::memcpy(&value, m_data + offset, sizeof value);
        return value;
    }

private:
    bool FindZeroUnit(uint64_t from, uint64_t* end) const;

    const unsigned char* m_data;
    size_t m_length;
    uint64_t m_objectArea;
};

#pragma once

// A binary manifest cache as read into memory, before its offsets are turned
// into pointers. The file comes from disk and may be damaged or hostile, so
// every check the fix-up relies on lives here: a record, pointer array,
// string or packed list is used only when it lies wholly inside the block
// and starts at a multiple of 4.

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class GalleryCacheImage {
public:
    static constexpr size_t HeaderLength = 64;
    static constexpr size_t CrcOffset = 64;
    static constexpr size_t ObjectAreaOffset = 72;
    static constexpr size_t ManifestRecordLength = 80;
    // The header text with the current format tag, no terminator.
    static const char* HeaderText();

    GalleryCacheImage(const unsigned char* data, size_t length) : m_data(data), m_length(length) { }

    // S_OK when the file is long enough for the manifest record, a multiple
    // of 4 long, starts with the header and its CRC matches; else E_FAIL.
    HRESULT CheckHeader() const;

    // length bytes at offset, inside the object area, at a multiple of 4.
    bool IsInside(uint64_t offset, uint64_t length) const
    {
        return offset >= ObjectAreaOffset && offset % 4 == 0 && offset <= m_length && length <= m_length - offset;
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
};

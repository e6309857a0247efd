#pragma once

// What every node's Serialize shares: the record image it writes (zeros
// wherever the record holds padding or a reference not yet known, so no
// address of this process ever reaches the file) and the linking of a
// reference field to the block written next.

#include "CGallerySerializationStream.h"
#include "WinTypes.h"

#include <cstdint>
#include <cstring>

namespace GalleryCacheWrite {

class Record {
public:
    explicit Record(unsigned long size)
        : m_size(size)
    {
        std::memset(m_bytes, 0, sizeof m_bytes);
    }
    void Put64(unsigned long offset, uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            m_bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    void Put32(unsigned long offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    void Put8(unsigned long offset, bool value) { m_bytes[offset] = value ? 1 : 0; }
    // Writes the image at the stream's end; *position is where it starts.
    HRESULT Write(CGallerySerializationStream* stream, unsigned long* position) const;

private:
    unsigned char m_bytes[96];
    unsigned long m_size;
};

// Points the field of the record at position to the stream's end, where the
// caller writes the referenced block next.
HRESULT Link(CGallerySerializationStream* stream, unsigned long position, unsigned long field);

// For tests: the record write after the given number of records fails
// with E_FAIL, as a full disk would; a negative number turns this off.
void FailAfterRecordsForTesting(long records);

} // namespace GalleryCacheWrite

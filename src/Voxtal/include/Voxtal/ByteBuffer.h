#pragma once

// The byte container of the response-system library: either a block it owns
// on the heap or a window onto a file mapped into memory. A heap block always
// keeps one zero byte after the data, so a buffer of UTF-8 text can be handed
// on as a C string. Lengths, positions and offsets are 32-bit: no buffer holds
// 2 GiB or more. Mapping and resizing a mapping throw MemoryMapException;
// everything else answers bad arguments with 0 or an empty buffer.

#include "NullBytePtr.h"

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <memory>

namespace Voxtal {

class ByteBuffer {
public:
    ByteBuffer();
    // n zero bytes; empty for n below 1.
    explicit ByteBuffer(int n);
    // A copy of length bytes at data + offset; empty for a length below 1, a
    // null data pointer or a negative offset.
    ByteBuffer(const unsigned char* data, int offset, int length);
    // A heap buffer copies its bytes; a mapped buffer maps the same file again.
    ByteBuffer(const ByteBuffer& other);
    virtual ~ByteBuffer();

    ByteBuffer& operator=(const ByteBuffer& other);
    // The bytes of a C string; null only ends any mapping.
    ByteBuffer& operator=(const char* text);
    // Exchanges the two buffers' contents (blocks or mappings) without
    // copying a byte.
    void Swap(ByteBuffer& other);

    operator bool() const { return m_length > 0; }
    operator bool() { return m_length > 0; }
    bool operator!() const { return m_length == 0; }

    // The current data. The bytes of a read-only mapping must not be written
    // through these pointers or the references operator[] gives.
    operator const unsigned char*() const { return Data(); }
    operator const char*() const { return reinterpret_cast<const char*>(Data()); }
    operator unsigned char*() { return Data(); }
    operator char*() { return reinterpret_cast<char*>(Data()); }

    // 0 outside the length.
    unsigned char operator[](int index) const;
    // Outside the length, a scratch byte of the calling thread, set to 0 by
    // each such call.
    unsigned char& operator[](int index);

    // count bytes from position, all or none; returns the number copied.
    int Read(int position, unsigned char* destination, int destinationOffset, int count) const;
    // count bytes to position. With grow the buffer is enlarged to
    // position + count when needed (a mapped buffer becomes a heap buffer, the
    // gap past the old end is zero); without, the write is clipped to the room
    // left and the result is that room (negative past the end). 0 for a null
    // source, a negative position or offset, or a count below 1.
    int Write(int position, const unsigned char* source, int sourceOffset, int count, bool grow);
    // The same from another buffer's bytes; 0 when sourceOffset + count runs
    // past the source's length.
    int Write(int position, const ByteBuffer& source, int sourceOffset, int count, bool grow);
    // Growth is zero-filled; below 1 empties. A mapped buffer only shrinks:
    // growing it throws code 12.
    void Resize(int n);

    // Maps length bytes from offset of an open file (a duplicate of the
    // descriptor is kept); a length below 1 maps the whole file.
    void MemoryMap(int descriptor, bool writable, int offset, int length);
    // Opens (writable: creates with mode 0600 and extends as needed) and maps
    // a file by name.
    void MemoryMap(const char16_t* path, bool writable, int offset, int length);
    void Unmap();
    bool IsMapped() const { return m_mapped != nullptr; }

private:
    struct FreeBlock {
        void operator()(unsigned char* block) const;
    };
    using Block = std::unique_ptr<unsigned char, FreeBlock>;

    const unsigned char* Data() const { return m_mapped ? m_mapped : m_block.get(); }
    unsigned char* Data() { return m_mapped ? m_mapped : m_block.get(); }
    static Block Allocate(size_t capacity, size_t zeroFrom);
    void Reallocate(size_t capacity);
    void Reset();
    void Install(Block block, int length, int capacity);
    void MapOpened(
        int descriptor, const char16_t* subject, bool byName, bool writable, int offset, int length);

    // Never shared between buffers. It holds capacity + 1 bytes, and the byte
    // at m_length is always 0.
    Block m_block;
    int m_length = 0;
    unsigned char* m_mapped = nullptr;
    bool m_writable = false;
    int m_offset = 0;
    int m_descriptor = -1;
    int m_capacity = 0;
    size_t m_mappedSize = 0; // what munmap releases; Resize may show less

public:
    // The length, readable without a call.
    const int* const Length;
};

// The whole file; empty when it is missing, not a regular file, empty, not
// readable or 2 GiB or more. A short read leaves the tail zero and prints the
// system error for the path.
ByteBuffer BytesFromFile(const char16_t* path);
// Replaces the file with the buffer's bytes, only once all are written.
bool BytesToFile(const ByteBuffer& buffer, const char16_t* path);
// The same for bytes held elsewhere.
bool BytesToFile(const unsigned char* data, size_t length, const char16_t* path);

} // namespace Voxtal

#pragma once

// The checksum of the binary cache: the standard CRC-32 (IEEE 802.3, as
// zlib's crc32) over every byte added since Initialize. It is not the
// foundation's CalculateCRC32, which stored file checksums use.

#include "WinTypes.h"

#include <cstdint>

class CGallerySerializationStream;

class CGalleryCRC {
public:
    // E_INVALIDARG when out is null or already holds an object; initialised.
    static HRESULT CreateInstance(CGalleryCRC** out);
    // Frees (unless inside managed memory) and nulls; nothing for null.
    static void DeleteInstance(CGalleryCRC** p);

    // Starts over.
    void Initialize();
    void Finalize() { }

    void Add(const unsigned char* data, unsigned long length);
    // Adds the stream from its position to its end, in 4096-byte pieces,
    // then seeks back there. A read failure passes, else the seek's result.
    HRESULT Add(CGallerySerializationStream* stream);

    uint32_t GetChecksum() const { return m_crc; }

private:
    CGalleryCRC() = default;

    uint32_t m_crc = 0;
};

#pragma once

// The checksum the system stores for file contents: CRC-32 over the
// polynomial 0x04C11DB7, most significant bit first, starting from 0 and
// without a final XOR. It is not zlib's crc32 (reflected and inverted); the
// two must not be mixed up, since stored checksums depend on this one.

#include <cstdint>

// The CRC of length bytes at data; 0 when length is 0 or less.
uint32_t CalculateCRC32(const void* data, int length);

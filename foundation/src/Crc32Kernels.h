#pragma once

// The forms of CalculateCRC32: the byte-at-a-time reference and the two fast
// forms, slicing by eight and carry-less multiplication folding. Each takes
// the CRC of the bytes before and returns the CRC with length more bytes;
// all give the same value for the same bytes.

#include <cstddef>
#include <cstdint>

namespace crc32kernels {

uint32_t bytewise(uint32_t crc, const unsigned char* bytes, size_t length);
uint32_t sliced8(uint32_t crc, const unsigned char* bytes, size_t length);
// Only where foldingAvailable() says the processor has the instructions.
uint32_t folded(uint32_t crc, const unsigned char* bytes, size_t length);
bool foldingAvailable();

} // namespace crc32kernels

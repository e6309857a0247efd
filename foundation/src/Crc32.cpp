#include "Crc32.h"

namespace {

constexpr uint32_t kCrc32Polynomial = 0x04C11DB7u;

// Built on first use and kept.
uint32_t g_crc32MsbTable[256];
bool g_crc32MsbTableBuilt = false;

void buildCrc32MsbTable()
{
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ kCrc32Polynomial : value << 1;
        g_crc32MsbTable[i] = value;
    }
    g_crc32MsbTableBuilt = true;
}

} // namespace

uint32_t CalculateCRC32(const void* data, int length)
{
    // A thread that sees the table must see it whole: the first use is
    // initialised once, even when several threads get here together.
    static const bool built = (buildCrc32MsbTable(), g_crc32MsbTableBuilt);
    (void)built;
    uint32_t crc = 0;
    if (data == nullptr || length <= 0)
        return crc;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < length; ++i)
        crc = (crc << 8) ^ g_crc32MsbTable[((crc >> 24) ^ bytes[i]) & 0xFFu];
    return crc;
}

#include "Crc32.h"

#include "Crc32Kernels.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define MOSAIQ_CRC32_FOLDING 1
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kCrc32Polynomial = 0x04C11DB7u;

// Built on first use and kept: the byte table and, for slicing, seven more
// (table k gives the CRC of a byte followed by k zero bytes).
uint32_t g_crc32MsbTable[8][256];
bool g_crc32MsbTableBuilt = false;

void buildCrc32MsbTable()
{
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ kCrc32Polynomial : value << 1;
        g_crc32MsbTable[0][i] = value;
    }
    for (int k = 1; k < 8; ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t previous = g_crc32MsbTable[k - 1][i];
            g_crc32MsbTable[k][i] = (previous << 8) ^ g_crc32MsbTable[0][previous >> 24];
        }
    }
    g_crc32MsbTableBuilt = true;
}

// A thread that sees the tables must see them whole: the first use is
// initialised once, even when several threads get here together.
void ensureTables()
{
    static const bool built = (buildCrc32MsbTable(), g_crc32MsbTableBuilt);
    (void)built;
}

#if MOSAIQ_CRC32_FOLDING
// x^n modulo the polynomial, for the folding constants.
constexpr uint64_t powerOfX(int n)
{
    uint64_t value = 1;
    for (int i = 0; i < n; ++i) {
        value <<= 1;
        if (value & 0x100000000ull)
            value ^= 0x100000000ull | kCrc32Polynomial;
    }
    return value;
}

// Moves a 128-bit remainder forward over one block (128 bits) or four
// (512 bits) and adds the next block: X * x^n = high * x^(n+64) + low * x^n.
__attribute__((target("pclmul,ssse3"))) inline __m128i fold(
    __m128i remainder, __m128i constants, __m128i next)
{
    const __m128i high = _mm_clmulepi64_si128(remainder, constants, 0x11);
    const __m128i low = _mm_clmulepi64_si128(remainder, constants, 0x00);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The first byte is the highest power, so each block is read big-endian.
__attribute__((target("pclmul,ssse3"))) inline __m128i loadBlock(const unsigned char* bytes)
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), reverse);
}

bool detectFolding()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}
#endif

} // namespace

namespace crc32kernels {

uint32_t bytewise(uint32_t crc, const unsigned char* bytes, size_t length)
{
    ensureTables();
    for (size_t i = 0; i < length; ++i)
        crc = (crc << 8) ^ g_crc32MsbTable[0][((crc >> 24) ^ bytes[i]) & 0xFFu];
    return crc;
}

uint32_t sliced8(uint32_t crc, const unsigned char* bytes, size_t length)
{
    ensureTables();
    const auto& t = g_crc32MsbTable;
    for (; length >= 8; bytes += 8, length -= 8) {
        const uint32_t first
            = ((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3])
            ^ crc;
        crc = t[7][first >> 24] ^ t[6][(first >> 16) & 0xFF] ^ t[5][(first >> 8) & 0xFF] ^ t[4][first & 0xFF]
            ^ t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
    }
    return bytewise(crc, bytes, length);
}

#if MOSAIQ_CRC32_FOLDING
bool foldingAvailable()
{
    static const bool available = detectFolding();
    return available;
}

__attribute__((target("pclmul,ssse3"))) uint32_t folded(
    uint32_t crc, const unsigned char* bytes, size_t length)
{
    if (length < 64)
        return sliced8(crc, bytes, length);
    // The CRC so far goes in front of the first block: it is the remainder
    // of everything before, which the table steps would shift in the same way.
    __m128i lanes[4];
    for (int i = 0; i < 4; ++i)
        lanes[i] = loadBlock(bytes + 16 * i);
    lanes[0] = _mm_xor_si128(lanes[0], _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    bytes += 64;
    length -= 64;
    constexpr uint64_t x576 = powerOfX(576), x512 = powerOfX(512), x192 = powerOfX(192), x128 = powerOfX(128);
    const __m128i byFour = _mm_set_epi64x(static_cast<long long>(x576), static_cast<long long>(x512));
    const __m128i byOne = _mm_set_epi64x(static_cast<long long>(x192), static_cast<long long>(x128));
    for (; length >= 64; bytes += 64, length -= 64) {
        for (int i = 0; i < 4; ++i)
            lanes[i] = fold(lanes[i], byFour, loadBlock(bytes + 16 * i));
    }
    __m128i remainder = lanes[0];
    for (int i = 1; i < 4; ++i)
        remainder = fold(remainder, byOne, lanes[i]);
    for (; length >= 16; bytes += 16, length -= 16)
        remainder = fold(remainder, byOne, loadBlock(bytes));
    // The remainder's sixteen bytes through the table give the CRC of all
    // that was folded; the last few bytes follow by table.
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    unsigned char remainderBytes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(remainderBytes), _mm_shuffle_epi8(remainder, reverse));
    return sliced8(sliced8(0, remainderBytes, sizeof remainderBytes), bytes, length);
}
#else
bool foldingAvailable()
{
    return false;
}

uint32_t folded(uint32_t crc, const unsigned char* bytes, size_t length)
{
    return sliced8(crc, bytes, length);
}
#endif

} // namespace crc32kernels

uint32_t CalculateCRC32(const void* data, int length)
{
    if (data == nullptr || length <= 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (crc32kernels::foldingAvailable())
        return crc32kernels::folded(0, bytes, static_cast<size_t>(length));
    return crc32kernels::sliced8(0, bytes, static_cast<size_t>(length));
}

#include "UnicodeConversion.h"

#include "CAtlString.h"
#include "StringLocale.h"
#include "UnicodeKernels.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <unistd.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

const UTF32 kReplacementChar = 0xFFFD;
const UTF32 kMaxUtf16 = 0x10FFFF;
const UTF32 kSurHighStart = 0xD800;
const UTF32 kSurHighEnd = 0xDBFF;
const UTF32 kSurLowStart = 0xDC00;
const UTF32 kSurLowEnd = 0xDFFF;

// Trailing bytes of a sequence by its lead byte.
const char trailingBytesForUTF8[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, //
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5 //
};

// Subtracted after summing the shifted bytes of a sequence, by trailing count.
const UTF32 offsetsFromUTF8[6]
    = { 0x00000000UL, 0x00003080UL, 0x000E2080UL, 0x03C82080UL, 0xFA082080UL, 0x82082080UL };

const UTF8 firstByteMark[5] = { 0x00, 0x00, 0xC0, 0xE0, 0xF0 };

bool isLegalUTF8(const UTF8* source, int length)
{
    UTF8 a;
    const UTF8* srcptr = source + length;
    switch (length) {
    default:
        return false;
    case 4:
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 3:
        if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
            return false;
        [[fallthrough]];
    case 2:
        if ((a = (*--srcptr)) > 0xBF)
            return false;
        switch (*source) {
        case 0xE0:
            if (a < 0xA0)
                return false;
            break;
        case 0xF0:
            if (a < 0x90)
                return false;
            break;
        case 0xF4:
            if (a < 0x80 || a > 0x8F)
                return false;
            break;
        default:
            if (a < 0x80)
                return false;
        }
        [[fallthrough]];
    case 1:
        if (*source >= 0x80 && *source < 0xC2)
            return false;
    }
    return *source <= 0xF4;
}

// Decodes one sequence of extra + 1 bytes already checked for legality.
inline UTF32 decodeUTF8(const UTF8*& source, int extra)
{
    UTF32 ch = 0;
    switch (extra) {
    case 3:
        ch += *source++;
        ch <<= 6;
        [[fallthrough]];
    case 2:
        ch += *source++;
        ch <<= 6;
        [[fallthrough]];
    case 1:
        ch += *source++;
        ch <<= 6;
        [[fallthrough]];
    case 0:
        ch += *source++;
    }
    return ch - offsetsFromUTF8[extra];
}

inline int utf8Bytes(UTF32 ch)
{
    if (ch < 0x80)
        return 1;
    if (ch < 0x800)
        return 2;
    if (ch < 0x10000)
        return 3;
    if (ch < 0x200000)
        return 4;
    return 3; // written as U+FFFD
}

inline void encodeUTF8(UTF32 ch, int bytes, UTF8* target)
{
    const UTF32 byteMask = 0xBF;
    const UTF32 byteMark = 0x80;
    target += bytes;
    switch (bytes) {
    case 4:
        *--target = static_cast<UTF8>((ch | byteMark) & byteMask);
        ch >>= 6;
        [[fallthrough]];
    case 3:
        *--target = static_cast<UTF8>((ch | byteMark) & byteMask);
        ch >>= 6;
        [[fallthrough]];
    case 2:
        *--target = static_cast<UTF8>((ch | byteMark) & byteMask);
        ch >>= 6;
        [[fallthrough]];
    case 1:
        *--target = static_cast<UTF8>(ch | firstByteMark[bytes]);
    }
}

inline bool isSurrogate(UTF32 ch)
{
    return ch >= kSurHighStart && ch <= kSurLowEnd;
}

// Reads one code point from UTF-16 by the pairing rules shared by the UTF-16
// decoders; returns sourceIllegal for an unpaired surrogate in strict mode.
inline int readUTF16(const UTF16*& source, const UTF16* sourceEnd, int flags, UTF32& ch)
{
    ch = *source++;
    if (ch >= kSurHighStart && ch <= kSurHighEnd) {
        if (source < sourceEnd) {
            const UTF32 ch2 = *source;
            if (ch2 >= kSurLowStart && ch2 <= kSurLowEnd) {
                ch = ((ch - kSurHighStart) << 10) + (ch2 - kSurLowStart) + 0x10000;
                ++source;
            } else if (flags == strictConversion) {
                --source;
                return sourceIllegal;
            }
        }
        // A high surrogate ending the source is taken as a value.
    } else if (flags == strictConversion && ch >= kSurLowStart && ch <= kSurLowEnd) {
        --source;
        return sourceIllegal;
    }
    return conversionOK;
}

} // namespace

extern "C" {

bool isLegalUTF8Sequence(const unsigned char* source, const unsigned char* sourceEnd)
{
    // An empty range has no lead byte to read.
    if (source >= sourceEnd)
        return false;
    const int length = trailingBytesForUTF8[*source] + 1;
    if (length > sourceEnd - source)
        return false;
    return isLegalUTF8(source, length);
}

int ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd)
{
    return unicodekernels::convertUtf8ToUtf32Fast(sourceStart, sourceEnd, targetStart, targetEnd);
}

int ConvertUTF32toUTF8(
    const UTF32** sourceStart, const UTF32* sourceEnd, UTF8** targetStart, UTF8* targetEnd, int flags)
{
    int result = conversionOK;
    const UTF32* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        UTF32 ch = *source;
        if (flags == strictConversion && isSurrogate(ch)) {
            result = sourceIllegal;
            break;
        }
        const int bytes = utf8Bytes(ch);
        if (ch >= 0x200000)
            ch = kReplacementChar;
        if (bytes > targetEnd - target) {
            result = targetExhausted;
            break;
        }
        encodeUTF8(ch, bytes, target);
        target += bytes;
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

int ConvertUTF8toUTF16(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd, int flags)
{
    int result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = trailingBytesForUTF8[*source];
        if (extra >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8(source, extra + 1)) {
            result = sourceIllegal;
            break;
        }
        const UTF8* sequence = source;
        const UTF32 ch = decodeUTF8(source, extra);
        if (ch < 0x10000) {
            if (flags == strictConversion && isSurrogate(ch)) {
                source = sequence;
                result = sourceIllegal;
                break;
            }
            if (target >= targetEnd) {
                source = sequence;
                result = targetExhausted;
                break;
            }
            *target++ = static_cast<UTF16>(ch);
        } else {
            if (targetEnd - target < 2) {
                source = sequence;
                result = targetExhausted;
                break;
            }
            *target++ = static_cast<UTF16>(kSurHighStart + ((ch - 0x10000) >> 10));
            *target++ = static_cast<UTF16>(kSurLowStart + ((ch - 0x10000) & 0x3FF));
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

int ConvertUTF16toUTF8(
    const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart, UTF8* targetEnd, int flags)
{
    int result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        const UTF16* unit = source;
        UTF32 ch;
        result = readUTF16(source, sourceEnd, flags, ch);
        if (result != conversionOK)
            break;
        const int bytes = utf8Bytes(ch);
        if (bytes > targetEnd - target) {
            source = unit;
            result = targetExhausted;
            break;
        }
        encodeUTF8(ch, bytes, target);
        target += bytes;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

int ConvertUTF16toUTF32(
    const UTF16** sourceStart, const UTF16* sourceEnd, UTF32** targetStart, UTF32* targetEnd, int flags)
{
    int result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF32* target = *targetStart;
    while (source < sourceEnd) {
        const UTF16* unit = source;
        UTF32 ch;
        result = readUTF16(source, sourceEnd, flags, ch);
        if (result != conversionOK)
            break;
        if (target >= targetEnd) {
            source = unit;
            result = targetExhausted;
            break;
        }
        *target++ = ch;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

int ConvertUTF32toUTF16(
    const UTF32** sourceStart, const UTF32* sourceEnd, UTF16** targetStart, UTF16* targetEnd, int flags)
{
    int result = conversionOK;
    bool skippedIllegal = false;
    const UTF32* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd) {
        const UTF32 ch = *source;
        if (ch < 0x10000) {
            if (flags == strictConversion && isSurrogate(ch)) {
                result = sourceIllegal;
                break;
            }
            if (target >= targetEnd) {
                result = targetExhausted;
                break;
            }
            *target++ = static_cast<UTF16>(ch);
        } else if (ch > kMaxUtf16) {
            if (flags == strictConversion) {
                // Skipped; reported once the rest is converted.
                skippedIllegal = true;
            } else {
                if (target >= targetEnd) {
                    result = targetExhausted;
                    break;
                }
                *target++ = static_cast<UTF16>(kReplacementChar);
            }
        } else {
            if (targetEnd - target < 2) {
                result = targetExhausted;
                break;
            }
            *target++ = static_cast<UTF16>(kSurHighStart + ((ch - 0x10000) >> 10));
            *target++ = static_cast<UTF16>(kSurLowStart + ((ch - 0x10000) & 0x3FF));
        }
        ++source;
    }
    if (result == conversionOK && skippedIllegal)
        result = sourceIllegal;
    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // extern "C"

namespace unicodekernels {

// The reference decoder: one sequence at a time, exactly as the rules read.
int convertUtf8ToUtf32Scalar(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd)
{
    int result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF32* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = trailingBytesForUTF8[*source];
        if (extra >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8(source, extra + 1)) {
            result = sourceIllegal;
            break;
        }
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        *target++ = decodeUTF8(source, extra);
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

namespace {

// The legal two- and three-byte sequences of everyday text, in line, or 0
// when the sequence at source is anything else. Needs three bytes.
inline int decodeCommonSequence(const UTF8* source, UTF32& ch)
{
    const UTF8 first = source[0];
    const UTF8 second = source[1];
    if (first >= 0xC2 && first <= 0xDF && (second & 0xC0) == 0x80) {
        ch = (UTF32(first & 0x1F) << 6) | (second & 0x3F);
        return 2;
    }
    const UTF8 third = source[2];
    if ((first & 0xF0) == 0xE0 && (second & 0xC0) == 0x80 && (third & 0xC0) == 0x80
        && (first != 0xE0 || second >= 0xA0)) {
        ch = (UTF32(first & 0x0F) << 12) | (UTF32(second & 0x3F) << 6) | (third & 0x3F);
        return 3;
    }
    return 0;
}

#if defined(__SSE2__)
inline __m128i widenFour(uint32_t fourBytes)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(fourBytes));
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
}

// Widens the ASCII run of `count` (4 to 16) bytes at the start of the loaded
// bytes. Never writes past target + count, so the caller's buffer holds
// nothing but decoded text; a run that is not a multiple of four ends with
// one overlapping store.
inline void widenAsciiRun(__m128i bytes, const UTF8* source, UTF32* target, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    auto* out = reinterpret_cast<__m128i*>(target);
    const int groups = count >> 2;
    _mm_storeu_si128(out, _mm_unpacklo_epi16(low, zero));
    if (groups > 1)
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low, zero));
    if (groups > 2)
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(high, zero));
    if (groups > 3)
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(high, zero));
    if (count & 3) {
        uint32_t lastFour;
        memcpy(&lastFour, source + count - 4, sizeof lastFour);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + count - 4), widenFour(lastFour));
    }
}

// Asked on first use, not at start-up: strings built by other files' static
// initialisers decode before this file's globals would be set.
bool hasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

bool hasAvx512()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("popcnt");
    }();
    return has;
}

// Long pure-ASCII stretches, 32 bytes at a time; returns the bytes taken.
__attribute__((target("avx2"))) ptrdiff_t widenAsciiBlocksAvx2(
    const UTF8* source, const UTF8* sourceEnd, UTF32* target, const UTF32* targetEnd)
{
    const UTF8* const start = source;
    while (sourceEnd - source >= 32 && targetEnd - target >= 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
        if (_mm256_movemask_epi8(bytes) != 0)
            break;
        const __m128i low = _mm256_castsi256_si128(bytes);
        const __m128i high = _mm256_extracti128_si256(bytes, 1);
        auto* out = reinterpret_cast<__m256i*>(target);
        _mm256_storeu_si256(out, _mm256_cvtepu8_epi32(low));
        _mm256_storeu_si256(out + 1, _mm256_cvtepu8_epi32(_mm_srli_si128(low, 8)));
        _mm256_storeu_si256(out + 2, _mm256_cvtepu8_epi32(high));
        _mm256_storeu_si256(out + 3, _mm256_cvtepu8_epi32(_mm_srli_si128(high, 8)));
        source += 32;
        target += 32;
    }
    return source - start;
}

// The accented or CJK characters at source, in line, up to the next ASCII
// byte; false where the next sequence needs the reference's step.
inline bool decodeCommonRun(const UTF8*& source, const UTF8* sourceEnd, UTF32*& target, UTF32* targetEnd)
{
    while (source < sourceEnd && *source >= 0x80) {
        if (sourceEnd - source < 3 || target >= targetEnd)
            return false;
        const int taken = decodeCommonSequence(source, *target);
        if (taken == 0)
            return false;
        source += taken;
        ++target;
    }
    return true;
}

// The last fifteen bytes or fewer, where most of a file name's end is:
// ASCII eight and four bytes at a time instead of one by one, the common
// sequences in line. Leaves at most three bytes, or the next sequence that
// needs the reference's step, to the caller.
inline void decodeTailSse2(const UTF8*& sourceRef, const UTF8* sourceEnd, UTF32*& targetRef, UTF32* targetEnd)
{
    const UTF8* source = sourceRef;
    UTF32* target = targetRef;
    for (;;) {
        const ptrdiff_t left = sourceEnd - source;
        const int width = left >= 8 ? 8 : 4;
        if (left < 4 || targetEnd - target < width)
            break;
        __m128i bytes;
        if (width == 8) {
            bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
        } else {
            uint32_t four;
            memcpy(&four, source, sizeof four);
            bytes = _mm_cvtsi32_si128(static_cast<int>(four));
        }
        // The bytes past the word load as zero, so they count as ASCII.
        const unsigned nonAscii = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        const int run = nonAscii ? __builtin_ctz(nonAscii) : width;
        if (run >= 4) {
            widenAsciiRun(bytes, source, target, run);
        } else if (run > 0) {
            target[0] = source[0];
            target[run >> 1] = source[run >> 1];
            target[run - 1] = source[run - 1];
        }
        source += run;
        target += run;
        if (!decodeCommonRun(source, sourceEnd, target, targetEnd))
            break;
    }
    sourceRef = source;
    targetRef = target;
}

// ASCII runs sixteen bytes at a time and the common sequences after them in
// line, until the next sequence needs the reference's step (four-byte,
// illegal, cut or not fitting); fewer than sixteen bytes go to the tail.
void decodeBlocksSse2(const UTF8*& sourceRef, const UTF8* sourceEnd, UTF32*& targetRef, UTF32* targetEnd)
{
    const UTF8* source = sourceRef;
    UTF32* target = targetRef;
    int wholeBlocks = 0;
    while (sourceEnd - source >= 16 && targetEnd - target >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const unsigned nonAscii = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (nonAscii == 0) {
            widenAsciiRun(bytes, source, target, 16);
            source += 16;
            target += 16;
            // Two whole blocks in a row look like a long ASCII stretch.
            if (++wholeBlocks == 2 && hasAvx2()) {
                const ptrdiff_t taken = widenAsciiBlocksAvx2(source, sourceEnd, target, targetEnd);
                source += taken;
                target += taken;
            }
            continue;
        }
        wholeBlocks = 0;
        const int run = __builtin_ctz(nonAscii);
        if (run >= 4) {
            widenAsciiRun(bytes, source, target, run);
        } else if (run > 0) {
            // One to three characters: overlapping stores, no loop.
            target[0] = source[0];
            target[run >> 1] = source[run >> 1];
            target[run - 1] = source[run - 1];
        }
        source += run;
        target += run;
        // The accented or CJK characters that follow.
        if (!decodeCommonRun(source, sourceEnd, target, targetEnd))
            goto done;
    }
    if (sourceEnd - source < 16)
        decodeTailSse2(source, sourceEnd, target, targetEnd);
done:
    sourceRef = source;
    targetRef = target;
}

// For each set of kept lanes out of eight 16-bit ones, the byte shuffle that
// packs them low.
struct LanePacking {
    alignas(16) uint8_t shuffles[256][16];
};

constexpr LanePacking makeLanePacking()
{
    LanePacking packing {};
    for (unsigned keep = 0; keep < 256; ++keep) {
        unsigned packed = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if (keep & (1u << lane)) {
                packing.shuffles[keep][packed++] = static_cast<uint8_t>(2 * lane);
                packing.shuffles[keep][packed++] = static_cast<uint8_t>(2 * lane + 1);
            }
        }
        for (; packed < 16; ++packed)
            packing.shuffles[keep][packed] = 0x80;
    }
    return packing;
}

constexpr LanePacking kLanePacking = makeLanePacking();

bool hasAvx2Blocks()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    }();
    return has;
}

// The non-ASCII bytes below the given one, as a bit mask. Signed compares:
// 0x80..0xBF are the lowest bytes, then 0xC0..0xFF, then ASCII.
__attribute__((target("avx2"))) inline uint32_t bytesBelowAvx2(__m256i bytes, int byte)
{
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(byte)), bytes)));
}

// The characters of sixteen positions from their byte and the two after
// each, in 16-bit lanes: ASCII as it is, leads from 0xC0 as two-byte and
// from 0xE0 as three-byte sequences (the caller's masks say which count).
__attribute__((target("avx2"))) inline __m256i decodeSixteenAvx2(__m128i first, __m128i second, __m128i third)
{
    const __m256i low6 = _mm256_set1_epi16(0x3F);
    const __m256i lead = _mm256_cvtepu8_epi16(first);
    const __m256i next = _mm256_and_si256(_mm256_cvtepu8_epi16(second), low6);
    const __m256i last = _mm256_and_si256(_mm256_cvtepu8_epi16(third), low6);
    const __m256i two
        = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(lead, _mm256_set1_epi16(0x1F)), 6), next);
    // The shift by twelve keeps the lead's low four bits only.
    const __m256i three
        = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(lead, 12), _mm256_slli_epi16(next, 6)), last);
    const __m256i twoOrMore = _mm256_cmpgt_epi16(lead, _mm256_set1_epi16(0xBF));
    const __m256i isThree = _mm256_cmpgt_epi16(lead, _mm256_set1_epi16(0xDF));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(lead, two, twoOrMore), three, isThree);
}

// Packs the characters of the lanes in keep (eight bits) and stores them
// widened at out, eight lanes wide whatever the count; returns the count.
__attribute__((target("avx2,popcnt"))) inline int storeEightAvx2(__m128i chars, unsigned keep, UTF32* out)
{
    const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kLanePacking.shuffles[keep]));
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(out), _mm256_cvtepu16_epi32(_mm_shuffle_epi8(chars, shuffle)));
    return __builtin_popcount(keep);
}

// The characters of the leads in keep among the 32 bytes at source (34
// readable), stored packed at target; returns how many. The stores reach up
// to eight lanes past them (room for count + 8 is needed): what was there
// is read before and put back after, so nothing past the characters changes.
__attribute__((target("avx2,popcnt"), always_inline)) inline int decodeKeptAvx2(
    __m256i bytes, const UTF8* source, uint32_t keep, UTF32* target)
{
    const int count = __builtin_popcount(keep);
    const __m256i past = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + count));
    const __m256i low = decodeSixteenAvx2(_mm256_castsi256_si128(bytes),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 1)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2)));
    const __m256i high = decodeSixteenAvx2(_mm256_extracti128_si256(bytes, 1),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 17)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 18)));
    UTF32* out = target;
    out += storeEightAvx2(_mm256_castsi256_si128(low), keep & 0xFF, out);
    out += storeEightAvx2(_mm256_extracti128_si256(low, 1), (keep >> 8) & 0xFF, out);
    out += storeEightAvx2(_mm256_castsi256_si128(high), (keep >> 16) & 0xFF, out);
    storeEightAvx2(_mm256_extracti128_si256(high, 1), keep >> 24, out);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + count), past);
    return count;
}

// Mixed text 32 bytes at a time, read the way decodeBlocksAvx512 reads it:
// the bytes are classified into bit masks, the masks checked against the
// rules, each lead's character decoded in a lane and the lanes packed
// together. Valid blocks follow each other at a fixed stride, so the next
// block's loads do not wait for this one's checks: a sequence running past
// a block is checked against the two bytes after it and leaves its trailing
// bytes to the next. A block holding anything else (four-byte, illegal,
// cut) is decoded up to the sequence in question, which is left to the
// reference's step. Fewer than 34 bytes, or room for fewer than 40
// characters, go to the SSE2 form.
__attribute__((target("avx2,popcnt"))) void decodeBlocksAvx2(
    const UTF8*& sourceRef, const UTF8* sourceEnd, UTF32*& targetRef, UTF32* targetEnd)
{
    const UTF8* source = sourceRef;
    UTF32* target = targetRef;
    // Trailing bytes at the block's start that belong to the last block's
    // final sequence.
    uint32_t carried = 0;
    while (sourceEnd - source >= 32 && targetEnd - target >= 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
        const uint32_t nonAscii = static_cast<uint32_t>(_mm256_movemask_epi8(bytes));
        if (nonAscii == 0) {
            // An ASCII stretch, in its own tight loop.
            const ptrdiff_t taken = widenAsciiBlocksAvx2(source, sourceEnd, target, targetEnd);
            source += taken;
            target += taken;
            continue;
        }
        if (sourceEnd - source < 34 || targetEnd - target < 40)
            break;
        const uint32_t trailing = bytesBelowAvx2(bytes, 0xC0);
        const uint32_t below0xA0 = bytesBelowAvx2(bytes, 0xA0);
        const uint32_t fromC2 = ~bytesBelowAvx2(bytes, 0xC2);
        const uint32_t fromE0 = ~bytesBelowAvx2(bytes, 0xE0);
        const uint32_t fromF0 = ~bytesBelowAvx2(bytes, 0xF0);
        const uint32_t twoByte = nonAscii & fromC2 & ~fromE0;
        const uint32_t threeByte = nonAscii & fromE0 & ~fromF0;
        const uint32_t other = nonAscii & ~trailing & ~twoByte & ~threeByte;
        const uint32_t e0 = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0xE0)))));
        // The trailing bytes the leads ask for, against those there are; bits
        // 32 and 33 are the two bytes after the block.
        const uint64_t wanted
            = carried | (uint64_t(twoByte) << 1) | (uint64_t(threeByte) << 1) | (uint64_t(threeByte) << 2);
        const uint32_t bad = (static_cast<uint32_t>(wanted) ^ trailing) | other | ((e0 << 1) & below0xA0);
        const uint32_t wantedPast = static_cast<uint32_t>(wanted >> 32);
        const uint32_t trailingPast
            = uint32_t((source[32] & 0xC0) == 0x80) | uint32_t((source[33] & 0xC0) == 0x80) << 1;
        const bool badPast = (wantedPast & ~trailingPast) != 0 || ((e0 >> 31) != 0 && source[32] < 0xA0);
        const uint32_t leads = ~trailing;
        if (bad || badPast) {
            // Only the sequences before the one holding the first bad byte:
            // each of them ends before the next lead byte.
            const uint32_t before
                = bad ? leads & static_cast<uint32_t>((uint64_t(1) << __builtin_ctz(bad)) - 1) : leads;
            if ((before & (before - 1)) == 0) {
                source += __builtin_popcount(carried);
            } else {
                const int taken = 31 - __builtin_clz(before);
                target += decodeKeptAvx2(bytes, source, before & ~(uint32_t(1) << taken), target);
                source += taken;
            }
            sourceRef = source;
            targetRef = target;
            return;
        }
        target += decodeKeptAvx2(bytes, source, leads, target);
        source += 32;
        carried = wantedPast;
    }
    // Past the trailing bytes of the last sequence, to the next lead.
    source += __builtin_popcount(carried);
    sourceRef = source;
    targetRef = target;
    decodeBlocksSse2(sourceRef, sourceEnd, targetRef, targetEnd);
}

// GCC 12 takes the undefined vectors inside its AVX-512 intrinsics for
// uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The bytes from low to high, as a bit mask.
__attribute__((target("avx512bw"))) inline uint64_t inRange(__m512i bytes, int low, int high)
{
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(static_cast<char>(low))),
        _mm512_set1_epi8(static_cast<char>(high - low + 1)));
}

// The characters of sixteen positions whose bytes and the two after each are
// given, ASCII or the lead of a two- or three-byte sequence as the masks
// say; those of the positions in keep are stored packed. Returns how many.
__attribute__((target("avx512f,popcnt"))) inline int decodeSixteen(__m128i first, __m128i second,
    __m128i third, unsigned twoByte, unsigned threeByte, unsigned keep, UTF32* target)
{
    const __m512i low6 = _mm512_set1_epi32(0x3F);
    const __m512i lead = _mm512_cvtepu8_epi32(first);
    const __m512i next = _mm512_and_si512(_mm512_cvtepu8_epi32(second), low6);
    const __m512i last = _mm512_and_si512(_mm512_cvtepu8_epi32(third), low6);
    const __m512i two
        = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(lead, _mm512_set1_epi32(0x1F)), 6), next);
    const __m512i three = _mm512_or_si512(
        _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(lead, _mm512_set1_epi32(0x0F)), 12),
            _mm512_slli_epi32(next, 6)),
        last);
    __m512i chars = _mm512_mask_mov_epi32(lead, static_cast<__mmask16>(twoByte), two);
    chars = _mm512_mask_mov_epi32(chars, static_cast<__mmask16>(threeByte), three);
    const int count = __builtin_popcount(keep);
    _mm512_mask_storeu_epi32(target, static_cast<__mmask16>((1u << count) - 1),
        _mm512_maskz_compress_epi32(static_cast<__mmask16>(keep), chars));
    return count;
}

// The first n bytes (none below 0, all from 64).
inline uint64_t firstBytes(ptrdiff_t n)
{
    return n >= 64 ? ~uint64_t(0) : n <= 0 ? 0 : (uint64_t(1) << n) - 1;
}

// Text 64 bytes at a time: the bytes are classified into bit masks, the
// masks checked against the rules, every lead byte's character decoded in
// a 32-bit lane and those lanes packed together. Blocks follow each other
// at a fixed stride, so the next block's loads do not wait for this one's
// results: a sequence running past a block (checked there against the two
// bytes after it) leaves its trailing bytes to the next. A block holding
// anything else (four-byte, illegal, cut) is decoded up to the sequence in
// question, which is left to the reference's step. The last block is
// loaded under a mask, and stores are masked: nothing is read past the
// source nor written past the decoded text.
__attribute__((target("avx512f,avx512bw,popcnt"))) void decodeBlocksAvx512(
    const UTF8*& sourceRef, const UTF8* sourceEnd, UTF32*& targetRef, UTF32* targetEnd)
{
    const UTF8* source = sourceRef;
    UTF32* target = targetRef;
    // Trailing bytes at the block's start that belong to the last block's
    // final sequence.
    uint64_t carried = 0;
    while (source < sourceEnd) {
        const ptrdiff_t left = sourceEnd - source;
        const int limit = left < 64 ? static_cast<int>(left) : 64;
        if (targetEnd - target < limit)
            break;
        __m512i bytes, next1, next2;
        if (left >= 66) {
            bytes = _mm512_loadu_si512(source);
            next1 = _mm512_loadu_si512(source + 1);
            next2 = _mm512_loadu_si512(source + 2);
        } else {
            // Bytes past the end read as zero.
            bytes = _mm512_maskz_loadu_epi8(firstBytes(left), source);
            next1 = _mm512_maskz_loadu_epi8(firstBytes(left - 1), source + 1);
            next2 = _mm512_maskz_loadu_epi8(firstBytes(left - 2), source + 2);
        }
        const uint64_t nonAscii = _mm512_movepi8_mask(bytes);
        if (nonAscii == 0 && limit == 64) {
            _mm512_storeu_si512(target, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(bytes)));
            _mm512_storeu_si512(target + 16, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 1)));
            _mm512_storeu_si512(target + 32, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 2)));
            _mm512_storeu_si512(target + 48, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(bytes, 3)));
            source += 64;
            target += 64;
            continue;
        }
        // Signed compares: 0x80..0xBF and 0x80..0x9F are the lowest bytes.
        const __m512i trailingTop = _mm512_set1_epi8(static_cast<char>(0xC0));
        const __m512i below0xA0Top = _mm512_set1_epi8(static_cast<char>(0xA0));
        const uint64_t trailing = _mm512_cmplt_epi8_mask(bytes, trailingTop);
        const uint64_t below0xA0 = _mm512_cmplt_epi8_mask(bytes, below0xA0Top);
        const uint64_t leads = ~trailing & firstBytes(limit);
        const uint64_t twoByte = inRange(bytes, 0xC2, 0xDF);
        const uint64_t threeByte = inRange(bytes, 0xE0, 0xEF);
        const uint64_t other = nonAscii & ~trailing & ~twoByte & ~threeByte;
        const uint64_t e0 = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(0xE0)));
        // The trailing bytes the leads ask for, against those there are.
        const uint64_t wanted = carried | (twoByte << 1) | (threeByte << 1) | (threeByte << 2);
        const uint64_t bad = (wanted ^ trailing) | other | ((e0 << 1) & below0xA0);
        // The same for the two bytes after the block (bits 0 and 1), where
        // only those asked for count.
        const uint64_t trailingPast = _mm512_cmplt_epi8_mask(next2, trailingTop) >> 62;
        const uint64_t below0xA0Past = _mm512_cmplt_epi8_mask(next2, below0xA0Top) >> 62;
        const uint64_t wantedPast = (twoByte >> 63) | (threeByte >> 63) | (threeByte >> 62);
        const uint64_t badPast = (wantedPast & ~trailingPast) | ((e0 >> 63) & below0xA0Past);
        uint64_t keep = leads;
        int taken = limit;
        if (bad | badPast) {
            // Only the sequences before the one holding the first bad byte:
            // each of them ends before the next lead byte.
            const uint64_t before = bad ? leads & firstBytes(__builtin_ctzll(bad)) : leads;
            if ((before & (before - 1)) == 0) {
                source += __builtin_popcountll(carried);
                carried = 0;
                break;
            }
            taken = 63 - __builtin_clzll(before);
            keep = before & ~(uint64_t(1) << taken);
        }
        for (int group = 0; group < 4 && (keep >> (16 * group)) != 0; ++group) {
            const int shift = 16 * group;
            __m128i first, second, third;
            switch (group) {
            case 0:
                first = _mm512_castsi512_si128(bytes);
                second = _mm512_castsi512_si128(next1);
                third = _mm512_castsi512_si128(next2);
                break;
            case 1:
                first = _mm512_extracti32x4_epi32(bytes, 1);
                second = _mm512_extracti32x4_epi32(next1, 1);
                third = _mm512_extracti32x4_epi32(next2, 1);
                break;
            case 2:
                first = _mm512_extracti32x4_epi32(bytes, 2);
                second = _mm512_extracti32x4_epi32(next1, 2);
                third = _mm512_extracti32x4_epi32(next2, 2);
                break;
            default:
                first = _mm512_extracti32x4_epi32(bytes, 3);
                second = _mm512_extracti32x4_epi32(next1, 3);
                third = _mm512_extracti32x4_epi32(next2, 3);
                break;
            }
            target += decodeSixteen(first, second, third, static_cast<uint16_t>(twoByte >> shift),
                static_cast<uint16_t>(threeByte >> shift), static_cast<uint16_t>(keep >> shift), target);
        }
        source += taken;
        if (bad | badPast) {
            carried = 0;
            break;
        }
        carried = wantedPast;
    }
    // Past the trailing bytes of the last sequence, to the next lead.
    source += __builtin_popcountll(carried);
    sourceRef = source;
    targetRef = target;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

enum class Blocks { None, Sse2, Avx2, Avx512 };

// One sequence by the reference's rules after the block loop of the form, with
// ASCII and the common sequences in line (the short tail of every text comes
// here), so the rules for bad input are the reference's own.
template <Blocks form>
int convertUtf8ToUtf32With(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd)
{
    int result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF32* target = *targetStart;
    for (;;) {
#if defined(__SSE2__)
        if (form == Blocks::Avx512)
            decodeBlocksAvx512(source, sourceEnd, target, targetEnd);
        else if (form == Blocks::Sse2)
            decodeBlocksSse2(source, sourceEnd, target, targetEnd);
        else if (form == Blocks::Avx2)
            decodeBlocksAvx2(source, sourceEnd, target, targetEnd);
#endif
        if (source >= sourceEnd)
            break;
        const UTF8 lead = *source;
        const ptrdiff_t left = sourceEnd - source;
        if (target < targetEnd) {
            if (lead < 0x80) {
                *target++ = lead;
                ++source;
                continue;
            }
            if (left >= 3) {
                const int taken = decodeCommonSequence(source, *target);
                if (taken) {
                    source += taken;
                    ++target;
                    continue;
                }
            } else if (left == 2 && lead >= 0xC2 && lead <= 0xDF && (source[1] & 0xC0) == 0x80) {
                *target++ = (UTF32(lead & 0x1F) << 6) | (source[1] & 0x3F);
                source += 2;
                continue;
            }
        }
        const int extra = trailingBytesForUTF8[lead];
        if (extra >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8(source, extra + 1)) {
            result = sourceIllegal;
            break;
        }
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        *target++ = decodeUTF8(source, extra);
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // namespace

bool avx512FormAvailable()
{
#if defined(__SSE2__)
    return hasAvx512();
#else
    return false;
#endif
}

int convertUtf8ToUtf32Sse2(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd)
{
    return convertUtf8ToUtf32With<Blocks::Sse2>(sourceStart, sourceEnd, targetStart, targetEnd);
}

bool avx2FormAvailable()
{
#if defined(__SSE2__)
    return hasAvx2Blocks();
#else
    return false;
#endif
}

int convertUtf8ToUtf32Avx2(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd)
{
    return convertUtf8ToUtf32With<Blocks::Avx2>(sourceStart, sourceEnd, targetStart, targetEnd);
}

int convertUtf8ToUtf32Avx512(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd)
{
    return convertUtf8ToUtf32With<Blocks::Avx512>(sourceStart, sourceEnd, targetStart, targetEnd);
}

// The same results as the reference, faster: the widest block form the
// processor has, chosen once, for texts of a block or more.
int convertUtf8ToUtf32Fast(
    const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart, UTF32* targetEnd)
{
#if defined(__SSE2__)
    // Below one 64-byte block the masked load costs more than it saves.
    if (sourceEnd - *sourceStart >= 64 && hasAvx512())
        return convertUtf8ToUtf32Avx512(sourceStart, sourceEnd, targetStart, targetEnd);
    if (sourceEnd - *sourceStart >= 64 && hasAvx2Blocks())
        return convertUtf8ToUtf32Avx2(sourceStart, sourceEnd, targetStart, targetEnd);
#endif
    return convertUtf8ToUtf32Sse2(sourceStart, sourceEnd, targetStart, targetEnd);
}
} // namespace unicodekernels

int MultiByteLength(const wchar_t* text, int flags)
{
    if (!text)
        return 0;
    int length = 0;
    for (; *text; ++text) {
        const UTF32 ch = static_cast<UTF32>(*text);
        if (flags == strictConversion && isSurrogate(ch))
            return -1;
        length += utf8Bytes(ch);
    }
    return length;
}

int CAtoWCA32(const char* source, wchar_t* target, int n)
{
    if (n <= 0 || !source || !target)
        return 0;
    const UTF8* src = reinterpret_cast<const UTF8*>(source);
    UTF32* dst = reinterpret_cast<UTF32*>(target);
    ConvertUTF8toUTF32(&src, src + n, &dst, dst + n);
    return static_cast<int>(dst - reinterpret_cast<UTF32*>(target));
}

int WCA32toCA(const wchar_t* source, char* target, int n)
{
    if (n <= 0 || !source || !target)
        return 0;
    const UTF32* src = reinterpret_cast<const UTF32*>(source);
    UTF8* dst = reinterpret_cast<UTF8*>(target);
    ConvertUTF32toUTF8(&src, src + n, &dst, dst + n, strictConversion);
    return static_cast<int>(dst - reinterpret_cast<UTF8*>(target));
}

char* makeCAfromWCA32(const wchar_t* text)
{
    const int bytes = MultiByteLength(text);
    char* copy = static_cast<char*>(malloc(bytes > 0 ? bytes + 1 : 1));
    if (!copy)
        return nullptr;
    int written = 0;
    if (bytes > 0) {
        const UTF32* src = reinterpret_cast<const UTF32*>(text);
        UTF8* dst = reinterpret_cast<UTF8*>(copy);
        ConvertUTF32toUTF8(&src, src + wcslen(text), &dst, dst + bytes, strictConversion);
        written = static_cast<int>(dst - reinterpret_cast<UTF8*>(copy));
    }
    copy[written] = '\0';
    return copy;
}

wchar_t* makeWCA32fromCA(const char* text)
{
    const size_t bytes = text ? strlen(text) : 0;
    wchar_t* copy = static_cast<wchar_t*>(malloc((bytes + 1) * sizeof(wchar_t)));
    if (!copy)
        return nullptr;
    const UTF8* src = reinterpret_cast<const UTF8*>(text);
    UTF32* dst = reinterpret_cast<UTF32*>(copy);
    if (bytes)
        ConvertUTF8toUTF32(&src, src + bytes, &dst, dst + bytes);
    *dst = 0;
    return copy;
}

unsigned short* makeUTF16fromUTF32(const wchar_t* text)
{
    size_t units = 0;
    size_t length = 0;
    if (text) {
        for (; text[length]; ++length) {
            const UTF32 ch = static_cast<UTF32>(text[length]);
            if (isSurrogate(ch) || ch > kMaxUtf16)
                return nullptr;
            units += ch >= 0x10000 ? 2 : 1;
        }
    }
    UTF16* copy = static_cast<UTF16*>(malloc((units + 1) * sizeof(UTF16)));
    if (!copy)
        return nullptr;
    const UTF32* src = reinterpret_cast<const UTF32*>(text);
    UTF16* dst = copy;
    if (length)
        ConvertUTF32toUTF16(&src, src + length, &dst, dst + units, strictConversion);
    *dst = 0;
    return copy;
}

wchar_t* makeWCA32fromUTF16(const unsigned short* text)
{
    if (!text || !*text)
        return nullptr;
    size_t units = 0;
    while (text[units])
        ++units;
    wchar_t* copy = static_cast<wchar_t*>(malloc((units + 1) * sizeof(wchar_t)));
    if (!copy)
        return nullptr;
    const UTF16* src = text;
    UTF32* dst = reinterpret_cast<UTF32*>(copy);
    ConvertUTF16toUTF32(&src, src + units, &dst, dst + units, strictConversion);
    *dst = 0;
    return copy;
}

namespace {

const UTF32 kEscapedByteFirst = 0xDC80;
const UTF32 kEscapedByteLast = 0xDCFF;

// Length of the UTF-8 sequence at source when it is valid and decodes to a
// character; 0 when the byte there must travel as an escape. Encoded
// surrogates (ED A0..ED BF) count as bytes: decoding one to U+DCxx would
// make it encode back to a single byte.
int nameSequenceLength(const UTF8* source, const UTF8* end)
{
    if (*source < 0x80)
        return 1;
    const int length = trailingBytesForUTF8[*source] + 1;
    if (length > 4 || length > end - source || !isLegalUTF8(source, length))
        return 0;
    if (*source == 0xED && source[1] >= 0xA0)
        return 0;
    return length;
}

} // namespace

int FileSystemNameLength(const wchar_t* text)
{
    if (!text)
        return 0;
    int length = 0;
    for (; *text; ++text) {
        const UTF32 ch = static_cast<UTF32>(*text);
        if (ch >= kEscapedByteFirst && ch <= kEscapedByteLast)
            length += 1;
        else if (isSurrogate(ch) || ch > kMaxUtf16)
            return -1;
        else
            length += utf8Bytes(ch);
    }
    return length;
}

int EncodeFileSystemName(const wchar_t* text, char* target)
{
    if (!text || !target)
        return 0;
    UTF8* out = reinterpret_cast<UTF8*>(target);
    for (; *text; ++text) {
        const UTF32 ch = static_cast<UTF32>(*text);
        if (ch >= kEscapedByteFirst && ch <= kEscapedByteLast) {
            *out++ = static_cast<UTF8>(ch - 0xDC00);
        } else if (isSurrogate(ch) || ch > kMaxUtf16) {
            return -1;
        } else {
            const int bytes = utf8Bytes(ch);
            encodeUTF8(ch, bytes, out);
            out += bytes;
        }
    }
    return static_cast<int>(out - reinterpret_cast<UTF8*>(target));
}

int DecodeFileSystemName(const char* name, size_t length, wchar_t* target)
{
    if (!name || !target)
        return 0;
    const UTF8* source = reinterpret_cast<const UTF8*>(name);
    const UTF8* end = source + length;
    wchar_t* out = target;
    while (source < end) {
        const int bytes = nameSequenceLength(source, end);
        if (bytes == 0)
            *out++ = static_cast<wchar_t>(0xDC00 + *source++);
        else
            *out++ = static_cast<wchar_t>(decodeUTF8(source, bytes - 1));
    }
    return static_cast<int>(out - target);
}

char* makeFileSystemNameFromWCA32(const wchar_t* text)
{
    const int bytes = FileSystemNameLength(text);
    if (bytes < 0)
        return nullptr;
    char* copy = static_cast<char*>(malloc(static_cast<size_t>(bytes) + 1));
    if (!copy)
        return nullptr;
    const int written = EncodeFileSystemName(text, copy);
    copy[written > 0 ? written : 0] = '\0';
    return copy;
}

wchar_t* AtlA2WHelper(wchar_t* target, const char* source, int n)
{
    if (!target)
        return nullptr;
    target[0] = 0;
    CAtoWCA32(source, target, n);
    return target;
}

char* AtlW2AHelper(char* target, const wchar_t* source, int n)
{
    if (!target)
        return nullptr;
    target[0] = '\0';
    WCA32toCA(source, target, n);
    return target;
}

int _wtoi(const wchar_t* text)
{
    if (!text)
        return 0;
    return static_cast<int>(wcstol(text, nullptr, 0));
}

float _wcstof(const wchar_t* text)
{
    if (!text)
        return 0.0f;
    // Numbers in files use '.', whatever the user's locale says.
    return wcstof_l(text, nullptr, mosaiqStringLocale());
}

wchar_t* _itow(int value, wchar_t* buffer, int radix)
{
    if (!buffer || (radix != 10 && radix != 16 && radix != 8))
        return nullptr;
    wchar_t digits[16];
    int count = 0;
    const bool negative = radix == 10 && value < 0;
    uint32_t rest = static_cast<uint32_t>(value);
    if (negative)
        rest = 0u - rest;
    do {
        const uint32_t digit = rest % static_cast<uint32_t>(radix);
        digits[count++] = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + digit - 10);
        rest /= static_cast<uint32_t>(radix);
    } while (rest);
    wchar_t* out = buffer;
    if (negative)
        *out++ = L'-';
    while (count)
        *out++ = digits[--count];
    *out = 0;
    return buffer;
}

int _waccess(CAtlString path, int mode)
{
    // The file system takes UTF-8 names, like every other path of the system.
    const CAtlStringA narrow(path.GetString());
    return access(narrow.GetString(), mode);
}

size_t ocslen(const wchar_t* text)
{
    return text ? wcslen(text) : 0;
}

wchar_t* ocscpy(wchar_t* target, const wchar_t* source)
{
    return wcscpy(target, source ? source : L"");
}

wchar_t* ocscat(wchar_t* target, const wchar_t* source)
{
    return wcscat(target, source ? source : L"");
}

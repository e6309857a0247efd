#include "GalleryUtf8.h"

#include "CAtlString.h"

#include <cstdint>
#include <memory>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace GalleryUtf8 {

namespace {

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Code points that leave any text around them in normalisation form C:
// NFC_Quick_Check=Yes and canonical combining class 0. Text made only of
// them is already normalised, which spares the normaliser for nearly every
// title. Below U+0300 all are (the tests check it against ICU); the rest of
// the Basic Multilingual Plane is looked up once into a bit table.
bool isStableFromIcu(UChar32 c)
{
    return u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) == UNORM_YES && u_getCombiningClass(c) == 0;
}

class StableTable {
public:
    StableTable()
    {
        for (UChar32 c = 0; c < 0x10000; ++c) {
            if (c < 0x300 || isStableFromIcu(c))
                m_bits[c >> 6] |= uint64_t(1) << (c & 63);
        }
    }
    bool contains(uint32_t c) const { return (m_bits[c >> 6] >> (c & 63)) & 1; }

private:
    uint64_t m_bits[0x10000 / 64] = {};
};

bool isStable(uint32_t c)
{
    if (c < 0x300)
        return true;
    static const StableTable table;
    if (c < 0x10000)
        return table.contains(c);
    return c <= 0x10FFFF && isStableFromIcu(static_cast<UChar32>(c));
}

// Room on the stack for the UTF-16 form of a title; longer texts go to the
// heap.
class UnitBuffer {
public:
    explicit UnitBuffer(size_t units)
        : m_heap(units > kInline ? new UChar[units] : nullptr)
    {
    }
    UChar* data() { return m_heap ? m_heap.get() : m_inline; }

private:
    static constexpr size_t kInline = 256;
    UChar m_inline[kInline];
    std::unique_ptr<UChar[]> m_heap;
};

} // namespace

size_t EncodedLength(const wchar_t* text, size_t n)
{
    size_t bytes = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : c <= 0x10FFFF ? 4 : 3;
    }
    return bytes;
}

char* Encode(const wchar_t* text, size_t n, char* out)
{
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000 || c > 0x10FFFF) {
            if (c > 0x10FFFF)
                c = 0xFFFD;
            *o++ = static_cast<unsigned char>(0xE0 | ((c >> 12) & 0x0F));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return reinterpret_cast<char*>(o);
}

size_t DecodedCapacity(const char* text)
{
    // Every character comes from one byte that is not a continuation byte.
    size_t count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        count += !isContinuation(*p);
    return count;
}

size_t Decode(const char* text, wchar_t* out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    wchar_t* o = out;
    // A continuation byte is never zero, so no test reads past the end.
    while (const unsigned char b = *p) {
        if (b < 0x80) {
            *o++ = static_cast<wchar_t>(b);
            ++p;
            continue;
        }
        if (b >= 0xC0 && b <= 0xDF) {
            if (isContinuation(p[1])) {
                *o++ = static_cast<wchar_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
            } else {
                ++p;
            }
            continue;
        }
        if (b >= 0xE0 && b <= 0xEF && isContinuation(p[1]) && isContinuation(p[2])) {
            *o++ = static_cast<wchar_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
            continue;
        }
        if (b >= 0xF0 && b <= 0xF4 && isContinuation(p[1]) && isContinuation(p[2]) && isContinuation(p[3])) {
            const uint32_t c = (uint32_t(b & 0x07) << 18) | (uint32_t(p[1] & 0x3F) << 12)
                | (uint32_t(p[2] & 0x3F) << 6) | uint32_t(p[3] & 0x3F);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                *o++ = static_cast<wchar_t>(c);
                p += 4;
                continue;
            }
        }
        // A stray continuation byte, an unknown lead or an incomplete or
        // out-of-range sequence: dropped with its continuation bytes.
        ++p;
        while (isContinuation(*p))
            ++p;
    }
    return static_cast<size_t>(o - out);
}

bool NormalizeNfc(const wchar_t* text, size_t n, CAtlString& normalized)
{
    size_t i = 0;
    while (i < n && isStable(static_cast<uint32_t>(text[i])))
        ++i;
    if (i == n)
        return false;

    // UTF-16 for ICU. Surrogate code points would pair up or stay alone
    // there and change the text; they, and values beyond U+10FFFF, leave it
    // as it is.
    size_t units = n;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t c = static_cast<uint32_t>(text[k]);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
        units += c > 0xFFFF;
    }
    if (units > INT32_MAX / 4)
        return false;
    UnitBuffer source(units);
    UChar* s = source.data();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t c = static_cast<uint32_t>(text[k]);
        if (c > 0xFFFF) {
            *s++ = static_cast<UChar>(0xD7C0 + (c >> 10));
            *s++ = static_cast<UChar>(0xDC00 | (c & 0x3FF));
        } else {
            *s++ = static_cast<UChar>(c);
        }
    }

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return false;
    const int32_t length = static_cast<int32_t>(units);
    if (unorm2_spanQuickCheckYes(nfc, source.data(), length, &status) == length || U_FAILURE(status))
        return false;

    // Composition mostly shortens the text; the rare longer result is
    // measured by the first call.
    UnitBuffer target(units + 16);
    UChar* out16 = target.data();
    int32_t capacity = static_cast<int32_t>(units + 16);
    std::unique_ptr<UChar[]> larger;
    int32_t written = unorm2_normalize(nfc, source.data(), length, out16, capacity, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && written > 0) {
        status = U_ZERO_ERROR;
        larger.reset(new UChar[static_cast<size_t>(written)]);
        out16 = larger.get();
        capacity = written;
        written = unorm2_normalize(nfc, source.data(), length, out16, capacity, &status);
    }
    if (U_FAILURE(status) || written < 0)
        return false;

    CAtlString result;
    if (written > 0) {
        const UChar* units16 = out16;
        wchar_t* out = result.GetBuffer(written);
        int count = 0;
        for (int32_t k = 0; k < written; ++k) {
            uint32_t c = units16[k];
            if (c >= 0xD800 && c <= 0xDBFF && k + 1 < written && units16[k + 1] >= 0xDC00
                && units16[k + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (units16[++k] - 0xDC00);
            out[count++] = static_cast<wchar_t>(c);
        }
        result.ReleaseBuffer(count);
    }
    normalized = result;
    return true;
}

} // namespace GalleryUtf8

#include "Voxtal/StringBuffer.h"

#include "CAtlString.h"
#include "LargeBlock.h"

#include <climits>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace Voxtal {

namespace {

const char16_t* orEmpty(const char16_t* text)
{
    return text ? text : u"";
}

// The leading ASCII bytes of data widened 16 at a time; stops at a block
// holding a byte above 0x7f.
size_t StringBufferWidenAsciiBlocks(const char* data, size_t length, char16_t* target)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#else
    (void)data;
    (void)length;
    (void)target;
#endif
    return i;
}

// Widens the leading ASCII bytes of data, 16 at a time and then one by one,
// and returns how many it took: received bodies and header fields are
// mostly ASCII, and this runs several times faster than the general
// decoder, which a short field would otherwise always reach. Stops before
// a byte above 0x7f, so the rest starts on a character boundary.
size_t widenAscii(const char* data, size_t length, char16_t* target)
{
    const size_t blocks = StringBufferWidenAsciiBlocks(data, length, target);
    size_t i = blocks;
    // The tail only when the blocks were all ASCII: otherwise the general
    // decoder takes the rest from the block that stopped them.
    if (blocks + 16 > length)
        for (; i < length && static_cast<unsigned char>(data[i]) < 0x80; ++i)
            target[i] = static_cast<char16_t>(static_cast<unsigned char>(data[i]));
    return i;
}

// UTF-16 never needs more units than UTF-8 has bytes, so one pass into a
// buffer of that size does; ill-formed input leaves the target empty.
void decodeUtf8(const char* data, size_t length, icu::UnicodeString& target)
{
    target.remove();
    if (!data || length == 0 || length >= INT32_MAX)
        return;
    const int32_t n = static_cast<int32_t>(length);
    char16_t* buffer = target.getBuffer(n + 1);
    if (!buffer)
        return;
    AdviseLargeBlock(buffer, sizeof(char16_t) * static_cast<size_t>(n + 1));
    const int32_t ascii = static_cast<int32_t>(widenAscii(data, length, buffer));
    if (ascii == n) {
        target.releaseBuffer(n);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    u_strFromUTF8(buffer + ascii, n + 1 - ascii, &written, data + ascii, n - ascii, &status);
    target.releaseBuffer(U_SUCCESS(status) ? ascii + written : 0);
}

// At most two UTF-16 units per UTF-32 value; values outside Unicode and
// surrogates are errors.
void decodeUtf32(const wchar_t* data, int length, icu::UnicodeString& target)
{
    target.remove();
    if (!data || length <= 0 || length >= INT32_MAX / 2)
        return;
    static_assert(sizeof(wchar_t) == sizeof(UChar32), "wide strings hold UTF-32");
    char16_t* buffer = target.getBuffer(2 * length + 1);
    if (!buffer)
        return;
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    u_strFromUTF32(buffer, 2 * length + 1, &written, reinterpret_cast<const UChar32*>(data), length, &status);
    target.releaseBuffer(U_SUCCESS(status) ? written : 0);
}

} // namespace

StringBuffer::StringBuffer()
{
    // A new string is empty in the object's own buffer.
    const_cast<char16_t*>(getBuffer())[0] = 0;
}

StringBuffer::StringBuffer(const StringBuffer& other)
    : icu::UnicodeString(other)
{
    Terminate();
}

StringBuffer::StringBuffer(StringBuffer&& other) noexcept
    : icu::UnicodeString(std::move(other))
{
    Terminate();
}

StringBuffer::StringBuffer(const icu::UnicodeString& other)
    : icu::UnicodeString(other)
{
    Terminate();
}

StringBuffer::StringBuffer(const char16_t* text)
    : icu::UnicodeString(orEmpty(text))
{
    Terminate();
}

StringBuffer::StringBuffer(const char16_t* text, int length)
{
    if (text && length >= -1)
        setTo(text, length);
    Terminate();
}

StringBuffer::StringBuffer(const char16_t* text, int offset, int length)
{
    if (text && offset >= 0 && length >= -1) {
        if (length == -1) {
            // Only within the text: an offset past its end reads nothing.
            if (offset <= StringLength(text))
                setTo(text + offset, -1);
        } else {
            setTo(text + offset, length);
        }
    }
    Terminate();
}

StringBuffer::StringBuffer(const char* utf8)
{
    if (utf8)
        decodeUtf8(utf8, std::strlen(utf8), *this);
    Terminate();
}

StringBuffer::StringBuffer(const CAtlString& text)
{
    decodeUtf32(text.GetString(), text.GetLength(), *this);
    Terminate();
}

StringBuffer::StringBuffer(const CAtlStringA& utf8)
{
    const char* bytes = utf8.GetString();
    decodeUtf8(bytes, std::strlen(bytes), *this);
    Terminate();
}

StringBuffer::~StringBuffer() = default;

StringBuffer& StringBuffer::operator=(const StringBuffer& other)
{
    icu::UnicodeString::operator=(other);
    Terminate();
    return *this;
}

StringBuffer& StringBuffer::operator=(StringBuffer&& other) noexcept
{
    icu::UnicodeString::operator=(std::move(other));
    Terminate();
    return *this;
}

StringBuffer::operator const char16_t*() const
{
    const char16_t* buffer = getBuffer();
    if (!buffer)
        return u""; // bogus
    const int32_t n = length();
    if (n < getCapacity() && buffer[n] == 0)
        return buffer;
    // Changed through the base class since it was last terminated.
    const char16_t* terminated = const_cast<StringBuffer*>(this)->getTerminatedBuffer();
    return terminated ? terminated : u"";
}

bool StringBuffer::operator==(const char16_t* text) const
{
    return compare(icu::ConstChar16Ptr(orEmpty(text)), -1) == 0;
}

bool StringBuffer::operator!=(const char16_t* text) const
{
    return !(*this == text);
}

bool StringBuffer::operator==(const icu::UnicodeString& other) const
{
    return icu::UnicodeString::operator==(other);
}

bool StringBuffer::operator!=(const icu::UnicodeString& other) const
{
    return !icu::UnicodeString::operator==(other);
}

bool StringBuffer::operator<(const StringBuffer& other) const
{
    if (other.isBogus())
        return false;
    return compare(other) < 0;
}

StringBuffer StringBuffer::operator+(const StringBuffer& other) const
{
    StringBuffer result(*this);
    result.append(other);
    result.Terminate();
    return result;
}

CAtlString StringBuffer::CreateCAtlString() const
{
    CAtlString result;
    const int32_t n = length();
    if (n == 0 || isBogus())
        return result;
    // One UTF-32 value per UTF-16 unit at most.
    wchar_t* buffer = result.GetBufferSetLength(n);
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF32(reinterpret_cast<UChar32*>(buffer), n, &written, getBuffer(), n, &status);
    result.ReleaseBuffer(U_SUCCESS(status) ? written : 0);
    return result;
}

StringBuffer::operator CAtlString() const
{
    return CreateCAtlString();
}

bool IsEmptyString(const char16_t* text)
{
    return !text || text[0] == 0;
}

bool IsEmptyString(const StringBuffer& text)
{
    return text.length() == 0;
}

bool CompareStringLiterals(const char16_t* a, const char16_t* b, bool ignoreCase)
{
    if (ignoreCase)
        return u_strcasecmp(orEmpty(a), orEmpty(b), U_FOLD_CASE_DEFAULT) == 0;
    return u_strcmp(orEmpty(a), orEmpty(b)) == 0;
}

int StringLength(const char16_t* text)
{
    return text ? u_strlen(text) : 0;
}

StringBuffer UTF8to16(const char* data, int offset, int length)
{
    StringBuffer result;
    if (!data || offset < 0 || length < -1)
        return result;
    const char* start = data + offset;
    // A zero byte ends the text, also inside an explicit range.
    const size_t n = length == -1 ? std::strlen(start) : strnlen(start, static_cast<size_t>(length));
    decodeUtf8(start, n, result);
    result.getTerminatedBuffer();
    return result;
}

StringBuffer UTF8to16(const unsigned char* data, int offset, int length)
{
    return UTF8to16(reinterpret_cast<const char*>(data), offset, length);
}

StringBuffer UTF8to16(const ByteBuffer& bytes)
{
    return UTF8to16(static_cast<const char*>(bytes), 0, *bytes.Length);
}

namespace {

// length units of text (-1: up to its terminator) as UTF-8.
ByteBuffer ToUtf8(const char16_t* text, int32_t length)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strToUTF8(nullptr, 0, &needed, text, length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR || needed <= 0)
        return ByteBuffer();
    ByteBuffer bytes(needed);
    status = U_ZERO_ERROR;
    int32_t written = 0;
    // The block's own zero byte follows the needed bytes.
    u_strToUTF8(static_cast<char*>(bytes), needed, &written, text, length, &status);
    if (U_FAILURE(status) || written != needed)
        return ByteBuffer();
    return bytes;
}

} // namespace

ByteBuffer UTF16to8(const char16_t* text)
{
    if (IsEmptyString(text))
        return ByteBuffer();
    return ToUtf8(text, -1);
}

ByteBuffer UTF16to8(const StringBuffer& text)
{
    if (text.isBogus())
        return ByteBuffer();
    int32_t length = text.indexOf(char16_t(0));
    if (length < 0)
        length = text.length();
    if (length == 0)
        return ByteBuffer();
    return ToUtf8(text.getBuffer(), length);
}

} // namespace Voxtal

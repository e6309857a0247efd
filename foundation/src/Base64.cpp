/*
 * Converts between raw bytes and Base64 text, in memory and to and from files. Both decoders share
 * the same helpers, which skip an optional prefix, find group i and turn its four characters into
 * one to three bytes. The memory decoder writes straight into the caller's buffer, while the file
 * decoder gathers bytes in a stack buffer and commits the atomic file only once each group has
 * decoded.
 */
#include "Base64.h"

#include "CAtomicFile.h"
#include "CFileManipulator.h"
#include "COrvanFilePath.h"

#include <climits>
#include <memory>

const char basis_64[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

#define XX 255
// Indexed by character code and only 128 entries long, so a byte has to be checked against 128
// before the lookup, as decodeChar does.
const unsigned char index_64[128] = {
    XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, //
    XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, //
    XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, XX, 62, XX, XX, XX, 63, //
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, XX, XX, XX, XX, XX, XX, //
    XX, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, //
    15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, XX, XX, XX, XX, XX, //
    XX, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, //
    41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, XX, XX, XX, XX, XX, //
};
#undef XX

namespace {

// 255 for anything outside the alphabet, bytes of 128 and more included.
inline unsigned char decodeChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 128 ? index_64[u] : 255;
}

// Decodes one group of four characters into out; the byte count, or -1 for a
// character outside the alphabet.
int decodeGroup(const char* g, unsigned char* out)
{
    const unsigned char a = decodeChar(g[0]);
    const unsigned char b = decodeChar(g[1]);
    if (a == 255 || b == 255)
        return -1;
    // "QUJD" has the values 16, 20, 9 and 3. The bytes are 64 | 1 = 65, then 64 | 2 = 66, then 64
    // | 3 = 67, which is "ABC". The casts cut off the high bits that already went into the byte
    // before.
    out[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
    // Padding in third place means one byte. The fourth character may then be '=' or a member of
    // the alphabet, whose value is not used.
    if (g[2] == '=') {
        if (g[3] != '=' && decodeChar(g[3]) == 255)
            return -1;
        return 1;
    }
    const unsigned char c = decodeChar(g[2]);
    if (c == 255)
        return -1;
    out[1] = static_cast<unsigned char>((b << 4) | (c >> 2));
    if (g[3] == '=')
        return 2;
    const unsigned char d = decodeChar(g[3]);
    if (d == 255)
        return -1;
    out[2] = static_cast<unsigned char>((c << 6) | d);
    return 3;
}

// The "+ " some writers put in front; length still counts it. Returns how many
// characters to skip.
unsigned int prefixLength(const char* text, unsigned int length)
{
    return (length >= 2 && text[0] == '+' && text[1] == ' ') ? 2 : 0;
}

// The characters of group i, or null when the group would run past the text
// (a skipped prefix makes length overstate it by two).
const char* groupAt(const char* text, unsigned int available, unsigned int i)
{
    // Worked out in 64 bits, so that the end of a very high group cannot wrap round and look as if
    // it were inside the text.
    const unsigned long long end = (static_cast<unsigned long long>(i) + 1) * 4;
    return end <= available ? text + i * 4 : nullptr;
}

} // namespace

bool encode64(
    const unsigned char* data, unsigned int length, char* out, unsigned int outSize, unsigned int* outLength)
{
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. No terminator is
    // counted or written.
    const unsigned long long needed = (static_cast<unsigned long long>(length) + 2) / 3 * 4;
    // Set before the room check, so a call refused for a small buffer still tells the caller how
    // much to provide.
    if (outLength)
        *outLength = static_cast<unsigned int>(needed);
    if (needed > outSize || needed > 0xFFFFFFFFull)
        return false;
    while (length >= 3) {
        *out++ = basis_64[data[0] >> 2];
        *out++ = basis_64[((data[0] & 3) << 4) | (data[1] >> 4)];
        *out++ = basis_64[((data[1] & 15) << 2) | (data[2] >> 6)];
        *out++ = basis_64[data[2] & 63];
        data += 3;
        length -= 3;
    }
    // One byte left over gives two characters and "==", two give three and "=". A lone 65 becomes
    // "QQ==".
    if (length > 0) {
        *out++ = basis_64[data[0] >> 2];
        if (length == 1) {
            *out++ = basis_64[(data[0] & 3) << 4];
            *out++ = '=';
        } else {
            *out++ = basis_64[((data[0] & 3) << 4) | (data[1] >> 4)];
            *out++ = basis_64[(data[1] & 15) << 2];
        }
        *out++ = '=';
    }
    return true;
}

// The caller must provide room for three bytes per four characters, as the size of out is not
// passed in. On failure outLength is left alone, though out may already hold the groups before the
// bad one.
bool decode64(const char* text, unsigned int length, unsigned char* out, unsigned int* outLength)
{
    if (!text || text[0] == '\0')
        return false;
    const unsigned int skip = prefixLength(text, length);
    if (skip && (length == 2 || text[2] == '\0'))
        return false;
    unsigned int produced = 0;
    if (length >= 4) {
        const char* groups = text + skip;
        const unsigned int available = length - skip;
        // The group count comes from the length with the prefix still in it. "+ QUJD" has length
        // 6, hence one group, and 4 characters available. A prefixed text of length 8 asks for a
        // second group ending at 8 where 6 are available, so groupAt gives null and decoding
        // fails.
        for (unsigned int i = 0; i < length / 4; ++i) {
            const char* g = groupAt(groups, available, i);
            const int n = g ? decodeGroup(g, out + produced) : -1;
            if (n < 0)
                return false;
            produced += static_cast<unsigned int>(n);
        }
    }
    if (outLength)
        *outLength = produced;
    return true;
}

HRESULT decode64ToFile(const COrvanFilePath& path, const char* text, unsigned int length)
{
    CAtomicFile file;
    if (path.IsEmptyPath() || !file.Open(path.GetFilePathStringA_UTF8().GetString()))
        return E_INVALIDARG;
    // Null text counts as empty, and an empty text still commits an empty file.
    if (!text)
        length = 0;
    const unsigned int skip = prefixLength(text, length);
    if (length >= 4) {
        const char* groups = text + skip;
        const unsigned int available = length - skip;
        unsigned char buffer[4000];
        unsigned int used = 0;
        for (unsigned int i = 0; i < length / 4; ++i) {
            const char* g = groupAt(groups, available, i);
            const int n = g ? decodeGroup(g, buffer + used) : -1;
            if (n < 0)
                return E_FAIL; // the temporary file goes with `file`
            used += static_cast<unsigned int>(n);
            // Before a group, used is at most 3990 and a group adds at most 3, so the buffer never
            // holds more than 3993 of its 4000 bytes.
            if (used >= 3991) {
                if (!file.Write(buffer, used))
                    return E_FAIL;
                used = 0;
            }
        }
        if (!file.Write(buffer, used))
            return E_FAIL;
    }
    return file.Commit() ? S_OK : E_FAIL;
}

CAtlStringA ConvertRawBytesIntoBase64String(unsigned char* data, long count, const char* prefix)
{
    CAtlStringA result(prefix ? prefix : "");
    // With nothing to encode, or a result too long for an int length, the caller gets the prefix
    // alone.
    if (count <= 0 || !data)
        return result;
    const unsigned int length = static_cast<unsigned int>(count);
    const unsigned int encoded
        = static_cast<unsigned int>((static_cast<unsigned long long>(length) + 2) / 3 * 4);
    const int start = result.GetLength();
    if (encoded > static_cast<unsigned int>(INT_MAX - start))
        return result;
    char* out = result.GetBufferSetLength(start + static_cast<int>(encoded));
    encode64(data, length, out + start, encoded, nullptr);
    result.ReleaseBuffer(start + static_cast<int>(encoded));
    return result;
}

HRESULT ConvertBinaryFileToBase64String(const COrvanFilePath& path, CAtlStringA& text, const char* prefix)
{
    if (!path.FileExists())
        return E_INVALIDARG;
    unsigned char* raw = nullptr;
    const unsigned int size = CFileManipulator::ReadFileIntoBuffer(path, &raw);
    // Takes over the array at once, so it is freed on each way out, an exception in the conversion
    // included.
    std::unique_ptr<unsigned char[]> owner(raw);
    text = ConvertRawBytesIntoBase64String(raw, static_cast<long>(size), prefix);
    return S_OK;
}

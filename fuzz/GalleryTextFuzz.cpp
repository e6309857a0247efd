// The gallery's UTF-8 codec on outside bytes: the decoder stays within the
// room it asks for, and decoded text encodes and decodes back to itself.

#include "FuzzSupport.h"
#include "GalleryUtf8.h"

#include "CAtlString.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t capacity = GalleryUtf8::DecodedCapacity(text.c_str());
    std::vector<wchar_t> decoded(capacity + 1);
    const size_t count = GalleryUtf8::Decode(text.c_str(), decoded.data());
    FUZZ_CHECK(count <= capacity);
    // "\xC0\x80" decodes to U+0000 as the codec has always done; such text
    // cannot come back through the zero-terminated decoder.
    bool holdsZero = false;
    for (size_t i = 0; i < count; ++i) {
        FUZZ_CHECK(static_cast<uint32_t>(decoded[i]) <= 0x10FFFF);
        holdsZero = holdsZero || decoded[i] == 0;
    }

    const size_t length = GalleryUtf8::EncodedLength(decoded.data(), count);
    std::string encoded(length + 1, '\0');
    char* end = GalleryUtf8::Encode(decoded.data(), count, encoded.data());
    FUZZ_CHECK(static_cast<size_t>(end - encoded.data()) == length);
    std::vector<wchar_t> again(GalleryUtf8::DecodedCapacity(encoded.c_str()) + 1);
    const size_t againCount = GalleryUtf8::Decode(encoded.c_str(), again.data());
    if (!holdsZero)
        FUZZ_CHECK(
            againCount == count && std::equal(decoded.begin(), decoded.begin() + count, again.begin()));

    CAtlString normalized;
    GalleryUtf8::NormalizeNfc(decoded.data(), count, normalized);

    // Any wide values, beyond U+10FFFF too, encode within the stated length.
    std::vector<wchar_t> wide(size / 4);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<wchar_t>(data[4 * i] | data[4 * i + 1] << 8 | data[4 * i + 2] << 16
            | static_cast<uint32_t>(data[4 * i + 3]) << 24);
    const size_t wideLength = GalleryUtf8::EncodedLength(wide.data(), wide.size());
    std::string wideEncoded(wideLength + 1, '\0');
    FUZZ_CHECK(static_cast<size_t>(
                   GalleryUtf8::Encode(wide.data(), wide.size(), wideEncoded.data()) - wideEncoded.data())
        == wideLength);
    return 0;
}

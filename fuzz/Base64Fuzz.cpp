// Base64 decoding of outside text (into memory and into a file), and the
// round trip of any bytes through the encoder and decoder.

#include "Base64.h"
#include "COrvanFilePath.h"
#include "FuzzSupport.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const unsigned int length = static_cast<unsigned int>(size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Exactly the room the decoder asks for, so a write past it shows.
    std::vector<unsigned char> out(3 * (length / 4));
    unsigned int produced = 0xFFFFFFFF;
    if (decode64(text.c_str(), length, out.data(), &produced))
        FUZZ_CHECK(produced <= out.size());

    static const std::string file = mosaiq::fuzz::RunDir() + "/decoded.bin";
    decode64ToFile(COrvanFilePath(CAtlString(file.c_str())), text.c_str(), length);

    const unsigned int encodedSize = 4 * ((length + 2) / 3);
    std::vector<char> encoded(encodedSize + 1, 0);
    unsigned int encodedLength = 0;
    FUZZ_CHECK(encode64(data, length, encoded.data(), encodedSize, &encodedLength));
    FUZZ_CHECK(encodedLength == encodedSize);
    FUZZ_CHECK(!encode64(data, length, encoded.data(), encodedSize - 1, nullptr) || length == 0);
    std::vector<unsigned char> back(3 * (encodedLength / 4) + 1);
    unsigned int backLength = 0;
    if (length > 0) {
        FUZZ_CHECK(decode64(encoded.data(), encodedLength, back.data(), &backLength));
        FUZZ_CHECK(backLength == length && std::memcmp(back.data(), data, length) == 0);
    }
    const CAtlStringA withPrefix = ConvertRawBytesIntoBase64String(
        const_cast<unsigned char*>(data), static_cast<long>(size), "data:;base64,");
    FUZZ_CHECK(withPrefix.GetLength() == static_cast<int>(encodedLength) + 13);
    return 0;
}

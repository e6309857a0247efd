// A file from outside read whole into a byte buffer, and read as UTF-8 text:
// the buffer holds exactly the file's bytes, with a zero byte after them.

#include "FuzzSupport.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/StringBuffer.h"

#include <cstring>

using namespace Voxtal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = mosaiq::fuzz::RunDir() + "/bytes.bin";
    mosaiq::fuzz::WriteFile("bytes.bin", data, size);
    StringBuffer name = UTF8to16(path.c_str(), 0, -1);
    const ByteBuffer bytes = BytesFromFile(name.getTerminatedBuffer());
    FUZZ_CHECK(*bytes.Length == static_cast<int>(size));
    if (size > 0) {
        const unsigned char* held = bytes;
        FUZZ_CHECK(std::memcmp(held, data, size) == 0);
        FUZZ_CHECK(held[size] == 0);
    }
    StringBuffer text = UTF8to16(bytes);
    const ByteBuffer back = UTF16to8(text.getTerminatedBuffer());
    if (!text.isEmpty() && std::memchr(data, 0, size) == nullptr)
        FUZZ_CHECK(*back.Length == static_cast<int>(size)
            && std::memcmp(static_cast<const unsigned char*>(back), data, size) == 0);
    return 0;
}

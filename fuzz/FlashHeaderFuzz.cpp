// The header of a Flash movie from outside ("FWS" or compressed "CWS"):
// frame size and background colour.

#include "COrvanFilePath.h"
#include "FlashHeader.h"
#include "FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = mosaiq::fuzz::WriteFile("movie.swf", data, size);
    const CAtlString name(path.c_str());
    unsigned char header[FlashHeaderLength];
    std::memset(header, 0xA5, sizeof header);
    if (!ReadFlashFileHeader(name.GetString(), header)) {
        for (unsigned char byte : header)
            FUZZ_CHECK(byte == 0);
    }
    const CSize frame = CalculateSizeOfFlashMovie(COrvanFilePath(name));
    FUZZ_CHECK(frame.cx >= 0 && frame.cy >= 0);
    findBKColorOfFlashMovie(COrvanFilePath(name));
    return 0;
}

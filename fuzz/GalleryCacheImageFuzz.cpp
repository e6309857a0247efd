// The manifest cache's checks on outside bytes. The input becomes the object
// area behind a correct header and CRC, so mutations get past the checksum
// and reach the bounds checks; every offset the checks accept must be
// readable (the sanitizers see any read past the copy).

#include "FuzzSupport.h"
#include "GalleryCacheImage.h"

#include <zlib.h>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(GalleryCacheImage::ObjectAreaOffset + size);
    std::memcpy(bytes.data(), GalleryCacheImage::HeaderText(), GalleryCacheImage::HeaderLength);
    if (size)
        std::memcpy(bytes.data() + GalleryCacheImage::ObjectAreaOffset, data, size);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data() + GalleryCacheImage::ObjectAreaOffset, static_cast<uInt>(size)));
    for (int i = 0; i < 4; ++i)
        bytes[GalleryCacheImage::CrcOffset + i] = static_cast<unsigned char>(crc >> (8 * i));
    const GalleryCacheImage image(bytes.data(), bytes.size());
    const bool valid = image.CheckHeader() == S_OK;
    FUZZ_CHECK(valid == (size >= GalleryCacheImage::ManifestRecordLength && size % 4 == 0));
    if (!valid)
        return 0;

    // Every 8-byte field of the object area taken as a reference, as the
    // fix-up will.
    for (uint64_t at = GalleryCacheImage::ObjectAreaOffset; at + 8 <= bytes.size(); at += 4) {
        const uint64_t target = image.ReadUInt64(at);
        if (image.IsInside(target, 16)) {
            FUZZ_CHECK(target + 16 <= bytes.size());
            (void)image.ReadUInt64(target + 8);
        }
        uint64_t end = 0;
        if (image.IsString(target, &end))
            FUZZ_CHECK(end <= bytes.size() && end > target && image.ReadUInt32(end - 4) == 0);
        (void)image.IsPackedList(target);
        if (image.IsForward(at, 8, target, 8))
            FUZZ_CHECK(target >= at + 8);
        if (image.IsBackward(at, target, 8))
            FUZZ_CHECK(target + 8 <= at);
    }
    return 0;
}

// The manifest cache's checks on outside bytes. The input becomes everything
// behind a correct header and CRC (the source block naming the XML file, then
// the object area), so mutations get past the checksum and reach the bounds
// checks; every offset the checks accept must be readable (the sanitizers
// see any read past the copy).

#include "FuzzSupport.h"
#include "GalleryCacheImage.h"

#include <zlib.h>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(GalleryCacheImage::CrcStart + size);
    std::memcpy(bytes.data(), GalleryCacheImage::HeaderText(), GalleryCacheImage::HeaderLength);
    if (size)
        std::memcpy(bytes.data() + GalleryCacheImage::CrcStart, data, size);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data() + GalleryCacheImage::CrcStart, static_cast<uInt>(size)));
    for (int i = 0; i < 4; ++i)
        bytes[GalleryCacheImage::CrcOffset + i] = static_cast<unsigned char>(crc >> (8 * i));
    const GalleryCacheImage image(bytes.data(), bytes.size());
    const bool valid = image.CheckHeader() == S_OK;
    const uint64_t area = image.ObjectAreaOffset();
    FUZZ_CHECK(valid
        == (area <= bytes.size() && bytes.size() - area >= GalleryCacheImage::ManifestRecordLength
            && bytes.size() % 4 == 0));
    if (!valid)
        return 0;
    FUZZ_CHECK(area % 8 == 0 && area >= GalleryCacheImage::SourcePathOffset);
    FUZZ_CHECK(GalleryCacheImage::SourcePathOffset + image.SourcePath().size() <= area);
    (void)image.SourceState();

    // Every 8-byte field of the object area taken as a reference, as the
    // fix-up will.
    for (uint64_t at = area; at + 8 <= bytes.size(); at += 4) {
        const uint64_t target = image.ReadUInt64(at);
        if (image.IsInside(target, 16)) {
            FUZZ_CHECK(target >= area);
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

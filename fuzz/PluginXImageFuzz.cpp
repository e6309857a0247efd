// X images as the plug-in's pixmap reads back: any depth, pixel size, byte
// order and size, with rows that hold what their line length says.

#include "FuzzSupport.h"
#include "NSPluginHostWndImpl.h"

#include <QImage>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int depth = data[0];
    const int bitsPerPixel = data[1];
    const int width = 1 + data[2] % 64;
    const int height = 1 + data[3] % 64;
    const int bytesPerLine = data[4] | (data[5] & 0x03) << 8;
    data += 6;
    size -= 6;
    // The pixels behind the header, as many rows as the lines allow.
    std::vector<char> pixels(static_cast<size_t>(bytesPerLine) * height);
    if (!pixels.empty())
        std::memcpy(pixels.data(), data, std::min(size, pixels.size()));
    XImage image;
    std::memset(&image, 0, sizeof image);
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.bits_per_pixel = bitsPerPixel;
    image.bytes_per_line = bytesPerLine;
    image.byte_order = (depth & 1) ? MSBFirst : LSBFirst;
    image.data = pixels.empty() ? nullptr : pixels.data();
    const QImage result = NSPluginHostWndImpl::qimageFromXImage(&image);
    if (!result.isNull() && (result.width() != width || result.height() != height))
        __builtin_trap();
    return 0;
}

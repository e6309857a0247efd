// Picture files from outside: every format Qt reads (the extension comes from
// the first input byte), all frames, the frame delays, and a save as PNG.

#include "FuzzSupport.h"
#include "GXImage.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    mosaiq::fuzz::EnsureGuiApplication();
    static const char* const extensions[] = { "png", "jpg", "gif", "bmp", "tif", "svg", "ico", "xpm" };
    const std::string name = std::string("picture.") + extensions[data[0] % 8];
    const std::string path = mosaiq::fuzz::WriteFile(name, data + 1, size - 1);

    const boost::shared_ptr<GXImage> image = GXImage::FromFile(CAtlString(path.c_str()));
    FUZZ_CHECK(image != nullptr);
    const UINT width = image->GetWidth();
    const UINT height = image->GetHeight();
    // Pictures that decode to more than 8192 x 8192 pixels are not read.
    FUZZ_CHECK(uint64_t(width) * height <= uint64_t(8192) * 8192);
    GUID dimension {};
    image->GetFrameDimensionsList(&dimension, 1);
    const UINT frames = image->GetFrameCount(&dimension);
    for (UINT i = 0; i < frames && i < 8; ++i)
        image->SelectActiveFrame(&dimension, i);
    FUZZ_CHECK(image->SelectActiveFrame(&dimension, frames + 1) == E_INVALIDARG);
    const UINT propertySize = image->GetPropertyItemSize(GXPropertyTagFrameDelay);
    if (propertySize > 0) {
        GXPropertyItem item;
        if (image->GetPropertyItem(GXPropertyTagFrameDelay, propertySize, &item) == S_OK)
            delete[] static_cast<int64_t*>(item.value);
    }
    if (width > 0 && width <= 256 && height <= 256) {
        static const std::string out = mosaiq::fuzz::RunDir() + "/saved.png";
        image->Save(CAtlString(out.c_str()), &CLSID_ImagePNG);
    }
    return 0;
}

// Picture files from outside through the drawing library's helper for other
// libraries: load, pixel size, frame count and delays, and conversion to PNG
// (the extension comes from the first input byte). The decoder refuses
// pictures above 8192 x 8192 pixels; only small ones are converted.

#include "FuzzSupport.h"
#include "GXImage.h"
#include "OrvanDrawImageHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    mosaiq::fuzz::EnsureGuiApplication();
    static const char* const extensions[] = { "png", "jpg", "gif", "bmp", "tif", "svg", "wmf", "emf" };
    const std::string name = std::string("picture.") + extensions[data[0] % 8];
    const std::string path = mosaiq::fuzz::WriteFile(name, data + 1, size - 1);
    const COrvanFilePath file(CAtlString(path.c_str()));

    boost::shared_ptr<GXImage> image;
    FUZZ_CHECK(OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(image, file) == S_OK);
    FUZZ_CHECK(image != nullptr);
    FUZZ_CHECK(uint64_t(image->GetWidth()) * image->GetHeight() <= uint64_t(8192) * 8192);

    GUID dimension {};
    const uint32_t frames = OrvanDrawImageHelper::GetNumberOfFrames(image, &dimension);
    CAtlArray<long> delays;
    if (OrvanDrawImageHelper::GetFrameDelays(image, delays) == S_OK) {
        FUZZ_CHECK(frames > 1 && delays.GetCount() == frames);
        for (size_t i = 0; i < delays.GetCount(); ++i)
            FUZZ_CHECK(delays[i] >= 100);
    } else {
        FUZZ_CHECK(delays.IsEmpty());
    }

    const CSize pixels = OrvanDrawImageHelper::GetImageFileSize(file);
    FUZZ_CHECK(pixels.cx >= 0 && pixels.cy >= 0);
    if (image->GetWidth() <= 256 && image->GetHeight() <= 256) {
        static const std::string out = mosaiq::fuzz::RunDir() + "/converted.png";
        FUZZ_CHECK(
            OrvanDrawImageHelper::CreatePNGFromImageFile(file, COrvanFilePath(CAtlString(out.c_str()))));
    }
    return 0;
}

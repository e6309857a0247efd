// A gallery item's page from outside: the display-size scan of the
// preview's fitting over its first 1,000 bytes, and the ink reader over a
// package built from the bytes as "page0.svg". The scan never reads past
// its buffer and agrees with the package read; the ink reader either hands
// back pen strokes only or refuses.

#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CGalleryItemFileHelper.h"
#include "COrvanDirectoryPath.h"
#include "CZipHelper.h"
#include "FuzzSupport.h"
#include "GalleryItemDisplaySize.h"
#include "IAnnotation4Base.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mosaiq::fuzz::EnsureGuiApplication();
    static const bool registered = [] {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)registered;

    // Exactly the buffer the reader fills: at most 1,000 bytes, then a 0.
    std::vector<char> buffer(GalleryItemDisplaySizeBytes + 1, 0);
    std::memcpy(
        buffer.data(), data, size < size_t(GalleryItemDisplaySizeBytes) ? size : GalleryItemDisplaySizeBytes);
    int width = 0;
    int height = 0;
    GalleryItemScanDisplaySize(buffer.data(), width, height);
    FUZZ_CHECK(width >= -1000000 && width <= 1000000 && height >= -1000000 && height <= 1000000);

    const std::string folder = mosaiq::fuzz::FreshDir("item");
    mosaiq::fuzz::WriteFile("item/page0.svg", data, size);
    const std::string metadata
        = "<lom:format>application/x-orvanco-galleryitem;x-original-type=image/xml+svg;"
          "x-orvanco-scrivlet-ink=yes</lom:format>";
    mosaiq::fuzz::WriteFile(
        "item/metadata.xml", reinterpret_cast<const uint8_t*>(metadata.data()), metadata.size());
    const COrvanFilePath package(CAtlString((mosaiq::fuzz::RunDir() + "/input.galleryitem").c_str()));
    FUZZ_CHECK(CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(folder.c_str())), package));

    int readWidth = 0;
    int readHeight = 0;
    if (GalleryItemReadDisplaySize(package, readWidth, readHeight))
        FUZZ_CHECK(readWidth == width && readHeight == height);
    else
        FUZZ_CHECK(size == 0);

    CAnnotationArray objects;
    const HRESULT result = CGalleryItemFileHelper::ExtractInkFromFile(package, objects);
    if (result == S_OK) {
        for (size_t i = 0; i < objects.GetCount(); ++i)
            FUZZ_CHECK(CAnnotationManipulator::HasOnlyPenAnnotations(objects[i]));
    }
    return 0;
}

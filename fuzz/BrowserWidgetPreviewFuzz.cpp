// A widget's stored preview picture: whatever its header declares, nothing
// larger than the limit a side comes back.

#include "BrowserWidgetPreview.h"
#include "FuzzSupport.h"
#include "GXImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mosaiq::fuzz::EnsureGuiApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const boost::shared_ptr<GXImage> image = BrowserWidgetPreview::FromBytes(bytes);
    if (image) {
        FUZZ_CHECK(image->GetWidth() > 0 && image->GetWidth() <= UINT(BrowserWidgetPreview::MaxSide));
        FUZZ_CHECK(image->GetHeight() > 0 && image->GetHeight() <= UINT(BrowserWidgetPreview::MaxSide));
    }
    return 0;
}

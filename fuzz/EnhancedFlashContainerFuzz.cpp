// The content's texts as the container reads them: a stroke's point list,
// a colour or size text, and a command with its argument text passed to the
// families (split at the first NUL).

#include "CEnhancedFlashContainer.h"
#include "FuzzSupport.h"
#include "libEnhancedFlash.h"

#include <QString>

#include <cmath>
#include <cstring>

namespace {

class EnhancedFlashFuzzContainer : public CEnhancedFlashContainer {
public:
    EnhancedFlashFuzzContainer()
        : CEnhancedFlashContainer(nullptr)
    {
    }
    void InvalidateFlash(tagRECT&) override { }
    HRESULT SetVariable(int, CAtlString, CAtlString) override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (EnhancedFlash::Initialize(), true);
    (void)started;
    static EnhancedFlashFuzzContainer container;

    const char* bytes = reinterpret_cast<const char*>(data);
    const CAtlString text(QString::fromUtf8(bytes, int(size)));
    CAtlArray<PointF> points;
    CEnhancedFlashContainer::getPointsFromString(points, text, 0);
    FUZZ_CHECK(points.GetCount() <= size / 2);
    for (size_t i = 0; i < points.GetCount(); ++i)
        FUZZ_CHECK(std::isfinite(points[i].X) && std::isfinite(points[i].Y));
    CEnhancedFlashContainer::ReadIntText(text);

    const void* nul = std::memchr(bytes, 0, size);
    const size_t split = nul ? size_t(static_cast<const char*>(nul) - bytes) : size;
    const CAtlStringA command(bytes, int(split));
    const CAtlStringA arguments(
        split < size ? bytes + split + 1 : "", split < size ? int(size - split - 1) : 0);
    container.addFlashListeners();
    container.FSCommandHandler(command, arguments);
    container.removeFlashListeners();
    return 0;
}

#include "MixedRealityHotspot.h"

CMixedRealityHotspot::CMixedRealityHotspot() = default;

CMixedRealityHotspot::CMixedRealityHotspot(const CMixedRealityHotspot& other) = default;

CMixedRealityHotspot& CMixedRealityHotspot::operator=(const CMixedRealityHotspot& other) = default;

CMixedRealityHotspot::~CMixedRealityHotspot() = default;

void CMixedRealityHotspot::SetEnable(bool enable)
{
    // not built yet
}

bool CMixedRealityHotspot::IsEnable() const
{
    // not built yet
    return false;
}

boost::shared_ptr<GXImage> CMixedRealityHotspot::GetOverlayImage() const
{
    // not built yet
    return {};
}

void AttachGraphics3DUtilToMixedRealityHotspot(IGraphics3DUtil* utility)
{
    // not built yet
}

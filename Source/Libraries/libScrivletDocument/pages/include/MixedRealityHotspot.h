#pragma once

// The 3-D hotspots of a page. A new list is empty and disabled; a copy is
// independent of its source.

#include "LessonDeclarations.h"

class IGraphics3DUtil;

class CMixedRealityHotspot {
public:
    CMixedRealityHotspot();
    CMixedRealityHotspot(const CMixedRealityHotspot& other);
    CMixedRealityHotspot& operator=(const CMixedRealityHotspot& other);
    ~CMixedRealityHotspot();

    void SetEnable(bool enable);
    bool IsEnable() const;
    // Null unless a 3-D utility is attached.
    boost::shared_ptr<GXImage> GetOverlayImage() const;

private:
    bool m_enabled = false;
};

// The host's 3-D utility for every page of the process; null detaches it.
void AttachGraphics3DUtilToMixedRealityHotspot(IGraphics3DUtil* utility);

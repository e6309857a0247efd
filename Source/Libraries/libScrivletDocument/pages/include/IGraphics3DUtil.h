#pragma once

// The host's 3-D utility; the hotspots show its overlay image.

#include "LessonDeclarations.h"

class IGraphics3DUtil {
public:
    virtual ~IGraphics3DUtil() = default;
    virtual boost::shared_ptr<GXImage> GetOverlayImage() = 0;
};

#pragma once

// The host's picture source for 3-D objects, attached once per process
// (AttachGraphics3DUtilToAnnotation3D).

#include <boost/shared_ptr.hpp>

class GXImage;

class IGraphics3DUtil {
public:
    virtual ~IGraphics3DUtil() = default;
    // The rotation handle picture of kind 0 to 2; empty when there is none.
    virtual boost::shared_ptr<GXImage> GetRotationHandleImage(int kind) = 0;
};

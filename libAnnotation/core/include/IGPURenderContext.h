#pragma once

// The drawing library's GPU render context, through which the 3-D engine
// draws live. No drawing library of this platform offers one
// (GXGraphicsContext::GetGPURenderContext answers null); a host that has
// one answers these operations. Only the operations 3-D objects call are
// declared; in the host's interface they stand at positions 1, 4, 6, 35,
// 40, 51 and 62.

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class GXImage;
class IObject3D;

class IGPURenderContext {
public:
    virtual ~IGPURenderContext() = default;
    virtual bool CanRender() = 0;
    virtual bool IsRenderingSuspended() = 0;
    virtual bool IsOverlaySuppressed() = 0;
    virtual boost::shared_ptr<GXGraphicsContext> GetDisguiseContext(int kind) = 0;
    virtual void RenderObject3D(IObject3D* object) = 0;
    virtual float GetDefaultZoom() = 0;
    // Fills image with a snapshot of the model; false when it cannot.
    virtual bool CaptureObject3DImage(IObject3D* object, boost::shared_ptr<GXImage>& image) = 0;
};

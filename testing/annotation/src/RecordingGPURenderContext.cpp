/*
 * Stands in for a GPU render context by counting calls under the method's name and answering from
 * fields that can be set beforehand. Nothing is drawn. Calls reads the counts back, giving 0 for a
 * name that was never counted.
 */
#include "RecordingGPURenderContext.h"

#include "GXBitmap.h"
#include "GXGraphicsContext.h"

namespace mosaiq::test {

int RecordingGPURenderContext::Calls(const std::string& operation) const
{
    const auto found = m_calls.find(operation);
    return found == m_calls.end() ? 0 : found->second;
}

bool RecordingGPURenderContext::CanRender()
{
    Count("CanRender");
    return canRender;
}

bool RecordingGPURenderContext::IsRenderingSuspended()
{
    Count("IsRenderingSuspended");
    return renderingSuspended;
}

bool RecordingGPURenderContext::IsOverlaySuppressed()
{
    Count("IsOverlaySuppressed");
    return overlaySuppressed;
}

boost::shared_ptr<GXGraphicsContext> RecordingGPURenderContext::GetDisguiseContext(int)
{
    Count("GetDisguiseContext");
    return {};
}

void RecordingGPURenderContext::RenderObject3D(IObject3D*)
{
    Count("RenderObject3D");
}

float RecordingGPURenderContext::GetDefaultZoom()
{
    Count("GetDefaultZoom");
    return defaultZoom;
}

bool RecordingGPURenderContext::CaptureObject3DImage(IObject3D* object, boost::shared_ptr<GXImage>& image)
{
    Count("CaptureObject3DImage");
    // A refused capture is still counted, and image keeps its earlier value. On success it
    // receives a new bitmap of the preset size, whatever the object looks like.
    if (captureFails || !object)
        return false;
    image = boost::shared_ptr<GXImage>(new GXBitmap(captureWidth, captureHeight));
    return true;
}

} // namespace mosaiq::test

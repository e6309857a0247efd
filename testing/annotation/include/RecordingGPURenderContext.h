#pragma once

// A GPU render context for tests, which this platform's drawing library
// does not have: it captures a plain picture of the size the test sets,
// answers the flags the test sets and counts every call.

#include "IGPURenderContext.h"

#include <map>
#include <string>

namespace mosaiq::test {

class RecordingGPURenderContext : public IGPURenderContext {
public:
    int Calls(const std::string& operation) const;

    bool canRender = true;
    bool renderingSuspended = false;
    bool overlaySuppressed = false;
    float defaultZoom = 1;
    // The captured picture's size; capturing fails when set.
    int captureWidth = 40;
    int captureHeight = 30;
    bool captureFails = false;

    bool CanRender() override;
    bool IsRenderingSuspended() override;
    bool IsOverlaySuppressed() override;
    boost::shared_ptr<GXGraphicsContext> GetDisguiseContext(int kind) override;
    void RenderObject3D(IObject3D* object) override;
    float GetDefaultZoom() override;
    bool CaptureObject3DImage(IObject3D* object, boost::shared_ptr<GXImage>& image) override;

private:
    void Count(const char* operation) { ++m_calls[operation]; }

    std::map<std::string, int> m_calls;
};

} // namespace mosaiq::test

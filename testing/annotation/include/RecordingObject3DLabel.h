/*
 * Keeps one label's state in plain fields, so a test can read back what was asked of it. The shown
 * flag is stored as given, and Refresh only raises a counter; neither draws anything.
 */
#pragma once

// A label of RecordingObject3D. It owns its renderer and deletes it when the
// label goes, as the host's engine does.

#include "IObject3DLabel.h"

#include <functional>

namespace mosaiq::test {

class RecordingObject3DLabel : public IObject3DLabel {
public:
    RecordingObject3DLabel(ISVRenderer* renderer, const IObject3D::HitTestInfo* attachment, float anchorX,
        float anchorY, float centreX, float centreY, std::function<void()> onRendererDeleted);
    ~RecordingObject3DLabel() override;
    // A copy would hold the same renderer pointer, and the renderer would then be deleted twice.
    RecordingObject3DLabel(const RecordingObject3DLabel&) = delete;
    RecordingObject3DLabel& operator=(const RecordingObject3DLabel&) = delete;

    void GetAnchor(float& x, float& y) override;
    void GetCenter(float& x, float& y) override;
    bool GetAttachment(IObject3D::HitTestInfo& attachment) override;
    void SetLabelShown(bool shown) override { m_shown = shown; }
    bool IsLabelShown() override { return m_shown; }
    ISVRenderer* GetRenderer() override { return m_renderer; }
    void Refresh() override { ++m_refreshes; }

    int Refreshes() const { return m_refreshes; }

private:
    ISVRenderer* m_renderer;
    // Kept apart from m_attachment, which is held by value and so cannot itself say that there is
    // none.
    bool m_attached;
    IObject3D::HitTestInfo m_attachment;
    float m_anchorX;
    float m_anchorY;
    float m_centreX;
    float m_centreY;
    bool m_shown = true;
    int m_refreshes = 0;
    std::function<void()> m_onRendererDeleted;
};

} // namespace mosaiq::test

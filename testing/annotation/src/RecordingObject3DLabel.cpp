/*
 * Stands in for a 3D label with fixed answers: the constructor stores anchor, centre and a copy of
 * any attachment, and the getters hand them back unchanged. The label owns its renderer.
 */
#include "RecordingObject3DLabel.h"

#include "ISVRenderer.h"

#include <utility>

namespace mosaiq::test {

RecordingObject3DLabel::RecordingObject3DLabel(ISVRenderer* renderer,
    const IObject3D::HitTestInfo* attachment, float anchorX, float anchorY, float centreX, float centreY,
    std::function<void()> onRendererDeleted)
    : m_renderer(renderer)
    , m_attached(attachment != nullptr)
    , m_attachment(attachment ? *attachment : IObject3D::HitTestInfo())
    , m_anchorX(anchorX)
    , m_anchorY(anchorY)
    , m_centreX(centreX)
    , m_centreY(centreY)
    , m_onRendererDeleted(std::move(onRendererDeleted))
{
}

RecordingObject3DLabel::~RecordingObject3DLabel()
{
    // The callback runs only after the delete, so it can rely on the renderer being gone. A label
    // without a renderer reports nothing.
    if (m_renderer) {
        delete m_renderer;
        if (m_onRendererDeleted)
            m_onRendererDeleted();
    }
}

void RecordingObject3DLabel::GetAnchor(float& x, float& y)
{
    x = m_anchorX;
    y = m_anchorY;
}

void RecordingObject3DLabel::GetCenter(float& x, float& y)
{
    x = m_centreX;
    y = m_centreY;
}

bool RecordingObject3DLabel::GetAttachment(IObject3D::HitTestInfo& attachment)
{
    // Without an attachment the caller's struct is left untouched.
    if (m_attached)
        attachment = m_attachment;
    return m_attached;
}

} // namespace mosaiq::test

/*
 * Draws an icon button and turns mouse states into clicks. SetPosition supplies the rectangles
 * that drawing and hit testing use; until then both are empty and nothing is hit. A missing icon
 * is skipped when drawing, but the button still reacts.
 */
#include "CDocCamButton.h"

#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXImageDrawing.h"
#include "IAnnotationResource.h"

#include <cmath>

CDocCamButton::CDocCamButton(const CAtlString& id, bool disabled)
    : m_IconRect(0, 0, 0, 0)
    , m_HitRect(0, 0, 0, 0)
    , m_bDisabled(disabled)
{
    if (pAnnotationResource_G)
        m_pImage = pAnnotationResource_G->GetImage(id);
}

CDocCamButton::~CDocCamButton() = default;

void CDocCamButton::RenderImage(const boost::shared_ptr<GXGraphicsContext>& context,
    const boost::shared_ptr<GXImage>& image, const RectF& rect)
{
    if (!context || !image)
        return;
    if (m_bDisabled)
        DrawTransparentImage(context, image, DisabledFade, rect);
    else
        context->DrawImage(image, rect);
}

void CDocCamButton::Render(const boost::shared_ptr<GXGraphicsContext>& context)
{
    RenderImage(context, m_pImage, m_IconRect);
}

bool CDocCamButton::IsHit(PointF point)
{
    return point.X >= m_HitRect.X && point.X < m_HitRect.X + m_HitRect.Width && point.Y >= m_HitRect.Y
        && point.Y < m_HitRect.Y + m_HitRect.Height;
}

// A click needs two calls on the button: one with pressed true, then one with pressed false.
// Leaving it in between clears the press, so a later release returns false. redraw is only ever
// set, never cleared, so one variable can collect the answers of several buttons.
bool CDocCamButton::IsClicked(PointF point, bool pressed, bool& redraw)
{
    if (!IsHit(point)) {
        redraw = true;
        m_bDepressed = false;
        return false;
    }
    if (pressed) {
        redraw = true;
        m_bDepressed = true;
        return false;
    }
    if (m_bDepressed) {
        redraw = true;
        m_bDepressed = false;
        return true;
    }
    return false;
}

void CDocCamButton::SetPosition(const RectF& rect)
{
    m_HitRect = rect;
    m_IconRect = RectF(std::floor(rect.X + 0.5f), std::floor(rect.Y + 0.5f), rect.Width, rect.Height);
}

/*
 * Paints a vertical two-tone groove at the middle of the item's rectangle: a dark line with a
 * light one 1 to its right, both inset by 3 at top and bottom.
 */
#include "CDocCamDrawerSeparator.h"

#include "GXGraphicsContext.h"
#include "GXPen.h"

void CDocCamDrawerSeparator::Render(const boost::shared_ptr<GXGraphicsContext>& context)
{
    if (!context)
        return;
    const float x = m_Position.X + m_Position.Width / 2;
    const float top = m_Position.Y + 3;
    const float bottom = m_Position.Y + m_Position.Height - 3;
    GXPen dark(Color(0xff4d4d4du), 1.0f, false);
    context->DrawLine(&dark, x, top, x, bottom);
    GXPen light(Color(0xfff0f0f0u), 1.0f, false);
    context->DrawLine(&light, x + 1, top, x + 1, bottom);
}

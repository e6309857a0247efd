/*
 * Draws an upright groove between browser buttons, as a button without id or picture.
 */
#include "Seperator.h"

#include "BrowserColors.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"

Seperator::Seperator()
    : BrowserButton(CAtlString(), 0, 0)
{
    image.reset();
}

void Seperator::setPosition(float x, float y, float w, float h)
{
    position = RectF(x, y, w, h);
    imageRect = position;
}

void Seperator::render(const Context& ctx)
{
    const float c = imageRect.X + imageRect.Width * 0.5f;
    const float top = imageRect.Y + 3;
    // The lines stop 3 units short at both ends: a cell at 0 with height 20 gives 3 to 17.
    const float bottom = imageRect.Y + imageRect.Height - 3;
    GXPen dark(Color(BrowserColors::ChromeStroke), 1.0f, false);
    GXPen light(Color(BrowserColors::SeparatorLight), 1.0f, false);
    ctx->DrawLine(&dark, c, top, c, bottom);
    ctx->DrawLine(&light, c + 1, top, c + 1, bottom);
}

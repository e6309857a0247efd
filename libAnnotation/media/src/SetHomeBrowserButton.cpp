/*
 * A browser button that, when disabled, shows the selected look under its picture instead of the
 * base class's drawing.
 */
#include "SetHomeBrowserButton.h"

SetHomeBrowserButton::SetHomeBrowserButton(const CAtlString& buttonId, int width, int height)
    : BrowserButton(buttonId, width, height)
{
}

void SetHomeBrowserButton::render(const Context& ctx)
{
    if (enabled) {
        BrowserButton::render(ctx);
        return;
    }
    renderSelectedState(ctx);
    renderImage(ctx, image);
}

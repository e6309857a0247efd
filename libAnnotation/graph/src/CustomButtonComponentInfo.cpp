/*
 * Paints a round button in one of three looks chosen by state: a grey disc, a light two-part disc
 * when active, and a see-through copy of the grey look when disabled. Render first works out
 * drawRect, and the other drawing methods read it from the object instead of taking it as a
 * parameter. The disabled look depends on this: it points drawRect at an off-screen store for a
 * while and reuses the enabled drawing there.
 */
#include "CustomButtonComponentInfo.h"

#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXImageDrawing.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"

#include <cmath>

CustomButtonComponentInfo::CustomButtonComponentInfo(
    const RectF& rect, const boost::shared_ptr<GXImage>& image, const boost::shared_ptr<GXImage>& second)
    : ComponentInfo(rect, image)
    , secondImage(second)
{
}

void CustomButtonComponentInfo::render(const Context& context, const PointF& origin)
{
    if (!context)
        return;
    // Must be set before the switch, since each branch draws into drawRect.
    drawRect = RectF(origin.X + rect.X, origin.Y + rect.Y, rect.Width, rect.Height);
    switch (state) {
    case Disabled:
        renderDisabled(context);
        break;
    case Active:
        renderActive(context);
        break;
    default:
        renderEnabled(context, boost::shared_ptr<GXImage>());
        break;
    }
}

void CustomButtonComponentInfo::DrawCentred(const Context& context, const boost::shared_ptr<GXImage>& picture)
{
    if (!picture)
        return;
    // The picture keeps its own size and is not scaled to the button. In a 40 wide button a 24
    // wide picture starts (40 - 24) / 2 = 8 from the left edge.
    const float w = float(picture->GetWidth());
    const float h = float(picture->GetHeight());
    context->DrawImage(
        picture, RectF(drawRect.X + (drawRect.Width - w) / 2, drawRect.Y + (drawRect.Height - h) / 2, w, h));
}

void CustomButtonComponentInfo::renderEnabled(
    const Context& context, const boost::shared_ptr<GXImage>& picture)
{
    const GXLinearGradientBrush disc(
        drawRect, Color(0xFFBEBEBE), Color(0xFF828282), eGXLinearGradientMode(1));
    context->FillEllipse(&disc, drawRect);
    // A null picture means the normal image, which is how render asks for the plain look.
    DrawCentred(context, picture ? picture : image);
    const GXPen outline(Color(0xFF646464), 1, false);
    context->DrawEllipse(&outline, drawRect);
}

void CustomButtonComponentInfo::renderActive(const Context& context)
{
    // A light disc: the upper half fades to near white, the lower half back.
    const RectF upper(drawRect.X, drawRect.Y, drawRect.Width, drawRect.Height / 2);
    const RectF lower(drawRect.X, drawRect.Y + drawRect.Height / 2, drawRect.Width, drawRect.Height / 2);
    const GXLinearGradientBrush top(upper, Color(0xFFFFFFFF), Color(0xFFF0F0F0), eGXLinearGradientMode(1));
    const GXLinearGradientBrush bottom(lower, Color(0xFFD9D9D9), Color(0xFFFFFFFF), eGXLinearGradientMode(1));
    // Each half fills the same full ellipse but is clipped to its own part. The clip is
    // intersected with the current one, so without the restore in between the lower half would be
    // clipped to the upper as well and vanish.
    context->SaveContext();
    context->SetClip(upper, GXCombineModeIntersect);
    context->FillEllipse(&top, drawRect);
    context->RestoreContext();
    context->SaveContext();
    context->SetClip(lower, GXCombineModeIntersect);
    context->FillEllipse(&bottom, drawRect);
    context->RestoreContext();
    DrawCentred(context, image);
    const GXPen outline(Color(0xFF0087FF), 1, false);
    context->DrawEllipse(&outline, drawRect);
}

void CustomButtonComponentInfo::renderDisabled(const Context& context)
{
    // The 2 extra leave a margin of 1 on each side for the outline, as the disc is drawn at (1,
    // 1). A width of 40 gives a store 42 wide, and 40.5 gives 43.
    const int w = int(std::ceil(drawRect.Width + 2));
    const int h = int(std::ceil(drawRect.Height + 2));
    if (w < 1 || h < 1)
        return;
    boost::shared_ptr<GXImage> picture;
    const RectF kept = drawRect;
    {
        // The picture is finished when its store goes.
        GXBackingStore store(w, h, true);
        const boost::shared_ptr<GXGraphicsContext> inner = store.GetGraphics();
        inner->SetSmoothingMode(eGXSmoothingMode(4));
        inner->SetTextRenderingHint(eGXTextRenderingHint(4));
        // renderEnabled draws at drawRect, so it has to hold store coordinates here.
        drawRect = RectF(1, 1, kept.Width, kept.Height);
        renderEnabled(inner, secondImage);
        picture = store.Detach();
    }
    // Back to the button's real place before the finished picture is blended there.
    drawRect = kept;
    DrawTransparentImage(context, picture, 128, drawRect);
}

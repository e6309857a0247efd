/*
 * Paints the loading bar and the error screen straight into the given context and keeps no state
 * between calls. The error screen measures its texts first, derives a vertically centred block
 * from them, and then places face, title, message and button. The button's rectangle depends on
 * measured text, so it is known after drawing and goes back to the caller through a reference.
 */
#include "BrowserRendering.h"

#include "BrowserColors.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IAnnotationResource.h"

#include <algorithm>

// Returns the fill's status as an int, or 0 when there is nothing to draw.
int RenderProgressBar(const boost::shared_ptr<GXGraphicsContext>& ctx, const RectF& r, int percent)
{
    if (percent == 0 || !ctx)
        return 0;
    // The bar sits 4 in from the sides and 5 from top and bottom; for r 208 wide at 50 percent it
    // is (208 - 8) * 0.5 = 100 wide.
    const RectF bar(r.X + 4, r.Y + 5, (r.Width - 8) * float(percent) / 100.0f, r.Height - 10);
    GXLinearGradientBrush fill(bar, Color(BrowserColors::ProgressTop), Color(BrowserColors::ProgressBottom),
        GXLinearGradientModeVertical);
    return int(ctx->FillRectangle(&fill, bar));
}

// Needs a context, since there is no null test here. The layout gives the top left corner and the
// room for measuring; the button's size comes from its text.
void RenderRefreshButton(const boost::shared_ptr<GXGraphicsContext>& ctx, const RectF& layout, RectF& button)
{
    const CAtlString text(L"Refresh");
    GXFont font(CAtlString(L"Arial"), 10, GXFontStyleRegular, GXUnitPixel);
    GXStringFormat plain(GXSFTypeDefault);
    RectF measured;
    ctx->MeasureString(text, text.GetLength(), &font, layout, &plain, &measured);
    // Text measured at 40 by 12 gives a button of 64 by 18.
    button = RectF(layout.X, layout.Y, measured.Width + 24, measured.Height + 6);
    GXRoundRect shape(button, 3, 3);
    GXLinearGradientBrush fill(button, Color(BrowserColors::RefreshTop), Color(BrowserColors::RefreshBottom),
        GXLinearGradientModeVertical);
    GXPen pen(Color(BrowserColors::RefreshOutline), 1.0f, false);
    ctx->FillPath(&fill, &shape);
    ctx->DrawPath(&pen, &shape);
    ctx->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    GXStringFormat centred(GXSFTypeDefault);
    centred.SetAlignment(GXStringAlignmentCenter);
    centred.SetLineAlignment(GXStringAlignmentCenter);
    RectF textRect = button;
    // The height difference is the 6 added above, so the shift is (6 - 3) * 0.5 = 1.5 downwards.
    textRect.Y += (button.Height - measured.Height - 3) * 0.5f;
    GXSolidBrush white { Color(BrowserColors::RefreshText) };
    ctx->DrawString(text, text.GetLength(), &font, textRect, &centred, &white);
}

// With a null context refreshButton keeps its old value.
void RenderOopsScreen(const boost::shared_ptr<GXGraphicsContext>& ctx, const RectF& r,
    const CAtlString& title, const CAtlString& message, RectF& refreshButton)
{
    if (!ctx)
        return;
    // Replaces the clip the caller had, and the reset at the end removes it altogether; a caller
    // that needs its own clip must set it again.
    ctx->SetClip(GXRoundRect(r, 0, 0), GXCombineModeReplace);
    // Without a face picture the face takes no room.
    boost::shared_ptr<GXImage> face;
    if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G)
        face = provider->GetImage(CAtlString(L"browserOopsFace"));
    const float fw = face ? float(face->GetWidth()) : 0.0f;
    const float fh = face ? float(face->GetHeight()) : 0.0f;

    GXFont titleFont(CAtlString(L"Arial"), 13, GXFontStyleRegular, GXUnitPixel);
    GXFont messageFont(CAtlString(L"Arial"), 10, GXFontStyleRegular, GXUnitPixel);
    GXSolidBrush veil { Color(BrowserColors::Veil) };
    ctx->FillRectangle(&veil, r);
    ctx->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    GXStringFormat format(GXSFTypeDefault);
    format.SetAlignment(GXStringAlignmentNear);

    // Measuring within the width left beside the face, less 15, makes long texts wrap there.
    const RectF narrowed(r.X, r.Y, r.Width - fw - 15, r.Height);
    RectF titleBox;
    RectF messageBox;
    ctx->MeasureString(title, title.GetLength(), &titleFont, narrowed, &format, &titleBox);
    ctx->MeasureString(message, message.GetLength(), &messageFont, narrowed, &format, &messageBox);
    const float th = titleBox.Height + 10;
    const float mh = messageBox.Height + 10;
    const float tw = titleBox.Width;
    const float mw = messageBox.Width;

    const float x0 = r.X + (r.Width - (fw + 60 + std::max(tw, mw) * 0.5f)) * 0.5f;
    // The rows are title, message and button, the last reckoned at title height. With r 200 high,
    // th 26 and mh 22, y0 is (200 - 74) / 2 = 63 below the top, the message starts at 89 and the
    // button at 111.
    const float y0 = r.Y + (r.Height - (mh + 2 * th)) * 0.5f;
    const RectF T(x0 + fw + 20, y0, tw, th);
    RenderRefreshButton(ctx, RectF(T.X, y0 + th + mh, tw, th), refreshButton);
    if (face)
        ctx->DrawImage(face, RectF(x0, y0, fw, fh));
    GXSolidBrush black { Color(BrowserColors::Text) };
    ctx->DrawString(title, title.GetLength(), &titleFont, T, &format, &black);
    ctx->DrawString(
        message, message.GetLength(), &messageFont, RectF(T.X, T.Y + th, T.Width, T.Height), &format, &black);
    ctx->ResetClip();
}

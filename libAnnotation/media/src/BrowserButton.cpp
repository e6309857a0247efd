/*
 * Draws a toolbar button as a background chosen from its pointer state with its picture on top.
 * The constructor fetches the picture by id, setPosition fixes both the button's area and the
 * picture's place, and render uses those stored rectangles, so setPosition must come before
 * drawing and again after a change of picture or size. The press feedback is counted in drawings,
 * not in time.
 */
#include "BrowserButton.h"

#include "BrowserColors.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "IAnnotationResource.h"

BrowserButton::BrowserButton(const CAtlString& buttonId, int width, int height)
    : id(buttonId)
    , imageWidth(width)
    , imageHeight(height)
{
    // Without a resource provider the picture stays null and the button shows its background
    // alone.
    if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G)
        image = provider->GetImage(buttonId);
}

BrowserButton::~BrowserButton() = default;

void BrowserButton::setPosition(float x, float y, float w, float h)
{
    position = RectF(x, y, w, h);
    int shownWidth = imageWidth;
    int shownHeight = imageHeight;
    // Unless both given dimensions are positive, the picture's own size replaces both.
    if (image && !(imageWidth > 0 && imageHeight > 0)) {
        shownWidth = int(image->GetWidth());
        shownHeight = int(image->GetHeight());
    }
    // Halves are whole pixels: with x 10, w 30 and a picture 25 wide, the left edge is 10 + 15 -
    // 12 = 13.
    imageRect = RectF(x + w * 0.5f - float(shownWidth / 2), y + h * 0.5f - float(shownHeight / 2),
        float(shownWidth), float(shownHeight));
}

void BrowserButton::renderHover(const Context& ctx)
{
    GXRoundRect shape(position, 3, 3);
    GXLinearGradientBrush fill(position, Color(BrowserColors::HoverTop), Color(BrowserColors::HoverBottom),
        GXLinearGradientModeVertical);
    GXPen pen(Color(BrowserColors::HoverOutline), 1.0f, false);
    ctx->FillPath(&fill, &shape);
    ctx->DrawPath(&pen, &shape);
}

void BrowserButton::renderSelectedState(const Context& ctx)
{
    GXRoundRect shape(position, 3, 3);
    GXLinearGradientBrush fill(position, Color(BrowserColors::PressedTop),
        Color(BrowserColors::PressedBottom), GXLinearGradientModeVertical);
    GXPen pen(Color(BrowserColors::PressedOutline), 1.0f, false);
    ctx->FillPath(&fill, &shape);
    ctx->DrawPath(&pen, &shape);
}

// Each call may use up pressFrames, so drawing changes state.
void BrowserButton::renderBackground(const Context& ctx)
{
    // Highlighted and released: one drawing without background between the
    // pressed feedback and the hover state.
    if (highlighted && !down) {
        // A count of 3 gives pressed, then the empty drawing, then hover; a count of 4 gives
        // pressed twice and goes straight to hover.
        if (pressFrames == 0)
            renderHover(ctx);
        else if (pressFrames == 1)
            pressFrames = 0;
        else {
            renderSelectedState(ctx);
            pressFrames -= 2;
        }
        return;
    }
    if (highlighted && down) {
        renderSelectedState(ctx);
        // Stopping at 0 keeps an odd count from going negative.
        pressFrames = pressFrames >= 2 ? pressFrames - 2 : 0;
        return;
    }
    if (down) {
        renderSelectedState(ctx);
        if (pressFrames > 0)
            --pressFrames;
        return;
    }
    // Neither highlighted nor down: a remaining count of 2 still shows the pressed look for two
    // drawings.
    if (pressFrames > 0) {
        renderSelectedState(ctx);
        --pressFrames;
    }
}

void BrowserButton::renderImage(const Context& ctx, const boost::shared_ptr<GXImage>& picture)
{
    if (picture)
        ctx->DrawImage(picture, imageRect);
}

void BrowserButton::render(const Context& ctx)
{
    renderBackground(ctx);
    renderImage(ctx, image);
}

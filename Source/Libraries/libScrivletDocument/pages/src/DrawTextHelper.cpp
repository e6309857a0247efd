/*
 * Draws text with a thin outline by painting the string eight times in the outline colour, shifted
 * one unit around its place, and then once in the text colour on top.
 */
#include "DrawTextHelper.h"

#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "RectF.h"

void DrawTextHelper::DrawOutlinedText(const boost::shared_ptr<GXGraphicsContext>& context, GXFont* font,
    GXStringFormat* format, Color outline, Color text, const CAtlString& string, RectF layout)
{
    if (!context || !font)
        return;
    const GXSolidBrush outlineBrush(outline);
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            // The unshifted position belongs to the text pass, which leaves eight offsets from
            // (-1, -1) to (1, 1).
            if (dx == 0 && dy == 0)
                continue;
            const RectF shifted(layout.X + float(dx), layout.Y + float(dy), layout.Width, layout.Height);
            context->DrawString(string, string.GetLength(), font, shifted, format, &outlineBrush);
        }
    }
    // Drawn last so that it covers the outline copies where they overlap the text.
    const GXSolidBrush textBrush(text);
    context->DrawString(string, string.GetLength(), font, layout, format, &textBrush);
}

void DrawTextHelper::DrawWhiteOutlinedText(const boost::shared_ptr<GXGraphicsContext>& context, GXFont* font,
    GXStringFormat* format, Color text, const CAtlString& string, RectF layout)
{
    DrawOutlinedText(context, font, format, Color(0xFFFFFFFFu), text, string, layout);
}

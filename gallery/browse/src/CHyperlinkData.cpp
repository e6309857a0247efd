/*
 * Lays out, hit-tests and paints one link with an optional icon. SetRect has to run first: it
 * stores the rectangle and the reading direction that IsPointOnLink and OnPaint work from.
 */
#include "CHyperlinkData.h"

#include "CGalleryDisplay.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"

#include <algorithm>

const SizeF CHyperlinkData::BITMAP_SIZE(16, 16);
const SizeF CHyperlinkData::BITMAP_PAD(3, 3);

CHyperlinkData::CHyperlinkData(const CAtlString& text, const CAtlString& link,
    const boost::shared_ptr<GXBitmap>& icon, GXFont* font, Color colour)
    : m_text(text)
    , m_link(link)
    , m_icon(icon)
    , m_font(font)
    , m_colour(colour)
{
}

// With an icon this is 16 + 3 = 19, without one 0.
float CHyperlinkData::iconPart() const
{
    return m_icon ? BITMAP_SIZE.Width + BITMAP_PAD.Width : 0.0f;
}

// For right-to-left text origin is the right edge. Text wider than the room is cut to that width
// and given two lines: with an icon, maxWidth 100 leaves 81, so text of 120 by 14 gives a
// rectangle 100 wide and 28 high. If measuring fails, the text counts as 0 by 0, and out is still
// set.
HRESULT CHyperlinkData::SetRect(const boost::shared_ptr<GXGraphicsContext>& gc, const PointF& origin,
    float maxWidth, bool rightToLeft, RectF& out)
{
    m_rightToLeft = rightToLeft;
    const float icon = iconPart();
    const float iconHeight = m_icon ? BITMAP_SIZE.Height : 0.0f;
    // No room left is no room, not a negative width.
    maxWidth = std::max(0.0f, maxWidth - icon);

    HRESULT hr = S_OK;
    float x = origin.X, w = 0, h = 0;
    if (!m_text.IsEmpty()) {
        RectF measured;
        hr = gc ? gc->MeasureString(m_text, -1, m_font, PointF(0, 0), &measured) : E_INVALIDARG;
        if (SUCCEEDED(hr)) {
            w = measured.Width;
            h = measured.Height;
            if (w > maxWidth) {
                w = maxWidth;
                h = 2 * measured.Height;
            }
        }
        if (rightToLeft)
            x = origin.X - w - icon;
    }
    m_rect = RectF(x, origin.Y, w + icon, std::max(h, iconHeight));
    out = m_rect;
    return hr;
}

bool CHyperlinkData::IsPointOnLink(const PointF& point) const
{
    const float start = m_icon && !m_rightToLeft ? m_rect.X + iconPart() : m_rect.X;
    // The top edge belongs to the link and the bottom edge does not, so a point on the border of
    // two stacked links hits only the lower one.
    return start <= point.X && point.X < start + m_rect.Width && m_rect.Y <= point.Y
        && point.Y < m_rect.GetBottom();
}

void CHyperlinkData::OnPaint(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& clip)
{
    if (!gc)
        return;
    // Rectangles that merely touch do not overlap, so nothing is drawn for them.
    if (!(clip.X < m_rect.GetRight() && clip.Y < m_rect.GetBottom() && m_rect.X < clip.GetRight()
            && m_rect.Y < clip.GetBottom()))
        return;
    RectF text = m_rect;
    if (m_icon) {
        const float iconX
            = m_rightToLeft ? m_rect.GetRight() - BITMAP_SIZE.Width - BITMAP_PAD.Width : m_rect.X;
        gc->DrawImage(boost::shared_ptr<GXImage>(m_icon),
            RectF(iconX, m_rect.Y, BITMAP_SIZE.Width, BITMAP_SIZE.Height));
        text.Width -= iconPart();
        if (!m_rightToLeft)
            text.X += iconPart();
    }
    if (!m_text.IsEmpty()) {
        GXSolidBrush brush(m_colour);
        CGalleryDisplay::DrawString(gc, m_text, text, m_font, &brush, true, false);
    }
}

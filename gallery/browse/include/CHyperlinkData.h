#pragma once

// A clickable text link with an optional small icon, drawn inside a view
// (the browse view's search link). SetRect places it; the view then asks it
// for hits and paints it. Held by boost::shared_ptr.

#include "CAtlString.h"
#include "Color.h"
#include "PointF.h"
#include "RectF.h"
#include "SizeF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class GXBitmap;
class GXFont;
class GXGraphicsContext;

class CHyperlinkData {
public:
    // The icon's box, and the gap after it (only its width is used).
    static const SizeF BITMAP_SIZE;
    static const SizeF BITMAP_PAD;

    // The font is not owned (the display resources' link font).
    CHyperlinkData(const CAtlString& text, const CAtlString& link, const boost::shared_ptr<GXBitmap>& icon,
        GXFont* font, Color colour);

    // Measures the text and places the link at origin; right to left it
    // ends at origin instead. A text wider than maxWidth takes two lines of
    // maxWidth. out receives the rectangle. Without a context or font a
    // non-empty text cannot be measured: the link keeps only its icon part
    // and the measuring error is returned.
    HRESULT SetRect(const boost::shared_ptr<GXGraphicsContext>& gc, const PointF& origin, float maxWidth,
        bool rightToLeft, RectF& out);
    // The icon of a left-to-right link does not react: the zone starts after
    // it and is as wide as the whole rectangle.
    bool IsPointOnLink(const PointF& point) const;
    // Draws the icon and the text when the rectangle meets clip.
    void OnPaint(const boost::shared_ptr<GXGraphicsContext>& gc, const RectF& clip);

    const CAtlString& GetText() const { return m_text; }
    const CAtlString& GetLink() const { return m_link; }
    const RectF& GetRect() const { return m_rect; }
    bool IsRightToLeft() const { return m_rightToLeft; }

private:
    float iconPart() const;

    CAtlString m_text;
    CAtlString m_link;
    boost::shared_ptr<GXBitmap> m_icon;
    GXFont* m_font = nullptr;
    Color m_colour = Color(0xFF000000);
    bool m_rightToLeft = false;
    RectF m_rect;
};

#pragma once

// A font: a QFont from a family name, a size in points and the style bits
// (bold, italic, underline, strike-out). The unit is not used: sizes are
// always points, and a size too small to see (below 0.0001) becomes 1 point.

#include "GXEnums.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>
#include <memory>

class CAtlString;
class GXFontFamily;
class GXGraphicsContext;
class QFont;

class GXFont {
public:
    GXFont(const CAtlString& familyName, float emSize, eGXFontStyle style, eGXUnit unit);
    GXFont(const GXFont&) = delete;
    GXFont& operator=(const GXFont&) = delete;
    virtual ~GXFont();

    QFont* GetRawFont() const;
    // The line height of this font in pixels; the resolution is not used.
    float GetHeight(float dpi) const;
    // The line height of the font currently set on the context's painter;
    // 0 without a context or a painting painter.
    float GetHeight(const boost::shared_ptr<GXGraphicsContext const>& context) const;
    // Binds the family to this font; E_INVALIDARG for null.
    HRESULT GetFamily(GXFontFamily* family) const;

private:
    std::unique_ptr<QFont> m_font;
};

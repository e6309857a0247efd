/*
 * Wraps a QFont built from a family name, a size and a mask of style bits, and reads heights from
 * Qt's font metrics. GetFamily() ties a family object to this font, so the font has to outlive the
 * use of that object.
 */
#include "GXFont.h"

#include "CAtlString.h"
#include "GXFontFamily.h"
#include "GXGraphicsContext.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

GXFont::GXFont(const CAtlString& familyName, float emSize, eGXFontStyle style, eGXUnit)
    : m_font(new QFont(static_cast<QString>(familyName), -1, -1, false))
{
    // The style is a bit mask, so the four tests are independent: bold together with italic passes
    // two of them and sets both.
    if (style & GXFontStyleBold)
        m_font->setWeight(QFont::Bold);
    if (style & GXFontStyleItalic)
        m_font->setStyle(QFont::StyleItalic);
    if (style & GXFontStyleUnderline)
        m_font->setUnderline(true);
    if (style & GXFontStyleStrikeout)
        m_font->setStrikeOut(true);
    // A size of (nearly) nothing would make the font invisible.
    m_font->setPointSizeF(std::fabs(emSize) < 0.0001f ? 1.0 : double(emSize));
}

GXFont::~GXFont() = default;

QFont* GXFont::GetRawFont() const
{
    return m_font.get();
}

float GXFont::GetHeight(float) const
{
    return static_cast<float>(QFontMetrics(*m_font).height());
}

float GXFont::GetHeight(const boost::shared_ptr<GXGraphicsContext const>& context) const
{
    QPainter* const painter = context ? context->activePainter() : nullptr;
    return painter ? static_cast<float>(painter->fontMetrics().height()) : 0.0f;
}

HRESULT GXFont::GetFamily(GXFontFamily* family) const
{
    if (!family)
        return E_INVALIDARG;
    family->Init(this);
    return S_OK;
}

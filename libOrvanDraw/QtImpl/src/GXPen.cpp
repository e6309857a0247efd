/*
 * Keeps a QPen together with what a QPen cannot tell: the brush type, the custom caps, and whether
 * the pen is a highlighter. A highlighter draws with a fixed alpha, and the alpha it displaced
 * waits in m_savedAlpha until SetHighlighter(false) puts it back. GetBrush makes a wrapper for the
 * pen's brush on demand and keeps it, and SetBrush discards it so that the next request sees the
 * new brush.
 */
#include "GXPen.h"

#include "GXCustomLineCap.h"
#include "GXHatchBrush.h"
#include "GXLinearGradientBrush.h"
#include "GXQtConversions.h"
#include "GXSolidBrush.h"
#include "GXTextureBrush.h"

#include <QBrush>
#include <QColor>
#include <QPen>

namespace {

constexpr float kHighlighterAlpha = 0.35f;

float validWidth(float width)
{
    // Written so that NaN fails the test and becomes 1, as negative widths do. Zero passes, and Qt
    // draws it one pixel wide at any scale.
    return width >= 0 ? width : 1.0f;
}

} // namespace

GXPen::GXPen(Color color, float width, bool highlighter)
    : m_pen(new QPen)
    , m_highlighter(highlighter)
{
    QColor qcolor = ConvertColorToQColor(color);
    if (highlighter) {
        // The alpha must be saved before the next line overwrites it.
        m_savedAlpha = static_cast<float>(qcolor.alphaF());
        qcolor.setAlphaF(kHighlighterAlpha);
    }
    *m_pen = QPen(qcolor);
    m_pen->setWidthF(validWidth(width));
    m_pen->setBrush(QBrush(qcolor));
}

// A null brush gives an empty QBrush recorded as a solid colour. The cap and join named here are
// also QPen's defaults, so pens from both constructors start alike.
GXPen::GXPen(const GXBrush* brush, float width, bool highlighter)
    : m_pen(new QPen(brush ? *brush->GetRawBrush() : QBrush(), validWidth(width), Qt::SolidLine,
        Qt::SquareCap, Qt::BevelJoin))
    , m_brushType(brush ? brush->GetBrushType() : GXBrushTypeSolidColor)
    , m_highlighter(highlighter)
{
    if (highlighter) {
        QColor qcolor = m_pen->color();
        m_savedAlpha = static_cast<float>(qcolor.alphaF());
        qcolor.setAlphaF(kHighlighterAlpha);
        m_pen->setColor(qcolor);
    }
}

GXPen::~GXPen() = default;

// The pen owns the returned wrapper, which lasts until SetBrush or the end of the pen.
GXBrush* GXPen::GetBrush()
{
    if (m_brush)
        return m_brush.get();
    const QBrush& raw = m_pen->brush();
    switch (m_brushType) {
    case GXBrushTypeSolidColor:
        m_brush.reset(new GXSolidBrush(raw));
        break;
    case GXBrushTypeTextureFill:
        m_brush.reset(new GXTextureBrush(raw));
        break;
    case GXBrushTypeLinearGradient:
        m_brush.reset(new GXLinearGradientBrush(raw));
        break;
    case GXBrushTypeHatchFill:
        m_brush.reset(new GXHatchBrush(raw));
        break;
    // A path gradient has no case above, so callers must be ready for null.
    default:
        break;
    }
    return m_brush.get();
}

HRESULT GXPen::SetBrush(GXBrush* brush)
{
    if (!brush)
        return E_INVALIDARG;
    m_pen->setBrush(*brush->GetRawBrush());
    m_brushType = brush->GetBrushType();
    // Comes last because the argument may be this very wrapper.
    m_brush.reset();
    return S_OK;
}

float GXPen::GetWidth()
{
    return static_cast<float>(m_pen->widthF());
}

HRESULT GXPen::SetWidth(float width)
{
    m_pen->setWidthF(width);
    return S_OK;
}

Color GXPen::GetColor()
{
    // For a highlighter this carries the fixed alpha, 89 of 255, and not the saved one.
    return ConvertQColorToColor(m_pen->color());
}

HRESULT GXPen::SetColor(const Color& color)
{
    QColor qcolor = ConvertColorToQColor(color);
    if (m_highlighter) {
        // The new colour's own alpha is the one to restore later: alpha 128 is drawn at 0.35 and
        // returns as 128 when highlighting ends.
        m_savedAlpha = static_cast<float>(qcolor.alphaF());
        qcolor.setAlphaF(kHighlighterAlpha);
    }
    m_pen->setColor(qcolor);
    return S_OK;
}

HRESULT GXPen::SetHighlighter(bool highlighter)
{
    // Without this check, switching on twice would save the highlighter's alpha over the real one.
    if (highlighter == m_highlighter)
        return S_OK;
    QColor qcolor = m_pen->color();
    if (highlighter) {
        m_savedAlpha = static_cast<float>(qcolor.alphaF());
        qcolor.setAlphaF(kHighlighterAlpha);
    } else {
        qcolor.setAlphaF(m_savedAlpha);
    }
    m_highlighter = highlighter;
    m_pen->setColor(qcolor);
    return S_OK;
}

HRESULT GXPen::SetDashStyle(eGXDashStyle style)
{
    m_pen->setStyle(ConverteGXDashStyletoQtPenStyle(style));
    return S_OK;
}

// A QPen has one cap style for both ends, so the later of SetStartCap and SetEndCap decides.
HRESULT GXPen::SetStartCap(eGXLineCap cap)
{
    m_pen->setCapStyle(ConverteGXLineCaptoQtPenCapStyle(cap));
    return S_OK;
}

HRESULT GXPen::SetEndCap(eGXLineCap cap)
{
    m_pen->setCapStyle(ConverteGXLineCaptoQtPenCapStyle(cap));
    return S_OK;
}

eGXLineJoin GXPen::GetLineJoin()
{
    switch (m_pen->joinStyle()) {
    case Qt::BevelJoin:
        return GXLineJoinBevel;
    case Qt::RoundJoin:
        return GXLineJoinRound;
    // Qt's second miter style, SvgMiterJoin, also ends up here.
    default:
        return GXLineJoinMiter;
    }
}

HRESULT GXPen::SetLineJoin(eGXLineJoin join)
{
    m_pen->setJoinStyle(ConverteGXLineJointoQtPenJoinStyle(join));
    return S_OK;
}

HRESULT GXPen::SetMiterLimit(float)
{
    return S_OK;
}

HRESULT GXPen::SetCustomStartCap(const GXCustomLineCap* cap)
{
    if (!cap)
        return E_INVALIDARG;
    m_startCap = cap;
    return S_OK;
}

HRESULT GXPen::SetCustomEndCap(const GXCustomLineCap* cap)
{
    if (!cap)
        return E_INVALIDARG;
    m_endCap = cap;
    return S_OK;
}

bool GXPen::IsHighlighter() const
{
    return m_highlighter;
}

eGXLineCap GXPen::GetStartCap() const
{
    return m_startCap ? m_startCap->GetRawCap()->baseCap : GXLineCapRound;
}

eGXLineCap GXPen::GetEndCap() const
{
    return m_endCap ? m_endCap->GetRawCap()->baseCap : GXLineCapRound;
}

// This is the live pen, still owned here. Colours or brushes set through the pointer bypass the
// saved alpha and the brush type.
QPen* GXPen::GetRawPen() const
{
    return m_pen.get();
}

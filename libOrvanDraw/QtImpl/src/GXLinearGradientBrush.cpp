/*
 * Turns a rectangle with a direction, or two points, into a two-colour QLinearGradient and hands
 * it to GXBrush as a finished QBrush. The rectangle route only picks two corners and then joins
 * the point route, so the colour stops are set in one place. Once built, the gradient is not
 * altered here: SetColor answers E_FAIL and TranslateTransform S_FALSE.
 */
#include "GXLinearGradientBrush.h"

#include "GXQtConversions.h"

#include <QBrush>
#include <QLinearGradient>

namespace {

QBrush gradientBrush(double x1, double y1, double x2, double y2, const Color& color1, const Color& color2)
{
    QLinearGradient gradient(x1, y1, x2, y2);
    gradient.setColorAt(0, ConvertColorToQColor(color1));
    gradient.setColorAt(1, ConvertColorToQColor(color2));
    return QBrush(gradient);
}

QBrush gradientBrush(const RectF& r, const Color& color1, const Color& color2, eGXLinearGradientMode mode)
{
    // For a rectangle at (10, 20) sized 100 x 50, horizontal runs from (10, 20) to (110, 20),
    // vertical to (10, 70), and the backward diagonal from (110, 20) to (10, 70).
    switch (mode) {
    case GXLinearGradientModeHorizontal:
        return gradientBrush(r.X, r.Y, r.X + r.Width, r.Y, color1, color2);
    case GXLinearGradientModeVertical:
        return gradientBrush(r.X, r.Y, r.X, r.Y + r.Height, color1, color2);
    case GXLinearGradientModeBackwardDiagonal:
        return gradientBrush(r.X + r.Width, r.Y, r.X, r.Y + r.Height, color1, color2);
    // Any other mode runs from the top left to the bottom right corner.
    default:
        return gradientBrush(r.X, r.Y, r.X + r.Width, r.Y + r.Height, color1, color2);
    }
}

} // namespace

GXLinearGradientBrush::GXLinearGradientBrush(
    const RectF& rect, const Color& color1, const Color& color2, eGXLinearGradientMode mode)
    : GXBrush(gradientBrush(rect, color1, color2, mode))
{
}

GXLinearGradientBrush::GXLinearGradientBrush(PointF p1, PointF p2, const Color& color1, const Color& color2)
    : GXBrush(gradientBrush(p1.X, p1.Y, p2.X, p2.Y, color1, color2))
{
}

GXLinearGradientBrush::GXLinearGradientBrush(const QBrush& brush)
    : GXBrush(brush)
{
}

HRESULT GXLinearGradientBrush::SetColor(const Color&)
{
    return E_FAIL;
}

HRESULT GXLinearGradientBrush::TranslateTransform(float, float)
{
    return S_FALSE;
}

eGXBrushType GXLinearGradientBrush::GetBrushType() const
{
    return GXBrushTypeLinearGradient;
}

void GXLinearGradientBrush::SetBlend(const float*, const float*, int) { }

/*
 * Turns a circular path into a radial gradient brush whose centre and colours can be changed
 * later. Each of these changes reads the present gradient, builds a new one with the remaining
 * properties carried over, and swaps it in with SetRawBrush. Both do nothing when the raw brush
 * holds no radial gradient.
 */
#include "GXPathGradientBrush.h"

#include "GXGraphicsPath.h"
#include "GXQtConversions.h"
#include "GXWarning.h"

#include <QBrush>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace {

// One circle added with AddEllipse: a move and four cubic curves.
constexpr int kCircleElements = 13;

QBrush circleBrush(const GXGraphicsPath* path)
{
    const QPainterPath shape = path ? *path->GetRawPath() : QPainterPath();
    // A circle's cubic control points lie on its bounding square, so this box is exact for the
    // expected shape without solving the curves.
    const QRectF bounds = shape.controlPointRect();
    if (bounds.height() != bounds.width() || shape.elementCount() != kCircleElements)
        qWarning("[%s:%d] GXPathGradientBrush::GXPathGradientBrush: invalid path parameter; will construct "
                 "with default circular gradient",
            GX_SOURCE_FILE, __LINE__);
    // A shape that fails the test is only logged and still gets a gradient: an 80 x 40 box gives
    // radius 20, and a null path gives radius 0 at the origin.
    return QBrush(QRadialGradient(bounds.center(), std::min(bounds.width(), bounds.height()) / 2));
}

// The result points into the brush, so it must not be used after SetRawBrush.
const QRadialGradient* radialGradient(const QBrush* brush)
{
    const QGradient* gradient = brush->gradient();
    return gradient && gradient->type() == QGradient::RadialGradient
        ? static_cast<const QRadialGradient*>(gradient)
        : nullptr;
}

} // namespace

GXPathGradientBrush::GXPathGradientBrush(const GXGraphicsPath* path)
    : GXBrush(circleBrush(path))
{
}

HRESULT GXPathGradientBrush::SetColor(const Color&)
{
    return E_FAIL;
}

HRESULT GXPathGradientBrush::TranslateTransform(float, float)
{
    return S_FALSE;
}

eGXBrushType GXPathGradientBrush::GetBrushType() const
{
    return GXBrushTypePathGradient;
}

void GXPathGradientBrush::SetCenterPoint(const PointF& point)
{
    const QRadialGradient* old = radialGradient(GetRawBrush());
    if (!old)
        return;
    // This constructor puts the focal point on the new centre, so an earlier focal point is not
    // kept.
    QRadialGradient gradient(QPointF(point.X, point.Y), old->radius());
    gradient.setCoordinateMode(old->coordinateMode());
    gradient.setSpread(old->spread());
    gradient.setStops(old->stops());
    SetRawBrush(QBrush(gradient));
}

void GXPathGradientBrush::SetInterpolationColors(const Color* colors, const float* positions, unsigned count)
{
    const QRadialGradient* old = radialGradient(GetRawBrush());
    // A count of zero may come with null arrays. The new gradient then has no stops, and Qt paints
    // its default of black to white.
    if (!old || count > 4 || (count > 0 && (!colors || !positions)))
        return;
    QRadialGradient gradient(old->center(), old->radius(), old->focalPoint());
    gradient.setCoordinateMode(old->coordinateMode());
    gradient.setSpread(old->spread());
    for (unsigned i = 0; i < count; ++i) {
        // Positions count from the rim inwards but Qt's count from the centre outwards, so 0.25 is
        // stored as 0.75. NaN has no place in that order and is skipped.
        if (!std::isnan(positions[i]))
            gradient.setColorAt(1 - positions[i], ConvertColorToQColor(colors[i]));
    }
    SetRawBrush(QBrush(gradient));
}

/*
 * Translates the library's colours, points, rectangles and drawing enums to Qt's, and the first
 * three back again. The functions share no state. The enum translations go one way only and have a
 * fallback for values they do not list, so they return a usable Qt value for whatever comes in.
 */
#include "GXQtConversions.h"

#include "GXTruncate.h"

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <climits>

namespace {

// The range is tested in 64 bits, before narrowing could wrap the value.
int clampToInt(qint64 value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

QColor ConvertColorToQColor(const Color& color)
{
    return QColor(color.GetR(), color.GetG(), color.GetB(), color.GetA());
}

Color ConvertQColorToColor(const QColor& color)
{
    // Color takes alpha first while QColor takes it last, so the order differs from the conversion
    // above.
    return Color(static_cast<uint8_t>(color.alpha()), static_cast<uint8_t>(color.red()),
        static_cast<uint8_t>(color.green()), static_cast<uint8_t>(color.blue()));
}

// The output must have room for count points. A null pointer leaves it untouched, and a negative
// count copies nothing.
void ConvertPointFtoQPointF(const PointF* points, int count, QPointF* out)
{
    if (!points || !out)
        return;
    for (int i = 0; i < count; ++i)
        out[i] = QPointF(points[i].X, points[i].Y);
}

void ConvertQPointFtoPointF(const QPointF* points, int count, PointF* out)
{
    if (!points || !out)
        return;
    // Qt's coordinates are doubles here, so large or fine values lose digits.
    for (int i = 0; i < count; ++i)
        out[i] = PointF(static_cast<float>(points[i].x()), static_cast<float>(points[i].y()));
}

QRectF ConvertRectFtoQRectF(const RectF& rect)
{
    return QRectF(rect.X, rect.Y, rect.Width, rect.Height);
}

// Origin and size are converted separately, and the far edges follow from the results.
QRect ConvertRectFtoQRect(const RectF& rect)
{
    const int left = GXTruncateToInt(rect.X);
    const int top = GXTruncateToInt(rect.Y);
    const int width = GXTruncateToInt(rect.Width);
    const int height = GXTruncateToInt(rect.Height);
    // QRect keeps the last pixel inside (left + width - 1), which overflows
    // for edges near the int range; built from corners it cannot.
    const int right = clampToInt(qint64(left) + width - 1);
    const int bottom = clampToInt(qint64(top) + height - 1);
    // A width of zero at left 10 gives right 9, which QRect reads back as width 9 - 10 + 1 = 0, an
    // empty rectangle.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

RectF ConvertQRectToRectF(const QRect& rect)
{
    // right() is the last pixel inside, hence the added one: left 10 and right 29 make a width of
    // 20. The difference is taken in 64 bits because the span of two ints can exceed an int.
    return RectF(static_cast<float>(rect.left()), static_cast<float>(rect.top()),
        static_cast<float>(qint64(rect.right()) - rect.left() + 1),
        static_cast<float>(qint64(rect.bottom()) - rect.top() + 1));
}

Qt::PenCapStyle ConverteGXLineCaptoQtPenCapStyle(eGXLineCap cap)
{
    switch (cap) {
    case GXLineCapSquare:
        return Qt::SquareCap;
    case GXLineCapRound:
        return Qt::RoundCap;
    // Caps without a case above end flat.
    default:
        return Qt::FlatCap;
    }
}

Qt::PenStyle ConverteGXDashStyletoQtPenStyle(eGXDashStyle style)
{
    switch (style) {
    case GXDashStyleSolid:
    // No dash pattern comes with the enum, so a custom style is drawn solid.
    case GXDashStyleCustom:
        return Qt::SolidLine;
    case GXDashStyleDash:
        return Qt::DashLine;
    case GXDashStyleDot:
        return Qt::DotLine;
    case GXDashStyleDashDot:
        return Qt::DashDotLine;
    case GXDashStyleDashDotDot:
        return Qt::DashDotDotLine;
    // An unknown style draws no line at all.
    default:
        return Qt::NoPen;
    }
}

Qt::PenJoinStyle ConverteGXLineJointoQtPenJoinStyle(eGXLineJoin join)
{
    switch (join) {
    case GXLineJoinBevel:
        return Qt::BevelJoin;
    case GXLineJoinRound:
        return Qt::RoundJoin;
    default:
        return Qt::MiterJoin;
    }
}

Qt::FillRule ConverteGXFillModetoQtFillRule(eGXFillMode mode)
{
    return mode == GXFillModeWinding ? Qt::WindingFill : Qt::OddEvenFill;
}

#pragma once

// Conversions between the drawing library's values and Qt's.

#include "Color.h"
#include "GXEnums.h"
#include "PointF.h"
#include "RectF.h"

#include <QtCore/qnamespace.h>

class QColor;
class QPointF;
class QRect;
class QRectF;

QColor ConvertColorToQColor(const Color& color);
// Each channel is taken as QColor's 8-bit component.
Color ConvertQColorToColor(const QColor& color);

// Copy count points, widening or narrowing each coordinate. The caller sizes
// the output for count points; nothing happens for a count of 0 or less or a
// null array.
void ConvertPointFtoQPointF(const PointF* points, int count, QPointF* out);
void ConvertQPointFtoPointF(const QPointF* points, int count, PointF* out);

// The four values widened unchanged: a negative size stays negative.
QRectF ConvertRectFtoQRectF(const RectF& rect);
// Each value truncated toward zero; values beyond the int range (NaN as 0)
// are held to it, and so is the right and bottom edge.
QRect ConvertRectFtoQRect(const RectF& rect);
// Left, top, right - left + 1, bottom - top + 1.
RectF ConvertQRectToRectF(const QRect& rect);

// Square and round cap as Qt's; the anchors (drawn by the library) and every
// other value flat.
Qt::PenCapStyle ConverteGXLineCaptoQtPenCapStyle(eGXLineCap cap);
// Custom draws solid; a value above custom or below solid gives Qt::NoPen.
Qt::PenStyle ConverteGXDashStyletoQtPenStyle(eGXDashStyle style);
// Any value but bevel and round gives a miter join.
Qt::PenJoinStyle ConverteGXLineJointoQtPenJoinStyle(eGXLineJoin join);
// Winding for 1, odd-even for every other value.
Qt::FillRule ConverteGXFillModetoQtFillRule(eGXFillMode mode);

/*
 * Orders data points and paints the small raised button of an object. The button is built from the
 * given colour alone: a vertical gradient for the face, then one-pixel edge lines in darker tones
 * of it and in white, then the optional black arrow on top.
 */
#include "AnnotationHelpers.h"

#include "GXGraphicsContext.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXSolidBrush.h"

// Orders by x, then by y for equal x: (1, 5) comes before (1, 7), and both before (2, 0).
bool MathPointLessThan(IMathDataSet::DataPoint a, IMathDataSet::DataPoint b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

namespace {

// Each channel times num / den, rounded down, opaque.
Color tone(Color c, int num, int den)
{
    // Multiplying before dividing keeps the precision: 200 at 3/5 gives 120, while 3/5 in integers
    // would be 0.
    return Color(
        0xFF, uint8_t(c.GetR() * num / den), uint8_t(c.GetG() * num / den), uint8_t(c.GetB() * num / den));
}

} // namespace

void DrawContextButton(
    const boost::shared_ptr<GXGraphicsContext>& gc, Color color, PointF corner, int size, bool arrow)
{
    if (!gc)
        return;
    const float x = corner.X;
    const float y = corner.Y;
    const float s = float(size);
    const Color dark = tone(color, 3, 5);

    GXLinearGradientBrush face(RectF(x + 1, y + 1, s - 2, s - 2), color, dark, GXLinearGradientModeVertical);
    gc->FillRectangle(&face, RectF(x + 1, y + 1, s - 2, s - 2));

    GXPen darkPen(dark, 1, false);
    gc->DrawLine(&darkPen, x, y + 1, x, y + s - 1);
    gc->DrawLine(&darkPen, x + 1, y, x + s - 1, y);

    GXPen white(Color(0xFFFFFFFF), 1, false);
    gc->DrawLine(&white, x + 1, y + s - 1, x + 1, y + 1);
    gc->DrawLine(&white, x + 1, y + 1, x + s - 1, y + 1);

    GXPen half(tone(color, 1, 2), 1, false);
    gc->DrawLine(&half, x + s - 1, y + 1, x + s - 1, y + s - 1);
    gc->DrawLine(&half, x + s - 1, y + s - 1, x + 1, y + s - 1);

    // This outer shadow lies at x + s and y + s, one unit beyond the given size.
    GXPen third(tone(color, 1, 3), 1, false);
    gc->DrawLine(&third, x + s, y + 1, x + s, y + s - 1);
    gc->DrawLine(&third, x + s - 1, y + s, x + 1, y + s);

    if (arrow) {
        const float h = float(size / 2);
        const float cx = x + h;
        const float cy = y + h;
        const PointF triangle[3] = { PointF(cx, cy + 3), PointF(cx + 4, cy - 2), PointF(cx - 4, cy - 2) };
        GXSolidBrush black(Color(0xFF000000));
        gc->FillPolygon(&black, triangle, 3, GXFillModeAlternate);
    }
}

/*
 * Describes a line between two points and draws its length as a label beside it. showLineLength
 * works out the label position, measures the line in graph units if a graph is given, formats the
 * number and draws it. The order matters: calculateSideLength overwrites length, which
 * getTextCenter divides by.
 */
#include "CLine.h"

#include "CMathUtilities.h"
#include "COrvanGeometry.h"
#include "CoAnnotationShape.h"
#include "GXMatrix.h"
#include "GXSolidBrush.h"
#include "IAnnotation4Graph2D.h"
#include "ShapeLabelSupport.h"

#include <cmath>

CLine::CLine(PointF from, PointF to)
    : p0(from)
    , p1(to)
    , length(std::hypot(to.X - from.X, to.Y - from.Y))
{
}

PointF CLine::getLineMidPoint() const
{
    return PointF((p0.X + p1.X) / 2, (p0.Y + p1.Y) / 2);
}

PointF CLine::getTextCenter(float scale) const
{
    // A scale of 100 adds 8. Scales below 1 give a negative or NaN result, which the negated test
    // turns into 0.
    float e = 4 * std::log10(scale);
    if (!(e >= 0))
        e = 0;
    if (length <= 0)
        return PointF(p1.X - 10, p1.Y);
    // Measured from p1 towards p0, this lies 40 + e beyond the midpoint. With p1 (0, 0), p0 (100,
    // 0) and scale 1, t is 90 and X becomes 80.
    const float t = length / 2 + 40 + e;
    return PointF(p1.X + (p0.X - p1.X) * t / length - 10, p1.Y + (p0.Y - p1.Y) * t / length);
}

CAtlString CLine::LengthText(float length, float scale)
{
    // Rounding comes before the cut below, so 2.96 shows as 3 and not as 2.9.
    const double rounded = std::round(double(length) * scale * 10) / 10;
    CAtlString text = CMathUtilities::NumberToStringBasedOnLocale(rounded);
    const int i = text.Find(CMathUtilities::GetCurrentDecimalSeparatorSymbol());
    if (i > 0)
        text = text.Left(i + 2);
    return text;
}

float CLine::calculateSideLength(IAnnotation4Graph2D* graph)
{
    if (graph) {
        const PointF a = graph->convertPixelToGraphCoordinate(p0);
        const PointF b = graph->convertPixelToGraphCoordinate(p1);
        length = std::hypot(b.X - a.X, b.Y - a.Y);
    }
    return length;
}

void CLine::showLineLength(const IAnnotation4Base::Context& context, float angle, bool flipH, bool flipV,
    IAnnotation4Graph2D* graph, float scale)
{
    PointF p = getTextCenter(scale);
    // The quarter turn changes the offset along the line into a distance away from it.
    COrvanGeometry::RotatePointAroundPoint(p, getLineMidPoint(), 90);
    const CAtlString text = LengthText(calculateSideLength(graph), scale);
    boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    // Saved because the label is drawn under its own transform; it is put back after drawing.
    context->GetTransform(saved);
    context->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    CoAnnotationShape::TransformGraphicsOnTextCenter(context, p, angle, flipH, flipV, 1, 1);
    const std::unique_ptr<GXFont> font = ShapeLabelSupport::MakeLabelFont();
    const std::unique_ptr<GXStringFormat> format = ShapeLabelSupport::MakeLabelFormat();
    GXSolidBrush green(Color(0xFF008000u));
    context->DrawString(text, -1, font.get(), p, format.get(), &green);
    context->SetTransform(saved);
}

/*
 * Draws the marks of the angle between OA and OB: an arc or a right-angle square, its value in
 * degrees, and the vertex's graph coordinates. The constructor derives vectors, interior angle,
 * start and sweep once from the points, and the const drawing methods only read them. Labels are
 * placed by going out from O along OA and then turning about O. Both text methods save the
 * context's transform, change it for the label and put it back at the end.
 */
#include "CMyAngle.h"

#include "CMathUtilities.h"
#include "COrvanGeometry.h"
#include "CoAnnotationShape.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IAnnotation4Graph2D.h"
#include "IGraphEngine.h"
#include "ShapeLabelSupport.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float MyAnglePi = 3.1415927f;

float MyAngleSign(float v)
{
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

} // namespace

CMyAngle::CMyAngle(PointF a, PointF o, PointF b)
    : A(a)
    , O(o)
    , B(b)
{
    // The order matters: the angle is computed from both vectors, and the sweep from the angle.
    calculateVectorsAOandBO();
    calculateInteriorAngle();
    calculateStartAngleAndSweepAngleForArc();
}

void CMyAngle::calculateVectorsAOandBO()
{
    AO = PointF(A.X - O.X, A.Y - O.Y);
    BO = PointF(B.X - O.X, B.Y - O.Y);
}

// Measures from OB to OA in the direction of growing atan2 and keeps the result from 0 to 360, so
// the order of A and B counts: AO (0, 1) with BO (1, 0) gives 90, while the two swapped give -90 +
// 360 = 270.
void CMyAngle::calculateInteriorAngle()
{
    m_fInterior = (std::atan2(AO.Y, AO.X) - std::atan2(BO.Y, BO.X)) * 180.0f / MyAnglePi;
    if (m_fInterior < 0)
        m_fInterior += 360;
}

void CMyAngle::calculateStartAngleAndSweepAngleForArc()
{
    m_fStart = std::atan2(AO.Y, AO.X) * 180.0f / MyAnglePi;
    // Negative because the arc starts at OA and runs back to OB: with AO at 90 degrees and BO at 0
    // it starts at 90 and sweeps -90.
    m_fSweep = -m_fInterior;
}

// With a graph the angle is measured again from converted points, since axes of unequal scale
// change it; without one the stored pixel angle is returned.
float CMyAngle::getInteriorAngle(IAnnotation4Graph2D* graph) const
{
    if (!graph)
        return m_fInterior;
    const PointF a = graph->convertPixelToGraphCoordinate(A);
    const PointF o = graph->convertPixelToGraphCoordinate(O);
    const PointF b = graph->convertPixelToGraphCoordinate(B);
    // The graph's y axis points up: the order is reversed.
    float angle = (std::atan2(b.Y - o.Y, b.X - o.X) - std::atan2(a.Y - o.Y, a.X - o.X)) * 180.0f / MyAnglePi;
    if (angle < 0)
        angle += 360;
    return angle;
}

void CMyAngle::showAngleArc(
    const IAnnotation4Base::Context& context, float strokeWidth, const RectF& rect) const
{
    // Used as the arc's diameter, not its radius. Nothing is drawn when it exceeds the smaller
    // side of rect.
    const float r = strokeWidth + 30;
    if (r > std::min(rect.Width, rect.Height))
        return;
    GXPen pen(Color(0xFFFF0000u), 1, false);
    // These limits fit the label's one decimal: angles within them read as 90. The pixel angle
    // decides here, even where the label shows the graph's angle.
    if (m_fInterior >= 89.95f && m_fInterior <= 90.04f) {
        const float g = r / 4;
        const float la = std::hypot(AO.X, AO.Y);
        const float lb = std::hypot(BO.X, BO.Y);
        // A zero vector has an atan2 of 0 and can still yield 90 degrees, so the divisions below
        // need this check.
        if (la <= 0 || lb <= 0)
            return;
        const PointF s0(O.X + AO.X * g / la, O.Y + AO.Y * g / la);
        const PointF s1(O.X + BO.X * g / lb, O.Y + BO.Y * g / lb);
        // The square's far corner: its diagonal is laid along OA, then turned by half the sweep.
        // With a stroke width of 2, r is 32, the sides are 8 and the corner lies about 11.3 from
        // O.
        PointF c(O.X + AO.X * g * 1.4142135f / la, O.Y + AO.Y * g * 1.4142135f / la);
        COrvanGeometry::RotatePointAroundPoint(c, O, m_fSweep / 2);
        context->DrawLine(&pen, s0, c);
        context->DrawLine(&pen, s1, c);
        return;
    }
    context->DrawArc(&pen, O.X - r / 2, O.Y - r / 2, r, r, m_fStart, m_fSweep);
}

// The point at distance d from O along OA; callers then rotate it to the bisector they need.
PointF CMyAngle::labelPoint(float d) const
{
    const float a = m_fStart * MyAnglePi / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    PointF p(O.X + d * c, O.Y + d * s);
    if (c == 0)
        p = PointF(O.X, O.Y + d * MyAngleSign(AO.Y));
    // Also covers A lying on O: the start angle is then 0 and both components of AO are 0, so the
    // result is O itself.
    if (s == 0)
        p = PointF(O.X + d * MyAngleSign(AO.X), O.Y);
    return p;
}

void CMyAngle::showAngleMeasurement(const IAnnotation4Base::Context& context, float angle, bool flipH,
    bool flipV, float strokeWidth, const RectF& rect, IAnnotation4Graph2D* graph) const
{
    const float d = strokeWidth + 30;
    if (d > std::min(rect.Width, rect.Height))
        return;
    PointF p = labelPoint(d);
    COrvanGeometry::RotatePointAroundPoint(p, O, m_fSweep / 2);
    // Rounded to one decimal, so 44.96 is shown as 45.
    const double rounded = std::round(double(getInteriorAngle(graph)) * 10) / 10;
    const CAtlString text = CMathUtilities::NumberToStringBasedOnLocale(rounded) + CAtlString(L"\u00B0");

    boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    context->GetTransform(saved);
    context->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    CoAnnotationShape::TransformGraphicsOnTextCenter(context, p, angle, flipH, flipV, 1, 1);
    const std::unique_ptr<GXFont> font = ShapeLabelSupport::MakeLabelFont();
    const std::unique_ptr<GXStringFormat> format = ShapeLabelSupport::MakeLabelFormat();
    RectF size;
    context->MeasureString(text, -1, font.get(), p, format.get(), &size);
    // Moved only after the transform and the measuring have used p; from here p is the top of the
    // text, no longer its middle.
    p.Y -= size.Height / 2;
    // Centred on p with its top at p; the text is drawn into this box so
    // that both coincide whatever the drawing library makes of a point.
    const RectF box(p.X - size.Width / 2, p.Y, size.Width, size.Height);
    GXSolidBrush background(Color(0xB4FFFFFFu));
    context->FillRectangle(&background, box);
    GXSolidBrush red(Color(0xFFFF0000u));
    context->DrawString(text, -1, font.get(), box, format.get(), &red);
    context->SetTransform(saved);
}

// Finds the place for the coordinate label, or returns false and leaves p unset when rect is too
// small. With a stroke width of 2 the distance is 62 if the angle's value is shown, which itself
// sits at 32, and 32 otherwise.
bool CMyAngle::graphPointLabelPoint(
    float strokeWidth, const RectF& rect, bool showInteriorAngles, PointF& p) const
{
    const float smaller = std::min(rect.Width, rect.Height);
    float d;
    if (showInteriorAngles) {
        // Beyond the angle's value.
        d = strokeWidth + 60;
        if (d > 2 * smaller)
            return false;
    } else {
        d = strokeWidth + 30;
        if (d > smaller)
            return false;
    }
    p = labelPoint(d);
    // On the bisector of the outer angle.
    COrvanGeometry::RotatePointAroundPoint(p, O, m_fInterior > 180 ? m_fSweep / 2 : (360 - m_fInterior) / 2);
    return true;
}

CAtlString CMyAngle::GraphPointText(PointF graphPoint, int xPlaces, int yPlaces)
{
    const CAtlString grouping = CMathUtilities::GetCurrentGroupingSeparatorSymbol();
    const auto text = [&grouping](float value, int places) {
        // One decimal more than the graph shows; 10^16 and more would
        // overflow the rounding.
        const double k = std::pow(10.0, std::clamp(places, 0, 15) + 1);
        // With 2 places k is 1000, so 1.23456 becomes 1.235. Negative places count as 0.
        CAtlString number = CMathUtilities::NumberToStringBasedOnLocale(std::round(double(value) * k) / k);
        if (!grouping.IsEmpty())
            number.Replace(grouping.GetString(), L"");
        return number;
    };
    CAtlString result;
    // The strings returned by text are temporaries that live until Format returns, so their
    // pointers stay valid for the call.
    result.Format(
        L"(%s , %s)", text(graphPoint.X, xPlaces).GetString(), text(graphPoint.Y, yPlaces).GetString());
    return result;
}

void CMyAngle::showGraphPoint(const IAnnotation4Base::Context& context, float angle, bool flipH, bool flipV,
    float strokeWidth, const RectF& rect, IAnnotation4Graph2D* graph, bool showInteriorAngles) const
{
    if (!graph)
        return;
    PointF p;
    if (!graphPointLabelPoint(strokeWidth, rect, showInteriorAngles, p))
        return;
    // Mirrors the vertex about the centre of rect to read the coordinates at its flipped position:
    // with X 10 and width 100, a vertex at 30 is read at 90. The label's own place p stays
    // unmirrored, as the transform below is given the flips.
    PointF vertex = O;
    if (flipH)
        vertex.X = 2 * (rect.X + rect.Width / 2) - vertex.X;
    if (flipV)
        vertex.Y = 2 * (rect.Y + rect.Height / 2) - vertex.Y;
    const PointF g = graph->convertPixelToGraphCoordinate(vertex);
    int xPlaces = 0;
    int yPlaces = 0;
    if (const boost::shared_ptr<IGraphEngine> engine = graph->GetGraphObject()) {
        if (!engine->GetDecimalPlaces(xPlaces, yPlaces))
            xPlaces = yPlaces = 0;
    }
    const CAtlString text = GraphPointText(g, xPlaces, yPlaces);

    boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    context->GetTransform(saved);
    context->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    CoAnnotationShape::TransformGraphicsOnTextCenter(context, p, angle, flipH, flipV, 1, 1);
    const std::unique_ptr<GXFont> font = ShapeLabelSupport::MakeLabelFont();
    const std::unique_ptr<GXStringFormat> format = ShapeLabelSupport::MakeLabelFormat();
    GXSolidBrush black(Color(0xFF000000u));
    context->DrawString(text, -1, font.get(), p, format.get(), &black);
    context->SetTransform(saved);
}

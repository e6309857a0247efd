// The objects a protractor hands to the host: the arc a drawing tool draws
// along its rim, and the measured angle ejected onto the page.

#include "CoAnnotationProtractor.h"

#include "CInkNumberText.h"
#include "CLongProp.h"
#include "CMathUtilities.h"
#include "CXMLAnnotationHelper.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXStringFormat.h"
#include "InkStrokeSupport.h"
#include "MeasuringToolSupport.h"
#include "PathNameFunctions.h"
#include "XmlEscape.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kProtractorObjectsRadians = 3.14159265358979323846 / 180.0;

} // namespace

// Gives the drawing tool an arc along the rim, or null when there is no tool. Whether there is a
// tool is recorded before that early return, so that a call without one also resets the narrower
// drag band.
CComPtr<IAnnotation4Base> CoAnnotationProtractor::CreateAnnotation(PointF& point,
    IAnnotation4Base* drawingTool, tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction)
{
    m_bDrawingTool = drawingTool != nullptr;
    interaction = INTERACTION_NONE;
    if (!drawingTool)
        return CComPtr<IAnnotation4Base>();
    const PointF q = ToProtractorUnits(point);
    const float r2 = q.X * q.X + q.Y * q.Y;
    // Compares squares, so no root is needed: 36100 is 190 squared and 44100 is 210 squared, 10
    // units either side of the rim at 200. Off the rim the diameter is 0, and the arc text is
    // still built with an empty rectangle.
    const bool onRim = r2 >= 36100.0f && r2 <= 44100.0f && (!m_bSemiCircle || q.Y > 0);
    const double diameter = onRim ? double(m_rcBounds.Width) : 0.0;

    const int a = InkStrokeSupport::WholeInt32(double(m_fRotation));
    int from = 0;
    int to = 360;
    double top = m_rcBounds.Y;
    if (m_bSemiCircle) {
        if (m_bFlippedVertically) {
            from = a;
            to = a + 180;
            // The arc's rectangle spans the full circle, not just the half, so on a flipped half
            // it starts one bounds height further up.
            top -= m_rcBounds.Height;
        } else {
            from = a + 180;
            to = a + 360;
        }
        // Brings the limits back into one turn but keeps 360 as an upper end. Unflipped, a = 0
        // gives 180 to 360, while a = 30 gives 210 to 390, written as 210 to 30, so the upper
        // limit can be the smaller number.
        if (from > 359)
            from %= 360;
        if (to > 360)
            to %= 360;
    }

    // Numbers in the C locale: the text is read back at once.
    CAtlStringA xml;
    CInkNumberText::Format(xml,
        "<arc fill=\"none\" ellipsRectX=\"%.2f\" ellipsRectY=\"%.2f\" ellipsRectWidth=\"%.2f\" "
        "ellipsRectHeight=\"%.2f\" start-angle=\"%.2f\" sweep-angle=\"%.2f\" angleLimitFrom=\"%.2f\" "
        "angleLimitTo=\"%.2f\" shapename=\"4\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
        "stroke=\"#000000\" stroke-width=\"3\" transform=\"rotate(0.00,106.50,39.00)\"/>",
        double(m_rcBounds.X), top, diameter, diameter, 180.0, 180.0, double(from), double(to));
    CComPtr<IAnnotation4Base> arc = MeasuringToolSupport::ArcFromText(xml, m_pTempFileManager);
    if (arc)
        MeasuringToolSupport::TakeDrawingToolLine(arc, drawingTool, m_bSemiCircle);
    return arc;
}

// Writes the angle as XML, measured from the top left corner of the bounds, parses it into one
// group of arc, rays and label, then turns and moves that group. Returns null if parsing fails or
// the position cannot be read.
CComPtr<IAnnotation4Base> CoAnnotationProtractor::GetInjectionAnnotation(Context context)
{
    const double w = m_rcBounds.Width;
    const double h = m_rcBounds.Height;
    const double k = UnitsHigh();
    const double cx = 200.0 * w / 400.0;
    const double cy = 200.0 * h / k;
    const int A = m_nRayA;
    const int B = m_nRayB;
    // The sweep runs from B to A towards growing angles: A = -30 and B = -120 give 90; swapped,
    // they give -90 and so 270. Equal rays give 0, and no arc is written.
    int sweep = A - B;
    if (sweep < 0)
        sweep += 360;

    CAtlStringA xml("<g class=\"group\">");
    if (sweep != 0) {
        CInkNumberText::AppendFormat(xml,
            "<arc fill=\"none\" ellipsRectX=\"%.2f\" ellipsRectY=\"%.2f\" ellipsRectWidth=\"%.2f\" "
            "ellipsRectHeight=\"%.2f\" start-angle=\"%.2f\" sweep-angle=\"%.2f\" shapename=\"4\" "
            "stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke=\"#404040\" stroke-width=\"2\" "
            "transform=\"rotate(0.00,106.50,39.00)\"/>",
            cx - w / 10, cy - w / 10, w / 5, w / 5, double(B < 0 ? B + 360 : B), double(sweep));
    }
    const struct {
        int angle;
        const char* colour;
    } rays[] = { { B, "#0000B0" }, { A, "#3e9eff" } };
    for (const auto& ray : rays) {
        // Width and height are scaled separately, so the rays still end on the rim of a stretched
        // protractor; angle 0 ends at x = w.
        const double a = ray.angle * kProtractorObjectsRadians;
        CInkNumberText::AppendFormat(xml,
            "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke-linecap=\"round\" stroke=\"%s\" "
            "stroke-width=\"2\" marker-end=\"url(#ArrowEnd6)\" transform=\"rotate(0.00,90.98,204.57)\"/>",
            cx, cy, w * (200.0 * std::cos(a) + 200.0) / 400.0, h * (200.0 * std::sin(a) + 200.0) / k,
            ray.colour);
    }

    // The label alone follows the interface language.
    const CAtlString label = CMathUtilities::NumberToStringBasedOnLocale(std::round(10.0 * sweep) / 10.0)
        + CAtlString(L"\u00B0");
    GXFont font(CAtlString(L"Arial"), 14, GXFontStyleRegular, GXUnitWorld);
    RectF bounds;
    HRESULT measured = E_FAIL;
    if (context) {
        measured = context->MeasureString(label, -1, &font, PointF(0, 0), &bounds);
    } else {
        // No context from the host: measure on a scratch picture.
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Declared after the picture and so destroyed before it, as Qt requires of a painter and
        // its device.
        const boost::shared_ptr<QPainter> painter(new QPainter(&scratch));
        GXGraphicsContext gc(painter);
        measured = gc.MeasureString(label, -1, &font, PointF(0, 0), &bounds);
    }
    // Keeps a failed or non-finite size out of the XML. With size 0 the label's corner sits where
    // its middle would have been.
    if (FAILED(measured) || !std::isfinite(bounds.Width) || !std::isfinite(bounds.Height))
        bounds = RectF(0, 0, 0, 0);
    const double tw = bounds.Width;
    const double th = bounds.Height;
    // B needs no wrapping here because sine and cosine repeat: -120 with a sweep of 90 gives the
    // bisector at -75. The label's middle lies w / 5 from the centre, twice the arc's radius.
    const double middle = (B + sweep / 2.0) * kProtractorObjectsRadians;
    const double x = cx + w / 5 * std::cos(middle) - tw / 2;
    const double y = cy + w / 5 * std::sin(middle) - th / 2;
    CInkNumberText::AppendFormat(xml,
        "<text transform=\"translate(%.2f,%.2f) rotate(0,23,12) scale(1.000,1.000)\" editwidth=\"%.2f\" "
        "width=\"%.2f\" editheight=\"%.2f\" height=\"%.2f\" forcewidth=\"0\" textdirection=\"0\">"
        "<tspan justification=\"left\" bullet=\"0\"><tspan><tspan x=\"1.18\" y=\"15.00\" textLength=\"%.2f\" "
        "font-family=\"Arial\" font-size=\"14.00\" fill=\"#000000\">",
        x, y, tw, tw, th, th, tw);
    // The label is built from a locale's number text, which we do not control.
    xml += XmlEscapeUtf8(MakeUTF8StringWithReplacement(label).GetString());
    xml += "</tspan></tspan></tspan></text></g>";

    IAnnotation4Base* raw = nullptr;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), nullptr, &raw, false))
        || !raw)
        return CComPtr<IAnnotation4Base>();
    CComPtr<IAnnotation4Base> group;
    // Takes over the reference held by raw without adding one, so the group is released on the
    // failure return below.
    group.Attach(raw);
    group->GenerateGUID();
    group->put_Rotation(m_fRotation, nullptr);
    float left = 0, top = 0, right = 0, bottom = 0;
    if (FAILED(group->get_RawPosition(&left, &top, &right, &bottom)))
        return CComPtr<IAnnotation4Base>();
    // The XML left out the position of the bounds, so it is added here, with three quarters of the
    // width on top: X = 100 and w = 400 give dx = 400.
    const float dx = float(InkStrokeSupport::WholeInt32(double(m_rcBounds.X) + 3.0 * w / 4.0));
    const float dy = float(InkStrokeSupport::WholeInt32(double(m_rcBounds.Y)));
    group->put_RawPosition(left + dx, top + dy, right + dx, bottom + dy, true);
    return group;
}

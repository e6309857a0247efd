/*
 * Draws the protractor, half or whole, in its own units: 400 across, origin at the centre, y
 * growing downwards. DrawAnnotation builds that frame from the bounds, keeps it in m_pWorkMatrix
 * and runs the helpers from body to scale, so later ones paint over earlier ones. The helpers turn
 * and shift the context freely and return to the kept frame through BackToProtractorFrame, so they
 * work only while DrawAnnotation runs. The rays and the shape button are left out on a print or
 * PDF context.
 */
#include "CoAnnotationProtractor.h"

#include "CMatrixRestore.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXGraphicsPath.h"
#include "GXLinearGradientBrush.h"
#include "GXMatrix.h"
#include "GXPathGradientBrush.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "InkStrokeSupport.h"
#include "MeasuringToolSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The band between two radii: the upper half ring closed along the base
// line, or the whole ring.
void ProtractorAddBand(GXGraphicsPath& path, float inner, float outer, bool semiCircle)
{
    // Alternate filling keeps the hole of the whole ring open: a point inside the inner ellipse
    // lies within both ellipses and so counts as outside.
    path.SetFillMode(GXFillModeAlternate);
    if (semiCircle) {
        // The outer arc runs left to right over the top and the inner one back from right to left,
        // so both follow one outline around the band, closed at the left end.
        path.AddArc(-outer, -outer, 2 * outer, 2 * outer, 180, 180);
        path.AddArc(-inner, -inner, 2 * inner, 2 * inner, 0, -180);
        path.AppendLine(-inner, 0, -outer, 0);
    } else {
        path.AddEllipse(-outer, -outer, 2 * outer, 2 * outer);
        path.AddEllipse(-inner, -inner, 2 * inner, 2 * inner);
    }
}

CAtlString ProtractorNumberText(int value)
{
    CAtlString text;
    text.Format(L"%d", value);
    return text;
}

} // namespace

// Replaces the whole transform instead of undoing single steps, so a helper need not balance its
// turns and shifts. The matrix holds the frame only between GetTransform and Reset in
// DrawAnnotation.
void CoAnnotationProtractor::BackToProtractorFrame(const Context& context)
{
    context->SetTransform(m_pWorkMatrix);
}

HRESULT CoAnnotationProtractor::DrawAnnotation(const Context& context, RectF clip, bool force, float scale)
{
    if (!context || MeasuringToolSupport::OutsideClip(this, clip, force))
        return S_OK;
    GXPen outline(Color(0xFF505050u), 0.5f, false);
    CMatrixRestore restore(context);
    ApplyInteriorDrawingMatrix(context, nullptr);
    const float sx = m_rcBounds.Width / 400.0f;
    const float sy = m_rcBounds.Height / UnitsHigh();
    // The last step acts on a point first: it is shifted by 200, then scaled to the bounds, then
    // placed at their corner. So (-200, -200) lands on the top left corner of the bounds whatever
    // the scale.
    context->TranslateTransform(m_rcBounds.X, m_rcBounds.Y);
    context->ScaleTransform(sx, sy);
    context->TranslateTransform(200, 200);
    context->GetTransform(m_pWorkMatrix);
    // Qt's glyph cache crashes on text under a transform that stretches one
    // axis thousands of times more than the other; such text could not be
    // read anyway.
    m_bLegibleText = std::max(sx, sy) <= 100.0f * std::min(sx, sy);
    const bool onPaper = context->IsPDF() || context->IsPrint();

    DrawProtractorBody(context, &outline);
    DrawProtractorPreview(context);
    DrawProtractorDragMarks(context);
    DrawProtractorGuides(context, &outline);
    if (!onPaper) {
        DrawProtractorRays(context);
        DrawProtractorShapeButton(context);
    }
    DrawProtractorScale(context);
    m_pWorkMatrix->Reset();
    return S_OK;
}

void CoAnnotationProtractor::DrawProtractorBody(const Context& context, GXPen* outline)
{
    GXGraphicsPath circle;
    circle.AddEllipse(-200, -200, 400, 400);
    GXPathGradientBrush gradient(&circle);
    Color colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = Color(m_RadialGradientColors[i]);
    gradient.SetInterpolationColors(colours, m_RadialGradientStops, 4);
    gradient.SetCenterPoint(PointF(0, 0));
    const RectF disc(-200, -200, 400, 400);
    if (m_bSemiCircle) {
        context->FillPie(&gradient, disc, 180, 180);
        context->DrawArc(outline, -200, -200, 400, 400, 180, 180);
        GXSolidBrush strip(Color(0x1E0000FFu));
        context->FillRectangle(&strip, RectF(-200, 0, 400, 16));
        // Starts and ends at the base line, so the strip gets its right, bottom and left edges but
        // no line where it meets the half disc.
        const PointF sides[4] = { PointF(200, 0), PointF(200, 16), PointF(-200, 16), PointF(-200, 0) };
        context->DrawLines(outline, sides, 4);
    } else {
        context->FillPie(&gradient, disc, 0, 360);
        context->DrawEllipse(outline, disc);
    }
}

// With both toggle flags set, outlines the shape the protractor does not have now: a full circle
// over the half, or a half with its strip over the whole. It relies on the transform
// DrawAnnotation set, which the body leaves unchanged.
void CoAnnotationProtractor::DrawProtractorPreview(const Context& context)
{
    if (!m_bTogglePressed || !m_bToggleHot)
        return;
    GXPen preview(Color(0x80000080u), 3.0f, false);
    if (m_bSemiCircle) {
        context->DrawEllipse(&preview, -200.0f, -200.0f, 400.0f, 400.0f);
    } else {
        context->DrawArc(&preview, -200, -200, 400, 400, 180, 180);
        const PointF strip[4] = { PointF(200, 0), PointF(200, 16), PointF(-200, 16), PointF(-200, 0) };
        context->DrawLines(&preview, strip, 4);
    }
}

void CoAnnotationProtractor::DrawProtractorDragMarks(const Context& context)
{
    if (!m_bDragging || m_bMoving)
        return;
    GXSolidBrush arrowBrush(Color(0x600000FFu));
    const bool layout2 = m_nGripLayout == 2;
    // In layout 2 both kinds of arrow show until the direction is decided, then just the matching
    // one: decided and rotating gives tangential true and radial false. In other layouts
    // m_bRotating alone picks one.
    const bool tangential = layout2 ? !(m_bDirectionDecided && !m_bRotating) : m_bRotating;
    const bool radial = layout2 ? !(m_bDirectionDecided && m_bRotating) : !m_bRotating;
    if (tangential) {
        BackToProtractorFrame(context);
        context->RotateTransform(m_fGrabAngle);
        // Moves along the axis just turned to the grab angle. The fixed radii are the middles of
        // the bands below: 180 for 160 to 200, and 144 for 128 to 160.
        context->TranslateTransform(layout2 ? m_fGrabRadius : 180.0f, 0);
        context->RotateTransform(90);
        MeasuringToolSupport::FillTurnArrows(context, &arrowBrush, 8, 15, 164);
    }
    if (radial) {
        BackToProtractorFrame(context);
        context->RotateTransform(m_fGrabAngle);
        context->TranslateTransform(layout2 ? m_fGrabRadius : 144.0f, 0);
        MeasuringToolSupport::FillStretchArrows(context, &arrowBrush);
    }
    BackToProtractorFrame(context);
    float inner = m_bRotating ? 160.0f : 128.0f;
    float outer = m_bRotating ? 200.0f : 160.0f;
    if (layout2) {
        inner = 128.0f;
        outer = 200.0f;
    }
    // With a drawing tool in play the band stops at 190, where the rim zone tested by
    // CreateAnnotation begins.
    if (m_bDrawingTool && outer == 200.0f)
        outer = 190.0f;
    GXGraphicsPath band;
    ProtractorAddBand(band, inner, outer, m_bSemiCircle);
    GXSolidBrush bandBrush(Color(0x100000FFu));
    GXPen bandPen(Color(0x80000080u), 3.0f, false);
    context->FillPath(&bandBrush, &band);
    context->DrawPath(&bandPen, &band);
}

void CoAnnotationProtractor::DrawProtractorGuides(const Context& context, GXPen* outline)
{
    BackToProtractorFrame(context);
    for (const float r : { 160.0f, 128.0f, 20.0f }) {
        if (m_bSemiCircle)
            context->DrawArc(outline, -r, -r, 2 * r, 2 * r, 180, 180);
        else
            context->DrawEllipse(outline, -r, -r, 2 * r, 2 * r);
    }
    context->DrawLine(outline, -20.0f, 0.0f, 20.0f, 0.0f);
    context->DrawLine(outline, 0.0f, m_bSemiCircle ? 0.0f : 20.0f, 0.0f, -20.0f);
}

void CoAnnotationProtractor::DrawProtractorRays(const Context& context)
{
    if (!m_bRaysShown)
        return;
    const struct {
        int angle;
        uint32_t line, from, to, rim;
    } rays[] = {
        { m_nRayA, 0xFF3E9EFFu, 0xFFFFFFFFu, 0xFFB3B3B3u, 0xFF646464u },
        { m_nRayB, 0xFF0000B0u, 0xFF8CE83Fu, 0xFF39B54Au, 0xFF006837u },
    };
    // Positive angles turn clockwise in this frame, so a ray at -90 points straight up. B is drawn
    // second and covers A where both have the same angle.
    for (const auto& ray : rays) {
        BackToProtractorFrame(context);
        context->RotateTransform(float(ray.angle));
        GXPen line(Color(ray.line), 2.0f, false);
        context->DrawLine(&line, 0.0f, 0.0f, 200.0f, 0.0f);
        const RectF handle(200, -8, 16, 16);
        GXLinearGradientBrush fill(handle, Color(ray.from), Color(ray.to), GXLinearGradientModeVertical);
        GXPen rim(Color(ray.rim), 1.0f, false);
        context->FillEllipse(&fill, handle);
        context->DrawEllipse(&rim, handle);
    }
    // Drops the turn of the last ray, so the arrow keeps its place on the protractor whatever the
    // ray angles are.
    BackToProtractorFrame(context);
    context->TranslateTransform(205, 22);
    GXPen black(Color(0xFF000000u), 0.5f, false);
    GXLinearGradientBrush face(
        RectF(0, -20, 31, 31), Color(0xFFE8F9EBu), Color(0xFF1A6D1Bu), GXLinearGradientModeVertical);
    context->FillPolygon(&face, m_ptsUglyArrow, 7, GXFillModeWinding);
    context->DrawPolygon(&black, m_ptsUglyArrow, 7);
    GXLinearGradientBrush shade(
        RectF(10, -3, 23, 16), Color(0xFF0D7220u), Color(0xFF145214u), GXLinearGradientModeVertical);
    context->FillPolygon(&shade, m_ptsUglyArrow2, 4, GXFillModeWinding);
    context->DrawPolygon(&black, m_ptsUglyArrow2, 4);
}

void CoAnnotationProtractor::DrawProtractorShapeButton(const Context& context)
{
    BackToProtractorFrame(context);
    context->TranslateTransform(-100, 0);
    const RectF disc(-10, -10, 20, 20);
    const bool lit = m_bTogglePressed && m_bToggleHot;
    GXLinearGradientBrush fill(disc, Color(lit ? 0x800000FFu : 0x80FFFFFFu),
        Color(lit ? 0x80FFFFFFu : 0x800000FFu), GXLinearGradientModeForwardDiagonal);
    // The filling shows the other shape, the same one the preview outlines; the rim around it is a
    // full circle either way.
    if (m_bSemiCircle)
        context->FillEllipse(&fill, disc);
    else
        context->FillPie(&fill, disc, 180, 180);
    GXPen rim(Color(0xFF505050u), 0.5f, false);
    context->DrawEllipse(&rim, disc);
}

void CoAnnotationProtractor::DrawProtractorScale(const Context& context)
{
    BackToProtractorFrame(context);
    GXPen tick(Color(0xFF505050u), 0.5f, false);
    GXFont font(CAtlString(L"Arial"), 8, GXFontStyleRegular, GXUnitWorld);
    GXSolidBrush black(Color(0xFF000000u));
    GXStringFormat centred;
    centred.SetAlignment(GXStringAlignmentCenter);
    centred.SetTrimming(GXStringTrimmingNone);
    context->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    const boost::shared_ptr<GXMatrix> labels(new GXMatrix);
    // At step i this matrix holds i - m_fRotation degrees. Added to the frame's turn of -i that
    // leaves -m_fRotation, which offsets the protractor's own rotation: for i = 30 and a rotation
    // of 20, -30 + 10 = -20.
    labels->Rotate(-m_fRotation);
    // Leaves the context moved and turned, so the transform must be set back before anything else
    // is drawn at this step.
    auto upright = [&](float x, const CAtlString& text) {
        context->TranslateTransform(x, 0);
        context->MultiplyTransform(labels);
        if (m_bLegibleText)
            context->DrawString(text, -1, &font, PointF(0, -4), &centred, &black);
    };

    // The half scale includes 180 because both its ends need a mark; on the whole circle 360 would
    // fall on 0, so it stops at 359.
    const int last = m_bSemiCircle ? 180 : 359;
    const int whole = m_bSemiCircle ? 180 : 360;
    const boost::shared_ptr<GXMatrix> frame(new GXMatrix);
    for (int i = 0; i <= last; ++i) {
        BackToProtractorFrame(context);
        context->RotateTransform(float(-i));
        context->GetTransform(frame);
        if (i % 5 == 0)
            context->DrawLine(&tick, 184.0f, 0.0f, 200.0f, 0.0f);
        else
            context->DrawLine(&tick, 190.0f, 0.0f, 200.0f, 0.0f);
        if (i % 10 == 0) {
            context->DrawLine(&tick, 156.0f, 0.0f, 164.0f, 0.0f);
            // At 90 the line is broken from 76 to 108 to make room for the readout, a circle of
            // radius 16 around 92.
            if (i == 90) {
                context->DrawLine(&tick, 20.0f, 0.0f, 76.0f, 0.0f);
                context->DrawLine(&tick, 108.0f, 0.0f, 132.0f, 0.0f);
            } else {
                context->DrawLine(&tick, 20.0f, 0.0f, 132.0f, 0.0f);
            }
            // The inner number counts up and the outer one down: step 30 shows 30 and 150 on the
            // half, 30 and 330 on the whole.
            upright(144, ProtractorNumberText(i));
            context->SetTransform(frame);
            upright(174, ProtractorNumberText(whole - i));
            context->SetTransform(frame);
        }
        if (i == 90) {
            int shown;
            if (m_bDraggingRayA || m_bDraggingRayB) {
                // A dragged ray shows its angle without the sign, so -45 reads 45; A wins if both
                // flags are set.
                shown = std::abs(m_bDraggingRayA ? m_nRayA : m_nRayB);
            } else {
                const int a = InkStrokeSupport::WholeInt32(double(m_fRotation));
                // A rotation past half a turn reads as the shorter way round: 270 gives 90.
                shown = a <= 180 ? a : 360 - a;
            }
            context->TranslateTransform(92, 0);
            context->MultiplyTransform(labels);
            GXPen rim(Color(0xFF505050u), 0.5f, false);
            context->DrawEllipse(&rim, -16.0f, -16.0f, 32.0f, 32.0f);
            CAtlString readout;
            readout.Format(L"%d\u00B0", shown);
            if (m_bLegibleText)
                context->DrawString(readout, -1, &font, PointF(0, -4), &centred, &black);
        }
        // Must run at every step, also at those without a number, or later labels would tilt.
        labels->Rotate(1);
    }
    BackToProtractorFrame(context);
}

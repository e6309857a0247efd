/*
 * Draws the compass piece by piece in a frame whose origin is the hinge between its two legs.
 * DrawAnnotation builds that frame once from the bounds and the separation angle and keeps it in
 * m_pWorkMatrix. The parts start again from the stored frame, so none inherits the turns and
 * shifts of the one before, and the order of the calls decides what covers what. Controls and drag
 * hints are left out when the context prints or writes a PDF.
 */
#include "CoAnnotationCompass.h"

#include "CMatrixRestore.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXGraphicsPath.h"
#include "GXLinearGradientBrush.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IAnnotationResource.h"
#include "InkStrokeSupport.h"
#include "MeasuringToolSupport.h"

#include <cmath>

namespace {

constexpr float kCompassDrawDegrees = 57.29578f;

bool CompassPrinted(const IAnnotation4Base::Context& context)
{
    return context->IsPDF() || context->IsPrint();
}

} // namespace

// m_pWorkMatrix holds the hinge frame only between the GetTransform and the Reset in
// DrawAnnotation, so the drawing helpers depend on being called from there.
void CoAnnotationCompass::BackToHingeFrame(const Context& context)
{
    context->SetTransform(m_pWorkMatrix);
}

HRESULT CoAnnotationCompass::DrawAnnotation(const Context& context, RectF clip, bool force, float scale)
{
    if (!context || MeasuringToolSupport::OutsideClip(this, clip, force))
        return S_OK;
    CMatrixRestore restore(context);
    ApplyInteriorDrawingMatrix(context, nullptr);
    const float theta = float(m_nSeparationAngle) / kCompassDrawDegrees;
    // The offset from the hinge to the right leg's tip, 140 units along the leg. At 30 degrees it
    // is (70, 121.24), and the left tip is its mirror image at (-70, 121.24).
    const PointF leg(140.0f * std::sin(theta), 140.0f * std::cos(theta));
    // The two shifts place the hinge so that the left leg's tip, at (-leg.X, leg.Y) from it, falls
    // on the middle of the bottom edge of m_rcBounds whatever the angle.
    context->TranslateTransform(m_rcBounds.X + m_rcBounds.Width / 2, m_rcBounds.Y);
    context->TranslateTransform(leg.X, m_rcBounds.Height - leg.Y);
    // Must follow the shifts and precede the first helper, since the helpers load this matrix.
    context->GetTransform(m_pWorkMatrix);
    GXPen pen(Color(0xFF505050u), 0.5f, false);

    DrawRotateHandle(context, leg, scale);
    DrawLeftLeg(context, &pen);
    // The pen goes before the right leg so that the leg and its holder are painted over it where
    // they overlap.
    DrawPenOnRightLeg(context, &pen);
    DrawRightLeg(context, &pen);
    DrawFlipButton(context, &pen);
    DrawCompassHandle(context, &pen);
    DrawCompassText(context);
    DrawCompassInteractives(context, leg);

    m_pWorkMatrix->Reset();
    return S_OK;
}

void CoAnnotationCompass::DrawRotateHandle(const Context& context, PointF leg, float scale)
{
    if (CompassPrinted(context))
        return;
    BackToHingeFrame(context);
    // Centred on (0, -90), clear of the handle, which ends at y = -70. DrawCompassInteractives
    // places its turn arrows from the same point.
    const RectF disc(-7, -97, 14, 14);
    GXLinearGradientBrush green(disc, Color(0xFF8CE83Fu), Color(0xFF39B54Au), GXLinearGradientModeVertical);
    context->FillEllipse(&green, disc);
    GXPen rim(Color(0xFF006837u), 1.0f, false);
    context->DrawEllipse(&rim, disc);
}

void CoAnnotationCompass::DrawLeftLeg(const Context& context, GXPen* pen)
{
    BackToHingeFrame(context);
    context->RotateTransform(float(m_nSeparationAngle));
    GXLinearGradientBrush steel(
        RectF(-20, 0, 20, 140), Color(0xFFC0C0C0u), Color(0xFFE8E8E8u), GXLinearGradientModeHorizontal);
    const PointF tip[3] = { PointF(0, 132), PointF(0, 140), PointF(-6, 132) };
    context->FillPolygon(&steel, tip, 3, GXFillModeAlternate);
    context->DrawPolygon(pen, tip, 3);
    const PointF body[5]
        = { PointF(0, 0), PointF(0, 132), PointF(-10, 132), PointF(-20, 110), PointF(-20, 0) };
    context->FillPolygon(&steel, body, 5, GXFillModeAlternate);
    context->DrawPolygon(pen, body, 5);
}

void CoAnnotationCompass::DrawPenOnRightLeg(const Context& context, GXPen* pen)
{
    BackToHingeFrame(context);
    context->RotateTransform(-float(m_nSeparationAngle));
    // Puts the origin on the leg's tip, so the pen is laid out upwards from its point at (0, 0).
    // The 28 degree turn then leans its top outwards: (0, -125) lands at about (58.7, 29.6) in the
    // leg's frame.
    context->TranslateTransform(0, 140);
    context->RotateTransform(28);
    GXPen lead(Color(0xFF505050u), 2.0f, false);
    lead.SetStartCap(GXLineCapRound);
    context->DrawLine(&lead, 0.0f, -4.0f, 0.0f, 0.0f);
    // The cone's sides aim at the pen's point: 1.595 / 3 and 9 / 16.92654 are both about 0.5317,
    // the tangent of 28 degrees. One side therefore runs along the leg's axis after the lean, so a
    // different lean needs different points here.
    const PointF wood[6] = { PointF(1.595f, -3), PointF(-1.595f, -3), PointF(-9, -16.92654f),
        PointF(-9, -125), PointF(9, -125), PointF(9, -16.92654f) };
    GXSolidBrush woodBrush { Color(0xFFE0D9D4u) };
    context->FillPolygon(&woodBrush, wood, 6, GXFillModeAlternate);
    // The band shows the colour of the arcs the compass makes.
    const RectF band(-9, -75, 18, 75 - 16.92654f);
    GXSolidBrush colour { InkStrokeSupport::ColorFromColorRef(m_Color, 0xFF) };
    context->FillRectangle(&colour, band);
    context->DrawRectangle(pen, band);
}

void CoAnnotationCompass::DrawRightLeg(const Context& context, GXPen* pen)
{
    BackToHingeFrame(context);
    context->RotateTransform(-float(m_nSeparationAngle));
    GXLinearGradientBrush steel(
        RectF(0, 0, 40, 140), Color(0xFFC0C0C0u), Color(0xFFEFEFEFu), GXLinearGradientModeHorizontal);
    context->FillPolygon(&steel, m_ptsRightLeg, 15, GXFillModeAlternate);
    context->DrawPolygon(pen, m_ptsRightLeg, 15);
    GXLinearGradientBrush holder(PointF(32, 102), PointF(43, 109), Color(0xFF505050u), Color(0xFFB0B0B0u));
    context->FillPolygon(&holder, m_ptsCap, 8, GXFillModeAlternate);
    context->DrawPolygon(pen, m_ptsCap, 8);
    // Dragging with no other mode set means the leg itself is being swung. The translucent
    // highlight goes on last so that the leg still shows through.
    const bool opening = m_bDragging && !m_bDrawing && !m_bMoving && !m_bRotating;
    if (opening && !CompassPrinted(context)) {
        GXSolidBrush highlight { Color(0x300000FFu) };
        GXPen outline(Color(0x80000080u), 3.0f, false);
        context->FillPolygon(&highlight, m_ptsRightLeg, 15, GXFillModeAlternate);
        context->DrawPolygon(&outline, m_ptsRightLeg, 15);
    }
}

void CoAnnotationCompass::DrawFlipButton(const Context& context, GXPen* pen)
{
    if (CompassPrinted(context))
        return;
    BackToHingeFrame(context);
    // This turn carries the button's centre along with the right leg; the opposite turn after the
    // shift keeps the button level in the hinge frame at any angle.
    context->RotateTransform(-float(m_nSeparationAngle));
    context->TranslateTransform(50, 45);
    context->RotateTransform(float(m_nSeparationAngle));
    // The local copy keeps the provider alive during the calls below. With a provider present the
    // hand-drawn button is not used, even if no image comes back.
    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    if (provider) {
        const boost::shared_ptr<GXImage> image = provider->GetFlipButtonImage();
        if (image)
            context->DrawImage(image, RectF(-8, -8, 16, 16));
        return;
    }
    GXGraphicsPath button;
    button.AddEllipse(-6.0f, -6.0f, 12.0f, 12.0f);
    const PointF left[3] = { PointF(-1, -4), PointF(-1, 4), PointF(-4, 0) };
    const PointF right[3] = { PointF(1, -4), PointF(1, 4), PointF(4, 0) };
    button.AddPolygon(left, 3);
    button.AddPolygon(right, 3);
    GXLinearGradientBrush grey(
        RectF(-6, -6, 12, 12), Color(0xFF505050u), Color(0xFFB0B0B0u), GXLinearGradientModeForwardDiagonal);
    context->FillPath(&grey, &button);
    context->DrawEllipse(pen, RectF(-6, -6, 12, 12));
}

void CoAnnotationCompass::DrawCompassHandle(const Context& context, GXPen* pen)
{
    BackToHingeFrame(context);
    GXLinearGradientBrush brush(
        RectF(-27, -42, 54, 42), Color(0xFF505050u), Color(0xFFB0B0B0u), GXLinearGradientModeHorizontal);
    // One figure each: the lines continue the arcs' subpath.
    GXGraphicsPath handle;
    // The outline stays open between (10, 0) and (-10, -30); the head painted afterwards covers
    // that end.
    handle.AddLine(-10.0f, -30.0f, -10.0f, -65.0f);
    handle.AddArc(-10.0f, -70.0f, 10.0f, 10.0f, 180.0f, 90.0f);
    handle.AppendLine(-5.0f, -70.0f, 5.0f, -70.0f);
    handle.AddArc(0.0f, -70.0f, 10.0f, 10.0f, 270.0f, 90.0f);
    handle.AppendLine(10.0f, -65.0f, 10.0f, 0.0f);
    context->FillPath(&brush, &handle);
    context->DrawPath(pen, &handle);
    GXGraphicsPath head;
    head.AddLine(-20.0f, 0.0f, -27.0f, -40.0f);
    // Part of a circle of radius 182 about (0, 140). The sweep reaches 8.53 degrees to either side
    // of 270, so it runs from (-27, -40) through (0, -42) to (27, -40) and meets the side lines
    // without a gap.
    head.AddArc(-182.0f, -42.0f, 364.0f, 364.0f, 261.46924f, 17.06153f);
    head.AppendLine(27.0f, -40.0f, 20.0f, 0.0f);
    head.AppendLine(20.0f, 0.0f, -20.0f, 0.0f);
    context->FillPath(&brush, &head);
    context->DrawPath(pen, &head);
}

void CoAnnotationCompass::DrawCompassText(const Context& context)
{
    context->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    GXFont font(CAtlString(L"Arial"), 9, GXFontStyleRegular, GXUnitWorld);
    GXSolidBrush white { Color(0xFFFFFFFFu) };
    GXStringFormat format;
    format.SetAlignment(GXStringAlignmentCenter);
    format.SetTrimming(GXStringTrimmingNone);
    format.SetLineAlignment(GXStringAlignmentNear);
    CAtlString labels[2];
    labels[0].Format(L"%d\u00B0", InkStrokeSupport::WholeInt32(double(m_fDrawnDegrees)));
    labels[1].Format(L"%d", InkStrokeSupport::WholeInt32(double(m_fRadius)));
    const float heights[2] = { -30, -11 };
    for (int i = 0; i < 2; ++i) {
        // Without this the second label would be placed from the first one's shift and turn.
        BackToHingeFrame(context);
        context->TranslateTransform(0, heights[i]);
        // Upright and unmirrored whatever the compass's turn and side.
        if (m_bFlippedHorizontally)
            context->ScaleTransform(-1, 1);
        context->RotateTransform(-m_fRotation);
        context->TranslateTransform(0, -4);
        context->DrawString(labels[i], -1, &font, PointF(0, 0), &format, &white);
    }
}

void CoAnnotationCompass::DrawCompassInteractives(const Context& context, PointF leg)
{
    if (!m_bDragging || m_bDrawing || m_bMoving || CompassPrinted(context))
        return;
    BackToHingeFrame(context);
    GXSolidBrush arrow { Color(0x600000FFu) };
    if (m_bRotating) {
        context->TranslateTransform(0, -90);
        // The angle at the rotate handle between straight down and the right leg's tip. For a 30
        // degree separation it is atan2(70, 211.24), about 18.3 degrees, so 24.3 is passed on.
        const float alpha = std::atan2(leg.X, leg.Y + 90.0f) * kCompassDrawDegrees;
        MeasuringToolSupport::FillTurnArrows(context, &arrow, alpha + 6, 15, 168);
    } else {
        context->RotateTransform(-float(m_nSeparationAngle));
        // m_ptGrab is taken in the right leg's frame; turning back afterwards keeps the arrows
        // level while their place follows the leg.
        context->TranslateTransform(m_ptGrab.X, m_ptGrab.Y);
        context->RotateTransform(float(m_nSeparationAngle));
        MeasuringToolSupport::FillStretchArrows(context, &arrow);
    }
    BackToHingeFrame(context);
}

/*
 * Paints the ruler in its own frame of m_fLogicalWidth + 20 by 80 units. DrawAnnotation builds
 * that frame from the bounds and keeps it in m_pWorkMatrix; the helpers shift or turn the context
 * for a detail and return to it through BackToRulerFrame. They run from the background up to the
 * drag highlights, so later ones paint over earlier ones. The zones use the same unit positions as
 * the hit tests, and must change together with them.
 */
#include "CoAnnotationRuler.h"

#include "CMatrixRestore.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXLinearGradientBrush.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IAnnotationResource.h"
#include "InkStrokeSupport.h"
#include "MeasuringToolSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void RulerFillGradient(
    const IAnnotation4Base::Context& context, const RectF& r, uint32_t top, uint32_t bottom)
{
    // The brush spans the very rectangle it fills, so both end colours are reached exactly at its
    // top and bottom.
    GXLinearGradientBrush brush(r, Color(top), Color(bottom), GXLinearGradientModeVertical);
    context->FillRectangle(&brush, r);
}

void RulerFillSolid(const IAnnotation4Base::Context& context, const RectF& r, uint32_t colour)
{
    GXSolidBrush brush { Color(colour) };
    context->FillRectangle(&brush, r);
}

} // namespace

// Replaces the whole transform, so any number of shifts and turns is dropped at once. It works
// just between the GetTransform and the Reset in DrawAnnotation.
void CoAnnotationRuler::BackToRulerFrame(const Context& context)
{
    context->SetTransform(m_pWorkMatrix);
}

HRESULT CoAnnotationRuler::DrawAnnotation(const Context& context, RectF clip, bool force, float scale)
{
    if (!context || MeasuringToolSupport::OutsideClip(this, clip, force))
        return S_OK;
    GXPen pen(Color(0xFF3C3C3Cu), 0.5f, false);
    CMatrixRestore restore(context);
    ApplyInteriorDrawingMatrix(context, nullptr);
    context->SaveContext();
    context->ConfigureForDefaultQualityDrawing();
    context->SetSmoothingMode(GXSmoothingModeHighQuality);
    context->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    // Page units per ruler unit, the inverse of SwitchToInternalUnits: a width of 930 with L = 445
    // gives sx = 2, and a height of 60 gives sy = 0.75.
    const float sx = m_rcBounds.Width / (m_fLogicalWidth + 20.0f);
    const float sy = m_rcBounds.Height / 80.0f;
    context->TranslateTransform(m_rcBounds.X, m_rcBounds.Y);
    context->ScaleTransform(sx, sy);
    // Has to be captured after the shift and the scale and before the first helper, since they all
    // return to this matrix.
    context->GetTransform(m_pWorkMatrix);
    // Qt's glyph cache crashes on text under a transform that stretches one
    // axis thousands of times more than the other; such text could not be
    // read anyway.
    m_bLegibleText = std::max(sx, sy) <= 100.0f * std::min(sx, sy);

    DrawRulerBackground(context, &pen);
    DrawRulerTicks(context, &pen);
    DrawRulerRotationAngle(context, &pen);
    DrawRulerFlipButton(context);
    DrawRulerInteractives(context);

    m_pWorkMatrix->Reset();
    m_matrix->Reset();
    context->RestoreContext();
    return S_OK;
}

void CoAnnotationRuler::DrawRulerBackground(const Context& context, GXPen* pen)
{
    const float L = m_fLogicalWidth;
    if (m_nGripLayout == 3) {
        RulerFillGradient(context, RectF(0, 0, L, 20), 0x40C0C0FFu, 0x504040FFu);
        // The 20 units beyond L are the stretch zone and get paler colours than the scale beside
        // them.
        RulerFillGradient(context, RectF(L, 0, 20, 20), 0x40E0E0FFu, 0x509090FFu);
        RulerFillGradient(context, RectF(L, 60, 20, 20), 0x509090FFu, 0x40E0E0FFu);
        // The colours of the top strip in reverse order, so the two turning strips mirror each
        // other around the middle band.
        RulerFillGradient(context, RectF(0, 60, L, 20), 0x504040FFu, 0x40C0C0FFu);
        RulerFillSolid(context, RectF(0, 20, L, 40), 0x501010FFu);
        RulerFillSolid(context, RectF(L, 20, 20, 40), 0x508080FFu);
    } else {
        RulerFillGradient(context, RectF(0, 0, L + 20, 40), 0x100000FFu, 0x300000FFu);
        RulerFillGradient(context, RectF(0, 40, L + 20, 40), 0x500000FFu, 0x200000FFu);
        // The arrows mark the two turning blocks of layout 4 and sit at their centres: 30 is the
        // middle of 10 to 50, and L - 20 that of L - 40 to L. While the ruler turns,
        // DrawRulerInteractives outlines the blocks instead.
        if (m_nGripLayout == 4 && !m_bRotating) {
            GXSolidBrush arrow { Color(0x400000FFu) };
            for (const float x : { 30.0f, L - 20.0f }) {
                context->TranslateTransform(x, 50);
                context->FillPolygon(&arrow, m_ptsTriangle, 3, GXFillModeAlternate);
                BackToRulerFrame(context);
                context->TranslateTransform(x, 30);
                // The half turn makes the same triangle point upwards.
                context->RotateTransform(180);
                context->FillPolygon(&arrow, m_ptsTriangle, 3, GXFillModeAlternate);
                BackToRulerFrame(context);
            }
        } else if (m_nGripLayout == 2) {
            // The same centre as in InRotationGrip. The disc is drawn with a radius of 7, while
            // the hit test accepts 8.
            const float M = (L - 50.0f) / 2.0f + 60.0f;
            context->TranslateTransform(M, 40);
            const RectF disc(-7, -7, 14, 14);
            GXLinearGradientBrush green(
                disc, Color(0xFF8CE83Fu), Color(0xFF39B54Au), GXLinearGradientModeVertical);
            context->FillEllipse(&green, disc);
            GXPen rim(Color(0xFF006837u), 1.0f, false);
            context->DrawEllipse(&rim, disc);
            BackToRulerFrame(context);
        }
        // A drag that neither turns nor moves is a stretch; there is no flag of its own for it.
        const bool stretching = m_bDragging && !m_bRotating && !m_bMoving;
        if (stretching)
            RulerFillGradient(context, RectF(L, 0, 20, 80), 0x100000FFu, 0x000000FFu);
        else
            RulerFillGradient(context, RectF(L, 0, 20, 80), 0xA0FFFFFFu, 0x30FFFFFFu);
    }
    context->DrawRectangle(pen, RectF(0, 0, L + 20, 80));
}

void CoAnnotationRuler::DrawRulerTicks(const Context& context, GXPen* pen)
{
    for (const bool bottom : { false, true }) {
        if (bottom && !m_bDualMeasurement)
            break;
        BackToRulerFrame(context);
        if (bottom) {
            // The ticks grow upwards from the bottom edge.
            context->ScaleTransform(1, -1);
            // Together with the mirroring this maps y to 80 - y: a tick from 0 to 20 runs from the
            // bottom edge at 80 up to 60.
            context->TranslateTransform(0, -80);
        }
        // Puts x = 0 on the zero mark, the point GetCenterPoint returns. As ticks go no further
        // than L, 10 units stay free at either end.
        context->TranslateTransform(10, 0);
        // The top edge shows the main scale and the bottom edge the other one: with m_bMetric set,
        // the top is metric and the bottom imperial.
        if (m_bMetric != bottom)
            DrawMetric(context, pen, bottom);
        else
            DrawImperial(context, pen, bottom);
    }
    BackToRulerFrame(context);
}

// Ticks are counted with integers: a float position stepped up to a large
// L stops growing long before it gets there.
void CoAnnotationRuler::DrawMetric(const Context& context, GXPen* pen, bool bottom)
{
    // Ticks are 4 units apart and every tenth is numbered, so a number stands for 40 units. L =
    // 445 gives floor(111.25) = 111, the last tick at 444 and the last number, 11, at 440.
    const long count = long(std::floor(double(m_fLogicalWidth) / 4.0));
    for (long i = 0; i <= count; ++i) {
        const float x = float(4.0 * double(i));
        if (i % 10 == 0)
            DrawRulerTick(context, pen, x, 20, int(i / 10), bottom);
        else if (i % 5 == 0)
            DrawRulerTick(context, pen, x, 15);
        else
            DrawRulerTick(context, pen, x, 10);
    }
}

void CoAnnotationRuler::DrawImperial(const Context& context, GXPen* pen, bool bottom)
{
    // Sixteen ticks of 6.35 units make 101.6 per number, 2.54 times the 40 of the metric scale. L
    // = 445 gives 70 ticks after the zero, the last at 444.5, and the last number is 4.
    long count = long(std::floor(double(m_fLogicalWidth) / 6.35));
    // Rounding the product to float can lift the last tick just past L; it is dropped then.
    while (count >= 0 && float(6.35 * double(count)) > m_fLogicalWidth)
        --count;
    for (long i = 0; i <= count; ++i) {
        const float x = float(6.35 * double(i));
        if (i % 16 == 0)
            DrawRulerTick(context, pen, x, 20, int(i / 16), bottom);
        else if (i % 8 == 0)
            DrawRulerTick(context, pen, x, 16);
        else if (i % 4 == 0)
            DrawRulerTick(context, pen, x, 12);
        else if (i % 2 == 0)
            DrawRulerTick(context, pen, x, 8);
        else
            DrawRulerTick(context, pen, x, 4);
    }
}

void CoAnnotationRuler::DrawRulerTick(const Context& context, GXPen* pen, float x, float length)
{
    context->DrawLine(pen, x, 0.0f, x, length);
}

void CoAnnotationRuler::DrawRulerTick(
    const Context& context, GXPen* pen, float x, float length, int label, bool bottom)
{
    context->DrawLine(pen, x, 0.0f, x, length);
    // The tick stays even when text would be too distorted to draw; just the number is left out.
    if (!m_bLegibleText)
        return;
    const boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    context->GetTransform(saved);
    if (bottom) {
        context->ScaleTransform(1, -1);
        // Undoes the mirroring of the bottom scale, so digits are not upside down. In that frame y
        // becomes 57 - y, so the text's 23 lands at 34, and the outer 80 - y puts it at 46 from
        // the top, clear of the ticks that reach up to 60.
        context->TranslateTransform(0, -57);
    }
    CAtlString text;
    text.Format(L"%d", label);
    RectF box;
    context->MeasureString(text, -1, m_font.get(), PointF(x, 23), m_stringFormat.get(), &box);
    // Upright on the page whatever the ruler's rotation.
    m_matrix->Reset();
    // The turn is around the middle of the number: the text is centred on x, and half its measured
    // height gives y. m_matrix is shared scratch space, so it is reset before it is used.
    m_matrix->RotateAt(-m_fRotation, PointF(x, 23 + box.Height / 2));
    context->MultiplyTransform(m_matrix);
    GXSolidBrush black { Color(0xFF000000u) };
    context->DrawString(text, -1, m_font.get(), PointF(x, 23), m_stringFormat.get(), &black);
    // Without this the turn for one number would carry over into the ticks that follow.
    context->SetTransform(saved);
}

void CoAnnotationRuler::DrawRulerRotationAngle(const Context& context, GXPen* pen)
{
    BackToRulerFrame(context);
    context->TranslateTransform(30, 40);
    m_matrix->Reset();
    m_matrix->RotateAt(-m_fRotation, PointF(0, 0));
    context->MultiplyTransform(m_matrix);
    // Angles from a page or a guided turn may lie outside 0..360.
    double r = std::fmod(double(m_fRotation), 360.0);
    // fmod keeps the sign, so -30 stays -30 and becomes 330 here.
    if (r < 0)
        r += 360.0;
    const int a = InkStrokeSupport::WholeInt32(r);
    CAtlString text;
    // Shows the smaller angle to the upright position, 0 to 180: 270 reads as 90, and 330 as 30.
    text.Format(L"%d\u00B0", a <= 180 ? a : 360 - a);
    RectF box;
    context->MeasureString(text, -1, m_font.get(), PointF(0, 0), m_stringFormat.get(), &box);
    // Short texts get a circle of radius 11; a text 30 wide stretches it to a half width of 15.
    const float s = std::max(11.0f, box.Width / 2);
    context->DrawEllipse(pen, -s, -11.0f, 2 * s, 22.0f);
    // The text hangs down from its point, so it starts 5 units above the centre of the ellipse.
    context->TranslateTransform(0, -5);
    if (m_bLegibleText) {
        GXSolidBrush black { Color(0xFF000000u) };
        context->DrawString(text, -1, m_font.get(), PointF(0, 0), m_stringFormat.get(), &black);
    }
    BackToRulerFrame(context);
}

void CoAnnotationRuler::DrawRulerFlipButton(const Context& context)
{
    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    // A button has no use on paper, so it is left out of PDF and print output. Leaving early is
    // harmless to the transform, which has not been touched yet.
    if (!provider || context->IsPDF() || context->IsPrint())
        return;
    const boost::shared_ptr<GXImage> image = provider->GetFlipButtonImage();
    if (!image)
        return;
    // Relies on the ruler frame that DrawRulerRotationAngle has restored before returning.
    context->TranslateTransform(60, 40);
    context->RotateTransform(-90);
    context->DrawImage(image, RectF(-8, -8, 16, 16));
    BackToRulerFrame(context);
}

void CoAnnotationRuler::DrawRulerInteractives(const Context& context)
{
    // Highlights belong to a turn or a stretch in progress; a move shows none, and neither does
    // PDF or print output.
    if (!m_bDragging || m_bMoving || context->IsPDF() || context->IsPrint())
        return;
    const float L = m_fLogicalWidth;
    GXSolidBrush band { Color(0x300000FFu) };
    GXPen outline(Color(0x80000080u), 3.0f, false);
    if (m_bRotating) {
        std::vector<RectF> grips;
        switch (m_nGripLayout) {
        case 1:
            // With a drawing tool the grips are drawn smaller, leaving free the band along the
            // edge where InConstraintBand takes a stroke: 10 units here and in layout 4, 7 in
            // layout 3.
            grips.push_back(m_bDrawingTool ? RectF(10, 10, L - 10, 30) : RectF(10, 0, L - 10, 40));
            break;
        case 3:
            if (m_bDrawingTool) {
                grips.push_back(RectF(10, 7, L - 10, 13));
                grips.push_back(RectF(10, 60, L - 10, 13));
            } else {
                grips.push_back(RectF(10, 0, L - 10, 20));
                grips.push_back(RectF(10, 60, L - 10, 20));
            }
            break;
        case 4:
            if (m_bDrawingTool) {
                grips.push_back(RectF(10, 10, 40, 60));
                grips.push_back(RectF(L - 40, 10, 40, 60));
            } else {
                grips.push_back(RectF(10, 0, 40, 80));
                grips.push_back(RectF(L - 40, 0, 40, 80));
            }
            break;
        // Layout 2 adds no grip here, as its disc is already part of the background.
        default:
            break;
        }
        for (const RectF& r : grips) {
            context->FillRectangle(&band, r);
            context->DrawRectangle(&outline, r);
        }
    } else {
        context->DrawRectangle(&outline, m_bDrawingTool ? RectF(L, 10, 20, 60) : RectF(L, 0, 20, 80));
    }

    GXSolidBrush arrow { Color(0x600000FFu) };
    if (m_bRotating) {
        context->TranslateTransform(m_ptGrab.X, m_ptGrab.Y);
        // The grab angle is in radians and points away from the zero mark; 90 degrees more sets
        // the arrows across it, along the path of the turn. A grab at 45 degrees gives 135.
        context->RotateTransform(m_fGrabAngle * 57.29578f + 90.0f);
        MeasuringToolSupport::FillTurnArrows(context, &arrow, 8, 10, 164);
    } else {
        // In a stretch m_ptGrab.X is the distance from the right end, so this recovers the
        // pointer's place: L = 445 and a distance of 10 give 455. The arrows therefore travel with
        // the end as L changes.
        context->TranslateTransform(L + 20.0f - m_ptGrab.X, m_ptGrab.Y);
        MeasuringToolSupport::FillStretchArrows(context, &arrow);
    }
    BackToRulerFrame(context);
}

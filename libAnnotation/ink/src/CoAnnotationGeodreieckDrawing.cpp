/*
 * Paints the set square in a fixed space of 440 by 220 units whose origin is the middle of the
 * long edge and whose y axis points down, so points on the tool have negative y. The bounds are
 * mapped onto that space once and kept as a frame matrix, to which the steps that turn or shift
 * the axes return. Later steps paint over earlier ones, so their order matters: the readout disc
 * covers the guide lines beneath it. The drag flags decide whether arrows and a highlighted band
 * are added, and the caller's transform is put back at the end.
 */
#include "CoAnnotationGeodreieck.h"

#include "CInkNumberText.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXGraphicsPath.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "InkStrokeSupport.h"
#include "MeasuringToolSupport.h"

#include <algorithm>
#include <cmath>

namespace {

CAtlString GeodreieckNumberText(int value)
{
    CAtlString text;
    text.Format(L"%d", value);
    return text;
}

// The band between two radii about the origin over the degree scale's
// angles: the outer arc forwards, the inner one back.
void GeodreieckAddBand(GXGraphicsPath& path, float inner, float outer)
{
    // The outer arc starts at 185.5 degrees and sweeps 169 to 354.5, which is the -5.5 where the
    // inner arc begins its way back. The ends meet along radii, so the figure fills as a ring
    // segment.
    path.AddArc(-outer, -outer, 2 * outer, 2 * outer, 185.5f, 169.0f);
    path.AddArc(-inner, -inner, 2 * inner, 2 * inner, -5.5f, -169.0f);
}

} // namespace

HRESULT CoAnnotationGeodreieck::DrawAnnotation(const Context& context, RectF clip, bool force, float scale)
{
    // The context is still untouched here, so this exit has nothing to restore.
    if (!context || MeasuringToolSupport::OutsideClip(this, clip, force))
        return S_OK;
    boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    context->GetTransform(saved);
    ApplyInteriorDrawingMatrix(context, nullptr);
    // Bounds of 880 by 440 give a scale of 2 on both axes and put the origin at (X + 440, Y +
    // 440), the middle of the lower edge. The order counts: the first shift is in the units of
    // m_rcBounds, the last in tool units.
    context->TranslateTransform(m_rcBounds.X, m_rcBounds.Y);
    context->ScaleTransform(m_rcBounds.Width / 440.0f, m_rcBounds.Height / 220.0f);
    context->TranslateTransform(220, 220);
    const boost::shared_ptr<GXMatrix> frame(new GXMatrix);
    // Taken after the mapping, so returning to it drops a label's own turn and shift but keeps the
    // scale. Without that the turns would add up from label to label.
    context->GetTransform(frame);
    auto backToFrame = [&]() { context->SetTransform(frame); };
    // Qt's glyph cache crashes on text under a transform that stretches
    // one axis thousands of times more than the other (a set square read
    // with an absurd aspect); such text could not be read anyway.
    const float sx = m_rcBounds.Width / 440.0f;
    const float sy = m_rcBounds.Height / 220.0f;
    // A ratio of exactly 100 still gets its text; 1 against 101 draws the lines and leaves the
    // text out.
    const bool legible = std::max(sx, sy) <= 100.0f * std::min(sx, sy);
    auto drawText = [&](const CAtlString& text, const GXFont* font, PointF at, const GXStringFormat* format,
                        const GXBrush* brush) {
        if (legible)
            context->DrawString(text, -1, font, at, format, brush);
    };

    GXPen grey(Color(0xFF808080u), 0.5f, false);
    GXPen black(Color(0xFF000000u), 0.5f, false);
    GXPen blackWide(Color(0xFF000000u), 1.0f, false);
    GXSolidBrush veil(Color(0x50FFFFFFu));

    // 1, 2: body and inner ring.
    {
        GXGraphicsPath body;
        body.AddPolygon(m_ptsOutline, 3);
        context->FillPath(&veil, &body);
        GXGraphicsPath ring;
        GeodreieckAddBand(ring, 112, 120);
        context->FillPath(&veil, &ring);
    }
    // 3: the 45-degree marks.
    context->DrawLine(&black, 16.0f, -16.0f, 60.0f, -60.0f);
    context->DrawLine(&black, 70.0f, -70.0f, 105.0f, -105.0f);
    context->DrawLine(&black, -16.0f, -16.0f, -60.0f, -60.0f);
    context->DrawLine(&black, -70.0f, -70.0f, -105.0f, -105.0f);
    // 4: outer ring.
    {
        GXGraphicsPath ring;
        GeodreieckAddBand(ring, 122, 131);
        GXSolidBrush yellow(Color(0xFFE6E722u));
        context->FillPath(&yellow, &ring);
    }
    // 5: arrows and the active band while resizing or turning.
    if (m_bDragging && !m_bMoving) {
        GXSolidBrush arrowBrush(Color(0x600000FFu));
        // Turns the x axis onto the grabbed radius, so the arrows are placed by distance alone:
        // 145 units out for turning, 122 for stretching.
        context->RotateTransform(m_fGrabAngle);
        if (m_bRotating) {
            context->TranslateTransform(145, 0);
            context->RotateTransform(90);
            MeasuringToolSupport::FillTurnArrows(context, &arrowBrush, 8, 15, 164);
        } else {
            context->TranslateTransform(122, 0);
            MeasuringToolSupport::FillStretchArrows(context, &arrowBrush);
        }
        backToFrame();
        GXGraphicsPath band;
        if (m_bRotating) {
            // While turning, the area outside the 131 radius is marked: half circle to (131, 0),
            // out to the corner (220, 0), over the apex (0, -220) to (-220, 0), and back to where
            // the arc began.
            band.AddArc(-131, -131, 262, 262, 180, 180);
            band.AppendLine(131, 0, 220, 0);
            band.AppendLine(0, -220, -220, 0);
            band.AppendLine(-131, 0, -131, 0);
        } else {
            // While resizing, the ring between 112 and 131 is marked, over the full half turn and
            // not the 169 degrees of the painted rings.
            band.AddArc(-131, -131, 262, 262, 180, 180);
            band.AddArc(-112, -112, 224, 224, 0, -180);
            band.AppendLine(-131, 0, -131, 0);
        }
        GXSolidBrush bandBrush(Color(0x100000FFu));
        GXPen bandPen(Color(0x80000080u), 3.0f, false);
        context->FillPath(&bandBrush, &band);
        context->DrawPath(&bandPen, &band);
    }
    // 6: degree ticks, shown only on the inner ring and along the legs.
    GXFont small(CAtlString(L"Arial"), 8, GXFontStyleRegular, GXUnitWorld);
    GXSolidBrush darkGrey(Color(0xFF404040u));
    GXSolidBrush greyBrush(Color(0xFF808080u));
    GXStringFormat centred;
    centred.SetAlignment(GXStringAlignmentCenter);
    centred.SetTrimming(GXStringTrimmingNone);
    context->SetTextRenderingHint(GXTextRenderingHintAntiAlias);
    {
        context->SaveContext();
        boost::shared_ptr<GXGraphicsPath> clipPath(new GXGraphicsPath);
        GeodreieckAddBand(*clipPath, 112, 120);
        clipPath->AddPolygon(m_ptsClip, 6);
        // Under the alternate mode an area covered by both the band and the polygon would drop out
        // of the clip.
        clipPath->SetFillMode(GXFillModeWinding);
        context->SetClip(clipPath);
        // Each tick is a whole ray from the origin, and the clip leaves the parts that show. Every
        // tenth ray is drawn wider; k = 90 runs straight up to (0, -220).
        for (int k = 1; k <= 179; ++k) {
            const float a = float(k) * 3.1415927f / 180.0f;
            context->DrawLine(
                k % 10 == 0 ? &blackWide : &grey, 0.0f, 0.0f, 220 * std::cos(a), -220 * std::sin(a));
        }
        context->ResetClip();
        context->RestoreContext();
        backToFrame();
    }
    // 7: degree numbers and the 90-degree line.
    for (int j = 10; j <= 170; j += 10) {
        // The vertical line drawn after this loop runs through that place; the 90 is set further
        // out, near the apex.
        if (j == 90)
            continue;
        // After a turn of j + 90 the y axis points outwards, so the text starts at radius 122 and
        // its top faces the centre. For j = 10 that is about (-120, -21): this scale counts from
        // the left.
        context->RotateTransform(float(j + 90));
        context->TranslateTransform(0, 122);
        drawText(GeodreieckNumberText(j), &small, PointF(0, 0), &centred, &darkGrey);
        backToFrame();
    }
    context->DrawLine(&black, 0.0f, 0.0f, 0.0f, -131.0f);
    context->DrawLine(&black, 0.0f, -165.0f, 0.0f, -190.0f);
    // 8: captions and the numbers along the legs.
    context->TranslateTransform(0, -155);
    drawText(CAtlString(L"ORVAN Geodreieck"), &small, PointF(0, 0), &centred, &greyBrush);
    context->TranslateTransform(0, 10);
    drawText(CAtlString(L"by MERVOL\u2122"), &small, PointF(0, 0), &centred, &greyBrush);
    // The shifts add up: -155, then -145, now 3. The first leg's numbers are therefore turned
    // about (0, 3), the second's about the origin.
    context->TranslateTransform(0, 148);
    const struct {
        float dx;
        int upper;
        int lower;
    } legNumbers[] = { { 14, 140, 50 }, { 25, 150, 60 }, { 27, 160, 70 }, { 35, 170, 80 }, { -113, 130, 40 },
        { -25, 120, 30 }, { -29, 110, 20 }, { -37, 100, 10 } };
    for (int side = 0; side < 2; ++side) {
        if (side == 0) {
            context->RotateTransform(135);
        } else {
            backToFrame();
            context->RotateTransform(225);
        }
        for (size_t i = 0; i < sizeof legNumbers / sizeof legNumbers[0]; ++i) {
            // The shifts accumulate along the leg, giving 14, 39, 66, 101, then -12, -37, -66,
            // -103. Changing one dx moves the numbers after it as well. The 136 out from the
            // centre is applied once, with the first entry.
            context->TranslateTransform(legNumbers[i].dx, i == 0 ? 136.0f : 0.0f);
            const int number = side == 0 ? legNumbers[i].upper : legNumbers[i].lower;
            drawText(GeodreieckNumberText(number), &small, PointF(0, 0), &centred, &greyBrush);
        }
    }
    backToFrame();
    context->RotateTransform(180);
    context->TranslateTransform(0, 192);
    drawText(GeodreieckNumberText(90), &small, PointF(0, 0), &centred, &greyBrush);
    backToFrame();
    GXStringFormat far;
    far.SetAlignment(GXStringAlignmentFar);
    far.SetTrimming(GXStringTrimmingNone);
    // 9: guide lines a millimetre apart, parallel to the hypotenuse.
    GXFont tiny(CAtlString(L"Arial"), 6, GXFontStyleRegular, GXUnitWorld);
    const float longLength[] = { 105, 102, 97, 90, 81, 66 };
    for (int m = 4; m <= 36; ++m) {
        const float y = -2.7f * float(m);
        // Has to be tested before the m % 5 case: 36 % 5 is 1 too, and n would be 6, past the end
        // of longLength.
        if (m == 36) {
            context->DrawLine(&black, 5.0f, y, 35.0f, y);
            context->DrawLine(&black, -5.0f, y, -35.0f, y);
        } else if (m % 5 == 1) {
            // For m = 11, n is 1, the line reaches 102 and the label is 10. Labels ending in 5 go
            // to the right half, the others to the left.
            const int n = (m - 6) / 5;
            const float x = longLength[n];
            context->DrawLine(&black, 5.0f, y, x, y);
            context->DrawLine(&black, -5.0f, y, -x, y);
            const int label = 5 * (n + 1);
            if (label % 10 == 5)
                drawText(GeodreieckNumberText(label), &tiny, PointF(60, y - 9), &far, &greyBrush);
            else
                drawText(GeodreieckNumberText(label), &tiny, PointF(-55, y - 9), &centred, &greyBrush);
        } else if (m <= 30) {
            context->DrawLine(&black, 62.0f, y, 67.0f, y);
            context->DrawLine(&black, -62.0f, y, -67.0f, y);
        }
    }
    // 10: the readout of the rotation.
    {
        GXSolidBrush white(Color(0xFFFFFFFFu));
        GXPen rim(Color(0xFFE6E722u), 1.8f, false);
        context->FillEllipse(&white, -28.0f, -104.0f, 56.0f, 56.0f);
        context->DrawEllipse(&rim, -28.0f, -104.0f, 56.0f, 56.0f);
        // The axes move to the disc's centre before turning back by the rotation, so the figure
        // turns in place; the last shift raises the text by about half its height.
        context->TranslateTransform(0, -76);
        context->RotateTransform(-m_fRotation);
        context->TranslateTransform(0, -8);
        const int a = InkStrokeSupport::WholeInt32(double(m_fRotation));
        CAtlString readout;
        // Shows the smaller of the two angles: 270 reads as 90, 350 as 10.
        readout.Format(L"%d\u00B0", a <= 180 ? a : 360 - a);
        GXFont large(CAtlString(L"Arial"), 14, GXFontStyleRegular, GXUnitWorld);
        GXSolidBrush blackBrush(Color(0xFF000000u));
        drawText(readout, &large, PointF(0, 0), &centred, &blackBrush);
        backToFrame();
    }
    // 11: the millimetre scale both ways from the midpoint.
    for (int i = 1; i <= 70; ++i) {
        // The same 2.7 units as between the guide lines. The tenth tick sits at 27 and is labelled
        // 1; the seventieth, at 189, ends the scale.
        const float x = 2.7f * float(i);
        for (const float at : { x, -x }) {
            if (i % 10 == 0)
                context->DrawLine(&black, at, 0.0f, at, -8.0f);
            else if (i % 10 == 5)
                context->DrawLine(&grey, at, 0.0f, at, -8.0f);
            else
                context->DrawLine(&grey, at, 0.0f, at, -6.0f);
        }
        if (i % 10 == 0) {
            drawText(GeodreieckNumberText(i / 10), &tiny, PointF(x, -15), &centred, &greyBrush);
            drawText(GeodreieckNumberText(i / 10), &tiny, PointF(-x, -15), &centred, &greyBrush);
        }
    }
    // 12.
    context->SetTransform(saved);
    return S_OK;
}

/*
 * Paints shape annotations (ellipses, arcs, pies and polygons) and builds the brushes that fill
 * them. DrawAnnotation makes its own pen and fill for each call, switches the context to the
 * shape's interior transform, draws according to m_nKind and then puts the former transform back.
 * The pair of cached brushes is a separate state: one method builds it, another drops it, and
 * DrawAnnotation doesn't read it. Both paths choose the fill by the same rules: a hatch mark comes
 * before the fill style, a gradient gets the current bounds first, and opaque white stands in when
 * the style yields no brush.
 */
#include "CoAnnotationShape.h"

#include "GXBrush.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXGraphicsPath.h"
#include "GXHatchBrush.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The hatch of a marked fill: black lines, or light grey ones over black.
GXBrush* ShapeMakeHatchBrush(const Color& fill)
{
    const Color black(CoAnnotationShape::ANNOTATION_HATCHCOLOR1);
    // Alpha is left out of the comparison, so a half transparent black still counts as black and
    // gets the light lines.
    const bool isBlack
        = fill.GetR() == black.GetR() && fill.GetG() == black.GetG() && fill.GetB() == black.GetB();
    const Color fore(
        isBlack ? CoAnnotationShape::ANNOTATION_HATCHCOLOR2 : CoAnnotationShape::ANNOTATION_HATCHCOLOR1);
    // The caller owns the returned brush, so it has to go straight into a smart pointer, as both
    // callers do.
    return new GXHatchBrush(GXHatchStyleForwardDiagonal, fore, fill);
}

} // namespace

void CoAnnotationShape::ClearCachedFillBrushes()
{
    m_pCachedFillBrush.reset();
    m_pCachedSecondBrush.reset();
}

void CoAnnotationShape::UpdateCachedFillBrushes()
{
    if (m_bHatchMark) {
        // Each pointer gets a brush of its own here, so a change made to one doesn't show in the
        // other.
        m_pCachedFillBrush.reset(ShapeMakeHatchBrush(GetLegacyFillColor()));
        m_pCachedSecondBrush.reset(ShapeMakeHatchBrush(GetLegacyFillColor()));
        return;
    }
    // A gradient is laid out over the shape's bounds, so they must be passed on before GetBrush is
    // called. If the bounds change later, the brushes have to be built again.
    if (m_FillStyle.GetActiveBrushType() == GXBrushConfigure::LinearGradient)
        m_FillStyle.SetBoundingBox(m_rcBounds);
    const uint8_t alpha = uint8_t(m_nOpacity);
    // The two brushes differ in the second argument, where DrawAnnotation passes the context's
    // NeedHandleFlip().
    m_pCachedFillBrush.reset(m_FillStyle.GetBrush(alpha, false, nullptr));
    m_pCachedSecondBrush.reset(m_FillStyle.GetBrush(alpha, true, nullptr));
    if (!m_pCachedFillBrush) {
        m_pCachedFillBrush.reset(new GXSolidBrush(Color(0xFFFFFFFFu)));
        // Unlike the hatch pair, both pointers share one white brush, and a second brush that was
        // already made is replaced too.
        m_pCachedSecondBrush = m_pCachedFillBrush;
    }
}

HRESULT CoAnnotationShape::DrawAnnotation(const Context& context, RectF clip, bool mask, float scale)
{
    using InkStrokeSupport::ColorFromColorRef;
    if (!context)
        return S_OK;
    if (m_nKind == KindPolygon && m_Polygons.IsEmpty())
        return S_OK;
    // The arc and pie cases below dereference m_pPie without a further check, so this exit must
    // stay ahead of them.
    if ((m_nKind == KindArc || m_nKind == KindPie) && !m_pPie)
        return S_OK;
    // A mask is drawn whatever the clip rectangle says.
    if (!mask && IsOutsideRedrawRect(clip))
        return S_OK;
    float width = float(m_nLineWidth);
    // Thin strokes are widened in a mask: a line width of 3 is drawn as 15, while one of 20 stays
    // 20. HitTestBody takes the same minimum for the stroke of an ellipse.
    if (mask)
        width = std::max(width, 15.0f);
    GXPen pen(ColorFromColorRef(m_Color, int(m_nOpacity)), width, false);
    if (m_DashStyle != GXDashStyleSolid)
        pen.SetDashStyle(m_DashStyle);
    pen.SetStartCap(GXLineCapRound);
    pen.SetEndCap(GXLineCapRound);
    pen.SetLineJoin(GXLineJoinMiterClipped);
    pen.SetMiterLimit(10);

    std::unique_ptr<GXBrush> fill;
    if (m_bHatchMark) {
        fill.reset(ShapeMakeHatchBrush(GetLegacyFillColor()));
    } else {
        if (m_FillStyle.GetActiveBrushType() == GXBrushConfigure::LinearGradient)
            m_FillStyle.SetBoundingBox(m_rcBounds);
        // The brush is made afresh for each draw because the cases below shift it with
        // TranslateTransform. Doing that to a brush kept between draws would add up the shifts.
        fill.reset(m_FillStyle.GetBrush(uint8_t(m_nOpacity), context->NeedHandleFlip(), nullptr));
        if (!fill)
            fill.reset(new GXSolidBrush(Color(0xFFFFFFFFu)));
    }
    const uint32_t legacy = GetLegacyFillCOLORREF();
    const int type = m_FillStyle.GetActiveBrushType();
    // 0xFFFFFFFF as legacy colour means no fill, but just for the solid and transparent types. A
    // gradient, texture or hatch is painted whatever the legacy colour is.
    const bool painted = !(
        legacy == 0xFFFFFFFFu && (type == GXBrushConfigure::Solid || type == GXBrushConfigure::Transparent));
    const bool outlined = m_Color != 0xFFFFFFFFu && m_nLineWidth > 0;

    boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    // The transform is kept here and restored after the switch, so a case must leave with break. A
    // return inside the switch would leave the context in the shape's own transform.
    context->GetTransform(saved);
    ApplyInteriorDrawingMatrix(context, &clip);
    const RectF& r = m_rcBounds;
    // Picture and hatch fills get a white underlay.
    std::unique_ptr<GXBrush> underlay;
    if (type == GXBrushConfigure::Texture || type == GXBrushConfigure::Hatch || m_bHatchMark)
        underlay.reset(new GXSolidBrush(ColorFromColorRef(0x00FFFFFFu, int(m_nOpacity))));
    const bool solidOrNone = type == GXBrushConfigure::Solid || type == GXBrushConfigure::Transparent;
    switch (m_nKind) {
    case KindEllipse: {
        const float h = width / 2;
        // The pen straddles the rectangle, so the outer edge lies half a stroke outside it. With a
        // 100 by 50 rectangle and a stroke of 10, grown is 110 by 60 and starts 5 units further up
        // and left.
        const RectF grown(r.X - h, r.Y - h, r.Width + width, r.Height + width);
        // With stroke and fill in one colour, a single fill covers both. Drawn apart, a
        // translucent stroke and fill could show a seam where they meet.
        if (m_Color == legacy && solidOrNone) {
            // One filled ellipse, no outline.
            if (painted)
                context->FillEllipse(fill.get(), grown);
            break;
        }
        // The stroke is wider than the shape and leaves no interior, so the whole ellipse is
        // filled in the stroke colour. The width is taken without its sign, as it can be negative.
        if (width > std::fabs(r.Width) || width > r.Height) {
            GXSolidBrush stroke(ColorFromColorRef(m_Color, int(m_nOpacity)));
            context->FillEllipse(&stroke, grown);
            break;
        }
        // The fill stops at the inner edge of the stroke: 100 by 50 with a stroke of 10 leaves 90
        // by 40. This keeps a translucent stroke from lying over the fill.
        const RectF inner(r.X + h, r.Y + h, r.Width - width, r.Height - width);
        if (painted) {
            if (underlay)
                context->FillEllipse(underlay.get(), inner);
            fill->TranslateTransform(r.X, r.Y);
            context->FillEllipse(fill.get(), inner);
        }
        if (m_Color != 0xFFFFFFFFu)
            context->DrawEllipse(&pen, r);
        if (m_nShapeName == ShapeNameCircle && (m_bCreating || m_bMarker)) {
            // The centre dot.
            pen.SetWidth(h);
            // A dot h across, drawn with a pen h wide, comes out 2h across, which is the stroke
            // width. The pen is changed for this, so the outline has to be drawn before.
            const PointF c = GetCenter();
            context->DrawEllipse(&pen, c.X - h / 2, c.Y - h / 2, h, h);
        }
        break;
    }
    case KindArc: {
        const CPie& pie = *m_pPie;
        const RectF& e = pie.m_EllipseRect;
        if (outlined)
            context->DrawArc(&pen, e.X, e.Y, e.Width, e.Height, pie.m_fStartAngle, pie.m_fSweepAngle);
        break;
    }
    case KindPie: {
        const CPie& pie = *m_pPie;
        if (painted) {
            if (underlay)
                context->FillPie(underlay.get(), pie.m_EllipseRect, pie.m_fStartAngle, pie.m_fSweepAngle);
            fill->TranslateTransform(r.X, r.Y);
            context->FillPie(fill.get(), pie.m_EllipseRect, pie.m_fStartAngle, pie.m_fSweepAngle);
        }
        if (m_Color != 0xFFFFFFFFu && m_nLineWidth > 0) {
            // The drawing library draws no pie outlines: the arc and its
            // two radii make the same figure.
            const RectF& e = pie.m_EllipseRect;
            context->DrawArc(&pen, e.X, e.Y, e.Width, e.Height, pie.m_fStartAngle, pie.m_fSweepAngle);
            context->DrawLine(&pen, pie.m_ptCenter, pie.m_ptStart);
            context->DrawLine(&pen, pie.m_ptCenter, pie.m_ptEnd);
        }
        if (!m_strDivisionLabel.IsEmpty())
            ShowShapeDivisionLabel(context);
        break;
    }
    default: {
        // The unclosed path is all that is drawn in this mode: fill, vertices, angles, lengths and
        // labels are skipped.
        if (m_bIrregularPolygonMode) {
            DisplayUnclosedPolygonPath(context, &pen);
            break;
        }
        std::vector<std::vector<PointF>> outlines;
        for (int o = 0; o < GetOutlineCount(); ++o) {
            std::vector<PointF> points;
            for (int v = 0; v < GetOutlinePointCount(o); ++v)
                points.push_back(GetUnrotatedPolygonPoint(o, v));
            // Outlines without points are dropped, so the single outline case can read points[0].
            if (!points.empty())
                outlines.push_back(points);
        }
        if (outlines.size() == 1) {
            const std::vector<PointF>& points = outlines[0];
            if (painted) {
                // The fill is anchored at the first vertex here, not at the corner of the bounds
                // as for ellipses and pies.
                fill->TranslateTransform(points[0].X, points[0].Y);
                if (underlay)
                    context->FillPolygon(
                        underlay.get(), points.data(), int(points.size()), GXFillModeWinding);
                context->FillPolygon(fill.get(), points.data(), int(points.size()), GXFillModeWinding);
            }
            // A single outline is always drawn, whatever the stroke width.
            if (m_Color != 0xFFFFFFFFu)
                context->DrawPolygon(&pen, points.data(), int(points.size()));
            if (m_bMarker && m_nShapeName == ShapeNameCountedPolygon) {
                GXFont font(CAtlString(L"Arial"), 12, GXFontStyleRegular, GXUnitWorld);
                GXSolidBrush text(ColorFromColorRef(m_Color, int(m_nOpacity)));
                CAtlString count;
                // The label is the number of vertices, centred on no edge: it starts at half the
                // width and a quarter of the height of the bounds.
                count.Format(L"%d", int(points.size()));
                context->DrawString(count, -1, &font, PointF(r.X + r.Width / 2, r.Y + r.Height / 4), &text);
            }
        } else if (!outlines.empty()) {
            // Several outlines go into one path and are filled together. The stroke comes before
            // the fill here, so the fill covers the part of the stroke that lies inside the path.
            GXGraphicsPath path;
            for (const std::vector<PointF>& points : outlines)
                path.AddPolygon(points.data(), int(points.size()));
            if (painted && underlay)
                context->FillPath(underlay.get(), &path);
            if (outlined)
                context->DrawPath(&pen, &path);
            if (painted)
                context->FillPath(fill.get(), &path);
        }
        // These extras are drawn over the fill and stroke, while the shape's interior transform is
        // still set.
        if (m_bShowVertices)
            DisplayVertices(context, scale);
        if (m_bShowInteriorAngles)
            DisplayPolygonInteriorAngles(context);
        if (m_bShowVertexPoints)
            DisplayVertexPoints(context);
        if (!m_strDivisionLabel.IsEmpty())
            ShowShapeDivisionLabel(context);
        if (m_bShowSideLengths)
            DisplayPolygonSideLengths(context);
        break;
    }
    }
    context->SetTransform(saved);
    return S_OK;
}

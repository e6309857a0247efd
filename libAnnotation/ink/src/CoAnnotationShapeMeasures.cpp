// The shape's measurement overlays: vertex handles, interior angles, side
// lengths and their clickable label rectangles.

#include "CLine.h"
#include "CMyAngle.h"
#include "COrvanGeometry.h"
#include "CoAnnotationShape.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "IAnnotation4Graph2D.h"
#include "ShapeLabelSupport.h"

#include <cmath>

namespace {

// The test is half-open: the left and top edges count as inside, the right and bottom edges do
// not, so two labels that only share an edge cannot both claim a point.
bool ShapeMeasuresContains(const RectF& r, PointF p)
{
    return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}

} // namespace

// Flips, turns and scales the context about one point, which the translate pairs around each step
// hold in place: with centre.X at 100, a horizontal flip takes x 110 to 90. The context keeps the
// changed transform, so a caller that still needs the old one has to save it first.
void CoAnnotationShape::TransformGraphicsOnTextCenter(
    const Context& context, PointF centre, float angle, bool flipH, bool flipV, float scaleX, float scaleY)
{
    if (flipH) {
        context->TranslateTransform(centre.X, 0);
        context->ScaleTransform(-1, 1);
        context->TranslateTransform(-centre.X, 0);
    }
    if (flipV) {
        context->TranslateTransform(0, centre.Y);
        context->ScaleTransform(1, -1);
        context->TranslateTransform(0, -centre.Y);
    }
    boost::shared_ptr<GXMatrix> turn(new GXMatrix);
    turn->RotateAt(angle, centre);
    context->MultiplyTransform(turn);
    context->TranslateTransform(centre.X, centre.Y);
    context->ScaleTransform(scaleX, scaleY);
    context->TranslateTransform(-centre.X, -centre.Y);
}

float CoAnnotationShape::SideLengthDisplayScale() const
{
    // A shape inside a parent shows plain page units; the scale set by editing a label or read
    // from slscaler counts only for a shape without one.
    return m_pParent ? 1.0f : m_fSideLengthScale;
}

void CoAnnotationShape::DisplayVertices(const Context& context, float zoom)
{
    // The negated comparison also turns away a NaN zoom, along with zero and negative ones, before
    // the division below.
    if (m_nKind != KindPolygon || !(zoom > 0))
        return;
    // Dividing by the zoom offsets a zoomed context, so handles keep their size on screen: radius
    // 8 at zoom 1, 4 at zoom 2.
    const float r = 8 / zoom;
    GXSolidBrush white(Color(0xFFFFFFFFu));
    GXPen red(Color(0xFFFF0000u), 2, false);
    for (int o = 0; o < GetOutlineCount(); ++o) {
        for (int v = 0; v < GetOutlinePointCount(o); ++v) {
            const PointF p = GetUnrotatedPolygonPoint(o, v);
            context->FillEllipse(&white, p.X - r, p.Y - r, 2 * r, 2 * r);
            context->DrawEllipse(&red, p.X - r, p.Y - r, 2 * r, 2 * r);
        }
    }
}

// Draws only the first outline, left open: n points give n - 1 lines and no line back to the
// start. A red dot 8 units wide marks the first point.
void CoAnnotationShape::DisplayUnclosedPolygonPath(const Context& context, const GXPen* pen)
{
    if (m_Polygons.IsEmpty() || m_Polygons[0]->m_Points.IsEmpty())
        return;
    const int n = GetOutlinePointCount(0);
    for (int v = 0; v + 1 < n; ++v)
        context->DrawLine(pen, GetUnrotatedPolygonPoint(0, v), GetUnrotatedPolygonPoint(0, v + 1));
    const PointF first = GetUnrotatedPolygonPoint(0, 0);
    GXSolidBrush red(Color(0xFFFF0000u));
    context->FillEllipse(&red, first.X - 4, first.Y - 4, 8.0f, 8.0f);
}

CComPtr<IAnnotation4Graph2D> CoAnnotationShape::ParentGraph()
{
    CComPtr<IAnnotation4Graph2D> graph;
    // QueryInterface stores an already counted reference straight in the smart pointer, which
    // releases it later. The result stays null when there is no parent or the parent lacks the
    // interface.
    if (m_pParent)
        m_pParent->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&graph.p));
    return graph;
}

void CoAnnotationShape::DisplayPolygonInteriorAngles(const Context& context)
{
    if (m_nKind != KindPolygon)
        return;
    const CComPtr<IAnnotation4Graph2D> graph = ParentGraph();
    const float stroke = float(m_nLineWidth);
    for (int o = 0; o < GetOutlineCount(); ++o) {
        const int n = GetOutlinePointCount(o);
        // An angle needs two different neighbours, so outlines of one or two points are passed
        // over.
        if (n <= 2)
            continue;
        for (int k = 0; k < n; ++k) {
            // Adding n before the modulo keeps the index from going negative: with n = 4, corner 0
            // takes point 3 before it and point 1 after it.
            const CMyAngle angle(GetUnrotatedPolygonPoint(o, (k + n - 1) % n), GetUnrotatedPolygonPoint(o, k),
                GetUnrotatedPolygonPoint(o, (k + 1) % n));
            angle.showAngleArc(context, stroke, m_rcBounds);
            angle.showAngleMeasurement(context, -m_fRotation, m_bFlippedHorizontally, m_bFlippedVertically,
                stroke, m_rcBounds, graph);
        }
    }
}

void CoAnnotationShape::DisplayVertexPoints(const Context& context)
{
    if (m_nKind != KindPolygon)
        return;
    const CComPtr<IAnnotation4Graph2D> graph = ParentGraph();
    // The angle display hands a null graph on, but coordinates are shown only against a parent
    // graph, so here its absence ends the work.
    if (!graph)
        return;
    const float stroke = float(m_nLineWidth);
    for (int o = 0; o < GetOutlineCount(); ++o) {
        const int n = GetOutlinePointCount(o);
        if (n <= 2)
            continue;
        for (int k = 0; k < n; ++k) {
            const CMyAngle angle(GetUnrotatedPolygonPoint(o, (k + n - 1) % n), GetUnrotatedPolygonPoint(o, k),
                GetUnrotatedPolygonPoint(o, (k + 1) % n));
            angle.showGraphPoint(context, -m_fRotation, m_bFlippedHorizontally, m_bFlippedVertically, stroke,
                m_rcBounds, graph, m_bShowInteriorAngles);
        }
    }
}

void CoAnnotationShape::DisplayPolygonSideLengths(const Context& context)
{
    if (m_nKind != KindPolygon)
        return;
    const CComPtr<IAnnotation4Graph2D> graph = ParentGraph();
    const float scale = SideLengthDisplayScale();
    for (int o = 0; o < GetOutlineCount(); ++o) {
        const int n = GetOutlinePointCount(o);
        if (n <= 1)
            continue;
        for (int k = 0; k < n; ++k) {
            // The modulo closes the outline: with n = 4, the side that starts at point 3 ends at
            // point 0.
            CLine side(GetUnrotatedPolygonPoint(o, k), GetUnrotatedPolygonPoint(o, (k + 1) % n));
            side.showLineLength(
                context, -m_fRotation, m_bFlippedHorizontally, m_bFlippedVertically, graph, scale);
        }
    }
}

// Builds one label for each side, in point order, so label k belongs to the side that starts at
// point k. Anything but a polygon of exactly one outline gives an empty list, as does a null
// context.
std::vector<SideLengthHighLight> CoAnnotationShape::CalculateSinglePolygonSideLengthHighlightRects(
    const Context& context)
{
    std::vector<SideLengthHighLight> labels;
    if (m_nKind != KindPolygon || GetOutlineCount() != 1 || !context)
        return labels;
    const float scale = SideLengthDisplayScale();
    const std::unique_ptr<GXFont> font = ShapeLabelSupport::MakeLabelFont();
    const int n = GetOutlinePointCount(0);
    if (n <= 1)
        return labels;
    for (int k = 0; k < n; ++k) {
        const CLine side(GetUnrotatedPolygonPoint(0, k), GetUnrotatedPolygonPoint(0, (k + 1) % n));
        SideLengthHighLight label;
        label.m_Text = CLine::LengthText(side.length, scale);
        RectF size;
        context->MeasureString(label.m_Text, -1, font.get(), PointF(0, 0), &size);
        PointF p = side.getTextCenter(scale);
        // The spot is worked out on the unrotated side, so the mirroring and then the transform
        // about the shape's centre must follow to bring it to its place on the page.
        COrvanGeometry::RotatePointAroundPoint(p, side.getLineMidPoint(), 90);
        MirrorPointIfNeeded(p);
        TransformAroundPoint(p, GetCenterPoint());
        // Here p is the middle of the text's top edge, and the rectangle adds a margin of 2 all
        // round. Text of 40 by 12 at (100, 50) gives (78, 48, 44, 16) and a text point of (100,
        // 56), the rectangle's middle.
        label.m_Rect = RectF(p.X - size.Width / 2 - 2, p.Y - 2, size.Width + 4, size.Height + 4);
        label.m_TextPoint = PointF(p.X, p.Y + size.Height / 2);
        label.m_MidPoint = side.getLineMidPoint();
        // The length is kept unscaled, because PutSideLengthProperty divides the typed number by
        // it.
        label.m_fLength = side.length;
        labels.push_back(label);
    }
    return labels;
}

void CoAnnotationShape::DrawRegion(
    const Context& context, float zoom, unsigned long long mask, bool flag, const SideLengthHighLight& label)
{
    // The alpha of 0x4D is about 30 percent, so what lies under the frame still shows through.
    GXPen frame(Color(0x4D0080FFu), 4, false);
    GXRoundRect round(label.m_Rect, 4, true);
    context->DrawPath(&frame, &round);
}

HRESULT CoAnnotationShape::DrawAnnotationRegionStuff(
    const Context& context, float scale, unsigned long long mask, bool flag, bool flag2)
{
    if (!context || !IsAPolygon() || m_pParent || !m_bShowSideLengths)
        return S_OK;
    boost::shared_ptr<GXMatrix> saved(new GXMatrix);
    context->GetTransform(saved);
    m_SideLengthLabels.clear();
    std::vector<SideLengthHighLight> labels = CalculateSinglePolygonSideLengthHighlightRects(context);
    for (const SideLengthHighLight& label : labels)
        DrawRegion(context, scale, mask, flag, label);
    // The hit tests below search this list, so a label answers to a point only after a pass has
    // drawn it here.
    m_SideLengthLabels = std::move(labels);
    context->SetTransform(saved);
    return S_OK;
}

CAtlString CoAnnotationShape::GetTextForSideLengthSide(PointF point) const
{
    // Where rectangles overlap, the label of the lowest side index wins.
    for (const SideLengthHighLight& label : m_SideLengthLabels)
        if (ShapeMeasuresContains(label.m_Rect, point))
            return label.m_Text;
    return CAtlString();
}

SideLengthHighLight CoAnnotationShape::GetSideLengthSideData(PointF point) const
{
    for (const SideLengthHighLight& label : m_SideLengthLabels)
        if (ShapeMeasuresContains(label.m_Rect, point))
            return label;
    // A miss is told by the empty text of a default record; callers test m_Text before using the
    // rest.
    return SideLengthHighLight();
}

// The 2-D graph's drawing, hit testing and pointer input.

#include "CAnnotationManipulator.h"
#include "CoAnnotation2DGraph.h"
#include "CoAnnotation2DGraphPrivate.h"
#include "CoAnnotationConnection.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "IAnnotationGraphFactory.h"
#include "IAnnotationResource.h"
#include "IGraphRenderer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr HITTEST kGraph2DInteractive = 0x200;
// This is the union of 0x02, 0x10, 0x20 and 0x40. HitTestBody passes it as the mask of its child
// search and then uses it again to decide whether the answer counts as a child hit, so a bit added
// here changes both steps.
constexpr HITTEST kGraph2DChildBits = 0x72;
constexpr HITTEST kGraph2DRotationHandle = 0x20;

// The right and bottom edges lie outside, so neighbours that share an edge do not both claim a
// point, and a rect with no width or height holds nothing. With X 10 and Width 20, a point at 10
// is in and one at 30 is out.
bool Graph2DDrawingHolds(const RectF& r, const PointF& p)
{
    return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}

// Here all four edges count as inside, unlike the two rect tests beside it: a plot from 0 to 100
// still holds a point at exactly 100.
bool Graph2DDrawingInPlot(const IGraphEngine::Rect& plot, const PointF& p)
{
    return p.X >= plot.min.x && p.X <= plot.max.x && p.Y >= plot.min.y && p.Y <= plot.max.y;
}

bool Graph2DDrawingInRect(const tagRECT& r, const PointF& p)
{
    return p.X >= float(r.left) && p.X < float(r.right) && p.Y >= float(r.top) && p.Y < float(r.bottom);
}

// The drawer and its toggle are drawn only where this holds, so printed and PDF output shows the
// graph without its controls. The context must not be null.
bool Graph2DDrawingScreen(const IAnnotation4Base::Context& context)
{
    return !context->IsPDF() && !context->IsPrint();
}

} // namespace

// ---- drawing ----

HRESULT CoAnnotation2DGraph::DrawAnnotation(const Context& context, RectF clip, bool, float)
{
    if (!context)
        return 0;
    updateGraphLabels();
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!m_renderer) {
        if (const boost::shared_ptr<IAnnotationGraphFactory>& factory
            = CAnnotationManipulator::GetGraphFactory())
            m_renderer = factory->CreateGraphRenderer();
    }
    // Positions have to be saved before SetBounds gives the engine its new rect and restored after
    // it. The flag is cleared last, so one relayout request leads to one save and restore, while
    // the bounds themselves are set on each draw.
    SavedPositions saved;
    const bool relayout = m_private->NeedsRelayout();
    if (relayout)
        SaveOrigAnnotationPositions(saved);
    if (engine)
        engine->SetBounds(PixelBounds());
    if (relayout) {
        RestoreAnnotationPositions(saved, 1);
        m_private->SetNeedsRelayout(false);
    }

    // Holds the caller's transform while the interior matrix is in force. Any return added below
    // must still reach the SetTransform at the end, or later drawing would inherit the graph's
    // matrix. The clip is a by-value copy, so changing it here does not reach the caller.
    const boost::shared_ptr<GXMatrix> kept(new GXMatrix);
    context->GetTransform(kept);
    ApplyInteriorDrawingMatrix(context, &clip);
    const bool screen = Graph2DDrawingScreen(context);
    const float height = m_private->DrawerHeight();
    if (screen && height > 0 && engine) {
        m_private->LayoutDrawer();
        const DrawerInterface& drawer = m_private->Components();
        // The upper band is one unit taller than half, and the lower band is painted over that
        // overlap, which leaves no gap at the seam. For a drawer at y 300 with height 50, the
        // upper band covers 300 to 326 and the lower one starts at 325.
        const RectF upper(drawer.x, drawer.y, drawer.width, height / 2 + 1);
        const RectF lower(drawer.x, drawer.y + height / 2, drawer.width, height / 2);
        const GXLinearGradientBrush upperBrush(
            upper, Color(0xFFEFEFEF), Color(0xFFC6C6C6), eGXLinearGradientMode(1));
        const GXLinearGradientBrush lowerBrush(
            lower, Color(0xFFC7C7C7), Color(0xFFA6A6A6), eGXLinearGradientMode(1));
        context->FillRectangle(&upperBrush, upper);
        context->FillRectangle(&lowerBrush, lower);
        // The origin moves with the drawer's bottom edge, so the buttons slide along with it. At
        // height 50 it equals drawer.y; at height 20 it is 30 above that, and the buttons start
        // out higher by the same amount.
        const PointF origin(drawer.x, drawer.y + height - 50);
        for (int which = 0; which < DrawerInterface::ComponentCount; ++which) {
            if (const boost::shared_ptr<ComponentInfo> c = drawer.component(which))
                c->render(context, origin);
        }
        const GXPen edge(Color(0xFF000000), 1, false);
        context->DrawRectangle(&edge, RectF(drawer.x, drawer.y, drawer.width, height));
    }
    if (m_renderer && engine) {
        IGraphRenderer::RenderRequest request;
        request.context = context;
        request.engine = engine;
        // The min and max calls put the corners in order even if the width or height is negative:
        // X 10 with Width -4 gives a span from 6 to 10.
        request.pixelRect = IGraphEngine::Rect::FromCorners(std::min(clip.X, clip.X + clip.Width),
            std::min(clip.Y, clip.Y + clip.Height), std::max(clip.X, clip.X + clip.Width),
            std::max(clip.Y, clip.Y + clip.Height));
        m_renderer->Render(boost::any(request));
    }
    // Drawn after the renderer has run, so the toggle ends up on top of the graph. It needs no
    // open drawer, since it is the control that opens it.
    if (screen && pAnnotationResource_G && engine) {
        // The height is a float that changes during a slide, so closed means within 0.0001 of
        // zero. At any other height, also midway in either direction, the up image is used.
        const CAtlString name(std::fabs(height) < 1e-4f ? L"drawer_button_down" : L"drawer_button_up");
        if (const boost::shared_ptr<GXImage> toggle = pAnnotationResource_G->GetImage(name))
            context->DrawImage(toggle, m_private->ToggleSquare());
    }
    context->SetTransform(kept);
    return 0;
}

// With Expand on, no region is outlined, and HitTestRegion refuses its own region hits in the same
// state. Keep the two in step, or a region could be outlined without being hit, or the reverse.
HRESULT CoAnnotation2DGraph::DrawAnnotationRegionStuff(
    const Context& context, float scale, unsigned long long mask, bool flag, bool thin)
{
    if (!context || ExpandOn())
        return S_OK;
    for (HITTEST region : { REGION_TITLE, REGION_XLABEL, REGION_YLABEL }) {
        if (mask & region)
            DrawARegion(context, scale, region, flag, thin);
    }
    return S_OK;
}

// The outline is drawn under the selection matrix, not the interior one used for the graph, and
// the previous transform is put back afterwards. A thin outline is 1 wide, a normal one 4.
void CoAnnotation2DGraph::DrawARegion(const Context& context, float, HITTEST region, bool, bool thin)
{
    const boost::shared_ptr<GXMatrix> kept(new GXMatrix);
    context->GetTransform(kept);
    ApplySelectionDrawingMatrix(context);
    const float width = thin ? 1 : 4;
    const GXRoundRect outline(GetRegionRect(region), int(width), true);
    const GXPen pen(Color(0x4D0080FF), width, false);
    context->DrawPath(&pen, &outline);
    context->SetTransform(kept);
}

// The rotation bit is removed from the mask before the base sees it. Both overloads do this, and
// HitTestAnnotationAgainstPoint removes the same bit from its result, so all three must change
// together.
HRESULT CoAnnotation2DGraph::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active)
{
    return CCompoundAnnotation::DrawAnnotationSelectionStuff(
        context, scale, mask & ~kGraph2DRotationHandle, active);
}

HRESULT CoAnnotation2DGraph::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color color)
{
    return CCompoundAnnotation::DrawAnnotationSelectionStuff(
        context, scale, mask & ~kGraph2DRotationHandle, active, color);
}

HRESULT CoAnnotation2DGraph::DrawAnnotationConnectionStuff(
    const Context& context, float scale, unsigned long long mask, bool target, bool handle, bool flag)
{
    CAnnotationArray connections;
    CAnnotationConnectionEndPoint::GetConnections(connections, true);
    // No connection handle while a connector is drawn out of the graph or
    // once it has two connections; the base draws the handle from its
    // handle flag, so that is the one turned off.
    if (m_bCreating || connections.GetCount() >= 2) {
        handle = false;
        flag = false;
    }
    return DoDrawAnnotationConnectionStuff(context, scale, mask, target, handle, flag);
}

// Grows the base rect to the union with each child's redraw rect, so a child that sticks out is
// repainted too. If the base ends at 100 on the right and a child at 130, the result ends at 130.
tagRECT CoAnnotation2DGraph::get_RedrawRect(bool extendAbove, float scale)
{
    tagRECT r = CAnnotationBase::get_RedrawRect(extendAbove, scale);
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        const tagRECT c = child->get_RedrawRect(extendAbove, scale);
        r.left = std::min(r.left, c.left);
        r.top = std::min(r.top, c.top);
        r.right = std::max(r.right, c.right);
        r.bottom = std::max(r.bottom, c.bottom);
    }
    return r;
}

// The open drawer hangs below the graph, so the selection must reach past the bounds by its
// height: 300 high with a drawer at 50 becomes 350 before the base makes its own adjustment.
void CoAnnotation2DGraph::AdjustBoundingRectToSelectionRect(RectF& rect, float scale)
{
    rect.Height += m_private->DrawerHeight();
    CCompoundAnnotation::AdjustBoundingRectToSelectionRect(rect, scale);
}

// Takes off what the opposite conversion adds. The two cancel only if the drawer height is the
// same at both calls, which is not so across a running slide.
void CoAnnotation2DGraph::AdjustSelectionRectToBoundingRect(RectF& rect, float scale)
{
    rect.Height -= m_private->DrawerHeight();
    CCompoundAnnotation::AdjustSelectionRectToBoundingRect(rect, scale);
}

void CoAnnotation2DGraph::AdjustResizeRectToConnectionRect(RectF& rect, float)
{
    const float grow = CoAnnotationConnection::CONNECTION_BOX_BOUNDING_INFLATION;
    // Moving the corner by grow and widening by twice that keeps the centre in place. With a grow
    // of 10, a width of 100 starting at 50 becomes 120 starting at 40.
    rect = RectF(rect.X - grow, rect.Y - grow, rect.Width + 2 * grow, rect.Height + 2 * grow);
}

// ---- hit tests ----

HITTEST CoAnnotation2DGraph::HitTestInteractiveContent(PointF point, float scale, unsigned long long mask)
{
    const bool inBody = Graph2DDrawingHolds(m_rcBounds, point);
    // The redraw rect is tested as well because parts of the graph can lie outside its bounds.
    // Such a point may hit a drawer control, but it is not reported as body here.
    if (inBody || Graph2DDrawingInRect(get_RedrawRect(false, 1), point)) {
        if (mask & kGraph2DInteractive) {
            bool onDrawer = Graph2DDrawingHolds(m_private->ToggleSquare(), point);
            for (int which = 0; which < DrawerInterface::ComponentCount && !onDrawer; ++which)
                onDrawer = Graph2DDrawingHolds(m_private->ComponentRect(which), point);
            if (onDrawer) {
                // The first of these bits present in the mask is returned, so their order is a
                // priority. A mask with 0x200 and 0x40000000 gives 0x40000200; if 0x80000000 is
                // also set, the answer is 0x80000200.
                for (HITTEST extra : { HITTEST(0x80000000), HITTEST(0x40000000), HITTEST(0x100000000) }) {
                    if (mask & extra)
                        return kGraph2DInteractive | extra;
                }
                return kGraph2DInteractive;
            }
        }
        if (inBody)
            return HITTEST_BODY;
    }
    return CAnnotationBase::HitTestBody(point, scale, mask);
}

// For an interactive mask the plot is tried first and always answers with the interactive bit, so
// a point in the plot never gets as far as the drawer test. Other points go to
// HitTestInteractiveContent, or to the base when they are outside both rects and the mask is not
// interactive.
HITTEST CoAnnotation2DGraph::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if ((mask & kGraph2DInteractive) && engine && Graph2DDrawingInPlot(engine->GetPlotRect(), point)) {
        HITTEST hit = HITTEST_NONE;
        for (ANNOTATION_TYPE type : { ANNOTATION_STRAIGHTLINE, ANNOTATION_SHAPE }) {
            // Cleared for each type so that a leftover from the straight-line search cannot pass
            // for a shape hit.
            hit = HITTEST_NONE;
            // Through the graph's own search, so a label in the plot answers.
            if (GetSubAnnotationByPoint(point, scale, kGraph2DChildBits, &hit, type))
                break;
        }
        // The child's bits are kept beside the interactive one: a child hit of 0x10 comes back as
        // 0x210, and a miss as plain 0x200.
        if (hit & kGraph2DChildBits)
            return hit | kGraph2DInteractive;
        return kGraph2DInteractive;
    }
    if ((mask & kGraph2DInteractive) || Graph2DDrawingHolds(m_rcBounds, point)
        || Graph2DDrawingInRect(get_RedrawRect(false, 1), point))
        return HitTestInteractiveContent(point, scale, mask);
    return CAnnotationBase::HitTestBody(point, scale, mask);
}

HITTEST CoAnnotation2DGraph::HitTestRegion(PointF point, float scale, unsigned long long mask)
{
    if (ExpandOn())
        return HITTEST_NONE;
    for (HITTEST region : { REGION_TITLE, REGION_XLABEL, REGION_YLABEL }) {
        if ((mask & region) && Graph2DDrawingHolds(GetRegionRect(region), point))
            return region + HITTEST_BODY;
    }
    return CAnnotationBase::HitTestRegion(point, scale, mask);
}

HITTEST CoAnnotation2DGraph::HitTestAnnotationAgainstPoint(
    PointF point, float scale, unsigned long long mask, CAtlString& target)
{
    return CCompoundAnnotation::HitTestAnnotationAgainstPoint(point, scale, mask, target)
        & ~kGraph2DRotationHandle;
}

// The labels are asked before any other child, title first, and the requested type is not applied
// to them. A caller that asks for a shape can therefore get a label. The hit pointer may be null,
// and is written only when a label answers or by the base search.
CComPtr<IAnnotation4Base> CoAnnotation2DGraph::GetSubAnnotationByPoint(
    PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type)
{
    CAtlString target;
    for (IAnnotation4Base* label : { m_title.p, m_xLabel.p, m_yLabel.p }) {
        if (!label)
            continue;
        const HITTEST h = label->HitTestAnnotationAgainstPoint(point, scale, mask, target);
        if (h != HITTEST_NONE) {
            if (hit)
                *hit = h;
            return CComPtr<IAnnotation4Base>(label);
        }
    }
    return CCompoundAnnotation::GetSubAnnotationByPoint(point, scale, mask, hit, type);
}

// Straight lines win over shapes at the same point, because the second search runs only if the
// first finds nothing.
bool CoAnnotation2DGraph::HitSubAnnotation(
    CComPtr<IAnnotation4Parent>& parent, PointF point, float scale, unsigned long long mask, HITTEST* hit)
{
    if (!parent)
        return false;
    return parent->GetSubAnnotationByPoint(point, scale, mask, hit, ANNOTATION_STRAIGHTLINE)
        || parent->GetSubAnnotationByPoint(point, scale, mask, hit, ANNOTATION_SHAPE);
}

// ---- input ----

bool CoAnnotation2DGraph::SetCursor(tagPOINT where, float)
{
    if (!pAnnotationResource_G)
        return true;
    PointF point(float(where.x), float(where.y));
    // The rects below are in the graph's own untransformed coordinates, so the pointer position
    // has to be taken back through the transform about the centre before it is compared with them.
    UntransformAroundPoint(point, GetCenter());
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    int cursor = 14;
    if (engine && Graph2DDrawingInPlot(engine->GetPlotRect(), point)) {
        cursor = engine->IsPanMode() ? 24 : 4;
    } else {
        bool onDrawer = Graph2DDrawingHolds(m_private->ToggleSquare(), point);
        for (int which = 0; which < DrawerInterface::ComponentCount && !onDrawer; ++which)
            onDrawer = Graph2DDrawingHolds(m_private->ComponentRect(which), point);
        if (onDrawer)
            cursor = 0;
    }
    pAnnotationResource_G->SetToolCursor(cursor);
    return false;
}

// Returns 0 only when the toggle or a drawer button took the press; E_FAIL tells the caller it is
// still unhandled. Positions are saved beforehand because handling the press may change the graph.
HRESULT CoAnnotation2DGraph::OnLButtonDown(unsigned int, PointF point, float)
{
    SavedPositions saved;
    SaveOrigAnnotationPositions(saved);
    if (m_private->handledMouseDown(point)) {
        RestoreAnnotationPositions(saved, 1);
        return 0;
    }
    return E_FAIL;
}

HRESULT CoAnnotation2DGraph::OnLButtonUp(unsigned int, PointF, float)
{
    SavedPositions saved;
    SaveOrigAnnotationPositions(saved);
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    // In pan mode a release ends a drag, unless the press landed on a drawer button. The click
    // that switches pan mode on is such a case: it must not count as a finished scroll. The flag
    // is therefore read before it is cleared below.
    if (engine && engine->IsPanMode() && !m_private->ButtonPressed())
        ZoomOrScrollComplete();
    m_private->ClearButtonPressed();
    RequestRedraw();
    RestoreAnnotationPositions(saved, 1);
    return 0;
}

// Moves are never handled here, and the caller gets the same E_FAIL as for an unhandled press.
HRESULT CoAnnotation2DGraph::OnMouseMove(unsigned int, PointF, float)
{
    return E_FAIL;
}

// Creation by dragging, vertex editing, hit testing and redraw rectangles
// of the shape object.

#include "COrvanGeometry.h"
#include "CoAnnotationShape.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr unsigned int ShapeEditingShiftKey = 4;
// How near a point must be to pick a vertex, in the outline's units. It isn't adjusted to the zoom
// scale.
constexpr float ShapeEditingVertexPickRadius = 8;
// The least distance a moved vertex must keep from the other vertices.
constexpr float ShapeEditingVertexMinDistance = 2;
// The longer side of the rectangle that a button press creates before the pointer is dragged.
constexpr float ShapeEditingRectStampSize = 20;

float ShapeEditingDistance(PointF a, PointF b)
{
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

// An aspect ratio that can be divided by: anything else counts as square.
float ShapeEditingUsableAspect(float aspect)
{
    return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0f;
}

void ShapeEditingGrow(tagRECT& r, double by)
{
    // The margin is made whole once, so that it is the same on all four sides. The sums are done
    // in double, where a 32 bit edge plus the margin can't overflow.
    const int32_t g = InkStrokeSupport::WholeInt32(by);
    r.left = InkStrokeSupport::WholeInt32(double(r.left) - g);
    r.top = InkStrokeSupport::WholeInt32(double(r.top) - g);
    r.right = InkStrokeSupport::WholeInt32(double(r.right) + g);
    r.bottom = InkStrokeSupport::WholeInt32(double(r.bottom) + g);
}

// The angle of p about c in whole degrees, 0 to 359.
int32_t ShapeEditingWholeAngle(PointF p, PointF c)
{
    // atan2 gives -180 to 180 degrees, and 57.295776 turns radians into degrees. The negative half
    // is moved up by a full turn, so -90 becomes 270.
    int32_t a = InkStrokeSupport::WholeInt32(std::atan2(double(p.Y - c.Y), double(p.X - c.X)) * 57.295776);
    if (a < 0)
        a += 360;
    return a;
}

} // namespace

bool FitsInside(IAnnotation4Base* object, const RectF& rect)
{
    if (!object)
        return false;
    const float x = rect.X;
    const float y = rect.Y;
    const float w = rect.Width;
    const float h = rect.Height;
    // The four corners and the middles of the four edges stand for the whole rectangle. An outline
    // that cuts in between two of these points isn't noticed.
    const PointF tests[8] = { PointF(x, y), PointF(x + w, y), PointF(x, y + h), PointF(x + w, y + h),
        PointF(x + w / 2, y), PointF(x + w / 2, y + h), PointF(x, y + h / 2), PointF(x + w, y + h / 2) };
    // The text is not read afterwards.
    CAtlString target;
    for (const PointF& p : tests) {
        // Each point must be reported as interior. A hit on the body, such as the stroke, counts
        // as not inside.
        if (object->HitTestAnnotationAgainstPoint(
                p, 1.0f, HITTEST_NONE | HITTEST_BODY | HITTEST_INTERIOR, target)
            != HITTEST_INTERIOR)
            return false;
    }
    return true;
}

// Creation

HRESULT CoAnnotationShape::OnCreateButtonDown(
    const Context& context, float x, float y, unsigned int flags, float scale)
{
    // Stays set until the button is released. Meanwhile DrawAnnotation shows the centre dot of a
    // circle.
    m_bCreating = true;
    if (m_nShapeName == ShapeNameCircle)
        return OnCircleCreateButtonDown(x, y);
    if (m_nShapeName == ShapeNameArc)
        return OnArcCreateButtonDown(x, y);
    m_ptFirstDrag = PointF(x, y);
    m_ptSecondDrag = PointF(x + 1, y + 1);
    RecordCreationTick();
    // The longer side is 20 and the other follows the aspect ratio: 2 gives 20 by 10, and 0.5
    // gives 10 by 20.
    const float aspect = ShapeEditingUsableAspect(m_fAspectRatio);
    float w = ShapeEditingRectStampSize;
    float h = ShapeEditingRectStampSize;
    if (aspect >= 1)
        h = ShapeEditingRectStampSize / aspect;
    else
        w = ShapeEditingRectStampSize * aspect;
    put_RawPosition(x, y, x + w, y + h, true);
    return S_OK;
}

// Fills redraw with the area covered by the old and the new drag point, then moves the second
// point and the shape's position. Circles and arcs have their own versions.
HRESULT CoAnnotationShape::OnCreateMouseMove(
    const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw)
{
    if (!redraw)
        return E_INVALIDARG;
    // A gradient brush is built for particular bounds, and these change with each move, so the
    // cached brushes no longer fit.
    if (m_FillStyle.GetActiveBrushType() == GXBrushConfigure::LinearGradient)
        ClearCachedFillBrushes();
    if (m_nShapeName == ShapeNameCircle)
        return OnCircleCreateMouseMove(x, y, redraw);
    if (m_nShapeName == ShapeNameArc)
        return OnArcCreateMouseMove(x, y, redraw);

    const PointF& a = m_ptFirstDrag;
    // This is a reference to the previous drag point, so the redraw rectangle must be worked out
    // before CreateSecondPointBasedOnContraint overwrites it.
    const PointF& b = m_ptSecondDrag;
    redraw->left = InkStrokeSupport::WholeInt32(std::min({ a.X, b.X, x }));
    redraw->top = InkStrokeSupport::WholeInt32(std::min({ a.Y, b.Y, y }));
    redraw->right = InkStrokeSupport::WholeInt32(std::max({ a.X, b.X, x }));
    redraw->bottom = InkStrokeSupport::WholeInt32(std::max({ a.Y, b.Y, y }));
    const double stroke = double(m_nLineWidth);
    // Polygons and dashed strokes get the same wide margin as in get_RedrawRect. For a stroke of 3
    // the margin is 15, otherwise 7.
    ShapeEditingGrow(
        *redraw, m_nKind == KindPolygon || m_DashStyle != GXDashStyleSolid ? 5 * stroke : stroke + 4);

    // The button release gets no key flags, so it goes by the value stored here at the last move.
    m_bConstrainedDrag = (flags & ShapeEditingShiftKey) != 0 || m_bConstrain;
    CreateSecondPointBasedOnContraint(x, y);
    // Taking the minimum and maximum keeps left and top the smaller values, whichever way the user
    // drags.
    put_RawPosition(std::min(a.X, m_ptSecondDrag.X), std::min(a.Y, m_ptSecondDrag.Y),
        std::max(a.X, m_ptSecondDrag.X), std::max(a.Y, m_ptSecondDrag.Y), true);
    return S_OK;
}

HRESULT CoAnnotationShape::OnCreateButtonUp(const Context& context, float x, float y, float scale)
{
    m_bCreating = false;
    if (m_nShapeName == ShapeNameCircle)
        return OnCircleCreateButtonUp(x, y);
    if (m_nShapeName == ShapeNameArc)
        return OnArcCreateButtonUp(x, y);
    // The end point goes through the same constraint as during the drag, so the shape doesn't jump
    // on release.
    CreateSecondPointBasedOnContraint(x, y);
    StampAnnotationOrUpdateBoundingRect(m_ptFirstDrag, m_ptSecondDrag, ShapeEditingRectStampSize);
    return S_OK;
}

// The horizontal position follows the pointer in both modes. Under the constraint the height is
// derived from the width, and the pointer's y just decides the direction.
void CoAnnotationShape::CreateSecondPointBasedOnContraint(float x, float y)
{
    m_ptSecondDrag.X = x;
    if (!m_bConstrainedDrag) {
        m_ptSecondDrag.Y = y;
        return;
    }
    // From (100, 100) to x = 160 with an aspect ratio of 2, g is 30. The second point gets y = 130
    // if the pointer is below the first point's y of 100 (a larger y), and 70 otherwise.
    const float g = std::fabs(m_ptFirstDrag.X - x) / ShapeEditingUsableAspect(m_fAspectRatio);
    m_ptSecondDrag.Y = y > m_ptFirstDrag.Y ? m_ptFirstDrag.Y + g : m_ptFirstDrag.Y - g;
}

// The first point of a circle is its centre, not a corner, and the second lies on its edge. The
// starting offset of (1, 1) gives a radius of about 1.41.
HRESULT CoAnnotationShape::OnCircleCreateButtonDown(float x, float y)
{
    m_ptFirstDrag = PointF(x, y);
    m_ptSecondDrag = PointF(x + 1, y + 1);
    RecordCreationTick();
    const float r = ShapeEditingDistance(m_ptFirstDrag, m_ptSecondDrag);
    // The rectangle is set directly: a circle being made ignores positioning.
    m_rcBounds = RectF(x - r, y - r, 2 * r, 2 * r);
    return S_OK;
}

HRESULT CoAnnotationShape::OnCircleCreateMouseMove(float x, float y, tagRECT* redraw)
{
    const PointF c = m_ptFirstDrag;
    // The old radius has to be read before m_ptSecondDrag is replaced further down. The redraw
    // area spans the larger of both circles: with the centre at x = 50 and radii 10 and 30 it runs
    // from 20 to 80 before the margin.
    const float g = ShapeEditingDistance(m_ptSecondDrag, c);
    const float m = ShapeEditingDistance(PointF(x, y), c);
    redraw->left = InkStrokeSupport::WholeInt32(std::min(c.X - m, c.X - g));
    redraw->right = InkStrokeSupport::WholeInt32(std::max(c.X + g, c.X + m));
    redraw->top = InkStrokeSupport::WholeInt32(std::min(c.Y - m, c.Y - g));
    redraw->bottom = InkStrokeSupport::WholeInt32(std::max(c.Y + g, c.Y + m));
    const double stroke = double(m_nLineWidth);
    ShapeEditingGrow(*redraw, m_DashStyle != GXDashStyleSolid ? 5 * stroke : stroke + 4);
    m_ptSecondDrag = PointF(x, y);
    m_rcBounds = RectF(c.X - m, c.Y - m, 2 * m, 2 * m);
    return S_OK;
}

HRESULT CoAnnotationShape::OnCircleCreateButtonUp(float x, float y)
{
    m_ptSecondDrag = PointF(x, y);
    const PointF c = m_ptFirstDrag;
    // Centre and radius are turned into two opposite corners. A centre of (50, 50) and a release
    // at (80, 90) give a radius of 50 and the corners (0, 0) and (100, 100).
    const float r = ShapeEditingDistance(m_ptSecondDrag, c);
    PointF end(c.X + r, c.Y + r);
    // A click gives a circle as wide as the stroke.
    StampAnnotationOrUpdateBoundingRect(PointF(c.X - r, c.Y - r), end, float(m_nLineWidth));
    return S_OK;
}

HRESULT CoAnnotationShape::OnArcCreateButtonDown(float x, float y)
{
    m_ptFirstDrag = PointF(x, y);
    // Arcs are dragged around a pie made beforehand.
    if (!m_pPie)
        return S_OK;
    // The arc starts with no sweep at the pressed angle. Start, sweep and last angle are kept in
    // whole degrees for the moves that follow, and the pie gets copies of start and sweep.
    const int32_t angle = ShapeEditingWholeAngle(m_ptFirstDrag, m_pPie->getEllipseCenter());
    m_nArcStart = angle;
    m_nArcSweep = 0;
    m_nLastDragAngle = angle;
    m_pPie->m_fStartAngle = float(angle);
    m_pPie->m_fSweepAngle = 0;
    m_pPie->generatePieBoundingRectangle();
    return S_OK;
}

HRESULT CoAnnotationShape::OnArcCreateMouseMove(float x, float y, tagRECT* redraw)
{
    if (!m_pPie)
        return S_OK;
    int32_t g = ShapeEditingWholeAngle(PointF(x, y), m_pPie->getEllipseCenter());
    // The direction comes from the change since the last move. From 350 to 10 the difference is
    // -340, which becomes 20 and counts as forward. From 10 to 350 it is 340, which counts as
    // backward.
    int32_t turn = g - m_nLastDragAngle;
    if (turn < 0)
        turn += 360;
    const bool forward = turn < 180;

    const float from = m_fAngleLimitFrom;
    const float to = m_fAngleLimitTo;
    const float fg = float(g);
    // If from is larger than to, the allowed range runs through 0: limits of 300 and 60 accept 330
    // and 30 but not 180.
    const bool inside = from <= to ? (from <= fg && fg <= to) : (fg >= from || fg <= to);
    // An angle outside the limits is replaced by the limit that lies in the direction of the drag.
    if (!inside)
        g = InkStrokeSupport::WholeInt32(forward ? to : from);

    if (forward) {
        // An angle that has passed 0 is counted on into the next turn. With start 300, sweep 50
        // and last angle 350, a move to 10 gives b = 370 and a sweep of 70. Dragging back within
        // the arc doesn't shorten it.
        const int32_t b = g < m_nLastDragAngle ? g + 360 : g;
        if (m_nArcStart + m_nArcSweep < b)
            m_nArcSweep = std::min(b - m_nArcStart, 360);
    } else {
        // The same backwards, where the end of the arc stays put. With start 10, sweep 30 and last
        // angle 10, a move to 350 gives t = -10, a sweep of 50 and a start of 350.
        int32_t t = g;
        if (m_nLastDragAngle < g)
            t = g - 360;
        else if (m_nLastDragAngle > g + 360)
            t = g + 360;
        if (t < m_nArcStart) {
            // The sweep needs the old start, so it must be computed before the start is changed.
            m_nArcSweep = std::min(m_nArcStart + m_nArcSweep - t, 360);
            m_nArcStart = t < 0 ? t + 360 : t;
        }
    }
    // The last angle is kept on the same turn as the arc: with start 350 and g = 10 it is stored
    // as 370. This must use the start as updated above.
    m_nLastDragAngle = m_nArcStart > g ? g + 360 : g;

    m_pPie->m_fStartAngle = float(m_nArcStart);
    m_pPie->m_fSweepAngle = float(m_nArcSweep);
    // The box is derived from the angles, so it has to be made again after they change and before
    // it is read.
    m_pPie->generatePieBoundingRectangle();
    const RectF& box = m_pPie->m_BoundingRect;
    // Rounding outwards keeps a fraction of a unit at the edges from being cut off. The new box is
    // enough for redrawing, as a drag lets the arc grow but not shrink.
    redraw->left = InkStrokeSupport::WholeInt32(std::floor(box.X));
    redraw->top = InkStrokeSupport::WholeInt32(std::floor(box.Y));
    redraw->right = InkStrokeSupport::WholeInt32(std::ceil(double(box.X) + box.Width));
    redraw->bottom = InkStrokeSupport::WholeInt32(std::ceil(double(box.Y) + box.Height));
    ShapeEditingGrow(*redraw, double(m_nLineWidth));
    return S_OK;
}

HRESULT CoAnnotationShape::OnArcCreateButtonUp(float x, float y)
{
    if (!m_pPie)
        return S_OK;
    m_pPie->generatePieBoundingRectangle();
    const RectF box = m_pPie->m_BoundingRect;
    // The base class version is called by name, so this class's own put_RawPosition is bypassed.
    CAnnotationLinebased::put_RawPosition(box.X, box.Y, box.X + box.Width, box.Y + box.Height, true);
    // The kind and the pie change together: an arc left without its pie would not be drawn at all,
    // as DrawAnnotation returns early for it.
    if (m_nArcSweep >= 360) {
        // A full turn is an ellipse.
        m_nKind = KindEllipse;
        m_pPie.reset();
    }
    return S_OK;
}

// Vertex editing

PointF CoAnnotationShape::ToOutlineFrame(PointF point)
{
    // Brings a page point into the frame in which GetPoint(o, v, false, false) gives the vertices,
    // so the two can be compared. The rotation is undone first, then the mirroring. The point is a
    // copy, so the caller's stays as it was.
    UntransformAroundPoint(point, GetCenterPoint());
    MirrorPointIfNeeded(point);
    return point;
}

// Remembers the vertex it finds, and MoveVertex later moves that one. The first vertex within
// reach wins, even if a later one is nearer, and a miss leaves the earlier selection in place.
HITTEST CoAnnotationShape::HitTestAnnotationAgainstVertex(PointF point)
{
    if (m_nKind != KindPolygon || !m_bShowVertices)
        return HITTEST_NONE;
    const PointF p = ToOutlineFrame(point);
    for (int o = 0; o < GetOutlineCount(); ++o) {
        for (int v = 0; v < GetOutlinePointCount(o); ++v) {
            if (ShapeEditingDistance(GetPoint(o, v, false, false), p) < ShapeEditingVertexPickRadius) {
                m_nSelectedOutline = o;
                m_nSelectedVertex = v;
                return HITTEST_VERTEX;
            }
        }
    }
    return HITTEST_NONE;
}

// Builds the changed outlines aside and checks them before touching the shape, so a refused move
// leaves it as it was.
void CoAnnotationShape::MoveVertex(PointF point, bool flag)
{
    if (m_nKind != KindPolygon || !m_bShowVertices)
        return;
    // The selection was stored by an earlier hit test, and the outlines may have changed since, so
    // both indexes are checked again.
    if (m_nSelectedOutline < 0 || m_nSelectedOutline >= GetOutlineCount() || m_nSelectedVertex < 0
        || m_nSelectedVertex >= GetOutlinePointCount(m_nSelectedOutline))
        return;
    const PointF p = ToOutlineFrame(point);
    // A NaN would slip through the distance test below, since comparisons with it are false.
    if (!std::isfinite(p.X) || !std::isfinite(p.Y))
        return;

    // All outlines are copied, not just the edited one, because ClearOutlines empties the shape
    // before they are added back.
    std::vector<std::unique_ptr<CAtlArray<PointF>>> outlines;
    for (int o = 0; o < GetOutlineCount(); ++o) {
        outlines.emplace_back(new CAtlArray<PointF>);
        for (int v = 0; v < GetOutlinePointCount(o); ++v) {
            const bool selected = o == m_nSelectedOutline && v == m_nSelectedVertex;
            const PointF q = GetPoint(o, v, false, false);
            // The distance is checked against the vertices of all outlines, so a vertex can't be
            // dropped onto a neighbouring outline's vertex either.
            if (!selected && ShapeEditingDistance(q, p) < ShapeEditingVertexMinDistance)
                return;
            outlines.back()->Add(selected ? p : q);
        }
    }
    CAtlArray<PointF>& edited = *outlines[size_t(m_nSelectedOutline)];
    CPointBounds box;
    box.AddPoints(edited);
    // The move is refused if the outline would become narrower or lower than 2 units or if its
    // points would lie on one line.
    if (box.GetWidth() < 2 || box.GetHeight() < 2 || COrvanGeometry::IsPolygonInline(&edited))
        return;
    CheckAndSetClockwisePolygonPoints(edited);
    // Setting the direction can change the order of the points, so the moved vertex is looked up
    // again by its coordinates. The exact comparison finds just this one, as the others are at
    // least 2 units away.
    for (size_t i = 0; i < edited.GetCount(); ++i) {
        if (edited[i].X == p.X && edited[i].Y == p.Y) {
            m_nSelectedVertex = int32_t(i);
            break;
        }
    }
    ClearOutlines();
    for (const std::unique_ptr<CAtlArray<PointF>>& outline : outlines)
        AddOutline(*outline);
    // The bounds come from the new outlines, so they are computed after these are added, and the
    // position is set from them last.
    RecomputeOutlineBounds();
    const RectF r = SyncRectTransformWithBoundingRec(m_OutlineBounds.GetRectF());
    put_RawPosition(r.X, r.Y, r.X + r.Width, r.Y + r.Height, true);
    m_strDivisionLabel.Empty();
}

void CoAnnotationShape::CalculateInnerPolygon(int outline, CAtlArray<PointF>& points)
{
    points.RemoveAll();
    if (outline < 0 || outline >= GetOutlineCount())
        return;
    const int n = GetOutlinePointCount(outline);
    CAtlArray<PointF> page;
    for (int v = 0; v < n; ++v)
        page.Add(GetPoint(outline, v, false, false));
    // A stroke thinner than 2 has no inner edge worth computing, so the outline itself is
    // returned.
    if (m_nLineWidth < 2) {
        points.Copy(page);
        return;
    }
    if (n <= 2)
        return;
    // The inner edge lies half a stroke inside the outline. A negative width means the shape is
    // flipped, which turns the direction round, so the inset changes its sign.
    const float inset = float(m_nLineWidth) * 0.5f * (m_rcBounds.Width > 0 ? 1.0f : -1.0f);
    for (int i = 0; i < n; ++i) {
        // The modulo joins the ends: with four points, vertex 0 has vertex 3 before it, and vertex
        // 3 is followed by vertex 0.
        const PointF prev = page[size_t((i + n - 1) % n)];
        const PointF cur = page[size_t(i)];
        const PointF next = page[size_t((i + 1) % n)];
        const SizeF e1(cur.X - prev.X, cur.Y - prev.Y);
        const SizeF e2(next.X - cur.X, next.Y - cur.Y);
        const float l1 = std::hypot(e1.Width, e1.Height);
        const float l2 = std::hypot(e2.Width, e2.Height);
        PointF candidate = cur;
        // Both edges are shifted inwards and their crossing is the inner corner. An edge from (0,
        // 0) to (10, 0) with an inset of 2 moves to y = 2. Edges of almost no length have no
        // direction to divide out, so the vertex is then kept where it is.
        if (l1 >= 0.0001f && l2 >= 0.0001f) {
            // The left normal points into a clockwise outline on the page.
            const PointF p1(prev.X - e1.Height / l1 * inset, prev.Y + e1.Width / l1 * inset);
            const PointF p2(cur.X - e2.Height / l2 * inset, cur.Y + e2.Width / l2 * inset);
            // Without a crossing, as with parallel edges, the vertex is left out.
            if (!COrvanGeometry::PointOfLineIntersection(e1, p1, e2, p2, candidate))
                continue;
        }
        // At sharp corners the crossing can fall outside the outline and is dropped. The result
        // may therefore have fewer points than the outline, or none.
        if (COrvanGeometry::IsPointInPolygon(&page, candidate, true))
            points.Add(candidate);
    }
}

// Hit testing

HITTEST CoAnnotationShape::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    // A break in the cases below means that nothing was decided here, and the base class then
    // gives the answer.
    const float stroke = float(m_nLineWidth);
    switch (m_nKind) {
    case KindEllipse: {
        const PointF c = GetCenter();
        const PointF d(point.X - c.X, point.Y - c.Y);
        const float w = m_rcBounds.Width;
        const float h = m_rcBounds.Height;
        if (!COrvanGeometry::PointInEllipse(d, w + 2 * stroke, h + 2 * stroke))
            break;
        if (IsFilled())
            return HITTEST_BODY;
        // An unfilled ellipse is hit on a band at least 15 wide. For 100 by 60 with a stroke of 3,
        // points within 106 by 66 but not within 85 by 45 count as body. If the shape is too small
        // to leave a hole, all of it does.
        const float t = std::max(stroke, 15.0f);
        if (w - t < 0.1f || h - t < 0.1f || !COrvanGeometry::PointInEllipse(d, w - t, h - t))
            return HITTEST_BODY;
        // The interior is reported just to callers that ask for it in the mask.
        if (mask & HITTEST_INTERIOR)
            return HITTEST_INTERIOR;
        break;
    }
    case KindPolygon: {
        if (m_Polygons.IsEmpty() || m_Polygons[0]->m_Points.IsEmpty())
            break;
        // Rotation is undone by the caller; the outline is tested unmirrored.
        PointF p = point;
        MirrorPointIfNeeded(p);
        const float w = std::max(stroke, 10.0f);
        // The first outline alone is tested here, even if the polygon has several.
        const int n = GetOutlinePointCount(0);
        CAtlArray<PointF> page;
        for (int v = 0; v < n; ++v)
            page.Add(GetPoint(0, v, false, false));
        // The modulo also covers the closing edge from the last point to the first.
        for (int v = 0; v < n; ++v) {
            if (COrvanGeometry::PointOnLine(
                    p, page[size_t(v)], page[size_t((v + 1) % n)], InkStrokeSupport::WholeInt32(w)))
                return HITTEST_BODY;
        }
        const RectF& r = m_rcBounds;
        for (size_t v = 0; v < page.GetCount(); ++v) {
            PointF& q = page[v];
            // The outline is stretched by w / 2 on each side. With a width of 100 and w = 10 the
            // factor is 1.1, so the left edge moves out by 5 and the right edge from 100 to 105.
            // Extents below 0.0001 are left alone, which also avoids a division by zero.
            if (r.Width >= 0.0001f)
                q.X = (w / r.Width + 1) * (q.X - r.X) + r.X - w / 2;
            if (r.Height >= 0.0001f)
                q.Y = (w / r.Height + 1) * (q.Y - r.Y) + r.Y - w / 2;
        }
        if (!COrvanGeometry::IsPointInPolygon(&page, p, true))
            break;
        if (IsFilled())
            return HITTEST_BODY;
        if (mask & HITTEST_INTERIOR)
            return HITTEST_INTERIOR;
        break;
    }
    case KindArc:
    case KindPie: {
        if (!m_pPie)
            break;
        HITTEST hit;
        if (m_nKind == KindArc) {
            hit = m_pPie->hitTestBody(point, true, stroke, false);
        } else {
            const int type = m_FillStyle.GetActiveBrushType();
            // This is the same rule by which DrawAnnotation decides to leave out the fill, and the
            // two must stay in step.
            const bool unfilled = GetLegacyFillCOLORREF() == 0xFFFFFFFFu
                && (type == GXBrushConfigure::Solid || type == GXBrushConfigure::Transparent);
            hit = m_pPie->hitTestBody(point, unfilled, stroke, true);
        }
        if (hit == HITTEST_INTERIOR) {
            if (mask & HITTEST_INTERIOR)
                return hit;
            break;
        }
        if (hit == HITTEST_NONE)
            break;
        return hit;
    }
    default:
        break;
    }
    return CAnnotationLinebased::HitTestBody(point, scale, mask);
}

HITTEST CoAnnotationShape::HitTestRegion(PointF point, float scale, unsigned long long mask)
{
    // Cleared first so that a hit on a label from an earlier call doesn't linger. 1 means that a
    // side length label was hit.
    m_nShapeHitType = 0;
    for (const SideLengthHighLight& label : m_SideLengthLabels) {
        const RectF& r = label.m_Rect;
        // The left and top edges belong to the label, the right and bottom ones don't.
        if (point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height) {
            m_nShapeHitType = 1;
            return HITTEST_BODY;
        }
    }
    return CAnnotationLinebased::HitTestRegion(point, scale, mask);
}

int CoAnnotationShape::ATSelectAnnotationIfHit(PointF point)
{
    const HITTEST hit = HitTestBody(point, 0, HITTEST_BODY);
    // Each hit on the body flips the mark, so a second hit takes the selection off again. Other
    // results leave it alone.
    if (hit == HITTEST_BODY)
        m_bSelectionMark = !m_bSelectionMark;
    return int(hit);
}

// Redraw rectangle

tagRECT CoAnnotationShape::get_RedrawRect(bool flag, float scale)
{
    if (m_nKind != KindPolygon && m_DashStyle == GXDashStyleSolid)
        return CAnnotationLinebased::get_RedrawRect(flag, scale);
    RectF r = m_rcBounds;
    if (flag) {
        AdjustBoundingRectToSelectionRect(r, scale);
        // Room for the handles.
        r.Y -= 32 / scale;
        r.Height += 32 / scale + 14 / scale;
        r.Width += 14 / scale;
        // If the box is still narrow after the addition on the right, room is added on the left as
        // well.
        if (r.Width < 8) {
            r.X -= 9 / scale;
            r.Width += 9 / scale;
        }
    }
    // DrawAnnotation allows a miter limit of 10, and half of the miter lies beyond the vertex, so
    // a sharp corner can reach out five stroke widths.
    const float grow = 5 * float(m_nLineWidth);
    const RectF g(
        m_rcBounds.X - grow, m_rcBounds.Y - grow, m_rcBounds.Width + 2 * grow, m_rcBounds.Height + 2 * grow);
    const float left = std::min(r.X, g.X);
    const float top = std::min(r.Y, g.Y);
    const float right = std::max(r.X + r.Width, g.X + g.Width);
    const float bottom = std::max(r.Y + r.Height, g.Y + g.Height);
    PointF corners[4];
    // The joined rectangle may be rotated, so its four corners are transformed and an upright box
    // is laid around them.
    Transform2dRectangle(RectF(left, top, right - left, bottom - top), corners);
    double minX = corners[0].X, maxX = corners[0].X, minY = corners[0].Y, maxY = corners[0].Y;
    for (const PointF& c : corners) {
        minX = std::min(minX, double(c.X));
        maxX = std::max(maxX, double(c.X));
        minY = std::min(minY, double(c.Y));
        maxY = std::max(maxY, double(c.Y));
    }
    tagRECT out;
    out.left = InkStrokeSupport::WholeInt32(minX);
    out.top = InkStrokeSupport::WholeInt32(minY);
    // Two extra units on the right and bottom cover the rounding. They are added in double so that
    // a value near the 32 bit limit doesn't overflow.
    out.right = InkStrokeSupport::WholeInt32(double(InkStrokeSupport::WholeInt32(maxX)) + 2);
    out.bottom = InkStrokeSupport::WholeInt32(double(InkStrokeSupport::WholeInt32(maxY)) + 2);
    // Angles, side lengths and vertex points can be drawn outside the outline, so a fixed margin
    // is added for them.
    if (m_nKind == KindPolygon && (m_bShowInteriorAngles || m_bShowSideLengths || m_bShowVertexPoints))
        ShapeEditingGrow(out, 85);
    return out;
}

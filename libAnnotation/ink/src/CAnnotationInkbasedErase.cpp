// Erasing parts of an ink stroke with a circle, a quadrilateral or a
// region, and turning what is left into pieces when the gesture ends.

#include "CAnnotationInkbased.h"

#include "COrvanGeometry.h"
#include "CRect.h"
#include "GXRegion.h"
#include "InkStrokeSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Boxes as left, top, right, bottom.
struct InkbasedEraseBox {
    float left;
    float top;
    float right;
    float bottom;
};

// Boxes that overlap by no more than this in either direction miss.
constexpr float kInkbasedEraseOverlap = 1.1920929e-07f;

// A box with no width or height overlaps by 0 and so misses even what it lies across. Segment
// boxes are therefore grown first: a level segment at y 10 is tested as 9.5 to 10.5.
bool InkbasedEraseBoxesMiss(const InkbasedEraseBox& a, const InkbasedEraseBox& b)
{
    // Negative when there is a gap: boxes from 0 to 4 and from 6 to 9 give 4 - 6 = -2.
    const float across = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Not a number misses as well.
    return !(across > kInkbasedEraseOverlap) || !(down > kInkbasedEraseOverlap);
}

InkbasedEraseBox InkbasedEraseSegmentBox(PointF a, PointF b, float grow)
{
    return { std::min(a.X, b.X) - grow, std::min(a.Y, b.Y) - grow, std::max(a.X, b.X) + grow,
        std::max(a.Y, b.Y) + grow };
}

InkbasedEraseBox InkbasedEraseBoxOf(const RectF& r)
{
    return { r.X, r.Y, r.X + r.Width, r.Y + r.Height };
}

// The integer rectangle around p grown by pad on every side, held within
// the integer range (a page can give any width).
CRect InkbasedErasePointRect(PointF p, double pad)
{
    using InkStrokeSupport::WholeInt32;
    const int x = WholeInt32(p.X);
    const int y = WholeInt32(p.Y);
    return CRect(WholeInt32(double(x) - pad), WholeInt32(double(y) - pad), WholeInt32(double(x) + pad),
        WholeInt32(double(y) + pad));
}

// The rectangle grown by 1 on every side, without overflow.
void InkbasedEraseGrowByOne(CRect* rect)
{
    using InkStrokeSupport::WholeInt32;
    rect->SetRect(WholeInt32(double(rect->left) - 1), WholeInt32(double(rect->top) - 1),
        WholeInt32(double(rect->right) + 1), WholeInt32(double(rect->bottom) + 1));
}

// Half the drawn width, truncated, plus extra.
double InkbasedErasePad(float width, int extra)
{
    // The halving is an integer division, so a width of 5 with an extra of 6 gives 2 + 6 = 8.
    return double(InkStrokeSupport::WholeInt32(width) / 2) + extra;
}

// UnionRect passes over an empty rectangle, so the zero-sized one an eraser starts from adds
// nothing to the area to redraw.
void InkbasedEraseUnion(CRect* rect, const CRect& more)
{
    CRect joined;
    UnionRect(&joined, rect, &more);
    *rect = joined;
}

} // namespace

// Undoes the steps of PointSpaceToPage in reverse order: the turn first, then the mirroring, then
// the move out of the bounds. Mirroring undoes itself, so both directions make the same call.
PointF CAnnotationInkbased::PagePointToPointSpace(PointF p)
{
    UntransformAroundPoint(p, GetCenterPoint());
    MirrorPointIfNeeded(p);
    MoveToVirtualRect(p);
    return p;
}

PointF CAnnotationInkbased::PointSpaceToPage(PointF p)
{
    const RectF& s = m_rcPointSpace;
    const RectF& b = m_rcBounds;
    // An axis without extent would divide by zero, so its coordinate is left as it is. Otherwise,
    // with a point space from 0 to 100 and bounds starting at 50 and 200 wide, x 25 becomes 25 *
    // 200 / 100 + 50 = 100.
    if (s.Width != 0)
        p.X = (p.X - s.X) * b.Width / s.Width + b.X;
    if (s.Height != 0)
        p.Y = (p.Y - s.Y) * b.Height / s.Height + b.Y;
    MirrorPointIfNeeded(p);
    TransformAroundPoint(p, GetCenterPoint());
    return p;
}

// Must run before the points are changed. The copy is taken while none is held, so the first cut
// of a gesture keeps the whole stroke and later cuts leave that copy alone, until
// RestoreFromErasing empties it.
void CAnnotationInkbased::SaveOriginalStateBeforeErase()
{
    if (m_SavedPoints.IsEmpty())
        m_SavedPoints.Copy(m_Points);
}

// Widens rect by the surroundings of one point on the page. Call it before the points are edited,
// because index and the test for the last point refer to the array as it stands.
void CAnnotationInkbased::AddEraserRedrawRect(int index, CRect* rect)
{
    if (!rect || index < 0 || index >= GetNumberOfPoints())
        return;
    const PointF p = GetPoint(index, true);
    double pad = InkbasedErasePad(GetAdjustedPenWidth(), 6);
    const bool atEnd = index == GetNumberOfPoints() - 1 || GetNumberOfPoints() == 1;
    // A custom cap reaches well beyond the line: with a width of 5 the pad of 8 becomes 56 at that
    // end.
    if (atEnd && m_pEndCustomCap)
        pad *= 7;
    InkbasedEraseUnion(rect, InkbasedErasePointRect(p, pad));
}

// Takes out one point, and with it the segment that starts there. The point before keeps its
// connected flag, so a caller that needs a gap there must clear it, as EraseRegion does.
void CAnnotationInkbased::RemoveEntireSegment(int index)
{
    const int count = GetNumberOfPoints();
    if (index < 0 || index >= count)
        return;
    if (index == 0)
        m_bStartErased = true;
    if (index == count - 1)
        m_bEndErased = true;
    m_Points.RemoveAt(size_t(index));
}

// Moves the point itself to p, so the count stays the same. The point before is disconnected,
// which makes p the start of a new run.
void CAnnotationInkbased::ReplaceSegmentStart(int index, PointF p)
{
    if (index < 0 || index >= GetNumberOfPoints())
        return;
    tagPenPointF& point = m_Points[size_t(index)];
    point.x = p.X;
    point.y = p.Y;
    point.connected = 1;
    point.extra = -1;
    if (index > 0)
        m_Points[size_t(index - 1)].connected = 0;
    else
        m_bStartErased = true;
}

// Inserts rather than overwrites: the point that was at index moves to index + 1 and can still
// start the next segment. An index equal to the count is allowed and appends.
void CAnnotationInkbased::ReplaceSegmentEnd(int index, PointF p)
{
    if (index < 0 || index > GetNumberOfPoints())
        return;
    tagPenPointF point;
    point.x = p.X;
    point.y = p.Y;
    point.connected = 0;
    point.extra = -1;
    m_Points.InsertAt(size_t(index), point);
}

// Cuts a gap into the segment from index to index + 1. Points A, B become A, p1, p2, B, where A
// runs to p1, p1 ends its run and p2 runs on to B.
void CAnnotationInkbased::SplitSegment(int index, PointF p1, PointF p2)
{
    if (index < 0 || index >= GetNumberOfPoints())
        return;
    tagPenPointF end;
    end.x = p1.X;
    end.y = p1.Y;
    end.connected = 0;
    end.extra = -1;
    tagPenPointF start;
    start.x = p2.X;
    start.y = p2.Y;
    start.connected = 1;
    start.extra = -1;
    m_Points.InsertAt(size_t(index) + 1, end);
    // Counts the point just inserted, so p2 lands directly after p1.
    m_Points.InsertAt(size_t(index) + 2, start);
}

void CAnnotationInkbased::PurgeEraserStrokes()
{
    // One compaction pass: leading unconnected points go, then each
    // unconnected point after another unconnected one (the last kept).
    const size_t count = m_Points.GetCount();
    // Both the number kept and the next place to write. It cannot pass i, so compacting in place
    // overwrites no point still to be read. Connected flags 0, 1, 0, 0 leave the middle two
    // points.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        const bool alone = !m_Points[i].connected && (kept == 0 || !m_Points[kept - 1].connected);
        if (!alone)
            m_Points[kept++] = m_Points[i];
    }
    // One point left over has nothing to join to, so the stroke becomes empty.
    m_Points.SetCount(kept == 1 ? 0 : kept);
}

// Tests the points on the page, not the segments between them, so a segment that crosses the
// region with both ends outside stays. An empty changed rectangle afterwards means nothing was
// cut.
HRESULT CAnnotationInkbased::EraseRegion(GXRegion& region, CRect* changed)
{
    CRect local;
    CRect* rect = changed ? changed : &local;
    rect->SetRectEmpty();
    if (GetNumberOfPoints() == 1) {
        const PointF p = GetPoint(0, true);
        if (region.IsVisible(p)) {
            SaveOriginalStateBeforeErase();
            double pad = InkbasedErasePad(GetAdjustedPenWidth(), 2);
            if (m_bStartErased)
                pad *= 7;
            *rect = InkbasedErasePointRect(p, pad);
            // This point is both first and last, so both erased flags are set.
            RemoveEntireSegment(0);
        }
        return S_OK;
    }
    // The points inside go, and with them the segments into and out of
    // them; the point before one that goes ends its run.
    int i = 0;
    while (i < GetNumberOfPoints()) {
        const PointF p = GetPoint(i, true);
        if (region.IsVisible(PointF(p.X + 0.5f, p.Y + 0.5f))) {
            SaveOriginalStateBeforeErase();
            AddEraserRedrawRect(i, rect);
            RemoveEntireSegment(i);
            if (i > 0)
                m_Points[size_t(i - 1)].connected = 0;
            // The next point has moved into place i, so i must not advance or that point would be
            // skipped.
            continue;
        }
        ++i;
    }
    if (!rect->IsRectEmpty())
        PurgeEraserStrokes();
    return S_OK;
}

// Tests on the page but cuts in point space. It walks the segments by the index of their end
// point, and each is kept, removed, shortened at one end or split; i then steps over whatever
// points the edit added.
HRESULT CAnnotationInkbased::EraseCircle(tagPOINT centre, int radius, CRect* changed)
{
    CRect local;
    CRect* rect = changed ? changed : &local;
    if (m_Points.IsEmpty())
        return S_OK;
    // A rectangle without size counts as empty, so the check at the end can tell whether a cut has
    // added to it.
    rect->SetRect(centre.x, centre.y, centre.x, centre.y);

    // The circle stays a circle only on the page: a stroke resized unevenly
    // or turned would make it an ellipse in point space.
    const double cx = centre.x;
    const double cy = centre.y;
    const double r = radius;
    const double r2 = r * r;
    const InkbasedEraseBox square { float(cx - r), float(cy - r), float(cx + r), float(cy + r) };
    {
        const RectF& s = m_rcPointSpace;
        // All four corners are needed, since two opposite ones do not bound a rectangle that has
        // been turned.
        const PointF corners[4] = { PointSpaceToPage(PointF(s.X, s.Y)),
            PointSpaceToPage(PointF(s.X + s.Width, s.Y)), PointSpaceToPage(PointF(s.X, s.Y + s.Height)),
            PointSpaceToPage(PointF(s.X + s.Width, s.Y + s.Height)) };
        InkbasedEraseBox box { corners[0].X, corners[0].Y, corners[0].X, corners[0].Y };
        for (const PointF& k : corners) {
            box.left = std::min(box.left, k.X);
            box.top = std::min(box.top, k.Y);
            box.right = std::max(box.right, k.X);
            box.bottom = std::max(box.bottom, k.Y);
        }
        // A stroke as thin as a line on the page still has a box to meet.
        box.left -= 0.5f;
        box.top -= 0.5f;
        box.right += 0.5f;
        box.bottom += 0.5f;
        if (InkbasedEraseBoxesMiss(square, box))
            return S_OK;
    }
    const auto inside = [&](PointF p) {
        const double dx = double(p.X) - cx;
        const double dy = double(p.Y) - cy;
        // A point exactly on the circle counts as outside, and comparing squares avoids a root.
        return dx * dx + dy * dy < r2;
    };

    if (GetNumberOfPoints() == 1) {
        if (inside(GetPoint(0, true))) {
            SaveOriginalStateBeforeErase();
            m_Points.RemoveAll();
            RectF box = m_rcBounds;
            AdjustBoundingRectToSelectionRect(box, 1.0f);
            using InkStrokeSupport::WholeInt32;
            // The whole stroke disappears, so its selection rectangle is what needs redrawing.
            rect->SetRect(WholeInt32(box.X), WholeInt32(box.Y), WholeInt32(double(box.X) + box.Width),
                WholeInt32(double(box.Y) + box.Height));
            InkbasedEraseGrowByOne(rect);
        }
        return S_OK;
    }

    const double pad = InkbasedErasePad(GetAdjustedPenWidth(), 2);
    int i = 1;
    while (i < GetNumberOfPoints()) {
        // No segment runs from an unconnected point to the next one; this is the gap between two
        // runs.
        if (!m_Points[size_t(i - 1)].connected) {
            ++i;
            continue;
        }
        const PointF pa = GetPoint(i - 1, true);
        const PointF pb = GetPoint(i, true);
        if (InkbasedEraseBoxesMiss(InkbasedEraseSegmentBox(pa, pb, 0.5f), square)) {
            ++i;
            continue;
        }
        const bool inA = inside(pa);
        const bool inB = inside(pb);
        // With both ends in the circle, all of the segment is in it. Removing its start moves the
        // end to i - 1 and the next point to i, so i stays.
        if (inA && inB) {
            SaveOriginalStateBeforeErase();
            const double grow = r + (m_bStartErased ? pad * 7 : pad);
            InkbasedEraseUnion(rect, InkbasedErasePointRect(pb, grow));
            RemoveEntireSegment(i - 1);
            continue;
        }

        // Where a + t (b - a) meets the circle on the page; the map to point
        // space keeps t, so the cut lands at the same t there.
        const double dx = double(pb.X) - pa.X;
        const double dy = double(pb.Y) - pa.Y;
        const double fx = double(pa.X) - cx;
        const double fy = double(pa.Y) - cy;
        // Coefficients of qa t² + qb t + qc = 0. For radius 5 around 0,0 and a segment from -10,0
        // to 10,0 they are 400, -400 and 75; disc is 40000, its root 200, and t comes out as 0.25
        // and 0.75, the points -5,0 and 5,0.
        const double qa = dx * dx + dy * dy;
        const double qb = 2 * (fx * dx + fy * dy);
        const double qc = fx * fx + fy * fy - r2;
        const double disc = qb * qb - 4 * qa * qc;
        // Ends that coincide would divide by zero, and a line that misses or just touches the
        // circle has nothing to cut. Written with negations so that not a number is skipped too.
        if (!(qa > 0) || !(disc > 0)) {
            ++i;
            continue;
        }
        const double root = std::sqrt(disc);
        // Rounding can put a crossing slightly beyond an end; clamping keeps the cut on the
        // segment.
        const double t1 = std::clamp((-qb - root) / (2 * qa), 0.0, 1.0);
        const double t2 = std::clamp((-qb + root) / (2 * qa), 0.0, 1.0);
        // References into m_Points, which an insertion may move. The cut points are worked out as
        // arguments, before the called method inserts anything.
        const tagPenPointF& sa = m_Points[size_t(i - 1)];
        const tagPenPointF& sb = m_Points[size_t(i)];
        const auto at = [&](double t) {
            return PointF(float(sa.x + t * (double(sb.x) - sa.x)), float(sa.y + t * (double(sb.y) - sa.y)));
        };
        if (!inA && !inB) {
            // Through the circle, or past it.
            const double t1Raw = (-qb - root) / (2 * qa);
            const double t2Raw = (-qb + root) / (2 * qa);
            // Both crossings must lie within the segment. One from -20,0 to -10,0 stops short of
            // that circle with t at 1.5 and 2.5 and is left whole.
            if (!(t1Raw > 0 && t2Raw < 1)) {
                ++i;
                continue;
            }
            SaveOriginalStateBeforeErase();
            AddEraserRedrawRect(i, rect);
            SplitSegment(i - 1, at(t1), at(t2));
            // From i = 1 the points are now A, p1, p2, B at 0 to 3, so 4 is the end of the segment
            // that starts at B.
            i += 3;
        } else if (inB) {
            // The stroke enters the circle here, so t1 is the cut. The old end, still inside,
            // moves to i + 1 and is dealt with as the start of the next segment.
            SaveOriginalStateBeforeErase();
            AddEraserRedrawRect(i, rect);
            ReplaceSegmentEnd(i, at(t1));
            i += 2;
        } else {
            // The stroke leaves the circle here: its start moves to the exit at t2, and no point
            // is added.
            SaveOriginalStateBeforeErase();
            AddEraserRedrawRect(i, rect);
            ReplaceSegmentStart(i - 1, at(t2));
            ++i;
        }
    }
    if (!rect->IsRectEmpty())
        PurgeEraserStrokes();
    return S_OK;
}

// Expects four corners. Unlike a circle, a quadrilateral keeps straight sides when turned,
// mirrored or stretched, so the corners are taken to point space once and compared with the stored
// points directly.
HRESULT CAnnotationInkbased::ErasePolygon(const PointF* corners, CRect* changed)
{
    if (!corners)
        return E_INVALIDARG;
    CRect local;
    CRect* rect = changed ? changed : &local;
    using InkStrokeSupport::WholeInt32;
    const int x0 = WholeInt32(corners[0].X);
    const int y0 = WholeInt32(corners[0].Y);
    // Set before the early returns, so a miss gives the caller an empty rectangle at the first
    // corner.
    rect->SetRect(x0, y0, x0, y0);
    if (m_Points.IsEmpty())
        return S_OK;

    PointF q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = PagePointToPointSpace(corners[k]);
    InkbasedEraseBox box { q[0].X, q[0].Y, q[0].X, q[0].Y };
    for (int k = 1; k < 4; ++k) {
        box.left = std::min(box.left, q[k].X);
        box.top = std::min(box.top, q[k].Y);
        box.right = std::max(box.right, q[k].X);
        box.bottom = std::max(box.bottom, q[k].Y);
    }
    if (InkbasedEraseBoxesMiss(box, InkbasedEraseBoxOf(m_rcPointSpace)))
        return S_OK;

    if (GetNumberOfPoints() == 1) {
        const PointF only(m_Points[0].x, m_Points[0].y);
        if (COrvanGeometry::IsInPolygon(q[0], q[1], q[2], q[3], only, false)) {
            SaveOriginalStateBeforeErase();
            m_Points.RemoveAll();
            RectF bounds = m_rcBounds;
            AdjustBoundingRectToSelectionRect(bounds, 1.0f);
            rect->SetRect(WholeInt32(bounds.X), WholeInt32(bounds.Y),
                WholeInt32(double(bounds.X) + bounds.Width), WholeInt32(double(bounds.Y) + bounds.Height));
            InkbasedEraseGrowByOne(rect);
        }
        return S_OK;
    }

    int i = 1;
    while (i < GetNumberOfPoints()) {
        const PointF a(m_Points[size_t(i - 1)].x, m_Points[size_t(i - 1)].y);
        const PointF b(m_Points[size_t(i)].x, m_Points[size_t(i)].y);
        if (!m_Points[size_t(i - 1)].connected
            || InkbasedEraseBoxesMiss(InkbasedEraseSegmentBox(a, b, 0.5f), box)) {
            ++i;
            continue;
        }
        PointF o1;
        PointF o2;
        // The result selects the edit: 1 makes o1 the new start, 2 makes it the new end, 3 removes
        // the segment, 4 splits it at o1 and o2, and 0 leaves it.
        const int k = COrvanGeometry::IntersectPolygon(q[0], q[1], q[2], q[3], a, b, o1, o2);
        if (k == 0) {
            ++i;
            continue;
        }
        // Comes before the switch because the edits below shift the points that i refers to.
        AddEraserRedrawRect(i, rect);
        switch (k) {
        case 1:
            SaveOriginalStateBeforeErase();
            ReplaceSegmentStart(i - 1, o1);
            i += 1;
            break;
        case 2:
            SaveOriginalStateBeforeErase();
            ReplaceSegmentEnd(i, o1);
            i += 2;
            break;
        case 3:
            SaveOriginalStateBeforeErase();
            RemoveEntireSegment(i - 1);
            // i stays, as the next segment has moved into its place.
            break;
        case 4:
            SaveOriginalStateBeforeErase();
            SplitSegment(i - 1, o1, o2);
            i += 3;
            break;
        default:
            // Has to step on as well, or the loop would stay at this segment.
            i += 1;
            break;
        }
    }
    if (!rect->IsRectEmpty())
        PurgeEraserStrokes();
    return S_OK;
}

// Ends the gesture: each remaining run becomes a piece in pieces, while this stroke gets its
// original points back. Fails when no copy was saved, that is, when nothing was cut. Success with
// no pieces is possible, for instance when everything was erased.
HRESULT CAnnotationInkbased::RestoreFromErasing(bool* restored, CAnnotationArray& pieces)
{
    if (restored)
        *restored = false;
    if (m_SavedPoints.IsEmpty()) {
        m_bStartErased = false;
        m_bEndErased = false;
        return E_FAIL;
    }
    CAtlArray<tagPenPointF> left;
    // Must be read before the saved points are copied back below, since it takes what the cuts
    // have left.
    GetAnnotationAsVectorList(true, left, false);
    bool made = false;
    size_t first = 0;
    for (size_t i = 0; i < left.GetCount(); ++i) {
        const bool lastPoint = i + 1 == left.GetCount();
        // A run ends at an unconnected point or at the last one: flags 1, 0, 1, 1, 0 give the runs
        // 0 to 1 and 2 to 4.
        if (left[i].connected && !lastPoint)
            continue;
        // A lone point at the very end is what a cut leaves behind.
        if (!(lastPoint && i == first)) {
            CAtlArray<PointF> run;
            for (size_t k = first; k <= i; ++k)
                run.Add(PointF(left[k].x, left[k].y));
            CComPtr<IAnnotation4Base> piece = CreateMatchingSegment(run, !made, lastPoint);
            // Set even if no piece came back, so a later run is not passed as the first.
            made = true;
            if (piece)
                pieces.Add(piece);
        }
        first = i + 1;
    }
    m_Points.Copy(m_SavedPoints);
    // Emptied so that the next gesture saves a fresh copy.
    m_SavedPoints.RemoveAll();
    if (restored)
        *restored = true;
    m_bStartErased = false;
    m_bEndErased = false;
    return S_OK;
}

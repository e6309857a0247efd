// What a drag of a handle does: turning with the rotation handle, resizing
// about the fixed top-left corner, resizing as a member of a group, and the
// end of creation by a click or a drag.

#include "CAnnotationBase.h"
#include "CAnnotationClock.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "GXMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

// Below this an old group extent gives no scale factor.
constexpr float kSmallestGroupExtent = 0.001f;

// The point is taken by value, so the caller's own copy is not turned. Callers undo a turn by
// passing the negated angle about the same centre.
PointF TurnedAbout(PointF p, PointF centre, float degrees)
{
    GXMatrix matrix;
    matrix.RotateAt(degrees, centre);
    matrix.TransformPoints(&p, 1);
    return p;
}

// Edges that coincide count as inside, so a rectangle contains itself.
bool ContainsRect(const RectF& outer, const RectF& inner)
{
    return inner.X >= outer.X && inner.Y >= outer.Y && inner.X + inner.Width <= outer.X + outer.Width
        && inner.Y + inner.Height <= outer.Y + outer.Height;
}

// Whether a / b is 0 or more, with a zero b taken as the infinity (or, for
// a zero a, the NaN) a float division would give.
bool QuotientNotNegative(float a, float b)
{
    // The sign bit tells 0 from -0, which an ordinary comparison cannot. With a = 3 and b = 0 the
    // answer is true, with a = -3 and b = 0 it is false, and a zero a gives false as a NaN would.
    if (b == 0)
        return a != 0 && std::signbit(a) == std::signbit(b);
    return a / b >= 0;
}

} // namespace

// The arguments proportional, distance and corner matter for a resize; a turn ignores them and
// leaves both outputs unwritten. Any handle other than these two is refused with E_INVALIDARG
// before the object is touched.
HRESULT CAnnotationBase::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF* corner)
{
    if (handle == HITTEST_ROTATE) {
        PointF resize, rotate;
        RectF selection;
        MakeResizeHandles(scale, resize, selection, rotate);
        // MakeResizeHandles works in the object's unturned frame while the pointer is a page
        // point, so the handle is first turned to where it stands on the page.
        rotate = TurnedAbout(rotate, GetCenter(), get_Rotation());
        const PointF c = GetCenterPoint();
        // The turn is the angle from the handle to the pointer as seen from the centre. A handle
        // straight above the centre (-90 degrees) and a pointer straight to its right (0) give 90.
        // The difference may pass 180: from 170 to -170 it is -340, which is the same turn as 20.
        const float delta
            = (std::atan2(float(y) - c.Y, float(x) - c.X) - std::atan2(rotate.Y - c.Y, rotate.X - c.X)) * 180
            / kPi;
        CAnnotationManipulator::RotateAnnotationAroundPoint(this, c, delta, true);
        return S_OK;
    }
    if (handle != HITTEST_RESIZE)
        return E_INVALIDARG;

    PointF point { float(x), float(y) };
    // Sizes are measured along the object's own axes, so the pointer has to enter the unturned
    // frame before PositionMoveHandle sees it.
    UntransformAroundPoint(point, GetCenter());
    float ignored = 0;
    const RectF r = PositionMoveHandle(scale, point, proportional, distance ? distance : &ignored);
    const SizeF minimum = GetMinimumSize();
    // A result below the minimum size is dropped but still reported as S_OK. The object keeps its
    // rectangle and corner is not written, so a caller must give corner a value beforehand;
    // distance has already been set by then.
    if (r.Width < minimum.Width || r.Height < minimum.Height)
        return S_OK;
    put_RawPosition(r.X, r.Y, r.X + r.Width, r.Y + r.Height, true);
    // This is the bottom-right corner in the unturned frame, not its place on the page.
    if (corner)
        *corner = PointF(r.X + r.Width, r.Y + r.Height);
    return S_OK;
}

// Works out the new bounds for a pointer p given in the unturned frame and leaves storing them to
// the caller. The bounds are widened to the rectangle whose corner is the resize handle, that
// corner is moved, and the margins are taken off again, so that the handle, not the bounds,
// follows the pointer.
RectF CAnnotationBase::PositionMoveHandle(float scale, PointF p, bool proportional, float* distance)
{
    float ignored = 0;
    if (!distance)
        distance = &ignored;
    *distance = 0;
    RectF r = m_rcBounds;
    const RectF current = r;
    // Taken from the bare bounds before any margin is added, for the margins would hide how small
    // the object is.
    const bool tiny = r.Width <= 1 || r.Height <= 1;
    const bool collection = GetAnnotationType() == ANNOTATION_COLLECTION;
    // A collection is resized on its bare bounds, so both margin steps, here and after the resize,
    // must be skipped together.
    if (!collection) {
        r = GetSelectionRect(scale);
        AdjustSelectionRectToResizeHandleRect(r, scale);
    }

    if (proportional) {
        *distance = CalculateProportionalResize(r, p, tiny);
    } else {
        // A pointer left of or above the fixed corner gives a negative size here, which is caught
        // further down.
        r.Width = p.X - r.X;
        r.Height = p.Y - r.Y;
    }

    if (!collection) {
        // These steps undo the widening in reverse order. The height adjustment comes last because
        // it works on the bounding rectangle, which exists again only after the other two.
        AdjustResizeHandleRectToSelectionRect(r, scale);
        AdjustSelectionRectToBoundingRect(r, scale);
        AdjustBoundingRectHeight(r);
    }

    if (proportional) {
        // A proportional drag past the fixed corner gives back the bounds as they were, while
        // *distance keeps the value just calculated.
        if (r.Width <= 0 || r.Height <= 0)
            return current;
    } else {
        const SizeF minimum = GetMinimumSize();
        // Each axis is mended by itself: a drag to the left of the corner but below it gives the
        // minimum width and keeps the dragged height.
        if (r.Width <= 0)
            r.Width = minimum.Width;
        if (r.Height <= 0)
            r.Height = minimum.Height;
    }
    ValidateBoundingRect(r);

    // The top-left corner keeps its place on the page.
    const PointF topLeft(r.X, r.Y);
    // The object turns about its centre, and a resize moves that centre, so an unchanged r.X and
    // r.Y would make the corner wander on the page. Take bounds (0, 0, 100, 100) turned a quarter
    // clockwise and widened to 200: the corner stood at (100, 0) and would now stand at (150,
    // -50), so r is shifted by (-50, 50).
    const PointF a = TurnedAbout(topLeft, GetCenterPoint(), m_fRotation);
    const PointF b = TurnedAbout(topLeft, PointF(r.X + r.Width / 2, r.Y + r.Height / 2), m_fRotation);
    r.X += a.X - b.X;
    r.Y += a.Y - b.Y;
    return r;
}

// Slides p along the line where x + y is constant until it meets the diagonal of r, which keeps
// height / width at k. For r = (0, 0, 200, 100) and p = (330, 120), k is 0.5 and the sum 450, so
// the corner lands on (300, 150). The return value is how far p lies from that corner, here about
// 42.4.
float CAnnotationBase::CalculateProportionalResize(RectF& r, PointF p, bool tiny)
{
    const RectF old = r;
    const SizeF minimum = GetMinimumSize();
    // A side of 0 borrows the minimum so that the ratio can be formed; old keeps the values from
    // before this.
    if (r.Width == 0)
        r.Width = minimum.Width;
    if (r.Height == 0)
        r.Height = minimum.Height;
    const float k = r.Height / r.Width;
    // One negative side means there is no usable ratio. The rectangle is put back and a fixed 120
    // stands in for the distance. Past this test 1 + k is at least 1, so the division below cannot
    // be by zero.
    if (k < 0) {
        r = old;
        return 120;
    }
    const float sum = p.X + p.Y;
    const float X = (sum + k * r.X - r.Y) / (1 + k);
    const float Y = sum - X;
    r.Width = X - r.X;
    r.Height = Y - r.Y;
    // A tiny object may grow but not shrink in a proportional drag. When it is put back, the
    // distance below is measured to its old corner.
    if (tiny && !ContainsRect(r, old))
        r = old;
    const float dx = p.X - (r.X + r.Width);
    const float dy = p.Y - (r.Y + r.Height);
    return std::sqrt(dx * dx + dy * dy);
}

// The delta is added before the turn, so it runs along the object's own axes.
// moveResizeHandleByDistanceWhenNeeded adds it after the turn, along the page's axes.
void CAnnotationBase::moveResizeHandleByDistance(PointF& out, PointF delta, float scale)
{
    PointF resize, rotate;
    RectF selection;
    MakeResizeHandles(scale, resize, selection, rotate);
    out = PointF(resize.X + delta.X, resize.Y + delta.Y);
    TransformAroundPoint(out, GetCenterPoint());
}

void CAnnotationBase::moveResizeHandleByDistanceWhenNeeded(
    PointF& out, PointF delta, PointF target, float scale)
{
    PointF h, rotate;
    RectF selection;
    MakeResizeHandles(scale, h, selection, rotate);
    TransformAroundPoint(h, GetCenterPoint());
    // The target is taken when, on both axes, it lies on the side of the handle that delta points
    // to. With the handle at (100, 100) and delta (10, 10), target (105, 120) is used as it is,
    // but (95, 120) gives (110, 110).
    if (QuotientNotNegative(target.X - h.X, delta.X) && QuotientNotNegative(target.Y - h.Y, delta.Y))
        out = target;
    else
        out = PointF(h.X + delta.X, h.Y + delta.Y);
}

// Carries the member's page corners through the group's change: they are turned back by groupAngle
// about the old centre, scaled from the old extents to the new, and turned forward about the new
// centre. The member's own turn is then removed to get bounds that can be stored.
HRESULT CAnnotationBase::ResizeAnnotationAsPartOfGroup(float oldLeft, float oldTop, float oldRight,
    float oldBottom, float newLeft, float newTop, float newRight, float newBottom, float groupAngle)
{
    PointF corners[4];
    Transform2dRectangle(m_rcBounds, corners);

    const PointF oldCentre((oldLeft + oldRight) / 2, (oldTop + oldBottom) / 2);
    const PointF newCentre((newLeft + newRight) / 2, (newTop + newBottom) / 2);
    // A group without width or height scales that axis to nothing instead
    // of dividing by zero.
    const float oldWidth = oldRight - oldLeft;
    const float oldHeight = oldBottom - oldTop;
    const float sx = std::fabs(oldWidth) < kSmallestGroupExtent ? 0 : (newRight - newLeft) / oldWidth;
    const float sy = std::fabs(oldHeight) < kSmallestGroupExtent ? 0 : (newBottom - newTop) / oldHeight;
    for (PointF& corner : corners) {
        corner = TurnedAbout(corner, oldCentre, -groupAngle);
        // With an old extent of 0 to 200 and a new one of 10 to 310 the factor is 1.5, and a
        // corner at 50 goes to 85. A factor of 0 puts the corners on newLeft or newTop.
        corner = PointF((corner.X - oldLeft) * sx + newLeft, (corner.Y - oldTop) * sy + newTop);
        corner = TurnedAbout(corner, newCentre, groupAngle);
    }
    // Corners 0 and 3 are opposite, so their middle is the member's new centre. Uneven scaling can
    // skew a turned member into a parallelogram; the new bounds follow this one diagonal.
    const PointF centre((corners[0].X + corners[3].X) / 2, (corners[0].Y + corners[3].Y) / 2);
    for (PointF& corner : corners)
        UntransformAroundPoint(corner, centre);

    // The edges are put in order again because a negative factor, from a group dragged through
    // itself, swaps them.
    const float left = std::min(corners[0].X, corners[3].X);
    const float top = std::min(corners[0].Y, corners[3].Y);
    const float right = std::max(corners[0].X, corners[3].X);
    const float bottom = std::max(corners[0].Y, corners[3].Y);
    put_RawPosition(left, top, right, bottom, true);

    // The property is read after the move and put back with the value it reports; when the read
    // gives anything but S_OK it is left alone.
    CLongProp kept(PROPERTYID(34), 0);
    if (GetProperty(&kept) == S_OK)
        PutProperty(kept);
    return S_OK;
}

// Has to run when creation begins, since StampAnnotationOrUpdateBoundingRect measures the time
// since this tick to tell a click from a drag.
void CAnnotationBase::RecordCreationTick()
{
    m_dwCreationTick = CAnnotationClock::GetTickCount();
}

// Ends a creation. A click keeps the top-left corner and scales the object until its longer side
// equals stampSize, writing the new bottom-right corner to end. A drag spans the two points,
// whichever way it went, and leaves end as it was.
HRESULT CAnnotationBase::StampAnnotationOrUpdateBoundingRect(
    const PointF& start, PointF& end, float stampSize)
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32.
    const DWORD elapsed = CAnnotationClock::GetTickCount() - m_dwCreationTick;
    const bool click = elapsed <= 200 && std::fabs(end.X - start.X) <= 3 && std::fabs(end.Y - start.Y) <= 3;
    if (click) {
        float w = m_rcBounds.Width;
        float h = m_rcBounds.Height;
        float width, height;
        if (w <= 0 && h <= 0) {
            width = height = stampSize;
        } else {
            // A missing side counts as 1, which avoids a division by zero for lines: 40 by 0 with
            // a stampSize of 100 becomes 100 by 2.5, and 40 by 20 becomes 100 by 50.
            if (w <= 0)
                w = 1;
            if (h <= 0)
                h = 1;
            if (w >= h) {
                width = stampSize;
                height = stampSize * h / w;
            } else {
                height = stampSize;
                width = stampSize * w / h;
            }
        }
        const float x = m_rcBounds.X;
        const float y = m_rcBounds.Y;
        put_RawPosition(x, y, x + width, y + height, true);
        end = PointF(x + width, y + height);
    } else {
        put_RawPosition(std::min(start.X, end.X), std::min(start.Y, end.Y), std::max(start.X, end.X),
            std::max(start.Y, end.Y), true);
    }
    // Has to follow put_RawPosition, because the centre depends on the new bounds.
    PutAnnotationRotationPoint(GetCenterPoint());
    return S_OK;
}

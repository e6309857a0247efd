// What lies under the pointer: handles, buttons, icons and the body, in the
// order the page relies on, and the rectangle test of selection rectangles.

#include "CAnnotationBase.h"
#include "CAnnotationDrawingHelper.h"
#include "CAnnotationManipulator.h"
#include "IAnnotationConnectionEndPoint.h"
#include "IDisguise.h"
#include "SelectionGeometry.h"
#include "TruncateSaturated.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using selectiongeometry::IsNoButton;
using selectiongeometry::Widened;

// Stands for a button that is not shown; users of a button location test it with IsNoButton before
// building a rectangle around it.
const PointF kNoButton(CAnnotationDrawingHelper::NoButton, CAnnotationDrawingHelper::NoButton);

// Left and top edges inside, right and bottom outside.
bool Contains(const RectF& r, PointF p)
{
    // Half-open edges keep neighbouring icons apart: of two icons 18 wide that start at 100 and
    // 118, a point at exactly 118 belongs to the second alone.
    return p.X >= r.X && p.X < r.X + r.Width && p.Y >= r.Y && p.Y < r.Y + r.Height;
}

// Every edge outside.
bool ContainsStrictly(const RectF& r, PointF p)
{
    return p.X > r.X && p.X < r.X + r.Width && p.Y > r.Y && p.Y < r.Y + r.Height;
}

bool Contains(const tagRECT& r, LONG x, LONG y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RectF Square(PointF centre, float half)
{
    return RectF(centre.X - half, centre.Y - half, 2 * half, 2 * half);
}

// An empty rectangle (width or height 0 or less) when they do not meet.
RectF Intersection(const RectF& a, const RectF& b)
{
    const float left = std::max(a.X, b.X);
    const float top = std::max(a.Y, b.Y);
    const float right = std::min(a.X + a.Width, b.X + b.Width);
    const float bottom = std::min(a.Y + a.Height, b.Y + b.Height);
    return RectF(left, top, right - left, bottom - top);
}

RectF FromRect(const tagRECT& r)
{
    // The subtraction is done in 64 bits because the width of a rectangle that spans most of the
    // integer range does not fit a LONG.
    return RectF(
        float(r.left), float(r.top), float(int64_t(r.right) - r.left), float(int64_t(r.bottom) - r.top));
}

// Toward zero, held within the integer range; NaN gives 0.
LONG HitTestRedrawEdge(double value)
{
    return TruncateSaturated<LONG>(value);
}

// Points far outside the integer range (or not numbers) lie on no page.
bool ToInteger(float value, LONG& out)
{
    // The test is written as a negated range so that NaN, which fails every comparison, is refused
    // too. It must come before the cast, which is undefined for values outside the range.
    if (!(value > -2147483648.0f && value < 2147483647.0f))
        return false;
    out = LONG(value);
    return true;
}

} // namespace

// Derived rectangles and size classes

RectF CAnnotationBase::GetSelectionRect(float scale)
{
    RectF rect = m_rcBounds;
    AdjustBoundingRectToSelectionRect(rect, scale);
    return rect;
}

// PositionMoveHandle goes out through this step and comes back through
// AdjustResizeHandleRectToSelectionRect. The two have to cancel out, or an object would change
// size merely because its handle was pressed.
void CAnnotationBase::AdjustSelectionRectToResizeHandleRect(RectF& rect, float scale)
{
    CAnnotationDrawingHelper::AdjustSelectionRectToResizeHandleRect(rect, scale);
}

void CAnnotationBase::AdjustResizeHandleRectToSelectionRect(RectF& rect, float scale)
{
    CAnnotationDrawingHelper::AdjustResizeHandleRectToSelectionRect(rect, scale);
}

// The results are in the unturned frame. Users either turn the points onto the page, as
// PositionHandle does, or bring the pointer into this frame, as HitTestResizeHandles does.
void CAnnotationBase::MakeResizeHandles(float scale, PointF& resize, RectF& selection, PointF& rotate)
{
    CAnnotationDrawingHelper::MakeResizeHandles(GetSelectionRect(scale), scale, resize, selection, rotate);
}

// Dividing by scale turns screen pixels into page units: at scale 2 the limit of 32 pixels is 16
// units. One short side is enough to be tiny.
bool CAnnotationBase::IsTinyAnnotation(float scale)
{
    return m_rcBounds.Width < 32 / scale || m_rcBounds.Height < 32 / scale;
}

bool CAnnotationBase::IsBigEnoughForClickFunnel(float scale)
{
    // Both sides must exceed the limit, so this is not the plain opposite of IsTinyAnnotation: at
    // scale 1, an object 32 by 50 is neither tiny nor big enough. A true answer doubles the reach
    // of handles and buttons in the hit tests.
    return m_rcBounds.Width > 32 / scale && m_rcBounds.Height > 32 / scale;
}

bool CAnnotationBase::IsBigEnoughForRecognition(float scale)
{
    const tagRECT r = get_RedrawRect(false, scale);
    // Here one side over 24 pixels will do, and it is the redraw rectangle that is measured, not
    // the bounds. Both the drawing and the hit test of the context button depend on this answer.
    const float limit = 24 / scale;
    return float(int64_t(r.right) - r.left) > limit || float(int64_t(r.bottom) - r.top) > limit;
}

// Buttons and icons

PointF CAnnotationBase::FitToPage(PointF p, float margin)
{
    // The page is taken as 800 units wide and is open at the bottom. With a margin of 10, (805,
    // -3) becomes (790, 10), while a y of 5000 stays.
    p.Y = std::max(p.Y, margin);
    p.X = std::max(margin, std::min(800 - margin, p.X));
    return p;
}

namespace {

// A corner of the selection rectangle as it stands on the page, kept on
// the page, in the object's unturned frame; no button when keeping it on
// the page moved it off the object.
PointF ButtonLocation(CAnnotationBase& object, float scale, bool right, float margin)
{
    const RectF selection = object.GetSelectionRect(scale);
    PointF corners[4];
    object.Transform2dRectangle(selection, corners);
    // The corner must be on the page, that is turned, when it is clamped, and back in the unturned
    // frame when it is compared with the selection. At scale 1 with margin 10, an unturned object
    // from x = -30 to 100 gets its left button at 10. One from -200 to -50 gets none, as 10 lies
    // outside it.
    PointF p = CAnnotationBase::FitToPage(right ? corners[1] : corners[0], margin);
    object.UntransformAroundPoint(p, object.GetCenterPoint());
    if (ContainsStrictly(Widened(selection, 5 / scale), p))
        return p;
    return kNoButton;
}

} // namespace

// Uses the top-left corner, while the context button uses the top-right one, so the two stand
// apart on an object of normal width.
PointF CAnnotationBase::GetMoveButtonLocation(float scale)
{
    return ButtonLocation(*this, scale, false, 10 / scale);
}

PointF CAnnotationBase::GetContextButtonLocation(float scale)
{
    return ButtonLocation(*this, scale, true, 8 / scale);
}

// With a shortcut present exactly one of this and HasLinkIcon is true; without one both are false.
// The sound pair below follows the same pattern.
bool CAnnotationBase::LinkLaunchesFromWholeObject() const
{
    return !m_strShortcut.IsEmpty() && m_nLinkLaunchMode == 1;
}

bool CAnnotationBase::SoundLaunchesFromWholeObject() const
{
    return !m_strSoundToken.IsEmpty() && m_nSoundLaunchMode == 1;
}

bool CAnnotationBase::HasLinkIcon() const
{
    return !m_strShortcut.IsEmpty() && m_nLinkLaunchMode != 1;
}

bool CAnnotationBase::HasSoundIcon() const
{
    return !m_strSoundToken.IsEmpty() && m_nSoundLaunchMode != 1;
}

RectF CAnnotationBase::GetLinkLocation(float scale)
{
    RectF selection;
    get_RawPosition(&selection);
    AdjustBoundingRectToSelectionRect(selection, scale);
    const float side = 18 / scale;
    // The square stands on the bottom-left corner of the selection and keeps 18 screen pixels at
    // any zoom. The sound and disguise icons are placed relative to it, so moving it moves them
    // too.
    return RectF(selection.X, selection.Y + selection.Height - side, side, side);
}

RectF CAnnotationBase::GetSoundLocation(float scale)
{
    RectF r = GetLinkLocation(scale);
    if (HasLinkIcon())
        r.X += 18 / scale;
    return r;
}

// The icons form a row without gaps. At scale 1 with the selection's left edge at 100, the link
// icon starts at 100, the sound icon at 118 and this one at 136; without a sound icon it moves up
// to 118.
RectF CAnnotationBase::GetDisguiseIconLocation(float scale)
{
    RectF r = GetLinkLocation(scale);
    if (HasLinkIcon())
        r.X += 18 / scale;
    if (HasSoundIcon())
        r.X += 18 / scale;
    return r;
}

// The handle stands left of the object, its centre 80 % of the way down, in page units that do not
// follow the zoom. For a selection at (100, 100) with height 200, the connected handle starts at
// (45, 249) and the unconnected one at about (56, 242.4). Drawing and hit testing both get the
// place from here.
void CAnnotationBase::MakeConnectionHandleRect(float scale, RectF& out, bool connected)
{
    const RectF r = GetSelectionRect(scale);
    float a, b, d;
    if (connected) {
        a = r.X - 5;
        b = r.Y - 5;
        d = r.Height + 10;
    } else {
        a = r.X + 6;
        b = r.Y + 6;
        d = r.Height - 12;
    }
    out = RectF(a - 50, b + d * 80 / 100 - 14, 28, 28);
}

// Point tests

HITTEST CAnnotationBase::HitTestResizeHandles(PointF point, float scale, unsigned long long mask)
{
    if (!IsVisible())
        return HITTEST_NONE;
    // The point is the method's own copy, so callers pass the page point and must not unturn it
    // beforehand.
    UntransformAroundPoint(point, GetCenterPoint());
    const bool hiddenHandles = !AllowResize() && (m_nLockFlags & 0x8);
    if (hiddenHandles)
        return HITTEST_NONE;

    // The square is built around the pointer and the handle is tested as a point within it. It is
    // 14 pixels wide, which is 7 units at scale 2.
    RectF probe(point.X - 7 / scale, point.Y - 7 / scale, 14 / scale, 14 / scale);
    PointF resize, rotate;
    RectF selection;
    MakeResizeHandles(scale, resize, selection, rotate);

    if (AllowResize()) {
        // The larger probe stays in force for the rotation handle below, but it is chosen only
        // when resizing is allowed.
        if (IsBigEnoughForClickFunnel(scale))
            probe = RectF(point.X - 14 / scale, point.Y - 14 / scale, 28 / scale, 28 / scale);
        // Resize is asked first, so it wins where both handles are within reach.
        if (Contains(probe, resize) && (mask & HITTEST_RESIZE))
            return HITTEST_RESIZE;
    }
    if (!AllowRotate())
        return HITTEST_NONE;
    if (Contains(Widened(probe, 1), rotate) && (mask & HITTEST_ROTATE)) {
        // A side effect of a hit on the rotation handle; the other outcomes leave the field as it
        // was.
        m_nHitHandleType = 1;
        return HITTEST_ROTATE;
    }
    return HITTEST_NONE;
}

// Expects a point that is already unturned and mirrored, as HitTestAnnotationAgainstPoint prepares
// it.
HITTEST CAnnotationBase::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    if (!IsVisible() || !(mask & HITTEST_BODY))
        return HITTEST_NONE;
    // Classes whose selection rectangle follows the zoom must accept 0.
    if (!Contains(GetSelectionRect(0), point))
        return HITTEST_NONE;
    // When both sound and link launch from the whole object, the link wins; the sound is then
    // reached through its icon, see HitTestSoundButton.
    if (SoundLaunchesFromWholeObject() && (m_strShortcut.IsEmpty() || m_nLinkLaunchMode != 1))
        return HITTEST_SOUND;
    if (LinkLaunchesFromWholeObject())
        return HITTEST_LINK;
    return m_bInformation ? HITTEST_INFORMATION : HITTEST_BODY;
}

HITTEST CAnnotationBase::HitTestMoveButton(PointF point, float scale)
{
    if (!IsVisible())
        return HITTEST_NONE;
    const ANNOTATION_TYPE type = GetAnnotationType();
    if (type != ANNOTATION_TABLE && type != ANNOTATION_GRAPHTABLE && type != ANNOTATION_TEXT)
        return HITTEST_NONE;
    const PointF centre = GetMoveButtonLocation(scale);
    if (IsNoButton(centre))
        return HITTEST_NONE;
    const float half = (IsBigEnoughForClickFunnel(scale) ? 16 : 8) / scale;
    // The button answers as HITTEST_BODY, so a caller cannot tell it from a press on the object
    // itself.
    return Contains(Square(centre, half), point) ? HITTEST_BODY : HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestContextButton(PointF point, float scale)
{
    if (!IsVisible() || !IsBigEnoughForRecognition(scale))
        return HITTEST_NONE;
    const PointF centre = GetContextButtonLocation(scale);
    if (IsNoButton(centre))
        return HITTEST_NONE;
    // The square is 32 pixels wide on a big object and 16 on a smaller one.
    const float half = (IsBigEnoughForClickFunnel(scale) ? 16 : 8) / scale;
    return Contains(Square(centre, half), point) ? HITTEST_CONTEXTMENU : HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestShortcutButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    if (!IsVisible() || m_strShortcut.IsEmpty())
        return HITTEST_NONE;
    // A link that covers the whole object is left to the body test, which comes later and gives
    // the buttons in between their turn. m_bLinkEverywhere overrides this and accepts the point
    // wherever it is.
    if (LinkLaunchesFromWholeObject() && !m_bLinkEverywhere)
        return HITTEST_NONE;
    if (!m_bLinkEverywhere && !Contains(GetLinkLocation(scale), point))
        return HITTEST_NONE;
    // The target is written on a hit alone, so a caller's string survives a miss.
    target = m_strShortcut;
    return HITTEST_LINK;
}

HITTEST CAnnotationBase::HitTestSoundButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    if (!IsVisible() || m_strSoundToken.IsEmpty())
        return HITTEST_NONE;
    // A sound that covers the whole object has no icon to hit, unless the link covers it as well.
    // Then the body answers for the link, and the icon is the one way left to the sound.
    if (SoundLaunchesFromWholeObject() && !LinkLaunchesFromWholeObject())
        return HITTEST_NONE;
    if (!Contains(GetSoundLocation(scale), point))
        return HITTEST_NONE;
    target = GetPathToSoundFile().GetFilePathString();
    return HITTEST_SOUND;
}

HITTEST CAnnotationBase::HitTestDisguiseButton(unsigned long long mask, PointF point, float scale)
{
    if (!IsVisible() || m_nLinkLaunchMode == 1 || !CanDisguise() || !m_pDisguise)
        return HITTEST_NONE;
    return Contains(GetDisguiseIconLocation(scale), point) ? HITTEST_DISGUISE : HITTEST_NONE;
}

namespace {

// The learning object and information buttons share this square. HitTestAnnotationAgainstPoint
// asks for the learning object first, so that one wins when the mask holds both.
RectF CornerButton(const RectF& selection, float scale)
{
    const float side = 18 / scale;
    return RectF(selection.X, selection.Y + selection.Height - side, side, side);
}

} // namespace

HITTEST CAnnotationBase::HitTestLearningObjectButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    if (!IsVisible() || m_strLearningObjectTarget.IsEmpty())
        return HITTEST_NONE;
    if (!ContainsStrictly(CornerButton(GetSelectionRect(scale), scale), point))
        return HITTEST_NONE;
    target = m_strLearningObjectTarget;
    return HITTEST_LEARNINGOBJECT;
}

HITTEST CAnnotationBase::HitTestInformationButton(unsigned long long mask, PointF point, float scale)
{
    if (!IsVisible() || !m_bInformation)
        return HITTEST_NONE;
    return ContainsStrictly(CornerButton(GetSelectionRect(scale), scale), point) ? HITTEST_INFORMATION
                                                                                 : HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestConnectionHandle(PointF point, float scale, unsigned long long mask)
{
    if (!IsVisible() || !CAnnotationManipulator::IsConnectionEndPoint(this))
        return HITTEST_NONE;
    bool connected = false;
    IAnnotationConnectionEndPoint* endPoint = nullptr;
    // A successful QueryInterface hands over a reference, which is released as soon as the state
    // is read. If the interface is not there the handle is tested at its unconnected place.
    if (SUCCEEDED(QueryInterface(UUID_IAnnotationConnectionEndPoint, reinterpret_cast<void**>(&endPoint)))
        && endPoint) {
        connected = endPoint->IsConnected();
        endPoint->Release();
    }
    RectF handle;
    MakeConnectionHandleRect(scale, handle, connected);
    return Contains(handle, point) ? HITTEST_CONNECTIONHANDLE : HITTEST_NONE;
}

// Asks the tests one after another and returns the first hit. Handles come first because they can
// stand outside the object, small icons and buttons come before the body they lie on, and the
// confirm buttons come last. Apart from the scale and visibility checks, the steps up to the
// unturning work on the page point.
HITTEST CAnnotationBase::HitTestAnnotationAgainstPoint(
    PointF point, float scale, unsigned long long mask, CAtlString& target)
{
    if (!IsVisible())
        return HITTEST_NONE;
    // A scale of -1 stands for 1 and must be replaced before the check below, which refuses 0,
    // negative values and NaN because the tests divide by the scale.
    if (scale == -1)
        scale = 1;
    if (!(scale > 0))
        return HITTEST_NONE;

    HITTEST hit = HitTestResizeHandles(point, scale, mask);
    if (hit != HITTEST_NONE)
        return hit;

    if (mask & HITTEST_VERTEX) {
        if (HitTestAnnotationAgainstVertex(point) == HITTEST_VERTEX)
            return HITTEST_VERTEX;
    }

    LONG x = 0, y = 0;
    // A quick refusal for points away from the object. The two conversions run first, so x and y
    // are valid when they are compared.
    if (!ToInteger(point.X, x) || !ToInteger(point.Y, y) || !Contains(get_RedrawRect(true, scale), x, y))
        return HITTEST_NONE;

    const ANNOTATION_TYPE type = GetAnnotationType();
    if (type == ANNOTATION_SHAPE) {
        const HITTEST region = HitTestRegion(point, scale, mask);
        // For this kind of shape the region's answer is final even when it is a miss, so icons,
        // buttons and body are not asked.
        if (GetShapeHitType() == 1)
            return region;
    }

    // From here on the point is in the unturned frame, which the icon, button and body tests
    // expect. They do not unturn it themselves, unlike HitTestResizeHandles above.
    UntransformAroundPoint(point, GetCenterPoint());

    if ((mask & HITTEST_DISGUISE) && (hit = HitTestDisguiseButton(mask, point, scale)) != HITTEST_NONE)
        return hit;
    if ((mask & HITTEST_LINK) && (hit = HitTestShortcutButton(mask, point, scale, target)) != HITTEST_NONE)
        return hit;
    if ((mask & HITTEST_SOUND) && (hit = HitTestSoundButton(mask, point, scale, target)) != HITTEST_NONE)
        return hit;
    if ((mask & HITTEST_LEARNINGOBJECT)
        && (hit = HitTestLearningObjectButton(mask, point, scale, target)) != HITTEST_NONE)
        return hit;
    if ((mask & HITTEST_INFORMATION) && (hit = HitTestInformationButton(mask, point, scale)) != HITTEST_NONE)
        return hit;
    if (mask & HITTEST_CONTEXTMENU) {
        if ((hit = HitTestMoveButton(point, scale)) != HITTEST_NONE)
            return hit;
        if ((hit = HitTestContextButton(point, scale)) != HITTEST_NONE)
            return hit;
    }

    if (mask & HITTEST_REGION) {
        hit = HitTestRegion(point, scale, mask);
        // A result without the region bit is dropped and the search goes on.
        if (hit & HITTEST_REGION)
            return hit;
    }
    if (mask & HITTEST_CONNECTIONHANDLE) {
        if (HitTestConnectionHandle(point, scale, mask) == HITTEST_CONNECTIONHANDLE)
            return HITTEST_CONNECTIONHANDLE;
    }
    if (mask & HITTEST_CONSTRAINABLE) {
        if ((hit = HitTestContrainableArea(point, scale, mask)) != HITTEST_NONE)
            return hit;
    }
    if (type == ANNOTATION_URL || type == ANNOTATION_HTML) {
        hit = HitTestRegion(point, scale, mask);
        // For these two types a region hit also counts when it carries the body bit, even if the
        // mask did not ask for the body.
        if (hit != HITTEST_NONE && (hit & (mask | HITTEST_BODY)))
            return hit;
    }
    if (mask & HITTEST_BODY_MASK) {
        // The body is tested with a mirrored copy, while the icons above and the confirm buttons
        // below use the point as it is.
        PointF mirrored = point;
        MirrorPointIfNeeded(mirrored);
        hit = HitTestBody(mirrored, scale, mask);
        if (hit != HITTEST_NONE) {
            // A body hit on a whole-object link or sound is reported as that link or sound, even
            // when the mask lacks its bit, and target is filled here because HitTestBody has no
            // access to it. The link goes before the sound.
            if (LinkLaunchesFromWholeObject()) {
                target = m_strShortcut;
                return HITTEST_LINK;
            }
            if (SoundLaunchesFromWholeObject()) {
                target = GetPathToSoundFile().GetFilePathString();
                return HITTEST_SOUND;
            }
            return hit;
        }
    }
    if (mask & HITTEST_CANCELORCONFIRM)
        return HitTestCancelOrConfirmButtons(mask, point, scale, target);
    return HITTEST_NONE;
}

// Rectangle tests

HITTEST CAnnotationBase::CAnnotationHitTester::DoHitTest(const RectF& object, const RectF& selection)
{
    RectF tested = object;
    RectF i = Intersection(tested, selection);
    if (i.Width <= FLT_EPSILON || i.Height <= FLT_EPSILON) {
        const bool noWidth = object.Width == 0;
        const bool noHeight = object.Height == 0;
        // Equal flags mean either a real rectangle that the selection misses or a single point;
        // neither is a line, so both end as no hit.
        if (noWidth == noHeight)
            return HITTEST_NONE;
        // A line: tested as 2 units thick about its middle.
        if (noWidth)
            tested = RectF(object.X - 1, object.Y, 2, object.Height);
        else
            tested = RectF(object.X, object.Y - 1, object.Width, 2);
        i = Intersection(tested, selection);
        if (i.Width <= FLT_EPSILON || i.Height <= FLT_EPSILON)
            return HITTEST_NONE;
    }
    // The products are formed in double to keep their precision. More than half must be covered
    // for a body hit: of a 10 by 10 object, 10 by 6 gives HITTEST_BODY and 10 by 5 gives
    // HITTEST_PARTIAL. A line whose thickened strip is covered to exactly half is partial as well.
    const double covered = double(i.Width) * i.Height;
    const double whole = double(tested.Width) * tested.Height;
    if (covered > whole / 2)
        return HITTEST_BODY;
    if (covered > 0)
        return HITTEST_PARTIAL;
    return HITTEST_NONE;
}

HITTEST CAnnotationBase::HitTestAnnotationAgainstBoundingRect(const tagRECT& rect)
{
    if (!IsVisible())
        return HITTEST_NONE;
    RectF own;
    get_RawPosition(&own);
    return CAnnotationHitTester::DoHitTest(own, FromRect(rect));
}

HITTEST CAnnotationBase::HitTestAnnotationAgainstRedrawRect(const tagRECT& rect)
{
    if (!IsVisible())
        return HITTEST_NONE;
    return CAnnotationHitTester::DoHitTest(FromRect(get_RedrawRect(false, 1.0f)), FromRect(rect));
}

bool CAnnotationBase::IsOutsideRedrawRect(const RectF& update)
{
    // Right and bottom are added in double and then truncated, so a very large update area is held
    // at the integer limits instead of overflowing.
    const tagRECT area = { HitTestRedrawEdge(update.X), HitTestRedrawEdge(update.Y),
        HitTestRedrawEdge(double(update.X) + update.Width),
        HitTestRedrawEdge(double(update.Y) + update.Height) };
    // A partial overlap counts as not outside. An invisible object is outside any area, since its
    // hit test returns HITTEST_NONE at once.
    return HitTestAnnotationAgainstRedrawRect(area) == HITTEST_NONE;
}

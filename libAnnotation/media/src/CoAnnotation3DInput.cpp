// Hit testing, moving, handles, pointer input, gestures and the commands the
// host forwards to the 3-D engine.

#include "CoAnnotation3D.h"

#include <cmath>

namespace {

// Mask bit that asks HitTestBody for the mesh itself. Without it, the base class's body test
// answers for a point that is neither sound, link nor information.
constexpr unsigned long long kAnnotation3DMeshMask = 0x800000000ULL;
// The same value that HitTestLabels returns for a hit, so asking for labels and finding one share
// a bit. Change both together.
constexpr unsigned long long kAnnotation3DLabelMask = 0x2000000000ULL;
constexpr float kAnnotation3DPi = 3.14159265358979f;

// Left and top inclusive, right and bottom exclusive.
bool Annotation3DInputContains(const RectF& rect, const PointF& point)
{
    // Half-open edges keep two adjoining rectangles from both claiming a point on their common
    // edge. An empty rectangle contains nothing, and a NaN coordinate fails the comparisons.
    return point.X >= rect.X && point.Y >= rect.Y && point.X < rect.X + rect.Width
        && point.Y < rect.Y + rect.Height;
}

// The open rectangles meet.
bool Annotation3DInputOverlap(const RectF& a, const RectF& b)
{
    // Strict comparisons, so a common edge is no overlap: 0 to 10 and 10 to 20 do not meet, since
    // 10 < 10 is false.
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// Adds the margin on all four sides, so the size grows by twice as much: a width of 34 grown by 3
// becomes 40.
RectF Annotation3DInputGrown(const RectF& rect, float by)
{
    return RectF(rect.X - by, rect.Y - by, rect.Width + 2 * by, rect.Height + 2 * by);
}

} // namespace

bool CoAnnotation3D::IsEngineReady() const
{
    return m_pObject3D && m_pObject3D->IsReady();
}

// Asks the parts in order of priority and returns the first hit: resize handles, rotation handles,
// labels, buttons, then the body. Handles and labels come before the redraw rectangle check, so
// they can be hit outside that rectangle. The buttons and the body are reached only inside it.
HITTEST CoAnnotation3D::HitTestAnnotationAgainstPoint(
    PointF point, float zoom, unsigned long long mask, CAtlString& target)
{
    // A disguised object can be hit even when its engine is not ready, because its rectangle is
    // then enough to answer.
    if (!IsVisible() || (!IsEngineReady() && !IsDisguised()))
        return HITTEST_NONE;
    // A zoom of -1 means "no zoom given" here and counts as 1.
    if (zoom == -1)
        zoom = 1;
    // Written as a negation so that NaN is refused along with zero and negative values. The handle
    // geometry divides by the zoom.
    if (!(zoom > 0))
        return HITTEST_NONE;
    HITTEST hit = HitTestResizeHandles(point, zoom, mask);
    if (hit != HITTEST_NONE)
        return hit;
    if ((hit = HitTestRotationHandles(point, zoom, mask)) != HITTEST_NONE)
        return hit;
    if ((mask & kAnnotation3DLabelMask) && (hit = HitTestLabels(point, zoom, mask)) != HITTEST_NONE)
        return hit;
    const tagRECT redraw = get_RedrawRect(true, zoom);
    // Converting a float that does not fit into a long is undefined. With a 32-bit long the limit
    // is 2147483647, so 2.0e9 leaves some room below it.
    if (!std::isfinite(point.X) || !std::isfinite(point.Y) || std::fabs(point.X) > 2.0e9f
        || std::fabs(point.Y) > 2.0e9f)
        return HITTEST_NONE;
    // The conversion cuts towards zero: -0.5 becomes 0 and is inside a rectangle whose left edge
    // is 0.
    const long x = long(point.X);
    const long y = long(point.Y);
    if (x < redraw.left || x >= redraw.right || y < redraw.top || y >= redraw.bottom)
        return HITTEST_NONE;
    if ((mask & HITTEST_LINK) && (hit = HitTestShortcutButton(mask, point, zoom, target)) != HITTEST_NONE)
        return hit;
    if ((mask & HITTEST_SOUND) && (hit = HitTestSoundButton(mask, point, zoom, target)) != HITTEST_NONE)
        return hit;
    if ((mask & HITTEST_DISGUISE) && (hit = HitTestDisguiseButton(mask, point, zoom)) != HITTEST_NONE)
        return hit;
    if (mask & HITTEST_CONTEXTMENU) {
        if ((hit = HitTestMoveButton(point, zoom)) != HITTEST_NONE)
            return hit;
        if ((hit = HitTestContextButton(point, zoom)) != HITTEST_NONE)
            return hit;
    }
    // Only the body test gets the mirrored point. The handles, labels and buttons above were given
    // the point as it came in.
    PointF mirrored = point;
    MirrorPointIfNeeded(mirrored);
    hit = HitTestBody(mirrored, zoom, mask);
    // While the model is pending, a miss within the redraw rectangle still counts as the body, so
    // the object can be picked before its mesh can answer.
    if (hit == HITTEST_NONE)
        return m_bModelPending ? HITTEST_BODY : HITTEST_NONE;
    // Turns any body hit into a launch and fills in the target. The link is asked before the
    // sound, so it wins when both launch from the whole object.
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

// Narrows down from the object's rectangle to the mesh. The cheap answers (sound, link,
// information, disguise) come first, and the engine is asked only when the caller set the mesh bit
// and the engine is ready.
HITTEST CoAnnotation3D::HitTestBody(PointF point, float zoom, unsigned long long mask)
{
    if (m_pObject3D && m_pObject3D->IsAttachedToManipulative())
        return HITTEST_NONE;
    if (!Annotation3DInputContains(m_rcBounds, point))
        return HITTEST_NONE;
    if (!(mask & (HITTEST_BODY | HITTEST_LINK | HITTEST_SOUND | 0x400ULL | kAnnotation3DMeshMask)))
        return CAnnotationBase::HitTestBody(point, zoom, mask);
    // Sound goes ahead of the link here, unless there is a shortcut and its launch mode is 1.
    if (SoundLaunchesFromWholeObject() && (m_strShortcut.IsEmpty() || m_nLinkLaunchMode != 1))
        return HITTEST_SOUND;
    if (LinkLaunchesFromWholeObject())
        return HITTEST_LINK;
    if (m_bInformation)
        return HITTEST_INFORMATION;
    if (!(mask & kAnnotation3DMeshMask))
        return CAnnotationBase::HitTestBody(point, zoom, mask);
    // Must come before the readiness check: a disguised object is tested by its rectangle,
    // whatever state the engine is in.
    if (IsDisguised())
        return OnHitTestDisguise(point, zoom);
    if (!IsEngineReady())
        return CAnnotationBase::HitTestBody(point, zoom, mask);
    // Only the model's mesh counts as the body.
    IObject3D::HitTestInfo info;
    return OnHitTest3D(point, zoom, info);
}

HITTEST CoAnnotation3D::HitTestResizeHandles(PointF point, float zoom, unsigned long long mask)
{
    if (!(mask & HITTEST_RESIZE) || !IsEngineReady())
        return HITTEST_NONE;
    return CAnnotationBase::HitTestResizeHandles(point, zoom, mask);
}

// Besides the result, leaves the number of the handle in m_nHitRotationHandle for
// OnRotationHandleBegin: 0 to 2 are the rectangles of MakeRotationHandles, 3 is the centre disc
// and 4 means none.
HITTEST CoAnnotation3D::HitTestRotationHandles(PointF point, float zoom, unsigned long long mask)
{
    if (!(mask & HITTEST_ROTATE) || !IsEngineReady())
        return HITTEST_NONE;
    m_nHitRotationHandle = 4;
    if ((m_nLockFlags & 0x8) || IsDisguised())
        return HITTEST_NONE;
    RectF handles[3];
    PointF centre;
    float radius = 0;
    if (!MakeRotationHandles(handles, centre, radius, zoom))
        return HITTEST_NONE;
    // The rectangles go before the disc, and the lowest index wins where they overlap.
    for (int i = 0; i < 3; ++i) {
        if (Annotation3DInputContains(handles[i], point)) {
            m_nHitRotationHandle = i;
            return HITTEST_ROTATE;
        }
    }
    const float dx = point.X - centre.X;
    const float dy = point.Y - centre.Y;
    // The disc can be hit only while it is shown. On2DInput switches it on a click, and selecting
    // the object shows it again.
    if (m_bCentreDiscShown && std::sqrt(dx * dx + dy * dy) < radius) {
        m_nHitRotationHandle = 3;
        return HITTEST_ROTATE;
    }
    return HITTEST_NONE;
}

HITTEST CoAnnotation3D::OnHitTest3D(const PointF& point, float zoom, IObject3D::HitTestInfo& info)
{
    if (!m_pObject3D || m_pObject3D->IsAttachedToManipulative())
        return HITTEST_NONE;
    // Only the result 2 counts as touching the mesh; any other value is a miss.
    return m_pObject3D->HitTestMesh(info, point.X, point.Y) == 2 ? HITTEST_BODY : HITTEST_NONE;
}

HITTEST CoAnnotation3D::OnHitTestDisguise(const PointF& point, float zoom)
{
    // The disguise covers the object's rectangle.
    return Annotation3DInputContains(m_rcBounds, point) ? HITTEST_BODY : HITTEST_NONE;
}

// Places the handles at the left (0), bottom (1) and top (2) edges and the disc in the middle. The
// indices matter, as they become the handle numbers passed to the engine. Sizes are divided by the
// zoom to stay constant on screen: at zoom 2 a handle is 17 units wide, again 34 once magnified.
// Fails during scene exploration, which has no rotation handles.
bool CoAnnotation3D::MakeRotationHandles(RectF* rects, PointF& centre, float& radius, float zoom)
{
    if (!rects || !(zoom > 0) || (m_pObject3D && m_pObject3D->IsInSceneExplorationMode()))
        return false;
    const float x = m_rcBounds.X;
    const float y = m_rcBounds.Y;
    const float w = m_rcBounds.Width;
    const float h = m_rcBounds.Height;
    const float cx = x + w / 2;
    const float cy = y + h / 2;
    const float size = 34 / zoom;
    const float margin = 4 / zoom;
    rects[0] = RectF(x + margin, cy - 17 / zoom, size, size);
    rects[1] = RectF(cx - 17 / zoom, y + h - size - margin, size, size);
    rects[2] = RectF(cx - 17 / zoom, y + margin, size, size);
    centre = PointF(cx, cy);
    radius = 12 / zoom;
    const RectF disc = Annotation3DInputGrown(RectF(cx - 12 / zoom, cy - 12 / zoom, 24 / zoom, 24 / zoom), 3);
    const RectF grown[3] = { Annotation3DInputGrown(rects[0], 3), Annotation3DInputGrown(rects[1], 3),
        Annotation3DInputGrown(rects[2], 3) };
    // Top and bottom need no check against each other: the disc lies between them and would be
    // overlapped first. Example at zoom 1 for a 300 by 100 object: the grown top handle ends at
    // 41, the grown disc starts at 50 - 15 = 35, so the compact set is used. At height 112 both
    // edges are at 41 and the large set stays.
    m_bCompactHandles = Annotation3DInputOverlap(disc, grown[2]) || Annotation3DInputOverlap(disc, grown[1])
        || Annotation3DInputOverlap(disc, grown[0]) || Annotation3DInputOverlap(grown[0], grown[2])
        || Annotation3DInputOverlap(grown[0], grown[1]);
    // The compact set is not checked for overlap again. On a tiny object the order of tests in
    // HitTestRotationHandles decides.
    if (m_bCompactHandles) {
        const float small = 12 / zoom;
        rects[0] = RectF(x + margin, cy - 6 / zoom, small, small);
        rects[1] = RectF(cx - 6 / zoom, y + h - small - margin, small, small);
        rects[2] = RectF(cx - 6 / zoom, y + margin, small, small);
        radius = 5 / zoom;
    }
    return true;
}

// Sums up how far the object has moved, for SaveLabelToXML to correct label positions with. The
// difference needs the old bounds, so it is taken before the base class gets the new ones: from X
// 100 to left 130 adds 30.
HRESULT CoAnnotation3D::put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin)
{
    m_fPendingMoveX += left - m_rcBounds.X;
    m_fPendingMoveY += top - m_rcBounds.Y;
    return CAnnotationBase::put_RawPosition(left, top, right, bottom, moveOrigin);
}

HRESULT CoAnnotation3D::OffsetBoundingRect(float dx, float dy)
{
    // No moving while a rotation handle is active; 4 stands for no handle.
    if (!m_pObject3D || m_nActiveRotationHandle != 4)
        return E_FAIL;
    // Records a move, so that the InputEnd that follows is not taken for a click and leaves the
    // centre disc alone.
    m_eLastInputState = InputMove;
    return CAnnotationBase::OffsetBoundingRect(dx, dy);
}

// Rotation goes to the engine and resizing to the base class. Resizing keeps the aspect ratio
// whatever keepAspect says. Other handles do nothing and still give S_OK.
HRESULT CoAnnotation3D::PositionHandle(
    HITTEST handle, float zoom, int x, int y, bool keepAspect, float* angle, PointF* point)
{
    if (handle == HITTEST_ROTATE) {
        if (m_pObject3D)
            m_pObject3D->RotateByHandle(m_nActiveRotationHandle, float(x), float(y));
        if (point)
            *point = PointF(float(x), float(y));
    } else if (handle == HITTEST_RESIZE) {
        CAnnotationBase::PositionHandle(handle, zoom, x, y, true, angle, point);
    }
    return S_OK;
}

// On InputEnd, closes a running handle rotation, tells a click from a drag or a scaling, and ends
// open gestures. Without an engine object, handled keeps the caller's value.
void CoAnnotation3D::On2DInput(InputState state, const PointF& point, bool& handled)
{
    if (!m_pObject3D)
        return;
    handled = false;
    if (state == InputEnd) {
        if (m_nActiveRotationHandle != 4) {
            m_pObject3D->EndHandleRotation(m_nActiveRotationHandle, point.X, point.Y);
            m_bBoundsDirty = true;
            m_nActiveRotationHandle = 4;
            handled = true;
        }
        // The end of a scaling only clears its flag, so letting go of a resize handle never
        // switches the disc.
        if (m_bScaling) {
            m_bScaling = false;
        } else if (m_eLastInputState == InputBegin && !IsDisguised()) {
            // A click without a move shows or hides the centre disc.
            m_bCentreDiscShown = !m_bCentreDiscShown;
            handled = true;
        }
        CancelAllOngoingGesture();
    }
    // Kept for the next call: an end that directly follows InputBegin is a click.
    m_eLastInputState = state;
}

void CoAnnotation3D::OnMixedRealityInput(const double* position, const double* orientation)
{
    if (m_pObject3D)
        m_pObject3D->OnMixedRealityInput(position, orientation);
}

// Ends just the gestures whose flags are set. Called before a new handle action or selection, so
// that the engine is not left in a Z rotation begun by a gesture.
void CoAnnotation3D::CancelAllOngoingGesture()
{
    if (m_bZRotationGesture)
        OnGestureZAxisRotationEnd();
    if (m_bScaleGesture)
        OnGestureScaleEnd();
}

// Picks the handle and starts the engine's rotation. Without a leader it is the handle found by
// the last hit test. With a 3-D leader it is the leader's active one, so the whole selection turns
// by the same handle. With any other leader the current handle stays.
bool CoAnnotation3D::OnRotationHandleBegin(const PointF& point, float zoom, CComPtr<IAnnotation4Base>& leader)
{
    CancelAllOngoingGesture();
    if (!leader) {
        m_nActiveRotationHandle = m_nHitRotationHandle;
    } else if (auto* model = dynamic_cast<CoAnnotation3D*>(leader.p)) {
        m_nHitRotationHandle = model->m_nActiveRotationHandle;
        m_nActiveRotationHandle = model->m_nActiveRotationHandle;
    }
    // No handle, so there is nothing to start, and that is not a failure.
    if (m_nActiveRotationHandle == 4)
        return true;
    if (IsDisguised())
        return false;
    if (m_pObject3D)
        m_pObject3D->BeginHandleRotation(m_nActiveRotationHandle, point.X, point.Y);
    return true;
}

bool CoAnnotation3D::OnScaleHandleBegin(const PointF& point, float zoom, CComPtr<IAnnotation4Base>& leader)
{
    CancelAllOngoingGesture();
    // Must follow CancelAllOngoingGesture, because ending a scale gesture clears this same flag.
    m_bScaling = true;
    return true;
}

void CoAnnotation3D::OnAnnotationSelected()
{
    CancelAllOngoingGesture();
    m_bCentreDiscShown = true;
}

// Makes this object follow the leader's rotation: takes over its mode, then its values. Returns
// true when there is nothing to follow, false when disguised or when the leader's values cannot be
// read.
bool CoAnnotation3D::OnMultiSelectionRotation(CComPtr<IAnnotation4Base>& leader)
{
    CancelAllOngoingGesture();
    auto* model = leader ? dynamic_cast<CoAnnotation3D*>(leader.p) : nullptr;
    if (!model)
        return true;
    if (IsDisguised())
        return false;
    const boost::shared_ptr<IObject3D> source = model->GetObject3D();
    if (!source || !m_pObject3D)
        return true;
    const int mode = source->GetRotationMode();
    if (mode < 0 || mode > 3)
        return true;
    // Begun only when the mode differs, so repeated calls during one rotation just pass on new
    // values.
    if (m_pObject3D->GetRotationMode() != mode) {
        m_nActiveRotationHandle = mode;
        m_pObject3D->BeginRotationMode(mode);
    }
    // Modes 0 to 2 turn about one axis and have two values; mode 3 is the free rotation with four.
    if (mode == 3) {
        float a = 0;
        float b = 0;
        float c = 0;
        float d = 0;
        const bool read = source->GetFreeRotation(a, b, c, d);
        if (read)
            m_pObject3D->SetFreeRotation(a, b, c, d);
        return read;
    }
    float angle = 0;
    float second = 0;
    const bool read = source->GetAxisRotation(mode, angle, second);
    if (read)
        m_pObject3D->SetAxisRotation(mode, angle, second);
    return read;
}

bool CoAnnotation3D::OnGestureZAxisRotationStart()
{
    if (!m_pObject3D)
        return true;
    // The two gestures exclude each other: starting one ends the other, here and in
    // OnGestureScaleStart.
    if (m_bScaleGesture)
        OnGestureScaleEnd();
    if (IsDisguised() || !m_pObject3D->BeginRotationMode(2))
        return false;
    m_nActiveRotationHandle = 2;
    m_pObject3D->SetAxisRotation(2, 0, 0);
    // Set only once the engine has accepted the mode, so CancelAllOngoingGesture never ends a
    // rotation that did not start.
    m_bZRotationGesture = true;
    return true;
}

// The host works in degrees and the engine in radians; this and put_GestureZAxisRotation convert
// between them. 90 degrees is about 1.5708 radians.
float CoAnnotation3D::get_GestureZAxisRotation()
{
    if (!m_pObject3D)
        return 0;
    float radians = 0;
    float second = 0;
    m_pObject3D->GetAxisRotation(2, radians, second);
    return radians * 180 / kAnnotation3DPi;
}

HRESULT CoAnnotation3D::put_GestureZAxisRotation(float degrees)
{
    if (m_pObject3D)
        m_pObject3D->SetAxisRotation(2, degrees * kAnnotation3DPi / 180, 0);
    return S_OK;
}

void CoAnnotation3D::OnGestureZAxisRotationEnd()
{
    if (!m_pObject3D)
        return;
    // A gesture has no handle position to report, hence 0, 0.
    m_pObject3D->EndHandleRotation(2, 0, 0);
    m_bBoundsDirty = true;
    m_nActiveRotationHandle = 4;
    m_bZRotationGesture = false;
}

bool CoAnnotation3D::OnGestureScaleStart()
{
    if (m_bZRotationGesture)
        OnGestureZAxisRotationEnd();
    // m_bScaling is shared with the resize handles and keeps On2DInput from seeing a click.
    // m_bScaleGesture marks the gesture alone, which CancelAllOngoingGesture has to end.
    m_bScaling = true;
    m_bScaleGesture = true;
    return true;
}

bool CoAnnotation3D::OnGestureScaleEnd()
{
    m_bScaling = false;
    m_bScaleGesture = false;
    return true;
}

bool CoAnnotation3D::OnRotateReset()
{
    if (!m_pObject3D || !m_pObject3D->ResetRotation())
        return false;
    m_bBoundsDirty = true;
    return true;
}

// While attached, the body and mesh tests miss and the selection is not shown. The bounds are
// marked for renewal only on release.
void CoAnnotation3D::SetAttachedToManipulative(bool attached)
{
    if (!m_pObject3D)
        return;
    m_pObject3D->SetAttachedToManipulative(attached);
    m_bSelectionShown = !attached;
    if (!attached)
        m_bBoundsDirty = true;
}

bool CoAnnotation3D::IsAttachedToManipulative()
{
    return m_pObject3D && m_pObject3D->IsAttachedToManipulative();
}

bool CoAnnotation3D::CanDisguise() const
{
    return const_cast<CoAnnotation3D*>(this)->GetGPURenderContext() != nullptr;
}

// Keeps the base class and the engine in step: the model is visible exactly when the disguise is
// off. Without an engine object neither of them changes.
void CoAnnotation3D::SetDisguised(bool disguised)
{
    if (!m_pObject3D)
        return;
    CAnnotationBase::SetDisguised(disguised);
    m_pObject3D->SetVisible(!disguised);
    m_pObject3D->SetDisguisedState(disguised);
}

// While the engine reports this mode, MakeRotationHandles fails and no rotation handle can be hit.
void CoAnnotation3D::OnSceneExplorationBegin()
{
    if (m_pObject3D)
        m_pObject3D->BeginSceneExploration();
}

void CoAnnotation3D::OnSceneExplorationEnd()
{
    if (m_pObject3D)
        m_pObject3D->EndSceneExploration();
}

bool CoAnnotation3D::IsInSceneExplorationMode()
{
    return m_pObject3D && m_pObject3D->IsInSceneExplorationMode();
}

void CoAnnotation3D::MoveCamera(int direction, bool pressed)
{
    if (m_pObject3D)
        m_pObject3D->MoveCamera(direction, pressed);
}

void CoAnnotation3D::OnCameraFreeRotationBegin(int x, int y)
{
    if (m_pObject3D)
        m_pObject3D->BeginCameraFreeRotation(x, y);
}

void CoAnnotation3D::OnCameraFreeRotationMove(int x, int y)
{
    if (m_pObject3D)
        m_pObject3D->MoveCameraFreeRotation(x, y);
}

void CoAnnotation3D::OnPlayPauseAnimation()
{
    if (m_pObject3D)
        m_pObject3D->PlayPauseAnimation();
}

void CoAnnotation3D::OnResetAnimation()
{
    if (m_pObject3D)
        m_pObject3D->ResetAnimation();
}

bool CoAnnotation3D::IsAnimatable()
{
    return m_pObject3D && m_pObject3D->IsAnimatable();
}

/*
 * Makes a group of child annotations behave as one: drawing, hit tests, resizing, properties and
 * XML are passed on to m_Annotations, whose slots may be null. Drawing runs from index 0 up and
 * hit tests from the last index down, so the child drawn last is hit first. The group's box and
 * its children's positions must stay in step: RecalculateBoundingRect derives the box from the
 * children, while ScaleToNewBoundingRect and put_RawPosition map the children from the old box to
 * a new one. The cached line thickness feeds the selection rectangle and is refreshed from the
 * children.
 */
#include "CCompoundAnnotation.h"

#include "CAnnotationArrayPtrProp.h"
#include "CAnnotationGeometry.h"
#include "CAnnotationManipulator.h"
#include "CFloatProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CMatrixRestore.h"
#include "COrvanGeometry.h"
#include "CPointBounds.h"
#include "CXMLAnnotationHelper.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr PROPERTYID kCompoundOpacity = PROPERTYID(4);
constexpr PROPERTYID kId = PROPERTYID(7);
constexpr PROPERTYID kInflation = PROPERTYID(17);
constexpr PROPERTYID kInkInflation = PROPERTYID(18);
constexpr PROPERTYID kLineWidth = PROPERTYID(3);
constexpr PROPERTYID kFont = PROPERTYID(28);
constexpr PROPERTYID kLineEnds = PROPERTYID(34);
constexpr PROPERTYID kChildList = PROPERTYID(60);

// Rectangles below this size on an axis have no scale to keep.
constexpr float kNoExtent = 0.001f;
// Angles below this count as unturned.
constexpr float kCompoundAngleEpsilon = 0.0001f;
// The longer side of a compound stamped or started with the pointer.
constexpr float kCreateSize = 20.0f;

// Float page coordinates as integers; values beyond any page are clamped so
// the conversion stays defined.
LONG ToLong(float v)
{
    // Written as a negation so that NaN, which fails every comparison, also lands here and does
    // not reach the cast.
    if (!(v > -1e9f))
        return -1000000000;
    if (v > 1e9f)
        return 1000000000;
    // The cast cuts towards zero: 2.9 becomes 2 and -0.5 becomes 0.
    return LONG(v);
}

// Strict comparisons: rectangles that merely share an edge do not meet. For spans 0 to 10 and 10
// to 20, the larger left and the smaller right are both 10, and 10 < 10 is false. An empty
// rectangle meets nothing.
bool Meets(const tagRECT& a, const tagRECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right)
        && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The factor that maps extent from onto extent to; 0 when from has none.
float Factor(float to, float from)
{
    // Mapping 50 onto 100 gives 2. The 0 for a flat box keeps positions finite: children then land
    // on the new left or top edge with no size on that axis.
    return std::fabs(from) < kNoExtent ? 0.0f : to / from;
}

// The compound levels being written on this thread, one inside the other,
// and whether one of them found its children too deep. Cleared when the
// outermost level is done.
struct SaveNesting {
    int depth = 0;
    bool tooDeep = false;
};
// Per thread, so that saves running on two threads do not count each other's levels.
thread_local SaveNesting t_saving;

class SaveLevel {
public:
    SaveLevel() { ++t_saving.depth; }
    ~SaveLevel()
    {
        // Nested compounds share the flag, so it has to outlive the inner levels. Without this
        // reset, one save that went too deep would make later saves on the thread fail as well.
        if (--t_saving.depth == 0)
            t_saving.tooDeep = false;
    }
    // A copy would lower the depth in its destructor without having raised it.
    SaveLevel(const SaveLevel&) = delete;
    SaveLevel& operator=(const SaveLevel&) = delete;
    int Depth() const { return t_saving.depth; }
    void MarkTooDeep() { t_saving.tooDeep = true; }
    bool TooDeep() const { return t_saving.tooDeep; }
};

// Returns an empty pointer when object is null or does not offer the interface. Attach takes over
// the reference QueryInterface handed out; a plain assignment would add a second one and leak the
// object.
template <class Face> CComPtr<Face> Ask(IAnnotation4Base* object, const _GUID& iid)
{
    CComPtr<Face> face;
    void* raw = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(iid, &raw)) && raw)
        face.Attach(static_cast<Face*>(raw));
    return face;
}

} // namespace

CCompoundAnnotation::CCompoundAnnotation(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
{
    m_fSelectionMargin = 10.0f;
    m_bFlag15 = true;
}

CCompoundAnnotation::~CCompoundAnnotation()
{
    RemoveAll();
}

void CCompoundAnnotation::RemoveAll()
{
    // A parent may take the cached thickness of a compound just read in place of asking for it;
    // once the children go, that value no longer holds.
    m_bJustRead = false;
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        try {
            m_Annotations[i].Release();
        } catch (...) {
            // One broken child must not keep the others alive.
        }
    }
    m_Annotations.RemoveAll();
}

// Each axis is judged on its own, and an unset coordinate stays unset, so moving a group does not
// give it an animation origin it lacked.
void CCompoundAnnotation::MoveAnimationOrigin(float left, float top)
{
    if (m_fAnimationOriginX != UnsetCoordinate)
        m_fAnimationOriginX = left;
    if (m_fAnimationOriginY != UnsetCoordinate)
        m_fAnimationOriginY = top;
}

// A child without a parent is not foreign. put_RawPosition and OffsetBoundingRect leave foreign
// children where they are. The caller checks child for null first.
bool CCompoundAnnotation::IsForeignChild(IAnnotation4Base* child)
{
    return child->HasAnnotationParent() && !CAnnotationManipulator::HasSameParent(child, this);
}

// Drawing

HRESULT CCompoundAnnotation::DrawAnnotation(const Context& context, RectF clip, bool flag, float scale)
{
    // Has to be made before ApplyInteriorDrawingMatrix changes the matrix, and it lives until the
    // method returns, so it spans the whole loop. Without a context there is nothing to hold.
    std::unique_ptr<CMatrixRestore> restore;
    if (context)
        restore.reset(new CMatrixRestore(context));
    // clip goes in by address and may come back changed, so area is built from it afterwards; the
    // children's redraw rectangles are compared with that later value.
    ApplyInteriorDrawingMatrix(context, &clip);
    const tagRECT area { ToLong(clip.X), ToLong(clip.Y), ToLong(clip.X + clip.Width),
        ToLong(clip.Y + clip.Height) };
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        // Children outside area are skipped. Their results are not looked at, so one child failing
        // to draw does not stop those above it.
        if (Meets(child->get_RedrawRect(false, scale), area))
            child->DrawAnnotation(context, clip, flag, scale);
    }
    return S_OK;
}

HRESULT CCompoundAnnotation::DrawAnnotationConnectionStuff(
    const Context& context, float scale, unsigned long long mask, bool target, bool handle, bool flag)
{
    std::unique_ptr<CMatrixRestore> restore;
    if (context)
        restore.reset(new CMatrixRestore(context));
    // The matrix call wants a rectangle to adjust, but nothing here is clipped, so it gets a
    // throwaway.
    RectF none;
    ApplyInteriorDrawingMatrix(context, &none);
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        // Lets through both ends of the matter: objects with a connection attached and the
        // connections themselves.
        if (child
            && (CAnnotationManipulator::IsConnected(child)
                || CAnnotationManipulator::IsConnectionAnnotation(child)))
            child->DrawAnnotationConnectionStuff(context, scale, mask, target, handle, false);
    }
    return S_OK;
}

// Hit tests: from the topmost child down

HRESULT CCompoundAnnotation::GetSubAnnotationByPoint(PointF point, float scale, unsigned long long mask,
    HITTEST* hit, IAnnotation4Base** child, CAtlString& target)
{
    HITTEST answer = HITTEST_NONE;
    IAnnotation4Base* found = nullptr;
    IAnnotation4Base* interior = nullptr;
    // The decrement sits in the condition so that the unsigned index stops after 0 instead of
    // wrapping; an empty list does not enter the loop.
    for (size_t i = m_Annotations.GetCount(); i-- > 0;) {
        IAnnotation4Base* candidate = m_Annotations[i];
        if (!candidate)
            continue;
        const HITTEST h = candidate->HitTestAnnotationAgainstPoint(point, scale, mask, target);
        // These four hits end the search at once. An interior hit is merely remembered, so the
        // body of a lower child wins over the interior of one lying above it.
        if (h == HITTEST_BODY || h == HITTEST_LINK || h == HITTEST_SOUND || h == HITTEST_LEARNINGOBJECT) {
            answer = h;
            found = candidate;
            break;
        }
        // Overwritten on each interior hit, so the lowest one remains: with interiors hit at
        // indexes 4 and 1, the child at 1 is kept.
        if (h == HITTEST_INTERIOR)
            interior = candidate;
    }
    // An interior hit is reported only when the mask asks for it; otherwise the answer stays
    // HITTEST_NONE.
    if (!found && (mask & HITTEST_INTERIOR) && interior) {
        answer = HITTEST_INTERIOR;
        found = interior;
    }
    if (hit)
        *hit = answer;
    // The caller receives a reference it must release, or null on a miss. A miss also returns
    // S_OK, so callers have to look at hit or child, not at the result.
    if (child) {
        *child = found;
        if (found)
            found->AddRef();
    }
    return S_OK;
}

HRESULT CCompoundAnnotation::GetSubAnnotationByPoint(
    PointF point, float scale, unsigned long long mask, HITTEST* hit, IAnnotation4Base** child)
{
    CAtlString scratch;
    return GetSubAnnotationByPoint(point, scale, mask, hit, child, scratch);
}

HRESULT CCompoundAnnotation::GetSubAnnotationByPoint(
    tagPOINT point, float scale, unsigned long long mask, HITTEST* hit, IAnnotation4Base** child)
{
    PointF p(float(point.x), float(point.y));
    // Undoes the group's own transform around its centre, since the children are stored unturned.
    // The PointF overload called next does not do this and expects a point already converted.
    UntransformAroundPoint(p, GetCenter());
    return GetSubAnnotationByPoint(p, scale, mask, hit, child);
}

CComPtr<IAnnotation4Base> CCompoundAnnotation::GetSubAnnotationByPoint(
    PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type)
{
    // Takes out this group's transform alone. The point handed to a nested list below is then in
    // the coordinates that list's own overload starts from.
    UntransformAroundPoint(point, GetCenter());
    CAtlString target;
    for (size_t i = m_Annotations.GetCount(); i-- > 0;) {
        IAnnotation4Base* candidate = m_Annotations[i];
        if (!candidate)
            continue;
        const ANNOTATION_TYPE candidateType = candidate->GetAnnotationType();
        // When the wanted type is itself ANNOTATION_COLLECTION, a nested group is tested here as a
        // whole and not searched inside.
        if (candidateType == type) {
            const HITTEST h = candidate->HitTestAnnotationAgainstPoint(point, scale, mask, target);
            // Written on misses too, so hit reflects the last candidate tested, and it stays
            // untouched if no child had the type. Callers should go by the returned pointer.
            if (hit)
                *hit = h;
            if (h != HITTEST_NONE)
                return CComPtr<IAnnotation4Base>(candidate);
        } else if (candidateType == ANNOTATION_COLLECTION) {
            CComPtr<IAnnotation4List> list = Ask<IAnnotation4List>(candidate, UUID_IAnnotation4List);
            if (list) {
                CComPtr<IAnnotation4Base> inner
                    = list->GetSubAnnotationByPoint(point, scale, mask, hit, type);
                if (inner)
                    return inner;
            }
        }
    }
    return CComPtr<IAnnotation4Base>();
}

// Whichever part of a child was hit, the group reports its body, so a click on a child counts as a
// click on the group. The base test runs when no child answers.
HITTEST CCompoundAnnotation::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    HITTEST hit = HITTEST_NONE;
    GetSubAnnotationByPoint(point, scale, mask, &hit, nullptr);
    if (hit != HITTEST_NONE)
        return HITTEST_BODY;
    return CAnnotationBase::HitTestBody(point, scale, mask);
}

HITTEST CCompoundAnnotation::HitTestChildButtons(
    HITTEST wanted, unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    // Done once for all children, on this method's own copy of the point.
    MirrorPointIfNeeded(point);
    for (size_t i = m_Annotations.GetCount(); i-- > 0;) {
        IAnnotation4Base* child = m_Annotations[i];
        // A higher child that answers another kind of hit does not end the walk, so a wanted
        // button beneath it is still found.
        if (child && child->HitTestAnnotationAgainstPoint(point, scale, mask, target) == wanted)
            return wanted;
    }
    return HITTEST_NONE;
}

// The group's own button comes before those of its children; the sound and learning object tests
// below keep the same order.
HITTEST CCompoundAnnotation::HitTestShortcutButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    if (CAnnotationBase::HitTestShortcutButton(mask, point, scale, target) == HITTEST_LINK)
        return HITTEST_LINK;
    return HitTestChildButtons(HITTEST_LINK, mask, point, scale, target);
}

HITTEST CCompoundAnnotation::HitTestSoundButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    if (CAnnotationBase::HitTestSoundButton(mask, point, scale, target) == HITTEST_SOUND)
        return HITTEST_SOUND;
    return HitTestChildButtons(HITTEST_SOUND, mask, point, scale, target);
}

HITTEST CCompoundAnnotation::HitTestLearningObjectButton(
    unsigned long long mask, PointF point, float scale, CAtlString& target)
{
    if (CAnnotationBase::HitTestLearningObjectButton(mask, point, scale, target) == HITTEST_LEARNINGOBJECT)
        return HITTEST_LEARNINGOBJECT;
    return HitTestChildButtons(HITTEST_LEARNINGOBJECT, mask, point, scale, target);
}

// Only shapes directly in the group are asked; other children, nested groups among them, are
// passed over.
int CCompoundAnnotation::ATSelectAnnotationIfHit(PointF point)
{
    for (size_t i = m_Annotations.GetCount(); i-- > 0;) {
        IAnnotation4Base* child = m_Annotations[i];
        if (child && child->GetAnnotationType() == ANNOTATION_SHAPE
            && child->ATSelectAnnotationIfHit(point) == int(HITTEST_BODY))
            return int(HITTEST_BODY);
    }
    return int(HITTEST_NONE);
}

// Geometry

float CCompoundAnnotation::GetLineThicknessInflation()
{
    // The result is the largest value among the children, not a sum. Null children and types
    // without a case add 0, so an empty group yields 0.
    float inflation = 0;
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        float value = 0;
        switch (child->GetAnnotationType()) {
        case ANNOTATION_TEXT:
            value = 8.0f;
            break;
        case ANNOTATION_PEN:
        case ANNOTATION_STRAIGHTLINE:
        case ANNOTATION_HILIGHTER:
        case ANNOTATION_FANCYPEN:
        case ANNOTATION_CALLIGRAPHIC: {
            CFloatProp ink(kInkInflation, 1.0f);
            // The default is set again after a refusal, because the failed call may have written
            // to the record.
            if (child->GetProperty(&ink) != S_OK)
                ink.m_Value = 1.0f;
            value = ink.m_Value;
            break;
        }
        case ANNOTATION_SHAPE: {
            CLongProp width(kLineWidth, 3);
            if (child->GetProperty(&width) != S_OK)
                width.m_Value = 3;
            // A shape's outline reaches half its width beyond its edge: width 6 gives 3, the
            // fallback 3 gives 1.5.
            value = float(width.m_Value) / 2;
            break;
        }
        case ANNOTATION_COLLECTION: {
            // For children in slots from m_nReadFrom on, a compound just read answers from its
            // cached thickness, which saves walking its whole subtree again at each level. The
            // shortcut relies on m_bJustRead being cleared when the children change.
            const CCompoundAnnotation* read
                = i >= m_nReadFrom ? dynamic_cast<CCompoundAnnotation*>(child) : nullptr;
            if (read && read->m_bJustRead) {
                value = read->m_fLineThicknessInflation;
                break;
            }
            CFloatProp own(kInflation, 1.0f);
            if (child->GetProperty(&own) != S_OK)
                own.m_Value = 1.0f;
            value = own.m_Value;
            break;
        }
        default:
            break;
        }
        inflation = std::max(inflation, value);
    }
    return inflation;
}

HRESULT CCompoundAnnotation::RecalculateBoundingRect(bool moveAnimationOrigin)
{
    m_fLineThicknessInflation = GetLineThicknessInflation();
    // Half the thickness goes on each side: an unturned child from 10 to 50 with thickness 6
    // counts as 7 to 53.
    const float half = m_fLineThicknessInflation / 2;
    CPointBounds bounds;
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        float l = 0, t = 0, r = 0, b = 0;
        child->get_RawPosition(&l, &t, &r, &b);
        const float angle = child->get_Rotation();
        if (child->GetAnnotationType() == ANNOTATION_2DGRAPH) {
            CComPtr<IAnnotation4Graph2D> graph = Ask<IAnnotation4Graph2D>(child, UUID_IAnnotation4Graph2D);
            // The drawer lies below the raw box, so the group's box has to grow downwards to take
            // it in.
            if (graph)
                b += graph->GetDrawerHeight();
        }
        if (std::fabs(angle) < kCompoundAngleEpsilon) {
            bounds.AddPoint(l - half, t - half);
            bounds.AddPoint(r + half, t - half);
            bounds.AddPoint(l - half, b + half);
            bounds.AddPoint(r + half, b + half);
        } else {
            // A turned child counts with its corners rotated around its own centre. A 100 by 20
            // box at the origin, given a quarter turn around (50, 10), spans 40 to 60 across and
            // -40 to 60 down.
            CAtlArray<PointF> corners;
            corners.Add(PointF(l, t));
            corners.Add(PointF(r, t));
            corners.Add(PointF(l, b));
            corners.Add(PointF(r, b));
            COrvanGeometry::RotatePointsAroundPoint(corners, PointF((l + r) / 2, (t + b) / 2), angle);
            bounds.AddPoints(corners);
        }
    }
    m_rcBounds = bounds.GetRectF();
    if (moveAnimationOrigin)
        MoveAnimationOrigin(m_rcBounds.X, m_rcBounds.Y);
    return S_OK;
}

void CCompoundAnnotation::ScaleToNewBoundingRect(RectF r)
{
    // The old box is the origin and scale for every child, so m_rcBounds is replaced only after
    // the loop.
    const RectF current = m_rcBounds;
    const float sx = Factor(r.Width, current.Width);
    const float sy = Factor(r.Height, current.Height);
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        float l = 0, t = 0, right = 0, b = 0;
        child->get_RawPosition(&l, &t, &right, &b);
        // Scales the distance from the old edge, then adds the new edge. Going from 0..100 to
        // 50..250 the factor is 2, so a child at 20..40 moves to 90..130.
        const float nl = (l - current.X) * sx + r.X;
        const float nt = (t - current.Y) * sy + r.Y;
        child->put_RawPosition(nl, nt, nl + (right - l) * sx, nt + (b - t) * sy, true);
    }
    m_rcBounds = r;
    MoveAnimationOrigin(r.X, r.Y);
}

HRESULT CCompoundAnnotation::put_RawPosition(
    float left, float top, float right, float bottom, bool moveOrigin)
{
    const RectF current = m_rcBounds;
    // An unchanged box returns before any child is written, which spares the children a needless
    // round of float rounding.
    if (left == current.X && top == current.Y && right == current.X + current.Width
        && bottom == current.Y + current.Height)
        return S_OK;
    const float sx = Factor(right - left, current.Width);
    const float sy = Factor(bottom - top, current.Height);
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        // Unlike ScaleToNewBoundingRect, this leaves children that belong to another parent in
        // place.
        if (!child || IsForeignChild(child))
            continue;
        // A straight line keeps which corners its ends sit in.
        CLongProp ends(kLineEnds, 0);
        // Has to be read before the child is moved and written back after, since setting the
        // position may change it. Children without the property are not given one.
        const bool hasEnds = child->GetProperty(&ends) == S_OK;
        float l = 0, t = 0, r = 0, b = 0;
        child->get_RawPosition(&l, &t, &r, &b);
        const float nl = (l - current.X) * sx + left;
        const float nt = (t - current.Y) * sy + top;
        child->put_RawPosition(nl, nt, nl + (r - l) * sx, nt + (b - t) * sy, moveOrigin);
        if (hasEnds)
            child->PutProperty(ends);
    }
    // Called on the base class by name: the override in this class would shift the children too,
    // and they already stand at their new places. The size is set separately below.
    CAnnotationBase::OffsetBoundingRect(left - current.X, top - current.Y);
    m_rcBounds.Width = right - left;
    m_rcBounds.Height = bottom - top;
    if (moveOrigin)
        MoveAnimationOrigin(m_rcBounds.X, m_rcBounds.Y);
    return S_OK;
}

// The children take the same shift as the box, so no scaling and no recalculation is needed.
HRESULT CCompoundAnnotation::OffsetBoundingRect(float dx, float dy)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (child && !IsForeignChild(child))
            child->OffsetBoundingRect(dx, dy);
    }
    return CAnnotationBase::OffsetBoundingRect(dx, dy);
}

HRESULT CCompoundAnnotation::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance, PointF* corner)
{
    // The two selection rectangle methods below use this cached value, so it is brought up to date
    // before the base class handles the drag.
    m_fLineThicknessInflation = GetLineThicknessInflation();
    // Other handles leave the proportions of the children to the box alone and go straight to the
    // base class.
    if (handle != HITTEST_RESIZE)
        return CAnnotationBase::PositionHandle(handle, scale, x, y, proportional, distance, corner);
    // Without width or height there is no scale to resize by.
    if (std::fabs(m_rcBounds.Width) < kCompoundAngleEpsilon
        || std::fabs(m_rcBounds.Height) < kCompoundAngleEpsilon)
        return S_OK;
    const HRESULT result
        = CAnnotationBase::PositionHandle(handle, scale, x, y, proportional, distance, corner);
    ScaleToNewBoundingRect(m_rcBounds);
    if (corner)
        *corner = PointF(m_rcBounds.X + m_rcBounds.Width, m_rcBounds.Y + m_rcBounds.Height);
    return result;
}

void CCompoundAnnotation::AdjustBoundingRectToSelectionRect(RectF& rect, float scale)
{
    // The same margin goes on both sides: thickness 3 and selection margin 10 make 13, so a width
    // of 100 becomes 126 and the origin moves back by 13.
    const float m = m_fLineThicknessInflation + m_fSelectionMargin;
    rect = RectF(rect.X - m, rect.Y - m, rect.Width + 2 * m, rect.Height + 2 * m);
}

// Exactly undoes the method above, provided the cached thickness has not changed between the two
// calls.
void CCompoundAnnotation::AdjustSelectionRectToBoundingRect(RectF& rect, float scale)
{
    const float m = m_fLineThicknessInflation + m_fSelectionMargin;
    rect = RectF(rect.X + m, rect.Y + m, rect.Width - 2 * m, rect.Height - 2 * m);
}

// Drawing out with the pointer

HRESULT CCompoundAnnotation::OnCreateButtonDown(
    const Context& context, float x, float y, unsigned int flags, float scale)
{
    // The corner that stays put while the pointer draws the box; the other point is replaced on
    // each move and at release.
    m_ptCreateAnchor = PointF(x, y);
    m_ptCreatePoint = PointF(x + 1, y + 1);
    RecordCreationTick();
    const float w = m_rcBounds.Width;
    const float h = m_rcBounds.Height;
    RectF start(x, y, kCreateSize, kCreateSize);
    // Without width or height there is no proportion to keep: a square.
    if (std::fabs(w) >= kNoExtent && std::fabs(h) >= kNoExtent) {
        // Keeps the proportions of the existing box: 200 by 50 starts as 20 by 5, and 50 by 200 as
        // 5 by 20.
        if (w > h)
            start.Height = kCreateSize * h / w;
        else
            start.Width = kCreateSize * w / h;
    }
    ScaleToNewBoundingRect(start);
    return S_OK;
}

HRESULT CCompoundAnnotation::OnCreateMouseMove(
    const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw)
{
    // Kept so that the redraw area also covers where the pointer was before this move.
    const PointF previous = m_ptCreatePoint;
    m_ptCreatePoint = PointF(x, y);
    const float left = std::min(x, m_ptCreateAnchor.X);
    const float right = std::max(x, m_ptCreateAnchor.X);
    const float top = std::min(y, m_ptCreateAnchor.Y);
    const float bottom = std::max(y, m_ptCreateAnchor.Y);
    // A flat box would be fatal to the drag: the next Factor would be 0 and the children would
    // lose their size for good. With pointer and anchor both at x 40, the box runs from 40 to 41.
    const float right2 = left == right ? left + 1 : right;
    const float bottom2 = top == bottom ? top + 1 : bottom;
    if (right - left > 0 || bottom - top > 0)
        ScaleToNewBoundingRect(RectF(left, top, right2 - left, bottom2 - top));
    if (redraw) {
        // Taken after the scaling, so m_rcBounds is already the new box. The 15 on each side
        // leaves room around it.
        redraw->left = ToLong(std::min({ left, m_rcBounds.X, previous.X })) - 15;
        redraw->top = ToLong(std::min({ top, m_rcBounds.Y, previous.Y })) - 15;
        redraw->right = ToLong(std::max({ right2, m_rcBounds.X, previous.X })) + 15;
        redraw->bottom = ToLong(std::max({ bottom2, m_rcBounds.Y, previous.Y })) + 15;
    }
    return S_OK;
}

HRESULT CCompoundAnnotation::OnCreateButtonUp(const Context& context, float x, float y, float scale)
{
    m_ptCreatePoint = PointF(x, y);
    return StampAnnotationOrUpdateBoundingRect(m_ptCreateAnchor, m_ptCreatePoint, kCreateSize);
}

// Properties

HRESULT CCompoundAnnotation::GetProperty(CAnnProp* property)
{
    if (property && property->m_ID == kInflation) {
        CFloatProp* record = dynamic_cast<CFloatProp*>(property);
        if (!record)
            return E_INVALIDARG;
        // Computed afresh on each request, which also renews the cache. A record with this id but
        // another class is refused, because the value could not be stored in it.
        m_fLineThicknessInflation = GetLineThicknessInflation();
        record->m_Value = m_fLineThicknessInflation;
        return S_OK;
    }
    if (property && property->m_ID == kChildList) {
        CAnnotationArrayPtrProp* record = dynamic_cast<CAnnotationArrayPtrProp*>(property);
        if (!record)
            return E_INVALIDARG;
        // Hands out the live array, not a copy: the pointer is good only while this compound
        // exists, and changes made through it bypass the methods here.
        record->m_pArray = &m_Annotations;
        return S_OK;
    }
    return CAnnotationBase::GetProperty(property);
}

HRESULT CCompoundAnnotation::PutProperty(const CAnnProp& property)
{
    // The first child keeps its own opacity.
    if (property.m_ID == kCompoundOpacity) {
        // The children are about to change, so their values as read can no longer be relied on.
        m_bJustRead = false;
        for (size_t i = 1; i < m_Annotations.GetCount(); ++i) {
            if (m_Annotations[i])
                m_Annotations[i]->PutProperty(property);
        }
    }
    return CAnnotationBase::PutProperty(property);
}

HRESULT CCompoundAnnotation::GetCombinedProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    if (m_Annotations.GetCount() == 0)
        return E_NOTIMPL;
    bool answered = false;
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        // Every child answers into its own copy, so property keeps the first answer for comparison
        // and a refusal leaves it untouched.
        std::unique_ptr<CAnnProp> copy(property->Clone());
        if (!copy || child->GetProperty(copy.get()) != S_OK)
            continue;
        if (!answered) {
            // The first child that answers sets the value the others are measured against. Those
            // that do not know the property have no say.
            property->CopyFrom(*copy);
            answered = true;
        } else if (property->m_ID == kFont) {
            // Fonts that differ are merged into one record instead of ending the search as a
            // conflict.
            CFontInfoProp* font = dynamic_cast<CFontInfoProp*>(property);
            const CFontInfoProp* other = dynamic_cast<const CFontInfoProp*>(copy.get());
            if (font && other)
                font->m_Value.Combine(other->m_Value);
        } else if (!property->IsEqual(*copy)) {
            // Widths 3, 3 and 5 end here at the third child. E_FAIL thus means the children
            // disagree, while E_NOTIMPL means that none of them answered.
            property->SetInvalidValue();
            return E_FAIL;
        }
    }
    return answered ? S_OK : E_NOTIMPL;
}

bool CCompoundAnnotation::HasAnnotation(ANNOTATION_ID id)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        CComPtr<IAnnotation4List> list = Ask<IAnnotation4List>(child, UUID_IAnnotation4List);
        if (list) {
            // A nested group answers for what it holds; its own id is not compared here.
            if (list->HasAnnotation(id))
                return true;
            continue;
        }
        // The -1 stays in place when the child cannot give an id.
        CLongProp childId(kId, -1);
        child->GetProperty(&childId);
        if (childId.m_Value == int64_t(id))
            return true;
    }
    return false;
}

// Saving and loading

HRESULT CCompoundAnnotation::SaveSubAnnotationsToXML(XSAVE flavour, IORVANXMLWriter* writer)
{
    // Returns before a level is counted, so an empty group at the depth limit is not an error.
    if (m_Annotations.GetCount() == 0)
        return S_OK;
    SaveLevel level;
    // This compound is at level Depth() of the page; its children one below.
    if (level.Depth() >= CXMLAnnotationHelper::MaxLoadDepth)
        level.MarkTooDeep();
    // The flag is shared by the levels of one save, so once it is set no further compound writes
    // its children.
    if (level.TooDeep())
        return CXMLAnnotationHelper::NestedTooDeep;
    // The children of a metafile are written as they stand, without the group's rotation.
    const bool turn = GetAnnotationType() != ANNOTATION_METAFILE;
    const float angle = get_Rotation();
    HRESULT result = S_OK;
    // A child is written turned with the group, then put back exactly as
    // it stood: turning it back would leave rounding (and the group's
    // centre as its rotation point) behind at every save.
    IAnnotation4Base* turned = nullptr;
    CAnnotationGeometry unturned;
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        if (turn) {
            // Puts the previous child back before the next is touched, so at most one child is out
            // of place at a time.
            if (turned)
                unturned.ApplyTo(turned);
            turned = nullptr;
            if (angle != 0) {
                // The snapshot has to precede the rotation, or the turned state would be what gets
                // restored.
                unturned = CAnnotationGeometry(child);
                CAnnotationManipulator::RotateAnnotationAroundPoint(
                    child, CAnnotationManipulator::GetAnnotationCenter(this), angle, true);
                turned = child;
            }
        }
        const HRESULT hr = child->SaveToXML(flavour, writer, 0);
        // One failing child does not stop the others from being written. The first failure is
        // kept, but S_FALSE from any child takes precedence, whichever comes first.
        if (hr == S_FALSE)
            result = S_FALSE;
        else if (FAILED(hr) && result == S_OK)
            result = hr;
        if (level.TooDeep())
            break;
    }
    // The last child, or the one at which the loop broke off, is still turned at this point.
    if (turned)
        unturned.ApplyTo(turned);
    // Also when a compound in between answered success for its cut children.
    return level.TooDeep() ? CXMLAnnotationHelper::NestedTooDeep : result;
}

HRESULT CCompoundAnnotation::LoadFromXML(TiXmlElement* element)
{
    // Runs first because it sets the common attributes, which the group's own transform attribute
    // then overrides.
    const HRESULT result = CAnnotationBase::LoadFromXML(element);
    if (FAILED(result))
        return result;
    float angle = 0;
    bool flipH = false, flipV = false;
    // An absent attribute leaves the transform the common attributes gave.
    if (SUCCEEDED(CXMLAnnotationHelper::GetTransformAttributeFromNode(
            element, "zwk_transform", &angle, &flipH, &flipV))) {
        m_bFlippedHorizontally = flipH;
        m_bFlippedVertically = flipV;
        put_Rotation(angle, nullptr);
    }
    return CXMLAnnotationHelper::LoadSubAnnotationsFromNode(m_Annotations, element, m_pTempFileManager);
}

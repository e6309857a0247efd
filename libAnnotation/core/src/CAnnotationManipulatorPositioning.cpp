// Moving whole objects: turning about a point, placing children in the
// frame of a turned or mirrored parent, scaling, straightening group
// members and placing an object beside another.

#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CSnap.h"
#include "GXMatrix.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"

namespace {

// Moves, turns, mirrors and scales whole objects through their raw position and rotation. Most of
// the work rests on one idea: the centre of the box is moved to its new place and the box is
// shifted by the difference, while the rotation is stored separately. Placing a child in its
// parent's frame mirrors first and turns second, and group straightening uses the same centre
// arithmetic for each member. Positions are changed on the objects themselves, so steps that read
// a position depend on those before them.
constexpr PROPERTYID kFlippedHorizontally = PROPERTYID(50);
constexpr PROPERTYID kFlippedVertically = PROPERTYID(51);

PointF Turned(PointF p, PointF centre, float degrees)
{
    GXMatrix matrix;
    matrix.RotateAt(degrees, centre);
    matrix.TransformPoints(&p, 1);
    return p;
}

// Only an exact S_OK counts; any other answer, including other success codes, means not flipped.
bool IsFlipped(IAnnotation4Base* object, PROPERTYID code)
{
    CBoolProp flag(code, false);
    return object->GetProperty(&flag) == S_OK && flag.m_Value;
}

} // namespace

// Centre of the raw box, which does not take rotation into account. A null object gives (0, 0).
PointF CAnnotationManipulator::GetAnnotationCenter(IAnnotation4Base* object)
{
    if (!object)
        return PointF(0, 0);
    float left = 0, top = 0, right = 0, bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    return PointF((left + right) / 2, (top + bottom) / 2);
}

void CAnnotationManipulator::RotateAnnotationAroundPoint(
    IAnnotation4Base* object, PointF centre, float angle, bool snap)
{
    // A zero angle changes nothing at all: the rotation is not snapped and the rotation point is
    // not set.
    if (!object || angle == 0)
        return;
    // The centre travels around the pivot and the box follows unturned: a centre at (10, 0) turned
    // by 180 degrees about (0, 0) is shifted by -20. A straight line gets no shift here, only the
    // calls below with the pivot.
    if (object->GetAnnotationType() != ANNOTATION_STRAIGHTLINE) {
        const PointF c = GetAnnotationCenter(object);
        const PointF moved = Turned(c, centre, angle);
        object->OffsetBoundingRect(moved.X - c.X, moved.Y - c.Y);
    }
    float turned = object->get_Rotation() + angle;
    if (snap)
        turned = SnapAngle(turned);
    object->put_Rotation(turned, &centre);
    object->PutAnnotationRotationPoint(centre);
}

// Mirrors the child on each axis where the parent is flipped and the child is not, and appends the
// flags it set to changes. A child already flipped on an axis is not moved on it.
void ApplyParentMirroring(IAnnotation4Base* parent, IAnnotation4Base* child, CAtlArray<CBoolProp>& changes)
{
    if (!parent || !child)
        return;
    const PointF p = CAnnotationManipulator::GetAnnotationCenter(parent);
    if (IsFlipped(parent, kFlippedHorizontally) && !IsFlipped(child, kFlippedHorizontally)) {
        const PointF c = CAnnotationManipulator::GetAnnotationCenter(child);
        // Reflects the child's centre across the parent's: with the parent at 100, a child at 130
        // moves by -60 to 70.
        child->OffsetBoundingRect(2 * (p.X - c.X), 0);
        const CBoolProp flag(kFlippedHorizontally, true);
        child->PutProperty(flag);
        changes.Add(flag);
    }
    if (IsFlipped(parent, kFlippedVertically) && !IsFlipped(child, kFlippedVertically)) {
        const PointF c = CAnnotationManipulator::GetAnnotationCenter(child);
        child->OffsetBoundingRect(0, 2 * (p.Y - c.Y));
        const CBoolProp flag(kFlippedVertically, true);
        child->PutProperty(flag);
        changes.Add(flag);
    }
}

void CAnnotationManipulator::PositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child,
    CAtlArray<CBoolProp>& changes, float& childRotation, float& combinedRotation, RectF& childRectangle)
{
    if (!parent || !child)
        return;
    // Mirroring comes first, so the rectangle and rotation reported to the caller are those after
    // mirroring but before the turn.
    ApplyParentMirroring(parent, child, changes);
    child->get_RawPosition(&childRectangle);
    const float parentRotation = parent->get_Rotation();
    childRotation = child->get_Rotation();
    // The plain sum, whereas the rotation stored by the next call is snapped and may differ from
    // it.
    combinedRotation = childRotation + parentRotation;
    RotateAnnotationAroundPoint(child, GetAnnotationCenter(parent), parentRotation, true);
}

void CAnnotationManipulator::PositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child)
{
    CAtlArray<CBoolProp> changes;
    float childRotation = 0;
    float combinedRotation = 0;
    RectF childRectangle;
    PositionRelativeToParent(parent, child, changes, childRotation, combinedRotation, childRectangle);
}

void CAnnotationManipulator::UnpositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child)
{
    if (!parent || !child)
        return;
    // The turn by the negated parent rotation precedes the mirroring step, the reverse of the
    // order in PositionRelativeToParent.
    RotateAnnotationAroundPoint(child, GetAnnotationCenter(parent), -parent->get_Rotation(), true);
    CAtlArray<CBoolProp> scratch;
    ApplyParentMirroring(parent, child, scratch);
}

void CAnnotationManipulator::ScaleAnnotation(IAnnotation4Base* object, float factor)
{
    if (!object)
        return;
    float left = 0, top = 0, right = 0, bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    // Scales about the page origin, so the object moves as well as grows: (10, 20, 30, 40) by 2
    // becomes (20, 40, 60, 80).
    object->put_RawPosition(left * factor, top * factor, right * factor, bottom * factor, true);
}

// Takes angle out of every member, then shifts them all so that turning the group by angle about
// its own centre would put the first member back where it was.
void CAnnotationManipulator::FixGroupRotations(
    IAnnotation4List* group, CAnnotationArray& members, float angle)
{
    if (!group)
        return;
    // An empty array has to leave here, as members[0] is read next.
    if (angle == 0 || members.IsEmpty()) {
        group->RecalculateBoundingRect(true);
        return;
    }
    const PointF before = GetAnnotationCenter(members[0]);
    for (size_t i = 0; i < members.GetCount(); ++i) {
        IAnnotation4Base* member = members[i];
        if (!member)
            continue;
        const PointF c = GetAnnotationCenter(member);
        // Turned about the page origin for convenience; the choice of pivot only adds a common
        // shift, which the last loop corrects.
        const PointF turned = Turned(c, PointF(0, 0), -angle);
        member->OffsetBoundingRect(turned.X - c.X, turned.Y - c.Y);
        member->put_Rotation(member->get_Rotation() - angle, nullptr);
    }
    // The group's box must follow the turned members before its centre is read.
    group->RecalculateBoundingRect(true);

    PointF g(0, 0);
    CComPtr<IAnnotation4Base> groupObject;
    if (SUCCEEDED(group->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&groupObject.p))))
        g = GetAnnotationCenter(groupObject);
    // With equal-sized members centred at (10, 0) and (30, 0) and an angle of 180, they first go
    // to (-10, 0) and (-30, 0), so g is (-20, 0). The first would appear at (-30, 0), and the
    // shift is 40. The members end at (30, 0) and (10, 0), which a half turn about (20, 0) puts
    // back in place.
    const PointF after = Turned(GetAnnotationCenter(members[0]), g, angle);
    const float dx = before.X - after.X;
    const float dy = before.Y - after.Y;
    for (size_t i = 0; i < members.GetCount(); ++i)
        if (IAnnotation4Base* member = members[i])
            member->OffsetBoundingRect(dx, dy);
    group->RecalculateBoundingRect(true);
}

void CAnnotationManipulator::PositionAnnotationRelativeToLeftOrRight(
    const CComPtr<IAnnotation4Base>& anchor, const CComPtr<IAnnotation4Base>& object, const SizeF& page)
{
    if (!anchor || !object)
        return;
    float L = 0, T = 0, R = 0, B = 0;
    anchor->get_RawPosition(&L, &T, &R, &B);
    RectF own;
    object->get_RawPosition(&own);
    const float w = own.Width;
    const float h = own.Height;
    const float W = page.Width;
    const float H = page.Height;

    float x;
    // Left of the anchor with a gap of 80 is tried first, then right of it. For an anchor from 100
    // to 400, an object 200 wide and a page 800 wide, the left fails at -180 and x becomes 480.
    if (L - w - 80 >= 0)
        x = L - w - 80;
    else if (W > R + w + 80)
        x = R + 80;
    else if (R - (W - w) > w - L)
        x = 80;
    else
        x = W - w - 80;

    // Centred on the anchor's height. If that starts above the page the tops are aligned, and if
    // the result then runs off the bottom the lower edges are aligned.
    float y = T + (B - T) / 2 - h / 2;
    if (y < 0)
        y = T;
    if (y + h > H)
        y = B - h;
    object->put_RawPosition(x, y, x + w, y + h, true);
}

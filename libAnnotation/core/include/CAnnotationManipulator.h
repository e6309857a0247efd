#pragma once

// The static toolbox over page objects: what callers need to ask of or do
// to objects without knowing their classes. Every operation takes objects
// through their interfaces and does nothing (or answers the empty value)
// for null objects.

#include "CAtlArray.h"
#include "CComPtr.h"
#include "PointF.h"
#include "RectF.h"
#include "SizeF.h"

class CAnnotationArray;
class CBoolProp;
class IAnnotation4Base;
class IAnnotation4List;

class CAnnotationManipulator {
public:
    // Whether the object answers the connection end-point face.
    static bool IsConnectionEndPoint(IAnnotation4Base* object);

    // The centre of the unturned rectangle; (0, 0) for a null object.
    static PointF GetAnnotationCenter(IAnnotation4Base* object);
    // Turns the object by angle degrees about centre: its rectangle moves on
    // the circle about centre (a straight line keeps its rectangle, its
    // end points follow from the angle), its angle grows by angle, snapped
    // to a right angle when snap is set, and centre becomes its rotation
    // point. An angle of exactly 0 changes nothing.
    static void RotateAnnotationAroundPoint(IAnnotation4Base* object, PointF centre, float angle, bool snap);

    // Places a child in the frame of its turned and mirrored parent.
    // changes receives the mirror flags that were set on the child;
    // childRectangle the child's rectangle before the turn.
    static void PositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child,
        CAtlArray<CBoolProp>& changes, float& childRotation, float& combinedRotation, RectF& childRectangle);
    static void PositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child);
    // Turns the child back out of its parent's frame. Mirror flags the child
    // already carries stay.
    static void UnpositionRelativeToParent(IAnnotation4Base* parent, IAnnotation4Base* child);

    // Multiplies the rectangle's coordinates by factor; the page origin
    // stays.
    static void ScaleAnnotation(IAnnotation4Base* object, float factor);
    // Expresses the members of a group read with a rotation in the group's
    // unturned frame, keeping the first member where it stood on the page.
    static void FixGroupRotations(IAnnotation4List* group, CAnnotationArray& members, float angle);
    // Puts object beside anchor, left of it when there is room, else right,
    // vertically centred on it and kept on a page of the given size.
    static void PositionAnnotationRelativeToLeftOrRight(
        const CComPtr<IAnnotation4Base>& anchor, const CComPtr<IAnnotation4Base>& object, const SizeF& page);
    // Whether candidate is the child's parent itself.
    static bool HasSameParent(IAnnotation4Base* child, IAnnotation4Base* candidate);
};

// Mirrors the child about the centre lines of a mirrored parent when the
// child is not mirrored that way yet; appends each mirror flag it set
// (horizontal, then vertical) to changes.
void ApplyParentMirroring(IAnnotation4Base* parent, IAnnotation4Base* child, CAtlArray<CBoolProp>& changes);

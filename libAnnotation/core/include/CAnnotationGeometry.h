#pragma once

// Where a page object stands, exactly: its bounds, turn and rotation point,
// the corners a straight line's ends sit in, a table's grid, and the same of
// each member of a group. Taken before a change, it puts the object back bit for bit,
// where turning, offsetting or scaling back would leave rounding behind (a
// group scales its members with its bounds, a turn about another point
// moves the object along a rounded arc).

#include "CComPtr.h"
#include "PointF.h"
#include "RectF.h"

#include <cstdint>
#include <vector>

class IAnnotation4Base;

class CAnnotationGeometry {
public:
    // Empty: puts nothing back.
    CAnnotationGeometry() = default;
    explicit CAnnotationGeometry(IAnnotation4Base* object);

    bool IsEmpty() const { return !m_taken; }
    const RectF& Bounds() const { return m_bounds; }
    // This geometry with the object's own bounds, turn and rotation point
    // taken from `frame`, the members' kept: a group whose members changed
    // gets its former frame back without moving them.
    CAnnotationGeometry Reframed(const CAnnotationGeometry& frame) const;

    // Exactly these bounds (through the edges when they say the width,
    // else from the origin and offset), whatever the object had.
    static void PutBounds(IAnnotation4Base* object, const RectF& bounds);

    // Puts the geometry back on the object it was taken of. False, leaving
    // the object as it is, when empty or when a group no longer has the
    // members it had.
    bool ApplyTo(IAnnotation4Base* object) const;

private:
    bool Fits(IAnnotation4Base* object) const;
    void Apply(IAnnotation4Base* object) const;

    bool m_taken = false;
    RectF m_bounds;
    float m_angle = 0;
    PointF m_rotationPoint;
    // A straight line keeps its turn in its ends, not in its angle.
    bool m_hasEnds = false;
    int64_t m_ends = 0;
    // A table's cells and lines, which its bounds scale: taken as the
    // table's own snapshot, so it holds the cells' contents as they were.
    CComPtr<IUnknown> m_grid;
    // A member that was missing is an empty entry.
    std::vector<CAnnotationGeometry> m_members;
};

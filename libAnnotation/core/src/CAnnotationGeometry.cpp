/*
 * Takes a snapshot of an object's bounds, rotation, rotation point, line ends, table grid and,
 * recursively, group members, and writes it back later. ApplyTo first lets Fits compare the member
 * tree and only then lets Apply change the object. Reframed joins the outer frame of one snapshot
 * to the contents of another. A snapshot of a null object stays empty, and ApplyTo refuses it.
 */
#include "CAnnotationGeometry.h"

#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Table.h"

namespace {

constexpr PROPERTYID kGeometryLineEnds = PROPERTYID(34);

CComPtr<IAnnotation4List> GeometryMembers(IAnnotation4Base* object)
{
    return CAnnotationManipulator::IsCollectionAnnotation(object) ? CAnnotationManipulator::MakeList(object)
                                                                  : CComPtr<IAnnotation4List>();
}

// Compares exactly, so that PutBounds notices even a rounding difference in the last bit.
bool GeometrySameRect(const RectF& a, const RectF& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

} // namespace

CAnnotationGeometry::CAnnotationGeometry(IAnnotation4Base* object)
{
    if (!object)
        return;
    m_taken = true;
    object->get_RawPosition(&m_bounds);
    m_angle = object->get_Rotation();
    m_rotationPoint = object->GetAnnotationRotationPoint();
    CLongProp ends(kGeometryLineEnds, 0);
    // Only S_OK counts: S_FALSE, though a success code, means the object has no line ends.
    m_hasEnds = object->GetProperty(&ends) == S_OK;
    m_ends = m_hasEnds ? ends.m_Value : 0;
    if (const CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(object))
        m_grid.Attach(table->GetTableSnapshot());
    if (const CComPtr<IAnnotation4List> members = GeometryMembers(object)) {
        const unsigned count = members->GetCount();
        m_members.reserve(count);
        // A null member still gets an entry, which keeps snapshot indices in step with the
        // group's.
        for (unsigned i = 0; i < count; ++i)
            m_members.emplace_back(members->GetSubAnnotationByIndex(i));
    }
}

CAnnotationGeometry CAnnotationGeometry::Reframed(const CAnnotationGeometry& frame) const
{
    CAnnotationGeometry reframed(*this);
    if (!frame.m_taken || !m_taken)
        return reframed;
    // The grid and the members remain those of this snapshot; only the outer frame is replaced.
    reframed.m_bounds = frame.m_bounds;
    reframed.m_angle = frame.m_angle;
    reframed.m_rotationPoint = frame.m_rotationPoint;
    reframed.m_hasEnds = frame.m_hasEnds;
    reframed.m_ends = frame.m_ends;
    return reframed;
}

bool CAnnotationGeometry::Fits(IAnnotation4Base* object) const
{
    if (!m_taken || !object)
        return false;
    const CComPtr<IAnnotation4List> members = GeometryMembers(object);
    const unsigned count = members ? members->GetCount() : 0;
    if (count != m_members.size())
        return false;
    for (unsigned i = 0; i < count; ++i) {
        IAnnotation4Base* member = members->GetSubAnnotationByIndex(i);
        // An empty entry matches only a null member; the others are compared recursively, so a
        // change deep inside a nested group is found too.
        if (m_members[i].IsEmpty() ? member != nullptr : !m_members[i].Fits(member))
            return false;
    }
    return true;
}

void CAnnotationGeometry::PutBounds(IAnnotation4Base* object, const RectF& b)
{
    if (!object)
        return;
    object->put_RawPosition(b.X, b.Y, b.X + b.Width, b.Y + b.Height, true);
    RectF now;
    object->get_RawPosition(&now);
    if (!GeometrySameRect(now, b)) {
        // Edges cannot give every width back (right - left rounds): from
        // the origin the extent is exact, and an offset from there too.
        object->put_RawPosition(0, 0, b.Width, b.Height, true);
        object->OffsetBoundingRect(b.X, b.Y);
    }
}

void CAnnotationGeometry::Apply(IAnnotation4Base* object) const
{
    // The bounds go first, because the grid and the members restored below may be scaled by this
    // call.
    PutBounds(object, m_bounds);
    // A table's grid scaled with its bounds: its own snapshot puts it back.
    if (m_grid) {
        if (const CComPtr<IAnnotation4Table> table = CAnnotationManipulator::MakeTable(object))
            table->RestoreTableSnapshot(m_grid);
    }
    // Line ends take the place of the angle: an object that has them is not given its rotation as
    // well.
    if (m_hasEnds)
        object->PutProperty(CLongProp(kGeometryLineEnds, m_ends));
    else
        object->put_Rotation(m_angle, nullptr);
    object->PutAnnotationRotationPoint(m_rotationPoint);
    // A group moved and scaled its members with it: each goes back exactly.
    if (const CComPtr<IAnnotation4List> members = GeometryMembers(object)) {
        for (unsigned i = 0; i < m_members.size(); ++i) {
            if (!m_members[i].IsEmpty())
                m_members[i].Apply(members->GetSubAnnotationByIndex(i));
        }
    }
}

bool CAnnotationGeometry::ApplyTo(IAnnotation4Base* object) const
{
    // Checked whole first: a group that lost or gained a member since is
    // left as it is, not half put back.
    if (!Fits(object))
        return false;
    Apply(object);
    return true;
}

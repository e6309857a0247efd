#include "CAnnotationRotatedBit.h"

#include "CScrivPageController.h"
#include "IScrivPageController.h"

CAnnotationRotatedBit::CAnnotationRotatedBit(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID id, float oldAngle, float newAngle, const POINTER_ID& pointer, PointF* centre,
    const CAnnotationGeometry& before, const CAnnotationGeometry& after)
    : CUndoBitOnOnePage(controller, id)
    , m_id(id)
    , m_oldAngle(oldAngle)
    , m_newAngle(newAngle)
    , m_centre(centre ? std::make_unique<PointF>(*centre) : nullptr)
    , m_pointer(pointer)
    , m_before(before)
    , m_after(after)
{
}

CAnnotationRotatedBit::~CAnnotationRotatedBit() = default;

bool CAnnotationRotatedBit::Undo()
{
    if (!m_controller)
        return false;
    // A bit made without the geometry after learns it here, as the turn
    // left it, for exact redos.
    if (m_after.IsEmpty())
        m_after = GeometryNow();
    Put(m_oldAngle, m_before);
    m_undone = true;
    return true;
}

bool CAnnotationRotatedBit::Redo()
{
    if (!m_controller)
        return false;
    // Where the object stands now is what the next undo puts back.
    if (m_undone) {
        const CAnnotationGeometry now = GeometryNow();
        if (!now.IsEmpty())
            m_before = now;
    }
    Put(m_newAngle, m_after);
    return true;
}

CAnnotationGeometry CAnnotationRotatedBit::GeometryNow() const
{
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    return page ? page->GeometryOf(m_id) : CAnnotationGeometry();
}

void CAnnotationRotatedBit::Put(float angle, const CAnnotationGeometry& geometry)
{
    // The points kept, not turned back: turning leaves rounding behind.
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    if (geometry.IsEmpty() || !page || page->PutGeometry(m_id, geometry, m_pointer) != S_OK)
        m_controller->PutRotation(m_id, angle, m_pointer, m_centre.get());
}

#include "CAnnotationMovedBit.h"

#include "CScrivPageController.h"
#include "IScrivPageController.h"

CAnnotationMovedBit::CAnnotationMovedBit(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID id, RectF oldBounds, RectF newBounds, const CAnnotationGeometry& before,
    const CAnnotationGeometry& after)
    : CUndoBitOnOnePage(controller, id)
    , m_id(id)
    , m_oldBounds(oldBounds)
    , m_newBounds(newBounds)
    , m_before(before)
    , m_after(after)
{
}

CAnnotationMovedBit::~CAnnotationMovedBit() = default;

bool CAnnotationMovedBit::Undo()
{
    if (!m_controller)
        return false;
    // A bit made without the geometry after learns it here, as the change
    // left it, for exact redos.
    if (m_after.IsEmpty())
        m_after = GeometryNow();
    Put(m_oldBounds, m_before);
    m_undone = true;
    return true;
}

bool CAnnotationMovedBit::Redo()
{
    if (!m_controller)
        return false;
    // Where the object stands now is what the next undo puts back: a change
    // made since the undo would otherwise be overwritten by it.
    if (m_undone) {
        const CAnnotationGeometry now = GeometryNow();
        if (!now.IsEmpty()) {
            m_before = now;
            m_oldBounds = now.Bounds();
        }
    }
    Put(m_newBounds, m_after);
    return true;
}

CAnnotationGeometry CAnnotationMovedBit::GeometryNow() const
{
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    return page ? page->GeometryOf(m_id) : CAnnotationGeometry();
}

void CAnnotationMovedBit::Put(const RectF& bounds, const CAnnotationGeometry& geometry)
{
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(m_controller);
    if (geometry.IsEmpty() || !page || page->PutGeometry(m_id, geometry, POINTER_ID()) != S_OK)
        m_controller->PutPosition(m_id, bounds, POINTER_ID());
}

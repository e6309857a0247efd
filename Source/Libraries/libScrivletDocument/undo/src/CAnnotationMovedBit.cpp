#include "CAnnotationMovedBit.h"

#include "IScrivPageController.h"

CAnnotationMovedBit::CAnnotationMovedBit(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID id, RectF oldBounds, RectF newBounds)
    : CUndoBitOnOnePage(controller, id)
    , m_id(id)
    , m_oldBounds(oldBounds)
    , m_newBounds(newBounds)
{
}

CAnnotationMovedBit::~CAnnotationMovedBit() = default;

bool CAnnotationMovedBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->PutPosition(m_id, m_oldBounds, POINTER_ID());
    return true;
}

bool CAnnotationMovedBit::Redo()
{
    if (!m_controller)
        return false;
    m_controller->PutPosition(m_id, m_newBounds, POINTER_ID());
    return true;
}

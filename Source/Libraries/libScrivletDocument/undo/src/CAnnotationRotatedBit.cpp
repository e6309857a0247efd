#include "CAnnotationRotatedBit.h"

#include "IScrivPageController.h"

CAnnotationRotatedBit::CAnnotationRotatedBit(const boost::shared_ptr<IScrivPageController>& controller,
    ANNOTATION_ID id, float oldAngle, float newAngle, const POINTER_ID& pointer, PointF* centre)
    : CUndoBitOnOnePage(controller, id)
    , m_id(id)
    , m_oldAngle(oldAngle)
    , m_newAngle(newAngle)
    , m_centre(centre ? std::make_unique<PointF>(*centre) : nullptr)
    , m_pointer(pointer)
{
}

CAnnotationRotatedBit::~CAnnotationRotatedBit() = default;

bool CAnnotationRotatedBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->PutRotation(m_id, m_oldAngle, m_pointer, m_centre.get());
    return true;
}

bool CAnnotationRotatedBit::Redo()
{
    if (!m_controller)
        return false;
    m_controller->PutRotation(m_id, m_newAngle, m_pointer, m_centre.get());
    return true;
}

#include "CAnnotationRotationPointMovedBit.h"

#include "CScrivletDocument.h"
#include "IAnnotation4Base.h"

CAnnotationRotationPointMovedBit::CAnnotationRotationPointMovedBit(CScrivletDocument* document,
    const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id, PointF oldPoint,
    PointF newPoint)
    : CUndoBitOnOnePage(controller, id)
    , m_document(document)
    , m_id(id)
    , m_oldPoint(oldPoint)
    , m_newPoint(newPoint)
{
}

CAnnotationRotationPointMovedBit::~CAnnotationRotationPointMovedBit() = default;

bool CAnnotationRotationPointMovedBit::Undo()
{
    return Put(m_oldPoint);
}

bool CAnnotationRotationPointMovedBit::Redo()
{
    return Put(m_newPoint);
}

bool CAnnotationRotationPointMovedBit::Put(PointF point)
{
    const CComPtr<IAnnotation4Base> object = m_document ? m_document->FindAnnotation(m_id) : nullptr;
    if (!object)
        return false;
    object->PutAnnotationRotationPoint(point);
    return true;
}

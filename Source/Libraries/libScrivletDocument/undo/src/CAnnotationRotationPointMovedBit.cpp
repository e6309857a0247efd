/*
 * Writes the old or the new rotation point straight to the object, found by id in the document at
 * each step, and reports false when there is no document or no such object. A redo that follows an
 * undo first records the current point as the old one.
 */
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
    const bool put = Put(m_oldPoint);
    // Once set it stays set, even if a later undo finds no object.
    m_undone |= put;
    return put;
}

bool CAnnotationRotationPointMovedBit::Redo()
{
    // Where the point is now is what the next undo puts back.
    const CComPtr<IAnnotation4Base> object = m_document ? m_document->FindAnnotation(m_id) : nullptr;
    // Moved from (0,0) to (5,5), undone, then set to (1,1): the redo keeps (1,1) as the old point
    // and puts (5,5).
    if (object && m_undone)
        m_oldPoint = object->GetAnnotationRotationPoint();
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

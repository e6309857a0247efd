/*
 * Hands a kept payload back to an active-content object, which does the actual undo or redo
 * itself.
 */
#include "CActiveAnnotationGeneric.h"

#include "CScrivletDocument.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Base.h"

CActiveAnnotationGeneric::CActiveAnnotationGeneric(
    CScrivletDocument* document, ANNOTATION_ID id, boost::any payload)
    : m_document(document)
    , m_id(id)
    , m_payload(std::move(payload))
{
}

CActiveAnnotationGeneric::~CActiveAnnotationGeneric() = default;

bool CActiveAnnotationGeneric::Undo()
{
    return Replay(true);
}

bool CActiveAnnotationGeneric::Redo()
{
    return Replay(false);
}

bool CActiveAnnotationGeneric::Replay(bool undo)
{
    // Looked up by id at each replay, so an object that has gone gives false instead of a stale
    // pointer.
    const CComPtr<IAnnotation4Base> object = m_document ? m_document->FindAnnotation(m_id) : nullptr;
    if (!object)
        return false;
    CComPtr<IAnnotation4ActiveContent> active;
    // The pointer is still empty here, so writing straight into its raw member leaks no reference.
    if (FAILED(object->QueryInterface(UUID_IAnnotation4ActiveContent, reinterpret_cast<void**>(&active.p)))
        || !active)
        return false;
    // A copy each time: the object may consume what it is given.
    if (undo)
        active->PerformUndo(m_payload);
    else
        active->PerformRedo(m_payload);
    return true;
}

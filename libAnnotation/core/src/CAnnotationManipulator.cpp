#include "CAnnotationManipulator.h"

#include "IAnnotation4Base.h"
#include "IAnnotationConnectionEndPoint.h"

bool CAnnotationManipulator::IsConnectionEndPoint(IAnnotation4Base* object)
{
    if (!object)
        return false;
    void* face = nullptr;
    if (FAILED(object->QueryInterface(UUID_IAnnotationConnectionEndPoint, &face)) || !face)
        return false;
    static_cast<IAnnotationConnectionEndPoint*>(face)->Release();
    return true;
}

bool CAnnotationManipulator::HasSameParent(IAnnotation4Base* child, IAnnotation4Base* candidate)
{
    if (!child || !candidate)
        return false;
    return child->GetAnnotationParent().p == candidate;
}

/*
 * Tests whether the candidate is the child's direct parent; a null gives false.
 */
#include "CAnnotationManipulator.h"

#include "IAnnotation4Base.h"

bool CAnnotationManipulator::HasSameParent(IAnnotation4Base* child, IAnnotation4Base* candidate)
{
    if (!child || !candidate)
        return false;
    return child->GetAnnotationParent().p == candidate;
}

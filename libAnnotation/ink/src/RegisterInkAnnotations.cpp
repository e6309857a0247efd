#include "RegisterInkAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationPen.h"

void RegisterInkAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_PEN, &CoAnnotationPen::CreateInstance);
}

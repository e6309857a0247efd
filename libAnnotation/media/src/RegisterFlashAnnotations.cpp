#include "RegisterFlashAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationFlash.h"

void RegisterFlashAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_FLASH, &CoAnnotationFlash::CreateFlashInstance);
    RegisterAnnotationMaker(ANNOTATION_VIDEO, &CoAnnotationFlash::CreateVideoInstance);
}

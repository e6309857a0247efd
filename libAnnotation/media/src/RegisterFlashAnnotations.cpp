/*
 * Registers the makers for flash, video and flash panel objects; flash and video share one class,
 * and flash alone also gets a copier.
 */
#include "RegisterFlashAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationFlash.h"
#include "CoAnnotationFlashPanel.h"

void RegisterFlashAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_FLASH, &CoAnnotationFlash::CreateFlashInstance);
    RegisterAnnotationCopier(ANNOTATION_FLASH, &CoAnnotationFlash::CopyOnOwnFolder);
    RegisterAnnotationMaker(ANNOTATION_VIDEO, &CoAnnotationFlash::CreateVideoInstance);
    RegisterAnnotationMaker(ANNOTATION_FLASHPANEL, &CoAnnotationFlashPanel::CreateInstance);
}

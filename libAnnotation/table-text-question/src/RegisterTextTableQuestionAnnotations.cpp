#include "RegisterTextTableQuestionAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationText.h"

void RegisterTextTableQuestionAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_TEXT, &CoAnnotationText::CreateInstance);
}

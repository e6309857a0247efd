#include "RegisterTextTableQuestionAnnotations.h"

#include "AnnotationFactory.h"
#include "CoAnnotationText.h"
#include "CoAnnotationQuestion.h"

void RegisterTextTableQuestionAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_TEXT, &CoAnnotationText::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_QUESTION, &CoAnnotationQuestion::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_QUESTIONCHOICE, &CoAnnotationQuestion::CreateChoiceInstance);
}

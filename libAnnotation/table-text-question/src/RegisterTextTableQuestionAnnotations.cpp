/*
 * Hands the creator functions of the text, question, short-answer, multiple-choice, junior-choice
 * and table classes to the annotation factory, most under a type code. It also gives the shape
 * code two callbacks, one that creates a text object and one that reads its plain text back.
 */
#include "RegisterTextTableQuestionAnnotations.h"

#include "AnnotationFactory.h"
#include "CJuniorQuestionChoiceDecorator.h"
#include "CMultipleChoiceDecorator.h"
#include "CShapeTextHooks.h"
#include "CShortAnswerDecorator.h"
#include "CTextHelper.h"
#include "CoAnnotationQuestion.h"
#include "CoAnnotationTable.h"
#include "CoAnnotationText.h"

namespace {

CAtlString RegisterTextTableQuestionPlainText(IAnnotation4Base* text)
{
    // A null text object reads as an empty string, so the callback can be called without a text.
    return text ? text->getPlainText() : CAtlString();
}

} // namespace

// Passes function addresses only; no annotation is created here.
void RegisterTextTableQuestionAnnotations()
{
    RegisterAnnotationMaker(ANNOTATION_TEXT, &CoAnnotationText::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_QUESTION, &CoAnnotationQuestion::CreateInstance);
    // Questions and their choices come from one class through different creators, so the code must
    // be paired with the matching one.
    RegisterAnnotationMaker(ANNOTATION_QUESTIONCHOICE, &CoAnnotationQuestion::CreateChoiceInstance);
    RegisterAnnotationMaker(ANNOTATION_SHORTANSWERNUMERIC, &CShortAnswerDecorator::CreateNumericInstance);
    RegisterAnnotationMaker(ANNOTATION_SHORTANSWER, &CShortAnswerDecorator::CreateTextInstance);
    RegisterAnnotationMaker(ANNOTATION_MULTIPLECHOICE, &CMultipleChoiceDecorator::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_JUNIORQUESTIONCHOICE, &CJuniorQuestionChoiceDecorator::CreateInstance);
    RegisterAnnotationMaker(ANNOTATION_TABLE, &CoAnnotationTable::CreateInstance);
    // The table class is registered a second time, with its sized creator and without a type code.
    RegisterTableMaker(&CoAnnotationTable::CreateSizedInstance);
    // Shapes edit their side-length labels as text objects.
    CShapeTextHooks::Register(&CTextHelper::CreateTextAnnotation, &RegisterTextTableQuestionPlainText);
}

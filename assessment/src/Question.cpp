/*
 * Gives one question page an object of its own: it holds the page identifier and passes each call
 * to the question data controller that the data controller supplies. It keeps no question data
 * itself, so a read reflects whatever that controller finds at the time of the call. Page calls
 * put the stored identifier into the arguments, while choice calls use the choice identifier
 * alone. Results and output flags come back unchanged.
 */
#include "Assessment/Question.h"

#include "Assessment/IDataController.h"
#include "Assessment/QuestionDataController.h"
#include "Voxtal/ByteBuffer.h"

// Default construction leaves both pointers null, and being const they stay that way, so they can
// be bound wherever a constant reference to an absent question is needed.
const boost::shared_ptr<IQuestion> NULL_IQuestionPtr;
const boost::shared_ptr<Question> NULL_QUESTIONPTR;

// Neither argument is tested here. The methods dereference the data controller and the question
// controller it returns without a check, so both must exist before the first call.
Question::Question(
    const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& pageGuid)
    : pageGuid(pageGuid)
    , dataController(dataController)
{
}

Question::~Question() = default;

// The question controller is fetched again on each call instead of being kept, so this object
// holds no second pointer that could go stale.
Voxtal::StringBuffer Question::getQuestionFormat()
{
    return dataController->getQuestionDataController()->getQuestionFormat(pageGuid);
}

// The text is stored as given, so it must be a full format identifier and not one of the short
// words that getQuestionFormat returns.
bool Question::updateQuestionFormat(const Voxtal::StringBuffer& format)
{
    return dataController->getQuestionDataController()->updateQuestionFormat(pageGuid, format);
}

bool Question::isNumericQuestion()
{
    return dataController->getQuestionDataController()->isNumericQuestion(pageGuid);
}

bool Question::isShortAnswerQuestion()
{
    return dataController->getQuestionDataController()->isShortAnswerQuestion(pageGuid);
}

bool Question::isMathQuestion()
{
    return dataController->getQuestionDataController()->isMathQuestion(pageGuid);
}

// Decided by the answer and not by the format: a page whose answer value is empty counts as an
// opinion question.
bool Question::isOpinionQuestion()
{
    return dataController->getQuestionDataController()->isOpinionQuestion(pageGuid);
}

// The page identifier plays no part, so a choice of another page would be read just as well. The
// notFound pointer may be null.
Voxtal::StringBuffer Question::getChoiceValue(
    const Voxtal::StringBuffer& choiceGuid, bool* notFound, const bool& fromKeepACopy)
{
    return dataController->getQuestionDataController()->getChoiceValue(choiceGuid, notFound, fromKeepACopy);
}

bool Question::updateChoiceValue(const Voxtal::StringBuffer& choiceGuid, const Voxtal::StringBuffer& value)
{
    return dataController->getQuestionDataController()->updateChoiceValue(choiceGuid, value);
}

// The default comes back when the page has no answer link or no value of the kind its format calls
// for.
Voxtal::StringBuffer Question::getAnswerValue(const Voxtal::StringBuffer& defaultValue)
{
    return dataController->getQuestionDataController()->getAnswerValue(pageGuid, defaultValue);
}

Voxtal::StringBuffer Question::getPoints(const Voxtal::StringBuffer& defaultValue)
{
    return dataController->getQuestionDataController()->getPoints(pageGuid, defaultValue);
}

Voxtal::StringBuffer Question::getMathGradingOption()
{
    return dataController->getQuestionDataController()->getMathGradingOption(pageGuid);
}

Voxtal::StringBuffer Question::getKQ2Configuration(const bool& fromKeepACopy)
{
    return dataController->getQuestionDataController()->getKQ2Configuration(pageGuid, fromKeepACopy);
}

// Reaches further than the answer values: the statements about the page itself are removed too, so
// the format, tags and note go with them.
bool Question::deleteAnswer()
{
    return dataController->getQuestionDataController()->deleteAnswer(pageGuid);
}

bool Question::deleteChoice(const Voxtal::StringBuffer& choiceGuid)
{
    return dataController->getQuestionDataController()->deleteChoice(choiceGuid);
}

Voxtal::StringBuffer Question::getExplanation()
{
    return dataController->getQuestionDataController()->getExplanation(pageGuid);
}

Voxtal::StringBuffer Question::getLabelStyle()
{
    return dataController->getQuestionDataController()->getLabelStyle(pageGuid);
}

bool Question::updatePoints(const Voxtal::StringBuffer& points)
{
    return dataController->getQuestionDataController()->updatePoints(pageGuid, points);
}

Voxtal::StringList Question::getTag()
{
    return dataController->getQuestionDataController()->getTag(pageGuid);
}

// The answer is attached to a node that addQuestion creates, so that call must come first, with
// the same two graph flags.
bool Question::addMathAnswer(
    const Voxtal::StringBuffer& equation, const bool& inTempGraph, const bool& inSerializeGraph)
{
    return dataController->getQuestionDataController()->addMathAnswer(
        pageGuid, equation, inTempGraph, inSerializeGraph);
}

bool Question::addTextAnswer(
    const Voxtal::StringBuffer& exactMatches, const bool& inTempGraph, const bool& inSerializeGraph)
{
    return dataController->getQuestionDataController()->addTextAnswer(
        pageGuid, exactMatches, inTempGraph, inSerializeGraph);
}

bool Question::addNumericOrFractionAnswer(const Voxtal::StringBuffer& minimum,
    const Voxtal::StringBuffer& maximum, const bool& inTempGraph, const bool& inSerializeGraph)
{
    return dataController->getQuestionDataController()->addNumericOrFractionAnswer(
        pageGuid, minimum, maximum, inTempGraph, inSerializeGraph);
}

bool Question::addChoiceAnswer(
    const Voxtal::StringBuffer& choiceValue, const bool& inTempGraph, const bool& inSerializeGraph)
{
    return dataController->getQuestionDataController()->addChoiceAnswer(
        pageGuid, choiceValue, inTempGraph, inSerializeGraph);
}

// The wasEmpty flag is only ever raised, never lowered, so set it to false before this call and
// the other answer updates.
bool Question::updateNumericOrFractionAnswer(
    const Voxtal::StringBuffer& minimum, const Voxtal::StringBuffer& maximum, bool& wasEmpty)
{
    return dataController->getQuestionDataController()->updateNumericOrFractionAnswer(
        pageGuid, minimum, maximum, wasEmpty);
}

bool Question::updateMathAnswer(const Voxtal::StringBuffer& equation, bool& wasEmpty)
{
    return dataController->getQuestionDataController()->updateMathAnswer(pageGuid, equation, wasEmpty);
}

bool Question::updateTextAnswer(const Voxtal::StringBuffer& exactMatches, bool& wasEmpty)
{
    return dataController->getQuestionDataController()->updateTextAnswer(pageGuid, exactMatches, wasEmpty);
}

bool Question::updateChoiceAnswer(
    const Voxtal::StringBuffer& choiceValue, const bool& clearAnswer, bool& wasEmpty)
{
    return dataController->getQuestionDataController()->updateChoiceAnswer(
        pageGuid, choiceValue, clearAnswer, wasEmpty);
}

bool Question::updateTag(const Voxtal::StringBuffer& tags)
{
    return dataController->getQuestionDataController()->updateTag(pageGuid, tags);
}

// Accepts "formal", "exact" or "content"; another word returns false and leaves the stored option
// alone.
bool Question::updateMathGradingOption(const Voxtal::StringBuffer& option)
{
    return dataController->getQuestionDataController()->updateMathGradingOption(pageGuid, option);
}

Voxtal::StringBuffer Question::getNote()
{
    return dataController->getQuestionDataController()->getNote(pageGuid);
}

bool Question::updateNote(const Voxtal::StringBuffer& note)
{
    return dataController->getQuestionDataController()->updateNote(pageGuid, note);
}

bool Question::writeKQ2Configuration(const bool& isKQ2, const Voxtal::StringBuffer& configuration,
    const bool& inTempGraph, const bool& inSerializeGraph)
{
    return dataController->getQuestionDataController()->writeKQ2Configuration(
        pageGuid, isKQ2, configuration, inTempGraph, inSerializeGraph);
}

// The role tail is appended to the role predicate without a separator, so it must bring along any
// separator it needs.
bool Question::addChoiceValue(const Voxtal::StringBuffer& choiceGuid, const Voxtal::StringBuffer& roleTail,
    const Voxtal::StringBuffer& value, const bool& inTempGraph, const bool& inSerializeGraph)
{
    return dataController->getQuestionDataController()->addChoiceValue(
        choiceGuid, roleTail, value, inTempGraph, inSerializeGraph);
}

bool Question::updateQuestion(const Voxtal::StringBuffer& format, const Voxtal::StringBuffer& labelStyle)
{
    return dataController->getQuestionDataController()->updateQuestion(pageGuid, format, labelStyle);
}

// Works on the gradebook document and not on the graph, and returns nothing, so a call that finds
// no matching question leaves no sign.
void Question::addAnnotationXml(const Voxtal::StringBuffer& assessmentId,
    const Voxtal::StringBuffer& annotationGuid, const Voxtal::ByteBuffer& xml)
{
    dataController->getQuestionDataController()->addAnnotationXml(
        assessmentId, pageGuid, annotationGuid, xml);
}

void Question::deleteAnnotationXml(
    const Voxtal::StringBuffer& assessmentId, const Voxtal::StringBuffer& annotationGuid)
{
    dataController->getQuestionDataController()->deleteAnnotationXml(assessmentId, pageGuid, annotationGuid);
}

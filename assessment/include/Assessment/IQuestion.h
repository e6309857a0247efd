/*
 * Covers what can be read from and written to one question page: its format, choices, answer,
 * points, tags, note and annotations. Values travel as text, numeric bounds and points included,
 * and most changes report through a bool. Answers come in four kinds, each with an add call that
 * says by flags which graph is meant and an update call that reports through wasEmpty.
 */
#pragma once

// One question page of a lesson; every call reaches the question
// sub-controller at once. The slot order is fixed.

#include "Assessment/IContent.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/StringList.h"

namespace Voxtal {
class ByteBuffer;
}

// The virtual destructor comes from IContent, so a question can be held and destroyed through
// either base.
class IQuestion : public IContent {
public:
    using StringBuffer = Voxtal::StringBuffer;

    virtual StringBuffer getQuestionFormat() = 0;
    virtual bool updateQuestionFormat(const StringBuffer& format) = 0;
    virtual bool isNumericQuestion() = 0;
    virtual bool isShortAnswerQuestion() = 0;
    virtual bool isMathQuestion() = 0;
    virtual bool isOpinionQuestion() = 0;
    // The notFound pointer is a second channel beside the returned text, which alone could not
    // tell a missing choice from an empty value.
    virtual StringBuffer getChoiceValue(
        const StringBuffer& choiceGuid, bool* notFound, const bool& fromKeepACopy)
        = 0;
    virtual bool updateChoiceValue(const StringBuffer& choiceGuid, const StringBuffer& value) = 0;
    virtual StringBuffer getAnswerValue(const StringBuffer& defaultValue) = 0;
    virtual StringBuffer getPoints(const StringBuffer& defaultValue) = 0;
    virtual StringBuffer getMathGradingOption() = 0;
    virtual StringBuffer getKQ2Configuration(const bool& fromKeepACopy) = 0;
    virtual bool deleteAnswer() = 0;
    virtual bool deleteChoice(const StringBuffer& choiceGuid) = 0;
    virtual StringBuffer getExplanation() = 0;
    virtual StringBuffer getLabelStyle() = 0;
    virtual bool updatePoints(const StringBuffer& points) = 0;
    virtual Voxtal::StringList getTag() = 0;
    // The two graph flags are adjacent and of one type, so a swap compiles: the temporary graph
    // comes first, the serialize graph second, as in the other add calls for answers.
    virtual bool addMathAnswer(
        const StringBuffer& equation, const bool& inTempGraph, const bool& inSerializeGraph)
        = 0;
    virtual bool addTextAnswer(
        const StringBuffer& exactMatches, const bool& inTempGraph, const bool& inSerializeGraph)
        = 0;
    virtual bool addNumericOrFractionAnswer(const StringBuffer& minimum, const StringBuffer& maximum,
        const bool& inTempGraph, const bool& inSerializeGraph)
        = 0;
    virtual bool addChoiceAnswer(
        const StringBuffer& choiceValue, const bool& inTempGraph, const bool& inSerializeGraph)
        = 0;
    virtual bool updateNumericOrFractionAnswer(
        const StringBuffer& minimum, const StringBuffer& maximum, bool& wasEmpty)
        = 0;
    virtual bool updateMathAnswer(const StringBuffer& equation, bool& wasEmpty) = 0;
    virtual bool updateTextAnswer(const StringBuffer& exactMatches, bool& wasEmpty) = 0;
    // The only answer update with a clearAnswer flag; the other three take just the new value and
    // wasEmpty.
    virtual bool updateChoiceAnswer(const StringBuffer& choiceValue, const bool& clearAnswer, bool& wasEmpty)
        = 0;
    virtual bool updateTag(const StringBuffer& tags) = 0;
    virtual bool updateMathGradingOption(const StringBuffer& option) = 0;
    virtual StringBuffer getNote() = 0;
    virtual bool updateNote(const StringBuffer& note) = 0;
    virtual bool writeKQ2Configuration(const bool& isKQ2, const StringBuffer& configuration,
        const bool& inTempGraph, const bool& inSerializeGraph)
        = 0;
    virtual bool addChoiceValue(const StringBuffer& choiceGuid, const StringBuffer& roleTail,
        const StringBuffer& value, const bool& inTempGraph, const bool& inSerializeGraph)
        = 0;
    virtual bool updateQuestion(const StringBuffer& format, const StringBuffer& labelStyle) = 0;
    // The assessment has to be named on each call, since a question handle stores only its page
    // identifier.
    virtual void addAnnotationXml(
        const StringBuffer& assessmentId, const StringBuffer& annotationGuid, const Voxtal::ByteBuffer& xml)
        = 0;
    virtual void deleteAnnotationXml(const StringBuffer& assessmentId, const StringBuffer& annotationGuid)
        = 0;
};

// A lasting object that a function returning a const reference can bind to, where a temporary
// shared_ptr would be destroyed at once.
extern const boost::shared_ptr<IQuestion> NULL_IQuestionPtr;

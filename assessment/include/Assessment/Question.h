/*
 * Implements the question interface as a thin handle over the lesson's data controller. A call
 * combines the stored page identifier with its own arguments and goes on to the question
 * sub-controller, so no question data is cached here. Two handles with the same identifier and
 * controller are therefore interchangeable, and neither can hold an outdated value.
 */
#pragma once

// A question page's handle: its identifier and a share of the lesson's data
// controller, nothing else.

#include "Assessment/IQuestion.h"

class IDataController;

class Question : public IQuestion {
public:
    Question(const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& pageGuid);
    ~Question() override;

    // With override, a signature that drifts from IQuestion, say bool in place of const bool&,
    // fails to compile instead of quietly adding a new function.
    StringBuffer getQuestionFormat() override;
    bool updateQuestionFormat(const StringBuffer& format) override;
    bool isNumericQuestion() override;
    bool isShortAnswerQuestion() override;
    bool isMathQuestion() override;
    bool isOpinionQuestion() override;
    StringBuffer getChoiceValue(
        const StringBuffer& choiceGuid, bool* notFound, const bool& fromKeepACopy) override;
    bool updateChoiceValue(const StringBuffer& choiceGuid, const StringBuffer& value) override;
    StringBuffer getAnswerValue(const StringBuffer& defaultValue) override;
    StringBuffer getPoints(const StringBuffer& defaultValue) override;
    StringBuffer getMathGradingOption() override;
    StringBuffer getKQ2Configuration(const bool& fromKeepACopy) override;
    bool deleteAnswer() override;
    bool deleteChoice(const StringBuffer& choiceGuid) override;
    StringBuffer getExplanation() override;
    StringBuffer getLabelStyle() override;
    bool updatePoints(const StringBuffer& points) override;
    Voxtal::StringList getTag() override;
    bool addMathAnswer(
        const StringBuffer& equation, const bool& inTempGraph, const bool& inSerializeGraph) override;
    bool addTextAnswer(
        const StringBuffer& exactMatches, const bool& inTempGraph, const bool& inSerializeGraph) override;
    bool addNumericOrFractionAnswer(const StringBuffer& minimum, const StringBuffer& maximum,
        const bool& inTempGraph, const bool& inSerializeGraph) override;
    bool addChoiceAnswer(
        const StringBuffer& choiceValue, const bool& inTempGraph, const bool& inSerializeGraph) override;
    bool updateNumericOrFractionAnswer(
        const StringBuffer& minimum, const StringBuffer& maximum, bool& wasEmpty) override;
    bool updateMathAnswer(const StringBuffer& equation, bool& wasEmpty) override;
    bool updateTextAnswer(const StringBuffer& exactMatches, bool& wasEmpty) override;
    bool updateChoiceAnswer(
        const StringBuffer& choiceValue, const bool& clearAnswer, bool& wasEmpty) override;
    bool updateTag(const StringBuffer& tags) override;
    bool updateMathGradingOption(const StringBuffer& option) override;
    StringBuffer getNote() override;
    bool updateNote(const StringBuffer& note) override;
    bool writeKQ2Configuration(const bool& isKQ2, const StringBuffer& configuration, const bool& inTempGraph,
        const bool& inSerializeGraph) override;
    bool addChoiceValue(const StringBuffer& choiceGuid, const StringBuffer& roleTail,
        const StringBuffer& value, const bool& inTempGraph, const bool& inSerializeGraph) override;
    // Takes format and label style together; updateQuestionFormat takes the format alone, and the
    // label style has no update call of its own.
    bool updateQuestion(const StringBuffer& format, const StringBuffer& labelStyle) override;
    void addAnnotationXml(const StringBuffer& assessmentId, const StringBuffer& annotationGuid,
        const Voxtal::ByteBuffer& xml) override;
    void deleteAnnotationXml(const StringBuffer& assessmentId, const StringBuffer& annotationGuid) override;

private:
    // Members are initialised in declaration order, so the identifier is set before the controller
    // although the constructor lists its parameters the other way round.
    Voxtal::StringBuffer pageGuid;
    // This share keeps the lesson's data alive for as long as the handle exists, even if other
    // owners let go. A controller that stored its handles as shared pointers would form a cycle,
    // and neither side would ever be freed.
    boost::shared_ptr<IDataController> dataController;
};

// Typed as the concrete Question, unlike NULL_IQuestionPtr, which is typed as the interface; the
// two names are easily confused.
extern const boost::shared_ptr<Question> NULL_QUESTIONPTR;

#pragma once

// The question metadata of a lesson's assessment, kept as statements in the
// assessment's RDF graphs: format, label style, points, correct answer, math
// grading option, note, tags and response-system configuration of each
// question page, and the values of the page objects that form its choices.
// The statement shapes are written to the lesson's metadata file, so they
// are a file format. Nothing is cached: every call asks the holders.

#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

class AssessmentRdf;
class AssessmentXml;

namespace Voxtal {
class StringList;
}

// The empty answer-node pointer.
extern const boost::shared_ptr<Voxtal::RDF::Node> NULL_NodePtr;

class QuestionDataController {
public:
    using StringBuffer = Voxtal::StringBuffer;
    using NodePtr = boost::shared_ptr<Voxtal::RDF::Node>;

    QuestionDataController(const boost::shared_ptr<AssessmentXml>& assessmentXml,
        const boost::shared_ptr<AssessmentRdf>& assessmentRdf);
    ~QuestionDataController();

    // Reads. A missing graph or page reads as a page without statements.
    StringBuffer getQuestionFormat(const StringBuffer& pageGuid);
    bool isNumericQuestion(const StringBuffer& pageGuid);
    bool isShortAnswerQuestion(const StringBuffer& pageGuid);
    bool isMathQuestion(const StringBuffer& pageGuid);
    bool isOpinionQuestion(const StringBuffer& pageGuid);
    bool isQuestionPage(const StringBuffer& pageGuid, const bool& fromKeepACopy);
    // notFound tells a missing value statement from an empty value.
    StringBuffer getChoiceValue(StringBuffer choiceGuid, bool* notFound, const bool& fromKeepACopy);
    StringBuffer getPoints(const StringBuffer& pageGuid, const StringBuffer& defaultValue);
    StringBuffer getAnswerValue(const StringBuffer& pageGuid, const StringBuffer& defaultValue);
    StringBuffer getMathGradingOption(const StringBuffer& pageGuid);
    StringBuffer getKQ2Configuration(const StringBuffer& pageGuid, const bool& fromKeepACopy);
    StringBuffer getExplanation(const StringBuffer& pageGuid);
    StringBuffer getNote(const StringBuffer& pageGuid);
    Voxtal::StringList getTag(const StringBuffer& pageGuid);
    StringBuffer getLabelStyle(const StringBuffer& pageGuid);
    NodePtr GetBlankNode(const StringBuffer& pageGuid, const bool& inTempGraph, const bool& inSerializeGraph);
    Voxtal::StringList fromChoiceValueToAnnotationList(
        const char16_t* const& choiceValues, const bool& asGiven);
    StringBuffer getQuestionGuid(const StringBuffer& pageGuid);

    // Creating: add statements to the graph the flags choose, remove none.
    bool addQuestion(const StringBuffer& pageGuid, const StringBuffer& points, const StringBuffer& tags,
        const StringBuffer& note, const StringBuffer& format, const StringBuffer& mathGradingOption,
        const StringBuffer& labelStyle, const bool& inTempGraph, const bool& inSerializeGraph);
    bool addAnswer(const StringBuffer& pageGuid, const char16_t* const& localName, const StringBuffer& value,
        const bool& inTempGraph, const bool& inSerializeGraph);
    bool addChoiceAnswer(const StringBuffer& pageGuid, const StringBuffer& choiceValue,
        const bool& inTempGraph, const bool& inSerializeGraph);
    bool addTextAnswer(const StringBuffer& pageGuid, const StringBuffer& exactMatches,
        const bool& inTempGraph, const bool& inSerializeGraph);
    bool addMathAnswer(const StringBuffer& pageGuid, const StringBuffer& equation, const bool& inTempGraph,
        const bool& inSerializeGraph);
    bool addNumericOrFractionAnswer(const StringBuffer& pageGuid, const StringBuffer& minimum,
        const StringBuffer& maximum, const bool& inTempGraph, const bool& inSerializeGraph);
    bool addChoiceValue(const StringBuffer& choiceGuid, const StringBuffer& roleTail,
        const StringBuffer& value, const bool& inTempGraph, const bool& inSerializeGraph);
    bool writeKQ2Configuration(const StringBuffer& pageGuid, const bool& isKQ2,
        const StringBuffer& configuration, const bool& inTempGraph, const bool& inSerializeGraph);

    // Replacing, in the main graph. wasEmpty is only ever set to true.
    bool updateQuestion(
        const StringBuffer& pageGuid, const StringBuffer& format, const StringBuffer& labelStyle);
    bool updateQuestionFormat(const StringBuffer& pageGuid, const StringBuffer& format);
    bool updatePoints(const StringBuffer& pageGuid, const StringBuffer& points);
    bool updateChoiceAnswer(const StringBuffer& pageGuid, const StringBuffer& choiceValue,
        const bool& clearAnswer, bool& wasEmpty);
    bool updateTextAnswer(const StringBuffer& pageGuid, const StringBuffer& exactMatches, bool& wasEmpty);
    bool updateMathAnswer(const StringBuffer& pageGuid, const StringBuffer& equation, bool& wasEmpty);
    bool updateNumericOrFractionAnswer(const StringBuffer& pageGuid, const StringBuffer& minimum,
        const StringBuffer& maximum, bool& wasEmpty);
    bool updateChoiceValue(const StringBuffer& choiceGuid, const StringBuffer& value);
    bool updateMathGradingOption(const StringBuffer& pageGuid, const StringBuffer& option);
    bool updateNote(const StringBuffer& pageGuid, const StringBuffer& note);
    bool updateTag(const StringBuffer& pageGuid, const StringBuffer& tags);

    // Deleting, in the main graph.
    bool deleteAnswer(const StringBuffer& pageGuid);
    bool deleteChoice(const StringBuffer& choiceGuid);
    bool deleteQuestionOrTitle(const StringBuffer& pageGuid);

    // The choice entries of the lesson's gradebook.
    void addAnnotationXml(const StringBuffer& assessmentId, const StringBuffer& pageGuid,
        const StringBuffer& annotationGuid, const Voxtal::ByteBuffer& xml);
    void deleteAnnotationXml(
        const StringBuffer& assessmentId, const StringBuffer& pageGuid, const StringBuffer& annotationGuid);

private:
    using GraphPtr = boost::shared_ptr<Voxtal::RDF::Graph>;

    GraphPtr mainGraph() const;
    GraphPtr chosenGraph(bool inTempGraph, bool inSerializeGraph) const;
    bool replaceAnswer(
        const StringBuffer& pageGuid, const char16_t* predicate, const StringBuffer& value, bool& wasEmpty);
    // Replaces the page's one value of predicate; false without a lesson graph.
    bool replacePageValue(const StringBuffer& pageGuid, const char16_t* predicate, const StringBuffer& value);

    boost::shared_ptr<AssessmentXml> assessmentXml;
    boost::shared_ptr<AssessmentRdf> assessmentRdf;
};

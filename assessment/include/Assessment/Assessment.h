/*
 * Ties calls about single pages to one assessment, so callers pass page identifiers and the handle
 * supplies its own. Callers get it from the factory as an IAssessment and work through that
 * interface. Building a gradebook goes in steps: the structure first, then one call for each
 * question, then the merge into the lesson. Documents and new identifiers come back through
 * non-const reference parameters.
 */
#pragma once

// An assessment's handle: its identifier, a share of the lesson's data
// controller and the results made with it.

#include "Assessment/IAssessment.h"

// A forward declaration is enough, as the controller appears here only inside shared_ptr.
class IDataController;

// The signatures use StringBuffer, StringList and DocumentPtr unqualified; these names come in
// through IAssessment.h, so a change there reaches every override.
class Assessment : public IAssessment {
public:
    Assessment(
        const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& assessmentGuid);
    ~Assessment() override;

    boost::shared_ptr<IContent> getContent(const StringBuffer& guid) override;
    boost::shared_ptr<IQuestion> getQuestion(const StringBuffer& pageGuid) override;
    boost::shared_ptr<ITitle> getTitle(const StringBuffer& pageGuid) override;
    StringBuffer getAssessmentTitle(const bool& fromKeepACopy) override;
    bool deleteQuestionOrTitle(const StringBuffer& pageGuid) override;
    // Nine text parameters in a row are followed by three flags of one type. The compiler cannot
    // notice two swapped arguments, so check the order at each call.
    bool addTitlePage(const StringBuffer& pageId, const StringBuffer& title, const StringBuffer& subject,
        const StringBuffer& topic, const StringBuffer& type, const StringBuffer& feedback,
        const StringBuffer& displayCorrect, const StringBuffer& displayAverage,
        const StringBuffer& rememberNames, const bool& unused, const bool& toTempGraph,
        const bool& toSerializeGraph) override;
    bool addQuestion(const StringBuffer& pageGuid, const StringBuffer& points, const StringBuffer& tags,
        const StringBuffer& note, const StringBuffer& format, const StringBuffer& mathGradingOption,
        const StringBuffer& labelStyle, const bool& inTempGraph, const bool& inSerializeGraph) override;
    DocumentPtr getAssessmentXml() override;
    // Takes no assessment identifier, unlike the method of the same name in
    // AssessmentDataController, because the handle already holds one.
    bool createXmlDocStructure(DocumentPtr& document, const StringBuffer& pageId,
        const StringBuffer& accumulationId, const StringBuffer& linkReference, const bool& anonymous,
        const bool& keepSubmissionsPointer, StringBuffer& submissionsId) override;
    // Has no document parameter: the data controller adds the question to the elements recorded by
    // the last createXmlDocStructure, so that call must come first and for the same gradebook.
    bool addPageXml(const StringBuffer& pageId, const StringBuffer& points,
        const StringBuffer& questionNumber, const StringBuffer& supported, const StringBuffer& questionText,
        const StringList& inputIds, const StringList& choiceIds, const StringList& presentationIds,
        const StringList& presentationTexts) override;
    // Hands back the root through a reference to a pointer, ready to be the parent in
    // addPresentationElement. Xerces nodes belong to their document, so keep the document alive as
    // long as root is used.
    bool createPresentationsXmlHeader(
        DocumentPtr& document, xercesc::DOMElement*& root, const StringBuffer& targetFileSize) override;
    void addPresentationElement(
        xercesc::DOMElement*& parent, const StringBuffer& reference, const StringBuffer& identifier) override;
    DocumentPtr getDummySubmissionNode() override;
    boost::shared_ptr<Student> addStudent(const StringBuffer& studentId, const StringBuffer& number,
        const StringBuffer& familyName, const StringBuffer& givenName, const bool& absent) override;
    bool appendAssessment(DocumentPtr& document, const bool& keepExisting, const StringBuffer& pageId,
        StringBuffer& replacedId) override;
    StringBuffer getQuestionId(const StringBuffer& pageGuid) override;
    DocumentPtr getSubmissionsNode() override;
    bool isQuestionGuidFound(const StringBuffer& questionId) override;
    boost::shared_ptr<Results> getResults() override;
    bool removeUnsupportedQuestionsFromXml(DocumentPtr& document) override;

private:
    Voxtal::StringBuffer assessmentGuid;
    // Shared with the manager and its other assessments, so a change made through one handle can
    // be seen through the rest. The share also keeps the controller alive if the manager goes
    // first.
    boost::shared_ptr<IDataController> dataController;
    boost::shared_ptr<Results> results;
};

// The deleted constructor leaves only the static function, which returns the interface so that
// callers need not depend on the concrete class.
class AssessmentFactory {
public:
    AssessmentFactory() = delete;
    // The identifier is not looked up.
    static boost::shared_ptr<IAssessment> createAssessment(
        const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& assessmentGuid);
};

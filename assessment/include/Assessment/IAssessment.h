/*
 * Gives callers one assessment as an abstract set of operations: opening page handles, adding and
 * deleting pages, building the gradebook and presentation XML, adding students and reaching
 * results. Handles, documents and results come back as shared pointers, so a caller's copy keeps
 * the object alive by itself. Building XML takes several calls, which hand documents, elements and
 * identifiers back through reference parameters.
 */
#pragma once

// One assessment of a lesson; every call reaches a sub-controller at once.
// The slot order is fixed.

#include "Voxtal/StringBuffer.h"
#include "Voxtal/StringList.h"

#include <boost/shared_ptr.hpp>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {
class XmlDocument;
}

class IContent;
class IQuestion;
class ITitle;
class Results;
class Student;

class IAssessment {
public:
    using StringBuffer = Voxtal::StringBuffer;
    using StringList = Voxtal::StringList;
    using DocumentPtr = boost::shared_ptr<Voxtal::XmlDocument>;

    virtual ~IAssessment() = default;

    // Inserting a function between this one and getQuestion would move each later slot down by
    // one, and callers already compiled would then reach the wrong function.
    virtual boost::shared_ptr<IContent> getContent(const StringBuffer& guid) = 0;
    virtual boost::shared_ptr<IQuestion> getQuestion(const StringBuffer& pageGuid) = 0;
    virtual boost::shared_ptr<ITitle> getTitle(const StringBuffer& pageGuid) = 0;
    virtual StringBuffer getAssessmentTitle(const bool& fromKeepACopy) = 0;
    virtual bool deleteQuestionOrTitle(const StringBuffer& pageGuid) = 0;
    virtual bool addTitlePage(const StringBuffer& pageId, const StringBuffer& title,
        const StringBuffer& subject, const StringBuffer& topic, const StringBuffer& type,
        const StringBuffer& feedback, const StringBuffer& displayCorrect, const StringBuffer& displayAverage,
        const StringBuffer& rememberNames, const bool& unused, const bool& toTempGraph,
        const bool& toSerializeGraph)
        = 0;
    virtual bool addQuestion(const StringBuffer& pageGuid, const StringBuffer& points,
        const StringBuffer& tags, const StringBuffer& note, const StringBuffer& format,
        const StringBuffer& mathGradingOption, const StringBuffer& labelStyle, const bool& inTempGraph,
        const bool& inSerializeGraph)
        = 0;
    virtual DocumentPtr getAssessmentXml() = 0;
    // Besides the bool, document and submissionsId are non-const references that the call can set,
    // so pass named variables and read them again afterwards.
    virtual bool createXmlDocStructure(DocumentPtr& document, const StringBuffer& pageId,
        const StringBuffer& accumulationId, const StringBuffer& linkReference, const bool& anonymous,
        const bool& keepSubmissionsPointer, StringBuffer& submissionsId)
        = 0;
    // Takes no document, unlike the call above; the elements of the assessment being built are
    // kept in AssessmentXml, where separate building calls can reach them.
    virtual bool addPageXml(const StringBuffer& pageId, const StringBuffer& points,
        const StringBuffer& questionNumber, const StringBuffer& supported, const StringBuffer& questionText,
        const StringList& inputIds, const StringList& choiceIds, const StringList& presentationIds,
        const StringList& presentationTexts)
        = 0;
    virtual bool createPresentationsXmlHeader(
        DocumentPtr& document, xercesc::DOMElement*& root, const StringBuffer& targetFileSize)
        = 0;
    // The parent pointer is itself passed by reference, so the call can repoint the caller's
    // variable; keep a second copy if the old element is still needed.
    virtual void addPresentationElement(
        xercesc::DOMElement*& parent, const StringBuffer& reference, const StringBuffer& identifier)
        = 0;
    // Despite the name, the result is a whole shared document and not a single element.
    virtual DocumentPtr getDummySubmissionNode() = 0;
    virtual boost::shared_ptr<Student> addStudent(const StringBuffer& studentId, const StringBuffer& number,
        const StringBuffer& familyName, const StringBuffer& givenName, const bool& absent)
        = 0;
    virtual bool appendAssessment(
        DocumentPtr& document, const bool& keepExisting, const StringBuffer& pageId, StringBuffer& replacedId)
        = 0;
    virtual StringBuffer getQuestionId(const StringBuffer& pageGuid) = 0;
    virtual DocumentPtr getSubmissionsNode() = 0;
    virtual bool isQuestionGuidFound(const StringBuffer& questionId) = 0;
    virtual boost::shared_ptr<Results> getResults() = 0;
    virtual bool removeUnsupportedQuestionsFromXml(DocumentPtr& document) = 0;
};

extern const boost::shared_ptr<IAssessment> NULL_IASSESSMENTPTR;

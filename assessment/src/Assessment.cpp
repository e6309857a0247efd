/*
 * Acts as the front door to one assessment: it holds the assessment's identifier and the shared
 * data controller, and passes each request on to the assessment, question or title page
 * sub-controller. The identifier is added where a look-up is bound to this assessment; several
 * calls work on a caller's document, a page or the shared XML holder instead and ignore it.
 * Building an assessment has a fixed order, createXmlDocStructure first and addPageXml after it
 * for the pages. Results are created once with the object, students anew on each call.
 */
#include "Assessment/Assessment.h"

#include "Assessment/AssessmentDataController.h"
#include "Assessment/ContentFactory.h"
#include "Assessment/IContent.h"
#include "Assessment/IDataController.h"
#include "Assessment/IQuestion.h"
#include "Assessment/ITitle.h"
#include "Assessment/QuestionDataController.h"
#include "Assessment/Results.h"
#include "Assessment/Student.h"
#include "Assessment/TitlePageDataController.h"

const boost::shared_ptr<IAssessment> NULL_IASSESSMENTPTR;

boost::shared_ptr<IAssessment> AssessmentFactory::createAssessment(
    const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& assessmentGuid)
{
    // The boost pointer remembers the concrete type it was given, so the object is destroyed as an
    // Assessment even though callers hold an IAssessment.
    return boost::shared_ptr<IAssessment>(new Assessment(dataController, assessmentGuid));
}

// The initializer of results reads the constructor's parameters, which hide the members of the
// same name, so it does not depend on the order in which the members are declared.
Assessment::Assessment(
    const boost::shared_ptr<IDataController>& dataController, const Voxtal::StringBuffer& assessmentGuid)
    : assessmentGuid(assessmentGuid)
    , dataController(dataController)
    , results(new Results(assessmentGuid, dataController))
{
}

Assessment::~Assessment() = default;

boost::shared_ptr<IContent> Assessment::getContent(const Voxtal::StringBuffer& guid)
{
    // Default leaves the kind of content to the factory, whereas getQuestion and getTitle ask for
    // a fixed kind.
    return ContentFactory::create(ContentFactory::Default, dataController, guid);
}

boost::shared_ptr<IQuestion> Assessment::getQuestion(const Voxtal::StringBuffer& pageGuid)
{
    return ContentFactory::createQuestion(dataController, pageGuid);
}

boost::shared_ptr<ITitle> Assessment::getTitle(const Voxtal::StringBuffer& pageGuid)
{
    return ContentFactory::createTitle(dataController, pageGuid);
}

Voxtal::StringBuffer Assessment::getAssessmentTitle(const bool& fromKeepACopy)
{
    return dataController->getAssessmentDataController()->getAssessmentTitle(assessmentGuid, fromKeepACopy);
}

bool Assessment::deleteQuestionOrTitle(const Voxtal::StringBuffer& pageGuid)
{
    // Title pages go through the question sub-controller too; the page identifier alone decides
    // what is deleted, not this assessment's identifier.
    return dataController->getQuestionDataController()->deleteQuestionOrTitle(pageGuid);
}

bool Assessment::addTitlePage(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& title,
    const Voxtal::StringBuffer& subject, const Voxtal::StringBuffer& topic, const Voxtal::StringBuffer& type,
    const Voxtal::StringBuffer& feedback, const Voxtal::StringBuffer& displayCorrect,
    const Voxtal::StringBuffer& displayAverage, const Voxtal::StringBuffer& rememberNames, const bool& unused,
    const bool& toTempGraph, const bool& toSerializeGraph)
{
    // The texts share one type, so swapping two of them still compiles; their order has to match
    // the sub-controller's declaration.
    return dataController->getTitlePageDataController()->addTitlePage(pageId, title, subject, topic, type,
        feedback, displayCorrect, displayAverage, rememberNames, unused, toTempGraph, toSerializeGraph);
}

bool Assessment::addQuestion(const Voxtal::StringBuffer& pageGuid, const Voxtal::StringBuffer& points,
    const Voxtal::StringBuffer& tags, const Voxtal::StringBuffer& note, const Voxtal::StringBuffer& format,
    const Voxtal::StringBuffer& mathGradingOption, const Voxtal::StringBuffer& labelStyle,
    const bool& inTempGraph, const bool& inSerializeGraph)
{
    return dataController->getQuestionDataController()->addQuestion(
        pageGuid, points, tags, note, format, mathGradingOption, labelStyle, inTempGraph, inSerializeGraph);
}

IAssessment::DocumentPtr Assessment::getAssessmentXml()
{
    // The result is a separate document, so edits to it do not reach the lesson's gradebook.
    return dataController->getAssessmentDataController()->getAssessmentXml(assessmentGuid);
}

bool Assessment::createXmlDocStructure(DocumentPtr& document, const Voxtal::StringBuffer& pageId,
    const Voxtal::StringBuffer& accumulationId, const Voxtal::StringBuffer& linkReference,
    const bool& anonymous, const bool& keepSubmissionsPointer, Voxtal::StringBuffer& submissionsId)
{
    // This object's identifier becomes the xml:id of the new assessment element. For the
    // identifier "assessment.7" submissionsId comes back as "submissions.assessment.7".
    return dataController->getAssessmentDataController()->createXmlDocStructure(document, assessmentGuid,
        pageId, accumulationId, linkReference, anonymous, keepSubmissionsPointer, submissionsId);
}

bool Assessment::addPageXml(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& points,
    const Voxtal::StringBuffer& questionNumber, const Voxtal::StringBuffer& supported,
    const Voxtal::StringBuffer& questionText, const Voxtal::StringList& inputIds,
    const Voxtal::StringList& choiceIds, const Voxtal::StringList& presentationIds,
    const Voxtal::StringList& presentationTexts)
{
    // No identifier is passed: the page goes under the elements currently recorded in the XML
    // holder, even if another Assessment object recorded them last.
    return dataController->getAssessmentDataController()->addPageXml(pageId, points, questionNumber,
        supported, questionText, inputIds, choiceIds, presentationIds, presentationTexts);
}

bool Assessment::createPresentationsXmlHeader(
    DocumentPtr& document, xercesc::DOMElement*& root, const Voxtal::StringBuffer& targetFileSize)
{
    // The root handed back here can serve as the parent for addPresentationElement.
    return dataController->getAssessmentDataController()->createPresentationsXmlHeader(
        document, root, targetFileSize);
}

void Assessment::addPresentationElement(xercesc::DOMElement*& parent, const Voxtal::StringBuffer& reference,
    const Voxtal::StringBuffer& identifier)
{
    dataController->getAssessmentDataController()->addPresentationElement(parent, reference, identifier);
}

IAssessment::DocumentPtr Assessment::getDummySubmissionNode()
{
    return dataController->getAssessmentDataController()->getDummySubmissionNode();
}

boost::shared_ptr<Student> Assessment::addStudent(const Voxtal::StringBuffer& studentId,
    const Voxtal::StringBuffer& number, const Voxtal::StringBuffer& familyName,
    const Voxtal::StringBuffer& givenName, const bool& absent)
{
    // Each call makes a new Student bound to this assessment, also when the same studentId is
    // passed twice.
    return boost::shared_ptr<Student>(
        new Student(assessmentGuid, studentId, number, familyName, givenName, absent, dataController));
}

bool Assessment::appendAssessment(DocumentPtr& document, const bool& keepExisting,
    const Voxtal::StringBuffer& pageId, Voxtal::StringBuffer& replacedId)
{
    // The assessment to append is taken from the document, not from this object's identifier.
    // replacedId comes back empty unless an earlier assessment of the page was taken out.
    return dataController->getAssessmentDataController()->appendAssessment(
        document, keepExisting, pageId, replacedId);
}

Voxtal::StringBuffer Assessment::getQuestionId(const Voxtal::StringBuffer& pageGuid)
{
    // The question's own id is generated when its page is added, so it has to be looked up and
    // cannot be derived from pageGuid.
    return dataController->getAssessmentDataController()->getQuestionId(assessmentGuid, pageGuid);
}

IAssessment::DocumentPtr Assessment::getSubmissionsNode()
{
    return dataController->getAssessmentDataController()->getSubmissionsNode(assessmentGuid);
}

bool Assessment::isQuestionGuidFound(const Voxtal::StringBuffer& questionId)
{
    // Expects a question's xml:id, as getQuestionId returns it, not a page identifier.
    return dataController->getAssessmentDataController()->isQuestionGuidFound(assessmentGuid, questionId);
}

boost::shared_ptr<Results> Assessment::getResults()
{
    // Every caller gets the same Results object.
    return results;
}

bool Assessment::removeUnsupportedQuestionsFromXml(DocumentPtr& document)
{
    // Changes the passed document in place, for all the assessments in it.
    return dataController->getAssessmentDataController()->removeUnsupportedQuestionsFromXml(document);
}

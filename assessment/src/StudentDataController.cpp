/*
 * Writes student submissions and their responses into the gradebook XML. addStudentSubmission
 * creates the submission element and returns it, and the caller hands that element back to
 * addOldResponseToSubmission for each response. The computermarks stored on the responses are what
 * ResultsDataController later sums into the submission's marks.
 */
#include "Assessment/StudentDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XmlSchema.h"

#include <cmath>
#include <xercesc/dom/DOMElement.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;
using Voxtal::XPathExpression;
using Voxtal::XPathVariables;
using xercesc::DOMElement;
namespace Uri = Voxtal::Namespaces::Uri;

namespace {

const char16_t* const StudentSubmissionsQuery
    = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:submissions";

// Sets an attribute in the Voxtal namespace, not the text of a child element;
// ResultsDataController reads computermarks back in the same form.
void SetChildText(DOMElement* element, const char16_t* localName, const char16_t* value)
{
    XmlSchema::SetAttribute(element, localName, Uri::Voxtal, value);
}

} // namespace

StudentDataController::StudentDataController(
    const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder)
    : m_xml(xmlHolder)
    , m_rdf(rdfHolder)
{
}

StudentDataController::~StudentDataController() = default;

// Doesn't look for an existing submission with the same studentid, so calling it twice for one
// student creates two elements. Returns null, having changed nothing, when the gradebook or the
// assessment's submissions element is missing.
DOMElement* StudentDataController::addStudentSubmission(const StringBuffer& assessmentId,
    const StringBuffer& studentId, const StringBuffer& number, const StringBuffer& familyName,
    const StringBuffer& givenName, const bool& absent)
{
    const XmlSchema::Doc lesson = m_xml->getMultiAssessmentXmlDocument();
    if (!lesson || !XmlSchema::DocumentElement(lesson))
        return nullptr;
    DOMElement* submissions = XPathExpression(lesson, StudentSubmissionsQuery,
        XPathVariables(u"xmlid", assessmentId), Voxtal::Namespaces::Defaults);
    if (!submissions)
        return nullptr;
    DOMElement* submission
        = XmlSchema::CreateElement(submissions, u"voxtal:submission", Voxtal::Namespaces::Defaults, true);
    SetChildText(submission, u"studentid", studentId);
    SetChildText(submission, u"number", number);
    // The bare name: the default table's empty prefix stands for no
    // namespace, so this "marked" sits beside the namespaced one.
    XmlSchema::SetAttribute(submission, u"marked", u"", Voxtal::Namespaces::Defaults);
    // Written empty so that the attributes exist from the start. No marks attribute is set here;
    // addSubmissionsToAssessmentXml fills that in.
    SetChildText(submission, u"submitted", u"");
    SetChildText(submission, u"started", u"");
    SetChildText(submission, u"marked", u"");
    SetChildText(submission, u"bonusmarks", u"0");
    SetChildText(submission, u"absent", absent ? u"true" : u"false");
    // The names go into the vCard namespace, unlike the other details, so a reader has to ask for
    // them there.
    XmlSchema::SetAttribute(submission, u"Family", Uri::vCard, familyName);
    XmlSchema::SetAttribute(submission, u"Given", Uri::vCard, givenName);
    return submission;
}

void StudentDataController::addOldResponseToSubmission(DOMElement* const& submission,
    const StringBuffer& questionId, const StringBuffer& computerMarks, const StringBuffer& responseText,
    const bool& skipped)
{
    // addStudentSubmission can return null, and its result may be passed straight in.
    if (!submission)
        return;
    DOMElement* response = XmlSchema::CreateElement(submission, u"response", Uri::Voxtal, true);
    SetChildText(response, u"questionid", questionId);
    SetChildText(response, u"submitted", u"");
    SetChildText(response, u"computermarks", computerMarks);
    SetChildText(response, u"teachermarks", u"+0");
    // "0.0" and "+0" are no marks either; the empty text means nothing was
    // given, which stays "correct".
    const bool noMarks = !Voxtal::IsEmptyString(computerMarks) && Voxtal::ParseDouble(computerMarks) == 0;
    // The skipped flag wins over the marks: a skipped response with "2" is "skipped", while an
    // unskipped one is "correct" with "2" and "incorrect" with "0".
    SetChildText(response, u"correct", skipped ? u"skipped" : noMarks ? u"incorrect" : u"correct");
    SetChildText(response, u"duration", u"");
    // The answer itself becomes the element's text, while everything else about the response is
    // held in attributes.
    XmlSchema::SetTextContent(response, responseText);
}

/*
 * Computes point totals, marks and averages for assessments and writes them back as attributes in
 * the gradebook XML. Imported submissions are first parked in a map under a key made from the
 * assessment id, and saveSubmissionXmlMap later moves them into the gradebook. After that,
 * addSubmissionsToAssessmentXml sums the response marks into each submission, and
 * calculateAverageMarks reads those sums, so the steps depend on running in that order. The
 * lookups by id give up quietly when the document or the element is absent.
 */
#include "Assessment/ResultsDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XmlSchema.h"

#include <xercesc/dom/DOMElement.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;
using Voxtal::XPathExpression;
using Voxtal::XPathVariables;
using xercesc::DOMElement;
namespace Uri = Voxtal::Namespaces::Uri;

namespace {

const char16_t* const ResultsAssessmentQuery = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]";
const char16_t* const ResultsSubmissionsQuery
    = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:submissions";
const char16_t* const ResultsSubmissionsPrefix = u"submissions.";

// Returns null when the document, its root or a match is missing, and callers test for that. The
// id is bound to $xmlid rather than pasted into the query text, so quotes in an id can't change
// the expression.
DOMElement* ResultsFirst(
    const XmlSchema::Doc& document, const char16_t* query, const StringBuffer& assessmentId)
{
    if (!document || !XmlSchema::DocumentElement(document))
        return nullptr;
    return XPathExpression(
        document, query, XPathVariables(u"xmlid", assessmentId), Voxtal::Namespaces::Defaults);
}

StringBuffer ResultsGet(DOMElement* element, const char16_t* localName)
{
    return StringBuffer(XmlSchema::GetAttribute(element, localName, Uri::Voxtal, nullptr));
}

void ResultsSet(DOMElement* element, const char16_t* localName, const char16_t* value)
{
    XmlSchema::SetAttribute(element, localName, Uri::Voxtal, value);
}

// Builds the map key shared by importSubmissions and saveSubmissionXmlMap; an id of "a1" gives
// "submissions.a1". Both must use this function or a parked document won't be found again.
StringBuffer Key(const char16_t* assessmentId)
{
    StringBuffer key(ResultsSubmissionsPrefix);
    key.append(StringBuffer(assessmentId));
    return key;
}

} // namespace

ResultsDataController::ResultsDataController(
    const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder)
    : m_xml(xmlHolder)
    , m_rdf(rdfHolder)
{
}

ResultsDataController::~ResultsDataController() = default;

// Works on the document passed in, not on the one held by m_xml, and returns true even when there
// is nothing to total.
bool ResultsDataController::calculateTotalPoints(DocumentPtr& document)
{
    DOMElement* root = document ? XmlSchema::DocumentElement(document) : nullptr;
    if (!root)
        return true;
    const Voxtal::XmlElementList assessments
        = XmlSchema::GetElementsByTagName(root, u"assessment", Uri::Voxtal);
    for (int i = 0; i < *assessments.Count; ++i) {
        DOMElement* assessment = assessments[i];
        // Stays 0 when the assessment has no questions element, and that 0 is still written as its
        // points.
        double total = 0;
        if (DOMElement* questions = XmlSchema::FindElement(assessment, u"questions", Uri::Voxtal)) {
            const Voxtal::XmlElementList list
                = XmlSchema::GetElementsByTagName(questions, u"question", Uri::Voxtal);
            for (int q = 0; q < *list.Count; ++q) {
                // Unsupported questions don't count towards the total: points of 2, 3 and 5, with
                // the last marked supported="false", give 5.
                if (Voxtal::CompareStringLiterals(ResultsGet(list[q], u"supported"), u"false", false))
                    continue;
                total += Voxtal::ParseDouble(ResultsGet(list[q], u"points"));
            }
        }
        ResultsSet(assessment, u"points", Voxtal::FormatDouble(total));
    }
    return true;
}

// Reads the stored points attribute and doesn't add up the questions, so the value is only as
// fresh as the last write to it. An unknown assessment gives 0.
double ResultsDataController::getTotalPoints(const StringBuffer& assessmentId)
{
    DOMElement* assessment
        = ResultsFirst(m_xml->getMultiAssessmentXmlDocument(), ResultsAssessmentQuery, assessmentId);
    return assessment ? Voxtal::ParseDouble(ResultsGet(assessment, u"points")) : 0;
}

void ResultsDataController::calculateAverageMarks(const StringBuffer& assessmentId)
{
    DOMElement* submissions
        = ResultsFirst(m_xml->getMultiAssessmentXmlDocument(), ResultsSubmissionsQuery, assessmentId);
    if (!submissions)
        return;
    const Voxtal::XmlElementList children = XmlSchema::GetAllChildElements(submissions);
    // Counts each child, including those without marks, so an unmarked submission lowers the
    // average: marks of 6, empty and 3 give 9 / 3 = 3.
    const int count = *children.Count;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const StringBuffer marks = ResultsGet(children[i], u"marks");
        if (!Voxtal::IsEmptyString(marks))
            sum += Voxtal::ParseDouble(marks);
    }
    // No submissions at all gives 0 / 0, written as "NaN": there is no
    // average to show.
    ResultsSet(submissions, u"averagemarks", Voxtal::FormatDouble(sum / static_cast<double>(count)));
    const double points = getTotalPoints(assessmentId);
    // The zero test avoids dividing by zero when the assessment has no points or wasn't found.
    const double score = points == 0 ? 0 : sum / points;
    ResultsSet(submissions, u"score", Voxtal::FormatDouble(score));
}

// Recomputes marks from the responses, overwriting whatever marks each submission held. Only
// computermarks are summed; teachermarks and bonusmarks are not read here.
void ResultsDataController::addSubmissionsToAssessmentXml(const StringBuffer& assessmentId)
{
    DOMElement* submissions
        = ResultsFirst(m_xml->getMultiAssessmentXmlDocument(), ResultsSubmissionsQuery, assessmentId);
    if (!submissions)
        return;
    ResultsSet(submissions, u"started", u"");
    ResultsSet(submissions, u"stopped", u"");
    const Voxtal::XmlElementList list = XmlSchema::GetAllChildElements(submissions);
    for (int i = 0; i < *list.Count; ++i) {
        const Voxtal::XmlElementList responses = XmlSchema::GetAllChildElements(list[i]);
        // Restarts for each submission; responses with computermarks of 1 and 0.5 give marks of
        // 1.5, and a submission without responses gets 0.
        double sum = 0;
        for (int r = 0; r < *responses.Count; ++r)
            sum += Voxtal::ParseDouble(ResultsGet(responses[r], u"computermarks"));
        ResultsSet(list[i], u"marks", Voxtal::FormatDouble(sum));
    }
    ResultsSet(submissions, u"importedresults", u"true");
}

// Only parks the document in the map; the gradebook stays unchanged until saveSubmissionXmlMap
// runs, and the content is not checked before then.
void ResultsDataController::importSubmissions(const DocumentPtr& document, const char16_t* assessmentId)
{
    m_xml->GetSubmissionsMap().SetAt(Key(assessmentId), document);
}

// Goes through the gradebook's direct children and looks up each one's id in the map, so an entry
// whose id matches no assessment is passed over. Entries are not removed afterwards, and a later
// call applies them again.
void ResultsDataController::saveSubmissionXmlMap()
{
    const XmlSchema::Doc lesson = m_xml->getMultiAssessmentXmlDocument();
    AssessmentXml::SubmissionsMap& map = m_xml->GetSubmissionsMap();
    DOMElement* gradebook = lesson ? XmlSchema::DocumentElement(lesson) : nullptr;
    if (!gradebook || map.IsEmpty())
        return;
    const Voxtal::XmlElementList assessments = XmlSchema::GetAllChildElements(gradebook);
    for (int i = 0; i < *assessments.Count; ++i) {
        DOMElement* assessment = assessments[i];
        const StringBuffer id(XmlSchema::GetAttribute(assessment, u"id", Uri::Xml, nullptr));
        if (Voxtal::IsEmptyString(id))
            continue;
        DocumentPtr document;
        // An assessment with nothing parked for it keeps the submissions it already has.
        if (!map.Lookup(Key(id), document))
            continue;
        // Only a submissions element may take the place of the students'
        // results; anything else would lose them for good.
        DOMElement* replacement = document ? XmlSchema::DocumentElement(document) : nullptr;
        if (!replacement || !Voxtal::CompareStringLiterals(replacement->getLocalName(), u"submissions", false)
            || !Voxtal::CompareStringLiterals(replacement->getNamespaceURI(), Uri::Voxtal, false))
            continue;
        // Collected before the import below, so the new element can't be among those removed.
        const Voxtal::XmlElementList old
            = XmlSchema::GetElementsByTagName(assessment, u"submissions", Uri::Voxtal);
        for (int s = 0; s < *old.Count; ++s)
            XmlSchema::RemoveChild(old[s]);
        // A DOM node belongs to the document that created it, so the parked root has to be
        // imported and can't simply be appended.
        XmlSchema::Import(assessment, replacement);
    }
}

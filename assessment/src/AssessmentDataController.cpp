/*
 * Builds, extends and searches the lesson's gradebook XML, where an assessment holds questions,
 * presentations and submissions, and reads a few statements from the RDF graphs.
 * createXmlDocStructure starts an assessment in a caller's document and records its elements in
 * the XML holder, addPageXml fills those elements, and appendAssessment merges a finished document
 * into the lesson. Elements carry two identities: xml:id names the element itself, while
 * resourceid holds the URN of the page or object behind it and ties a question to its
 * presentation. Extracts are copies in documents of their own, but the kept copy is renamed in
 * place.
 */
#include "Assessment/AssessmentDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/AssessmentXml.h"
#include "Assessment/DataControllerHelper.h"

#include "Voxtal/Formatting.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XmlSchema.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;
using Voxtal::XPathExpression;
using Voxtal::XPathVariables;
using xercesc::DOMElement;
namespace Uri = Voxtal::Namespaces::Uri;

namespace {

// Identifiers are bound as variables and never pasted into the query text. The names after the
// dollar sign must match those given to XPathVariables exactly, including case: this query uses
// $xmlid, QuestionByIdQuery uses $xmlId.
const char16_t* const AssessmentQuery = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]";
const char16_t* const QuestionByPageQuery
    = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]"
      u"/voxtal:questions/voxtal:question[@voxtal:resourceid = $resourceid]";
const char16_t* const QuestionByIdQuery = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $aId]"
                                          u"/voxtal:questions/voxtal:question[@xml:id = $xmlId]";
const char16_t* const SubmissionsQuery
    = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]/voxtal:submissions";
const char16_t* const AssessmentByPageQuery
    = u"/voxtal:gradebook/voxtal:assessment[@voxtal:resourceid = $rid]";
const char16_t* const GradebookQuery = u"/voxtal:gradebook";
// Only the exact text "false" matches, so a question without the supported attribute counts as
// supported.
const char16_t* const UnsupportedQuery
    = u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question[@voxtal:supported = 'false']";
const char16_t* const PresentationQuery = u"/voxtal:gradebook/voxtal:assessment/voxtal:presentations"
                                          u"/voxtal:presentation[@voxtal:resourceid = $resourceid]";
// This query, AssessmentByPageQuery and PresentationByRidQuery all name their variable $rid, so
// one set of variables serves the three look-ups made for a page.
const char16_t* const QuestionByRidQuery
    = u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question[@voxtal:resourceid = $rid]";
const char16_t* const PresentationByRidQuery = u"/voxtal:gradebook/voxtal:assessment/voxtal:presentations/"
                                               u"voxtal:presentation[@voxtal:resourceid = $rid]";
const char16_t* const ChoiceQuery = u"/voxtal:gradebook/voxtal:assessment/voxtal:questions"
                                    u"/voxtal:question[@voxtal:resourceid = $pagerid]"
                                    u"/voxtal:choice[@voxtal:resourceid = $annrid]";
// The outer presentation belongs to the page and the inner one to an object on it, the nesting
// that addPageXml writes.
const char16_t* const NestedPresentationQuery = u"/voxtal:gradebook/voxtal:assessment/voxtal:presentations"
                                                u"/voxtal:presentation[@voxtal:resourceid = $pagerid]"
                                                u"/voxtal:presentation[@voxtal:resourceid = $annrid]";

const char16_t* const SubmissionsPrefix = u"submissions.";
// The lesson library's placeholder assessment.
const char16_t* const DummyAssessmentId = u"assessment.543";

DOMElement* Child(DOMElement* parent, const char16_t* localName)
{
    return XmlSchema::CreateElement(parent, localName, Uri::Voxtal, true);
}

DOMElement* Root(const XmlSchema::Doc& document, const char16_t* qualifiedName)
{
    return XmlSchema::CreateElement(document, qualifiedName, Voxtal::Namespaces::Defaults, true);
}

// Attributes go into the Voxtal namespace, which the queries' @voxtal: tests rely on; an attribute
// written without it would not be found.
void Set(DOMElement* element, const char16_t* localName, const char16_t* value)
{
    XmlSchema::SetAttribute(element, localName, Uri::Voxtal, value);
}

// Writes xml:id, the attribute the queries compare with an element's own identifier.
void SetId(DOMElement* element, const char16_t* value)
{
    XmlSchema::SetAttribute(element, u"id", Uri::Xml, value);
}

StringBuffer Get(DOMElement* element, const char16_t* localName)
{
    return StringBuffer(XmlSchema::GetAttribute(element, localName, Uri::Voxtal, nullptr));
}

StringBuffer GetId(DOMElement* element)
{
    return StringBuffer(XmlSchema::GetAttribute(element, u"id", Uri::Xml, nullptr));
}

// Works on a fresh buffer, so neither argument changes: "submissions." and "assessment.12" give
// "submissions.assessment.12".
StringBuffer Joined(const char16_t* head, const StringBuffer& tail)
{
    StringBuffer text(head);
    text.append(tail);
    return text;
}

// Accepts a missing document and returns null for it, so callers can pass the holder's document
// unchecked. The element returned still belongs to that document and must not be used after it is
// gone.
DOMElement* First(const XmlSchema::Doc& document, const char16_t* query, const XPathVariables& variables)
{
    if (!document)
        return nullptr;
    return XPathExpression(document, query, variables, Voxtal::Namespaces::Defaults);
}

XmlSchema::Doc NewEmptyDocument()
{
    return XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
}

// An assessment's identity: its submissions element is named after it, and
// the submissions map knows it by that name.
void DataControllerRekeyAssessment(DOMElement* assessment, const StringBuffer& id)
{
    SetId(assessment, id);
    if (DOMElement* submissions = XmlSchema::FindElement(assessment, u"submissions", Uri::Voxtal))
        SetId(submissions, Joined(SubmissionsPrefix, id));
}

} // namespace

AssessmentDataController::AssessmentDataController(
    const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder)
    : m_rdf(rdfHolder)
    , m_xml(xmlHolder)
{
}

AssessmentDataController::~AssessmentDataController() = default;

bool AssessmentDataController::createXmlDocStructure(DocumentPtr& document, const StringBuffer& assessmentId,
    const StringBuffer& pageId, const StringBuffer& accumulationId, const StringBuffer& linkReference,
    const bool& anonymous, const bool& keepSubmissionsPointer, StringBuffer& submissionsId)
{
    // The document comes from the caller and gains the gradebook root here;
    // createPresentationsXmlHeader, in contrast, makes its own document.
    DOMElement* gradebook = Root(document, u"voxtal:gradebook");
    SetId(gradebook, u"gradebook");

    DOMElement* assessment = Child(gradebook, u"assessment");
    // The plain identifier becomes the xml:id, while the page's URN goes into resourceid.
    // appendAssessment later uses the URN to find an earlier assessment of the same title page.
    SetId(assessment, assessmentId);
    Set(assessment, u"anonymous", Voxtal::FormatBoolean(anonymous, Voxtal::FormattingStyles::Standard));
    Set(assessment, u"resourceid", DataControllerHelper::getUrn(pageId));
    Set(assessment, u"titlepage", u"true");
    Set(assessment, u"accumulationid", accumulationId);

    DOMElement* link = Child(assessment, u"link");
    XmlSchema::SetAttribute(link, u"href", Uri::XLink, linkReference);
    // The relation is a full URI, the Voxtal namespace followed by "rel#provides-presentation".
    Set(link, u"rel", Joined(Uri::Voxtal, StringBuffer(u"rel#provides-presentation")));

    DOMElement* questions = Child(assessment, u"questions");
    DOMElement* presentations = Child(assessment, u"presentations");
    DOMElement* submissions
        = XmlSchema::CreateElement(assessment, u"voxtal:submissions", Voxtal::Namespaces::Defaults, true);
    // DataControllerRekeyAssessment builds the name by the same rule, prefix plus assessment
    // identifier, so a change to one has to be made in the other.
    submissionsId = Joined(SubmissionsPrefix, assessmentId);
    SetId(submissions, submissionsId);

    // addPageXml has no document parameter and finds its place only through these recorded
    // elements, so they must be set before the first page is added.
    m_xml->setAssessmentElement(assessment);
    m_xml->setQuestionsElement(questions);
    m_xml->setPresentationsElement(presentations);
    // With the flag set, the holder keeps the submissions element it had recorded before; the
    // other recorded elements are replaced in either case.
    if (!keepSubmissionsPointer)
        m_xml->setSubmissionsElement(submissions);
    // The recorded elements live in the caller's document: keep it alive
    // for as long as they are recorded.
    m_xml->setElementsDocument(document);

    // The submissions map gets a document of its own with a copy of the new submissions element,
    // filed under the same name as the element's id. Later changes to one do not show in the
    // other.
    XmlSchema::Doc submissionsDocument = NewEmptyDocument();
    m_xml->GetSubmissionsMap().SetAt(submissionsId, submissionsDocument);
    XmlSchema::Import(submissionsDocument, submissions);
    return true;
}

bool AssessmentDataController::addPageXml(const StringBuffer& pageId, const StringBuffer& points,
    const StringBuffer& questionNumber, const StringBuffer& supported, const StringBuffer& questionText,
    const Voxtal::StringList& inputIds, const Voxtal::StringList& choiceIds,
    const Voxtal::StringList& presentationIds, const Voxtal::StringList& presentationTexts)
{
    DOMElement* questions = m_xml->getQuestionsElement();
    DOMElement* presentations = m_xml->getPresentationsElement();
    // The question and its presentation get the same URN. removeUnsupportedQuestionsFromXml and
    // replaceGuidsInKeepACopyOfThisAssessment pair the two by it.
    const StringBuffer pageUrn = DataControllerHelper::getUrn(pageId);

    if (DOMElement* question = Child(questions, u"question")) {
        Set(question, u"resourceid", pageUrn);
        Set(question, u"points", points);
        Set(question, u"questionnumber", questionNumber);
        Set(question, u"supported", supported);
        // The id is newly generated, so adding the same page twice gives two questions with
        // different ids but one resourceid.
        SetId(question, Voxtal::NewId(u"question."));
        for (int i = 0; i < *inputIds.Count; ++i) {
            DOMElement* input = Child(question, u"input");
            // Input and choice elements keep the URN of the page object they stand for and get a
            // generated id of their own, like the question.
            Set(input, u"resourceid", DataControllerHelper::getUrn(StringBuffer(inputIds[i])));
            SetId(input, Voxtal::NewId(u"input."));
        }
        for (int i = 0; i < *choiceIds.Count; ++i) {
            DOMElement* choice = Child(question, u"choice");
            Set(choice, u"resourceid", DataControllerHelper::getUrn(StringBuffer(choiceIds[i])));
            SetId(choice, Voxtal::NewId(u"choice."));
        }
    }

    // Without a presentations element the texts are dropped, yet the call still reports success.
    if (!presentations)
        return true;
    Set(presentations, u"mimetype", u"text/plain");
    DOMElement* page = Child(presentations, u"presentation");
    Set(page, u"resourceid", pageUrn);
    // CDATA lets the question text hold characters such as "<" and "&" without being read as
    // markup.
    XmlSchema::SetCDATA(Child(page, u"content"), questionText);
    // The count comes from presentationIds alone, so presentationTexts has to hold a text at each
    // of the same positions.
    for (int i = 0; i < *presentationIds.Count; ++i) {
        DOMElement* nested = Child(page, u"presentation");
        Set(nested, u"resourceid", DataControllerHelper::getUrn(StringBuffer(presentationIds[i])));
        XmlSchema::SetCDATA(Child(nested, u"content"), StringBuffer(presentationTexts[i]));
    }
    return true;
}

bool AssessmentDataController::appendAssessment(
    DocumentPtr& document, const bool& keepExisting, const StringBuffer& pageId, StringBuffer& replacedId)
{
    replacedId = StringBuffer();
    XmlSchema::Doc lesson = m_xml->getMultiAssessmentXmlDocument();
    xercesc::DOMDocument* lessonNode = XmlSchema::DocumentNode(lesson);
    // A lesson document counts as existing only if it has content; a missing or empty one is
    // replaced by a new document further down.
    if (lessonNode && lessonNode->getFirstChild()) {
        if (!keepExisting) {
            const StringBuffer pageUrn = DataControllerHelper::getUrn(pageId);
            // At most one earlier assessment is removed, the one found for the page's URN. Its id
            // is read before the removal, while the element is still in place.
            if (DOMElement* earlier = First(lesson, AssessmentByPageQuery, XPathVariables(u"rid", pageUrn))) {
                replacedId = GetId(earlier);
                XmlSchema::RemoveChild(earlier);
            }
        }
        DOMElement* assessment = XmlSchema::FindElement(
            document, u"/voxtal:gradebook/voxtal:assessment", Voxtal::Namespaces::Defaults);
        const StringBuffer id = GetId(assessment);
        // Tested after the removal above, so an assessment that replaces an earlier one of the
        // same id keeps that id. With keepExisting set, the earlier one is still there and the
        // copy is given a new id.
        const bool twin
            = !Voxtal::IsEmptyString(id) && First(lesson, AssessmentQuery, XPathVariables(u"xmlid", id));
        DOMElement* copy = XmlSchema::Import(lesson, assessment);
        if (copy && twin) {
            // Two assessments of one id: every look-up by id, the export's
            // included, would find the earlier one only. The copy takes a
            // new id, as a kept copy's assessments do, and the submissions
            // it brings are known under it.
            const StringBuffer fresh = Voxtal::NewId(u"assessment.");
            // Renaming comes before the submissions are copied out, so the document put into the
            // map already carries the new submissions id that serves as its key.
            DataControllerRekeyAssessment(copy, fresh);
            if (DOMElement* submissions = XmlSchema::FindElement(copy, u"submissions", Uri::Voxtal)) {
                XmlSchema::Doc brought = NewEmptyDocument();
                XmlSchema::Import(brought, submissions);
                m_xml->GetSubmissionsMap().SetAt(Joined(SubmissionsPrefix, fresh), brought);
            }
        }
        return true;
    }
    XmlSchema::Doc fresh = NewEmptyDocument();
    m_xml->setMultiAssessmentXmlDocument(fresh);
    // With no lesson content to merge into, the whole gradebook element is taken over. Ids stay as
    // they are, since there is nothing they could clash with, and replacedId stays empty.
    XmlSchema::Import(fresh, XmlSchema::DocumentElement(document));
    return true;
}

AssessmentDataController::DocumentPtr AssessmentDataController::getAssessmentXml(
    const StringBuffer& assessmentId)
{
    XmlSchema::Doc extract = NewEmptyDocument();
    // The gradebook root is written first, so an empty or unknown identifier still yields a
    // document, one whose gradebook holds no assessment.
    DOMElement* gradebook = Root(extract, u"voxtal:gradebook");
    SetId(gradebook, u"gradebook");
    if (!Voxtal::IsEmptyString(assessmentId)) {
        if (DOMElement* assessment = First(m_xml->getMultiAssessmentXmlDocument(), AssessmentQuery,
                XPathVariables(u"xmlid", assessmentId)))
            XmlSchema::Import(gradebook, assessment);
    }
    return extract;
}

StringBuffer AssessmentDataController::getQuestionId(
    const StringBuffer& assessmentId, const StringBuffer& pageId)
{
    // Pages are stored as URNs, so the page identifier is converted before the comparison; the
    // assessment identifier is compared as passed.
    const StringBuffer pageUrn = DataControllerHelper::getUrn(pageId);
    DOMElement* question = First(m_xml->getMultiAssessmentXmlDocument(), QuestionByPageQuery,
        XPathVariables(u"xmlid", assessmentId, u"resourceid", static_cast<const char16_t*>(pageUrn)));
    return GetId(question);
}

bool AssessmentDataController::isQuestionGuidFound(
    const StringBuffer& assessmentId, const StringBuffer& questionId)
{
    // The question must belong to the given assessment; the same id under another assessment does
    // not count.
    return First(m_xml->getMultiAssessmentXmlDocument(), QuestionByIdQuery,
               XPathVariables(u"aId", assessmentId, u"xmlId", static_cast<const char16_t*>(questionId)))
        != nullptr;
}

AssessmentDataController::DocumentPtr AssessmentDataController::getSubmissionsNode(
    const StringBuffer& assessmentId)
{
    // Without a matching submissions element the document stays without any root, unlike the
    // extract of getAssessmentXml.
    XmlSchema::Doc extract = NewEmptyDocument();
    if (DOMElement* submissions = First(
            m_xml->getMultiAssessmentXmlDocument(), SubmissionsQuery, XPathVariables(u"xmlid", assessmentId)))
        XmlSchema::Import(extract, submissions);
    return extract;
}

AssessmentDataController::DocumentPtr AssessmentDataController::getDummySubmissionNode()
{
    // A fresh document on each call, holding one empty submissions element named
    // "submissions.assessment.543"; the lesson's gradebook is not touched.
    XmlSchema::Doc dummy = NewEmptyDocument();
    SetId(Root(dummy, u"voxtal:submissions"), Joined(SubmissionsPrefix, StringBuffer(DummyAssessmentId)));
    return dummy;
}

bool AssessmentDataController::removeUnsupportedQuestionsFromXml(DocumentPtr& document)
{
    // A missing document is treated as one with nothing to remove.
    if (!document)
        return true;
    // The list is fixed before anything is removed.
    const XPathExpression unsupported(
        document, UnsupportedQuery, XPathVariables::Empty, Voxtal::Namespaces::Defaults);
    for (int i = 0; i < *unsupported.Count; ++i) {
        DOMElement* question = XmlSchema::NodeAsElement(unsupported[i]);
        if (!question)
            continue;
        // Read before the question is removed, because the URN is the only link to the
        // presentation that has to go with it.
        const StringBuffer resourceId = Get(question, u"resourceid");
        XmlSchema::RemoveChild(question);
        // The path reaches only presentations directly under the presentations element. The nested
        // ones of the page's objects go along with their parent.
        if (DOMElement* presentation
            = First(document, PresentationQuery, XPathVariables(u"resourceid", resourceId)))
            XmlSchema::RemoveChild(presentation);
    }
    return true;
}

AssessmentDataController::DocumentPtr AssessmentDataController::replaceGuidsInKeepACopyOfThisAssessment(
    const IdentifierMap& pageMap, const IdentifierMap& objectMap, const IdentifierMap& assessmentMap)
{
    // This is the holder's own document, not a copy, so the renaming below changes the kept copy
    // itself and the same document is returned.
    XmlSchema::Doc kept = m_xml->getKeepACopyOfThisXmlDocument();
    if (!kept)
        return DocumentPtr();
    // The maps run in opposite directions: pageMap and objectMap lead from the new identifier to
    // the old one, assessmentMap from the old to the new.
    for (const auto& page : pageMap) {
        const StringBuffer newUrn = DataControllerHelper::getUrn(page.first);
        const StringBuffer oldUrn = DataControllerHelper::getUrn(page.second);
        const XPathVariables rid(u"rid", oldUrn);
        // All three elements are looked up before anything changes, because each is found by the
        // old URN. A title page usually matches an assessment, a question page the other two.
        DOMElement* assessment = First(kept, AssessmentByPageQuery, rid);
        DOMElement* question = First(kept, QuestionByRidQuery, rid);
        DOMElement* presentation = First(kept, PresentationByRidQuery, rid);

        // Question and presentation are renamed only as a pair, so that they keep sharing one URN.
        if (question && presentation) {
            // Objects are handled before the page, since their queries start from the page's old
            // URN; once the page is renamed they would no longer match. Objects that lie on other
            // pages find nothing here and are passed over.
            for (const auto& object : objectMap) {
                const StringBuffer newObjectUrn = DataControllerHelper::getUrn(object.first);
                const StringBuffer oldObjectUrn = DataControllerHelper::getUrn(object.second);
                const XPathVariables ids(
                    u"pagerid", oldUrn, u"annrid", static_cast<const char16_t*>(oldObjectUrn));
                if (DOMElement* choice = First(kept, ChoiceQuery, ids))
                    Set(choice, u"resourceid", newObjectUrn);
                if (DOMElement* nested = First(kept, NestedPresentationQuery, ids))
                    Set(nested, u"resourceid", newObjectUrn);
            }
            Set(question, u"resourceid", newUrn);
            Set(presentation, u"resourceid", newUrn);
        }

        if (assessment) {
            const StringBuffer keptId = GetId(assessment);
            // An assessment without an id, or with one that assessmentMap does not list, keeps
            // both its id and its old page URN.
            const auto mapped
                = Voxtal::IsEmptyString(keptId) ? assessmentMap.end() : assessmentMap.find(keptId);
            if (mapped != assessmentMap.end()) {
                Set(assessment, u"resourceid", newUrn);
                // Renames the submissions element along with the assessment; entries in the
                // submissions map are not changed here.
                DataControllerRekeyAssessment(assessment, mapped->second);
            }
        }
    }
    return kept;
}

bool AssessmentDataController::createPresentationsXmlHeader(
    DocumentPtr& document, DOMElement*& root, const StringBuffer& targetFileSize)
{
    // Whatever document the caller passed in is replaced. The root handed back is a plain pointer
    // into the new one, so the caller has to keep the document while using it.
    document = NewEmptyDocument();
    root = Root(document, u"voxtal:presentations");
    Set(root, u"mimetype", u"application/x-scrivlet-galleryitem");
    // The attribute is left out altogether when no size is given, rather than written empty.
    if (!Voxtal::IsEmptyString(targetFileSize))
        Set(root, u"targetfilesize", targetFileSize);
    return true;
}

void AssessmentDataController::addPresentationElement(
    DOMElement*& parent, const StringBuffer& reference, const StringBuffer& identifier)
{
    DOMElement* presentation = Child(parent, u"presentation");
    Set(presentation, u"resourceid", DataControllerHelper::getUrn(identifier));
    // The content element refers to its source through xlink:href, whereas addPageXml puts the
    // text itself into it.
    XmlSchema::SetAttribute(Child(presentation, u"content"), u"href", Uri::XLink, reference);
}

Voxtal::StringList& AssessmentDataController::getAssessmentGuids()
{
    // The list is a member that is refilled from the lesson on each call. A reference from an
    // earlier call shows the new contents, so a caller who needs the old ones must copy them.
    m_assessmentGuids.RemoveAll();
    // Takes every child element of the gradebook without checking its name, so one that is not an
    // assessment would be listed as well.
    const Voxtal::XmlElementList assessments = XmlSchema::GetAllChildElements(
        First(m_xml->getMultiAssessmentXmlDocument(), GradebookQuery, XPathVariables::Empty));
    for (int i = 0; i < *assessments.Count; ++i)
        m_assessmentGuids.Add(GetId(assessments[i]));
    return m_assessmentGuids;
}

StringBuffer AssessmentDataController::getAssessmentRole(const StringBuffer& pageId)
{
    const AssessmentRdf::GraphPtr graph = m_rdf ? m_rdf->getGraph() : AssessmentRdf::GraphPtr();
    if (!graph)
        return StringBuffer();
    // The statement's subject is the page's URN, built by getUrn; getAssessmentTitle looks up an
    // assessment and uses getVoxtalUrn instead.
    return DataControllerHelper::getFirstTripleObjectText(graph, DataControllerHelper::getUrn(pageId),
        Voxtal::RDF::Node::Types::Uri, RDF_PREDICATE_ASSESSMENTROLE);
}

StringBuffer AssessmentDataController::getAssessmentTitle(
    const StringBuffer& assessmentId, const bool& fromKeptCopy)
{
    AssessmentRdf::GraphPtr graph;
    // The flag picks one graph and there is no fallback: if the kept copy's graph is missing, the
    // result is empty even when the main graph has a title.
    if (m_rdf)
        graph = fromKeptCopy ? m_rdf->getKeepACopyGraph() : m_rdf->getGraph();
    if (!graph)
        return StringBuffer();
    return DataControllerHelper::getFirstTripleObjectText(graph,
        DataControllerHelper::getVoxtalUrn(assessmentId), Voxtal::RDF::Node::Types::Uri,
        RDF_PREDICATE_ASSESSMENTTITLE);
}

bool AssessmentDataController::isEmpty()
{
    // Judged by the main graph alone, whatever the gradebook XML or the kept copy holds. A missing
    // graph counts as empty.
    const AssessmentRdf::GraphPtr graph = m_rdf ? m_rdf->getGraph() : AssessmentRdf::GraphPtr();
    if (!graph)
        return true;
    Voxtal::RDF::Graph::TripleList all;
    // Subject, predicate and object value are left open, and only the number of statements found
    // matters. A result below zero reads as empty too.
    return graph->FindTriples(all, nullptr, Voxtal::RDF::Node::Types::Uri, nullptr, nullptr,
               Voxtal::RDF::Node::Types::Literal, nullptr, Voxtal::RDF::LockWorldFlag::Take)
        <= 0;
}

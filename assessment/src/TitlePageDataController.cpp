/*
 * Keeps title page and assessment settings as RDF statements: the subject is a page or assessment
 * URN, the predicate names the setting and the object is its text. Page getters go through read()
 * and page updaters through update() or updateSetting(), so the graph choice and the replacement
 * of old statements sit in a few places. addAssessment() clears earlier assessments, then copies
 * the title page's settings onto a new assessment subject in the main and temp graphs.
 * replaceAssessment() copies assessments from the kept graph into the main one under new ids. The
 * graphs belong to the AssessmentRdf holder, and a missing one ends the call early or is passed
 * over.
 */
#include "Assessment/TitlePageDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/AssessmentXml.h"
#include "Assessment/DataControllerHelper.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/RDFNode.h"
#include "Voxtal/RDFTriple.h"
#include "Voxtal/StringList.h"
#include "Voxtal/TextUtilities.h"

#include <initializer_list>
#include <set>

using Voxtal::RDF;
using Voxtal::StringBuffer;
using GraphPtr = AssessmentRdf::GraphPtr;
using TitlePageTripleList = TitlePageDataController::TripleList;
using Types = Voxtal::RDF::Node::Types;

namespace {

// Identifiers the lesson library makes for assessments start with this.
const char16_t* const AssessmentMarker = u":assessment.";

StringBuffer JoinedUri(const char16_t* head, const char16_t* tail)
{
    StringBuffer text(head);
    text.append(StringBuffer(tail));
    return text;
}

// The static is built on the first call and lives until the program ends. removePreviousAssessment
// stores the text as a raw pointer, which stays valid only because this returns a reference to
// that static and not a temporary.
const StringBuffer& RdfTypeUri()
{
    static const StringBuffer text = JoinedUri(Voxtal::Namespaces::Uri::RDF, u"type");
    return text;
}

// The page class lives on the same web host as the response-system
// namespace, beside it.
const StringBuffer& PageClassUri()
{
    static const StringBuffer text = [] {
        StringBuffer voxtal(Voxtal::Namespaces::Uri::Voxtal);
        // Cuts the namespace before its last "/voxtal/". In the namespace the tests use, that part
        // starts at index 25, so the first 25 characters, ending in "/2008", stay and the result
        // ends in "/2008/scrivlet/Page". If the part is not found, the whole namespace serves as
        // the base.
        const int end = voxtal.lastIndexOf(u"/voxtal/");
        StringBuffer base = end >= 0 ? StringBuffer(voxtal.tempSubString(0, end)) : voxtal;
        base.append(StringBuffer(u"/scrivlet/Page"));
        return base;
    }();
    return text;
}

const StringBuffer& AssessmentClass()
{
    static const StringBuffer text = JoinedUri(Voxtal::Namespaces::Uri::Voxtal, u"Assessment");
    return text;
}

boost::shared_ptr<RDF::Triple> Literal(
    const StringBuffer& subject, const char16_t* predicate, const char16_t* value)
{
    // A null value would make no node at all; the empty literal is meant.
    return boost::shared_ptr<RDF::Triple>(
        new RDF::Triple(subject, predicate, value ? value : u"", Types::Literal, nullptr));
}

// Differs from Literal in the node type: the object is a resource, as the type statements need,
// and not plain text. There is no substitute for a null uri here.
boost::shared_ptr<RDF::Triple> UriStatement(
    const StringBuffer& subject, const char16_t* predicate, const char16_t* uri)
{
    return boost::shared_ptr<RDF::Triple>(new RDF::Triple(subject, predicate, uri, Types::Uri, nullptr));
}

// The graph must not be null. Callers pass a null subject to search across subjects, or a null
// predicate to collect the statements of one subject.
int FindTriples(
    const GraphPtr& graph, TitlePageTripleList& found, const char16_t* subject, const char16_t* predicate)
{
    return graph->FindTriples(found, subject, Types::Uri, predicate, nullptr, Types::Literal, nullptr,
        Voxtal::RDF::LockWorldFlag::Take);
}

// A null triple, a missing object node and an empty literal all give empty text, so callers cannot
// tell them apart.
StringBuffer ObjectTextOf(const boost::shared_ptr<RDF::Triple>& triple)
{
    if (!triple || !*triple->ObjectNode)
        return StringBuffer();
    return StringBuffer(*(*triple->ObjectNode)->Text);
}

StringBuffer NodeText(const boost::shared_ptr<RDF::Node>& node)
{
    return node ? StringBuffer(*node->Text) : StringBuffer();
}

// Stops at the first match. The updaters use it to turn away unknown values before any graph is
// touched.
bool OneOf(const char16_t* value, std::initializer_list<const char16_t*> accepted)
{
    for (const char16_t* candidate : accepted)
        if (Voxtal::CompareStringLiterals(value, candidate, false))
            return true;
    return false;
}

} // namespace

// A null rdfHolder is allowed: the methods that use m_rdf test it before they ask for a graph.
TitlePageDataController::TitlePageDataController(
    const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder)
    : m_xml(xmlHolder)
    , m_rdf(rdfHolder)
{
}

TitlePageDataController::~TitlePageDataController() = default;

// Has three outcomes. No graph gives empty text, a graph without a matching statement gives
// defaultValue, and otherwise the first statement's text is returned, even if that text is empty.
StringBuffer TitlePageDataController::read(const StringBuffer& pageId, const char16_t* predicate,
    const StringBuffer& defaultValue, bool fromKeptCopy) const
{
    GraphPtr graph;
    if (m_rdf)
        graph = fromKeptCopy ? m_rdf->getKeepACopyGraph() : m_rdf->getGraph();
    if (!graph)
        return Voxtal::EmptyString;
    TitlePageTripleList found;
    FindTriples(graph, found, DataControllerHelper::getUrn(pageId), predicate);
    // The default stands for "never set". A setting stored as an empty literal does have a
    // statement, so it does not fall back to the default.
    if (found.empty())
        return defaultValue;
    return ObjectTextOf(found.front());
}

// Each use defines one public getter that differs from the others only in its predicate. A new
// setting that can be read needs a line in the list below and a matching declaration in the class.
#define TITLE_PAGE_READER(name, predicate)                                                                   \
    StringBuffer TitlePageDataController::name(                                                              \
        const StringBuffer& pageId, const StringBuffer& defaultValue, const bool& fromKeptCopy)              \
    {                                                                                                        \
        return read(pageId, predicate, defaultValue, fromKeptCopy);                                          \
    }

TITLE_PAGE_READER(getAssessmentTitle, RDF_PREDICATE_ASSESSMENTTITLE)
TITLE_PAGE_READER(getAssessmentSubject, RDF_PREDICATE_ASSESSMENTSUBJECT)
TITLE_PAGE_READER(getAssessmentTopic, RDF_PREDICATE_ASSESSMENTTOPIC)
TITLE_PAGE_READER(getAssessmentType, RDF_PREDICATE_ASSESSMENTTYPE)
TITLE_PAGE_READER(getAssessmentTimeLimit, RDF_PREDICATE_ASSESSMENTTIMELIMIT)
TITLE_PAGE_READER(getAssessmentFeedback, RDF_PREDICATE_ASSESSMENTFEEDBACK)
TITLE_PAGE_READER(getAssessmentDisplayAverage, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE)
TITLE_PAGE_READER(getAssessmentDisplayCorrect, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT)
TITLE_PAGE_READER(getRememberNames, RDF_PREDICATE_ASSESSMENTREMEMBERNAMES)
#undef TITLE_PAGE_READER

bool TitlePageDataController::isTitlePage(const StringBuffer& pageId, const bool& fromKeptCopy)
{
    GraphPtr graph;
    if (m_rdf)
        graph = fromKeptCopy ? m_rdf->getKeepACopyGraph() : m_rdf->getGraph();
    if (!graph)
        return false;
    TitlePageTripleList found;
    // The prefix is put in front of pageId here without a look at what it holds, so the caller
    // must pass the bare id. A full URN would get the prefix twice and match nothing.
    FindTriples(graph, found, JoinedUri(SCRIVLET_URN, pageId), RDF_PREDICATE_ASSESSMENTROLE);
    // A page may carry several role statements, so all of them are searched, and one front matter
    // role is enough.
    for (const auto& triple : found)
        if (ObjectTextOf(triple) == AR_FRONTMATTER.get())
            return true;
    return false;
}

// Replaces a setting in the main graph only; updateSetting also writes to the temp graph. All
// earlier statements with this subject and predicate go first, so a page that held two titles ends
// up with just the new one. The value is not checked, and an empty one is stored as an empty
// literal.
bool TitlePageDataController::update(
    const StringBuffer& pageId, const char16_t* predicate, const StringBuffer& value)
{
    const GraphPtr graph = m_rdf ? m_rdf->getGraph() : GraphPtr();
    if (!graph)
        return false;
    const StringBuffer subject = DataControllerHelper::getUrn(pageId);
    TitlePageTripleList found;
    if (FindTriples(graph, found, subject, predicate) > 0 && !found.empty())
        graph->Remove(found);
    TitlePageTripleList added { Literal(subject, predicate, value) };
    graph->Add(added);
    return true;
}

// These updaters take any text. Settings with a fixed set of values have hand-written updaters
// further down that check the value first.
#define TITLE_PAGE_UPDATER(name, predicate)                                                                  \
    bool TitlePageDataController::name(const StringBuffer& pageId, const StringBuffer& value)                \
    {                                                                                                        \
        return update(pageId, predicate, value);                                                             \
    }

TITLE_PAGE_UPDATER(updateAssessmentTitle, RDF_PREDICATE_ASSESSMENTTITLE)
TITLE_PAGE_UPDATER(updateAssessmentSubject, RDF_PREDICATE_ASSESSMENTSUBJECT)
TITLE_PAGE_UPDATER(updateAssessmentTopic, RDF_PREDICATE_ASSESSMENTTOPIC)
TITLE_PAGE_UPDATER(updateAssessmentType, RDF_PREDICATE_ASSESSMENTTYPE)
TITLE_PAGE_UPDATER(updateAssessmentTimeLimit, RDF_PREDICATE_ASSESSMENTTIMELIMIT)
TITLE_PAGE_UPDATER(updateRememberNames, RDF_PREDICATE_ASSESSMENTREMEMBERNAMES)
#undef TITLE_PAGE_UPDATER

bool TitlePageDataController::updateAssessmentFeedback(const StringBuffer& pageId, const StringBuffer& value)
{
    if (!m_rdf || !m_rdf->getGraph())
        return false;
    // Rejects the literal text "null" as a page id, so that no statement is filed under a page of
    // that name.
    if (pageId == u"null")
        return false;
    // The check comes before update(), which removes the old statement. A rejected value therefore
    // leaves the earlier setting in place.
    if (!OneOf(value, { FB_AFTERASSESSMENT, FB_NEVER, FB_AFTERSTUDENT, FB_AFTERRESPONSE, FB_NEVERANDNOSAVE }))
        return false;
    return update(pageId, RDF_PREDICATE_ASSESSMENTFEEDBACK, value);
}

// Writes one setting to the main graph and, when there is one, to the temp graph. A missing main
// graph fails the call, while a missing temp graph is simply passed over.
bool TitlePageDataController::updateSetting(
    const StringBuffer& pageId, const char16_t* predicate, const char16_t* value)
{
    const GraphPtr graph = m_rdf ? m_rdf->getGraph() : GraphPtr();
    if (!graph)
        return false;
    const GraphPtr temp = m_rdf->getTempGraph();
    const StringBuffer subject = DataControllerHelper::getUrn(pageId);
    TitlePageTripleList found;
    FindTriples(graph, found, subject, predicate);
    if (!found.empty()) {
        // Only the first one: any further statement stays beside the new one.
        TitlePageTripleList first { found.front() };
        graph->Remove(first);
        if (temp) {
            // The statement to remove from the temp graph is rebuilt from the value found in the
            // main graph. If the temp graph holds a different value for this setting, the pattern
            // does not describe it.
            TitlePageTripleList pattern { Literal(subject, predicate, ObjectTextOf(found.front())) };
            temp->Remove(pattern);
        }
    }
    TitlePageTripleList added { Literal(subject, predicate, value) };
    graph->Add(added);
    if (temp) {
        // The temp graph gets a triple object of its own, so the two graphs do not share one.
        TitlePageTripleList tempAdded { Literal(subject, predicate, value) };
        temp->Add(tempAdded);
    }
    return true;
}

// Checks the value before updateSetting removes anything, so an unknown value changes neither
// graph.
bool TitlePageDataController::updateAssessmentDisplayCorrectAnswer(
    const StringBuffer& pageId, const StringBuffer& value)
{
    if (!OneOf(value, { DC_NEVER, DC_SHOW }))
        return false;
    return updateSetting(pageId, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT, value);
}

bool TitlePageDataController::updateAssessmentAverageFeedback(
    const StringBuffer& pageId, const char16_t* value)
{
    if (!OneOf(value, { CAFB_SHOW, CAFB_NEVER }))
        return false;
    return updateSetting(pageId, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE, value);
}

bool TitlePageDataController::addTitlePage(const StringBuffer& pageId, const StringBuffer& title,
    const StringBuffer& subject, const StringBuffer& topic, const StringBuffer& type,
    const StringBuffer& feedback, const StringBuffer& displayCorrect, const StringBuffer& displayAverage,
    const StringBuffer& rememberNames, const bool& /*unused*/, const bool& toTempGraph,
    const bool& toSerializeGraph)
{
    // The serialize flag wins over the temp flag: with both set, the statements go to the
    // serialize graph. With neither, they go to the main graph.
    GraphPtr graph;
    if (m_rdf)
        graph = toSerializeGraph ? m_rdf->getSerializeGraph()
            : toTempGraph        ? m_rdf->getTempGraph()
                                 : m_rdf->getGraph();
    if (!graph)
        return false;
    // Builds ten statements: the page class, eight settings and the front matter role that
    // isTitlePage looks for. Statements the page already has are not looked up or removed, and the
    // values are not checked. No time limit is written, so getAssessmentTimeLimit gives its
    // caller's default until one is set.
    const StringBuffer page = DataControllerHelper::getUrn(pageId);
    TitlePageTripleList statements {
        UriStatement(page, RdfTypeUri(), PageClassUri()),
        Literal(page, RDF_PREDICATE_ASSESSMENTFEEDBACK, feedback),
        Literal(page, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE, displayAverage),
        Literal(page, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT, displayCorrect),
        Literal(page, RDF_PREDICATE_ASSESSMENTREMEMBERNAMES, rememberNames),
        Literal(page, RDF_PREDICATE_ASSESSMENTTITLE, title),
        Literal(page, RDF_PREDICATE_ASSESSMENTSUBJECT, subject),
        Literal(page, RDF_PREDICATE_ASSESSMENTTYPE, type),
        Literal(page, RDF_PREDICATE_ASSESSMENTTOPIC, topic),
        Literal(page, RDF_PREDICATE_ASSESSMENTROLE, AR_FRONTMATTER),
    };
    graph->Add(statements);
    return true;
}

// Filters the list in place and keeps the order. A subject ending in "voxtal:assessment.A1"
// contains the marker and stays, while one ending in "scrivlet:P1" is dropped, as are null
// triples.
void TitlePageDataController::getOnlyAssessmentTriples(TitlePageTripleList& triples)
{
    TitlePageTripleList kept;
    kept.reserve(triples.size());
    for (auto& triple : triples)
        if (triple && NodeText(*triple->SubjectNode).indexOf(AssessmentMarker) >= 0)
            kept.push_back(triple);
    triples.swap(kept);
}

// Works on assessments in general, not on one id. Title pages use the same predicates for their
// own settings, so the filter on the subject is what keeps their statements out of the removal.
void TitlePageDataController::removePreviousAssessment()
{
    if (!m_rdf)
        return;
    const GraphPtr graphs[] = { m_rdf->getGraph(), m_rdf->getTempGraph() };

    for (const GraphPtr& graph : graphs) {
        if (!graph)
            continue;
        TitlePageTripleList found;
        // The role is matched together with its object. Other roles, such as the front matter role
        // of a title page, are never collected.
        graph->FindTriples(found, nullptr, Types::Uri, RDF_PREDICATE_ASSESSMENTROLE, AR_ASSESSMENT,
            Types::Literal, nullptr, Voxtal::RDF::LockWorldFlag::Take);
        getOnlyAssessmentTriples(found);
        if (!found.empty())
            graph->Remove(found);
    }
    const char16_t* const predicates[] = { RDF_PREDICATE_ASSESSMENTTOPIC, RDF_PREDICATE_ASSESSMENTSUBJECT,
        RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT,
        RDF_PREDICATE_ASSESSMENTFEEDBACK, RDF_PREDICATE_ASSESSMENTTITLE, RDF_PREDICATE_ASSESSMENTTYPE,
        RdfTypeUri() };
    for (const char16_t* predicate : predicates) {
        for (const GraphPtr& graph : graphs) {
            if (!graph)
                continue;
            TitlePageTripleList found;
            FindTriples(graph, found, nullptr, predicate);
            getOnlyAssessmentTriples(found);
            if (!found.empty())
                graph->Remove(found);
        }
    }
}

bool TitlePageDataController::addAssessment(const StringBuffer& assessmentId, const StringBuffer& titlePageId)
{
    // Without the lesson's metadata there is no title page to copy from, so
    // no assessment can be handed out.
    if (!m_rdf || !m_rdf->getGraph())
        return false;
    // Must come before the new statements are added, since it would otherwise remove them too. The
    // title page is still readable afterwards because its subject lacks the assessment marker.
    removePreviousAssessment();
    const GraphPtr main = m_rdf->getGraph();
    const GraphPtr temp = m_rdf->getTempGraph();
    const StringBuffer assessment = DataControllerHelper::getVoxtalUrn(assessmentId);

    for (const GraphPtr& graph : { temp, main }) {
        if (!graph)
            continue;
        TitlePageTripleList type { UriStatement(assessment, RdfTypeUri(), AssessmentClass()) };
        graph->Add(type);
    }

    // Passed as the kept copy flag of the getters; false makes them read the main graph.
    const bool mainGraph = false;
    const StringBuffer type = getAssessmentType(titlePageId, Voxtal::EmptyString, mainGraph);
    const StringBuffer title = getAssessmentTitle(titlePageId, Voxtal::EmptyString, mainGraph);
    // The three display settings have real defaults, so an assessment gets a defined value even if
    // its title page never stored one. The other four default to empty text.
    const StringBuffer feedback = getAssessmentFeedback(titlePageId, FB_AFTERASSESSMENT, mainGraph);
    const StringBuffer correct = getAssessmentDisplayCorrect(titlePageId, DC_NEVER, mainGraph);
    const StringBuffer average = getAssessmentDisplayAverage(titlePageId, CAFB_NEVER, mainGraph);
    const StringBuffer subject = getAssessmentSubject(titlePageId, Voxtal::EmptyString, mainGraph);
    const StringBuffer topic = getAssessmentTopic(titlePageId, Voxtal::EmptyString, mainGraph);

    for (const GraphPtr& graph : { temp, main }) {
        if (!graph)
            continue;
        // Empty type, title, subject and topic are left out, while the three display settings and
        // the role are written in any case. A title page without statements therefore gives five
        // statements per graph, counting the class added above. The list is built anew for each
        // graph, so no triple is shared.
        TitlePageTripleList statements;
        if (!Voxtal::IsEmptyString(type))
            statements.push_back(Literal(assessment, RDF_PREDICATE_ASSESSMENTTYPE, type));
        if (!Voxtal::IsEmptyString(title))
            statements.push_back(Literal(assessment, RDF_PREDICATE_ASSESSMENTTITLE, title));
        statements.push_back(Literal(assessment, RDF_PREDICATE_ASSESSMENTFEEDBACK, feedback));
        statements.push_back(Literal(assessment, RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT, correct));
        statements.push_back(Literal(assessment, RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE, average));
        if (!Voxtal::IsEmptyString(subject))
            statements.push_back(Literal(assessment, RDF_PREDICATE_ASSESSMENTSUBJECT, subject));
        if (!Voxtal::IsEmptyString(topic))
            statements.push_back(Literal(assessment, RDF_PREDICATE_ASSESSMENTTOPIC, topic));
        statements.push_back(Literal(assessment, RDF_PREDICATE_ASSESSMENTROLE, AR_ASSESSMENT));
        graph->Add(statements);
    }
    return true;
}

// Finds the kept assessments by their feedback statements, so one without such a statement is not
// copied. The kept graph itself is only read. Ids are appended to both lists without clearing them
// first.
void TitlePageDataController::replaceAssessment(Voxtal::StringList& oldIds, Voxtal::StringList& newIds)
{
    const GraphPtr kept = m_rdf ? m_rdf->getKeepACopyGraph() : GraphPtr();
    if (!kept)
        return;
    const StringBuffer prefix(static_cast<const char16_t*>(VOXTAL_URN));
    const StringBuffer expected = JoinedUri(prefix, u"assessment");

    TitlePageTripleList feedback;
    FindTriples(kept, feedback, nullptr, RDF_PREDICATE_ASSESSMENTFEEDBACK);
    TitlePageTripleList copies;
    // An assessment with several feedback statements is still one
    // assessment: copy each subject once.
    std::set<StringBuffer> seen;
    for (const auto& statement : feedback) {
        if (!statement)
            continue;
        const StringBuffer subject = NodeText(*statement->SubjectNode);
        // The text before the last dot must be exactly the prefix plus "assessment". The id
        // "assessment.A1" passes; "assessment.A.1" leaves "assessment.A" and is skipped, as are
        // title pages, which carry feedback statements too.
        const int dot = subject.lastIndexOf(u'.');
        const StringBuffer head = dot >= 0 ? StringBuffer(subject.tempSubString(0, dot)) : StringBuffer();
        if (head != expected || !seen.insert(subject).second)
            continue;

        const StringBuffer newId = Voxtal::NewId(u"assessment.");
        const StringBuffer newSubject = JoinedUri(prefix, newId);
        TitlePageTripleList all;
        FindTriples(kept, all, subject, nullptr);
        bool copied = false;
        for (const auto& triple : all) {
            if (!triple)
                continue;
            copies.push_back(Literal(newSubject, NodeText(*triple->PredicateNode), ObjectTextOf(triple)));
            copied = true;
        }
        if (copied) {
            // Both lists grow in the same step, so entries added at the same time belong together.
            // The old id loses the URN prefix, which leaves for example "assessment.A1", the same
            // bare form that newId has.
            oldIds.Add(StringBuffer(subject.tempSubString(prefix.length())));
            newIds.Add(newId);
        }
    }
    // The copies are added in one go after the loop, once all kept assessments have been gathered.
    if (!copies.empty() && m_rdf->getGraph())
        m_rdf->getGraph()->Add(copies);
}

/*
 * Reads and changes the data of question pages, held as RDF statements, and keeps matching choice
 * entries in the gradebook XML. A page's statements hang on its URN; one of them links to a blank
 * node that carries the points and the answer values, so answer work takes two lookups. Updates go
 * to the main graph, while the creating methods pick a graph by two flags. The question must be
 * added before its answer, in the same graph, because adding an answer looks up that blank node.
 * The annotation methods touch the XML alone.
 */
#include "Assessment/QuestionDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/AssessmentXml.h"
#include "Assessment/DataControllerHelper.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"

#include <boost/make_shared.hpp>
#include <xercesc/dom/DOMElement.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;
using Voxtal::XPathExpression;
using Voxtal::XPathVariables;
using xercesc::DOMElement;
using Types = Voxtal::RDF::Node::Types;
using TripleList = Voxtal::RDF::Graph::TripleList;
using TriplePtr = boost::shared_ptr<Voxtal::RDF::Triple>;
namespace Uri = Voxtal::Namespaces::Uri;

const boost::shared_ptr<Voxtal::RDF::Node> NULL_NodePtr;

namespace {

// The classes of a question page and of a page object, on the maker's host.
const char16_t* const PageClass = u"http://orvan.example/2008/scrivlet/Page";
const char16_t* const AnnotationClass = u"http://orvan.example/2008/scrivlet/Annotation";

// The absolute queries share one set of variables: $xmlid is the assessment identifier as given,
// while the two resource identifiers are URNs from getUrn. Binding them as variables keeps quotes
// in a value from changing the query.
const char16_t* const QuestionQuery
    = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]"
      u"/voxtal:questions/voxtal:question[@voxtal:resourceid = $q_resourceid]";
// Serves both ways: adding stops when this finds a choice, and deleting removes the choice it
// finds.
const char16_t* const QuestionChoiceQuery
    = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]"
      u"/voxtal:questions/voxtal:question[@voxtal:resourceid = $q_resourceid]"
      u"/voxtal:choice[@voxtal:resourceid = $c_resourceid]";
const char16_t* const QuestionPresentationQuery
    = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]"
      u"/voxtal:presentations/voxtal:presentation[@voxtal:resourceid = $q_resourceid]";
// The nested presentation carries the same resource identifier as the choice, which is what pairs
// the two entries.
const char16_t* const QuestionNestedPresentationQuery
    = u"/voxtal:gradebook/voxtal:assessment[@xml:id = $xmlid]"
      u"/voxtal:presentations/voxtal:presentation[@voxtal:resourceid = $q_resourceid]"
      u"/voxtal:presentation[@voxtal:resourceid = $c_resourceid]";
// Relative to the recorded assessment element.
const char16_t* const QuestionGuidQuery
    = u"voxtal:questions/voxtal:question[@voxtal:resourceid = $resourceid]";

// Joins without a separator, so the head must end with whatever divides it from the tail. The head
// is copied, so vocabulary constants passed in stay unchanged.
StringBuffer QuestionJoined(const char16_t* head, const char16_t* tail)
{
    StringBuffer text(head);
    text.append(StringBuffer(tail));
    return text;
}

StringBuffer RdfType()
{
    return QuestionJoined(Uri::RDF, u"type");
}

bool Same(const char16_t* a, const char16_t* b)
{
    return Voxtal::CompareStringLiterals(a, b, false);
}

// Every statement matching (subject, predicate, object); empty texts match
// anything.
TripleList Find(const boost::shared_ptr<Voxtal::RDF::Graph>& graph, const char16_t* subject,
    Types::Enumeration subjectType, const char16_t* predicate, const char16_t* object = nullptr)
{
    TripleList found;
    // A null graph gives an empty list, so a caller may pass mainGraph() straight in and treat a
    // missing graph as no match.
    if (graph)
        graph->FindTriples(found, subject, subjectType, predicate, object, Types::Literal, nullptr,
            Voxtal::RDF::LockWorldFlag::Take);
    return found;
}

// Empty text stands for a null triple, a null object or an object with empty text. Where the
// difference matters, test the list itself, as getChoiceValue does.
StringBuffer ObjectText(const TriplePtr& triple)
{
    if (!triple || !*triple->ObjectNode)
        return StringBuffer();
    return StringBuffer(*(*triple->ObjectNode)->Text);
}

// Takes the first match alone; getNote and getTag loop over the list because they need each one.
StringBuffer FirstObject(const TripleList& found)
{
    return found.empty() ? StringBuffer() : ObjectText(found.front());
}

// Objects are literals unless a type is given, and that includes vocabulary identifiers such as
// the role and the format. The link to an answer must be passed as Blank and a class as Uri.
TriplePtr Statement(const char16_t* subject, Types::Enumeration subjectType, const char16_t* predicate,
    const char16_t* object, Types::Enumeration objectType = Types::Literal)
{
    return boost::make_shared<Voxtal::RDF::Triple>(
        subject, subjectType, predicate, object, objectType, nullptr);
}

// A search pattern: any predicate and object of the subject.
TriplePtr AnyOf(const char16_t* subject, Types::Enumeration subjectType)
{
    boost::shared_ptr<Voxtal::RDF::Node> node = boost::make_shared<Voxtal::RDF::Node>(subject, subjectType);
    // The unset node is the wildcard, so one null pointer can fill both the predicate and the
    // object position.
    boost::shared_ptr<Voxtal::RDF::Node> any;
    return boost::make_shared<Voxtal::RDF::Triple>(node, any, any);
}

void Remove(const boost::shared_ptr<Voxtal::RDF::Graph>& graph, TripleList& found)
{
    // Find returns nothing for a null graph, so this test also keeps a null graph from being
    // dereferenced.
    if (!found.empty())
        graph->Remove(found);
}

// The list is taken by value so that callers can pass a braced list. The graph must not be null
// here; callers either test it first or have already found statements in it.
void Add(const boost::shared_ptr<Voxtal::RDF::Graph>& graph, TripleList triples)
{
    graph->Add(triples);
}

// Three words share the choice format, and the label style tells them apart later. "numeric" is
// stored as the decimal format, so it reads back as "decimal". Other words are appended to the
// base identifier without a check, so "fraction" becomes the base followed by "fraction".
StringBuffer FormatIdentifier(const StringBuffer& word)
{
    if (word == u"choice" || word == u"yesorno" || word == u"trueorfalse")
        return QF_CHOICE.get();
    if (word == u"numeric")
        return QF_DECIMAL.get();
    return QuestionJoined(QF_EMPTY, word);
}

// Works by exclusion: a word outside these four gets a label style, even one that is not known
// here.
bool HasLabelStyle(const StringBuffer& word)
{
    return word != u"numeric" && word != u"fraction" && word != u"short-answer" && word != u"math";
}

// Expects the spellings with a slash, unlike FormatIdentifier, which takes "trueorfalse" and
// "yesorno". Another word is appended to the base, so an empty word gives the base alone.
StringBuffer LabelStyleIdentifier(const StringBuffer& word)
{
    if (word == u"true/false")
        return CL_TRUEFALSE.get();
    if (word == u"yes/no")
        return CL_YESNO.get();
    return QuestionJoined(CL_EMPTY, word);
}

// Undoes QuestionJoined: the base followed by "exact" comes back as "exact". The base is removed
// wherever it occurs, not just at the start, and text without it is returned whole.
StringBuffer Stripped(StringBuffer text, const StringBuffer& base)
{
    if (!base.isEmpty())
        text.findAndReplace(base, icu::UnicodeString());
    return text;
}

} // namespace

// Either pointer may be null. The graph and gradebook accesses below test for that and then give
// an empty result, false or no action.
QuestionDataController::QuestionDataController(const boost::shared_ptr<AssessmentXml>& assessmentXml,
    const boost::shared_ptr<AssessmentRdf>& assessmentRdf)
    : assessmentXml(assessmentXml)
    , assessmentRdf(assessmentRdf)
{
}

QuestionDataController::~QuestionDataController() = default;

QuestionDataController::GraphPtr QuestionDataController::mainGraph() const
{
    return assessmentRdf ? assessmentRdf->getGraph() : GraphPtr();
}

// The serialize graph wins when both flags are set, and the main graph is used when neither is.
// Calls that build one question must pass the same flags, or the later ones won't find its answer
// node.
QuestionDataController::GraphPtr QuestionDataController::chosenGraph(
    bool inTempGraph, bool inSerializeGraph) const
{
    if (!assessmentRdf)
        return GraphPtr();
    if (inSerializeGraph)
        return assessmentRdf->getSerializeGraph();
    if (inTempGraph)
        return assessmentRdf->getTempGraph();
    return assessmentRdf->getGraph();
}

// ---- Reads ----

StringBuffer QuestionDataController::getQuestionFormat(const StringBuffer& pageGuid)
{
    const GraphPtr graph = mainGraph();
    if (!graph)
        return StringBuffer();
    const StringBuffer page = DataControllerHelper::getUrn(pageGuid);
    const TripleList formats = Find(graph, page, Types::Uri, RDF_PREDICATE_QUESTIONFORMAT);
    if (formats.empty())
        return StringBuffer();
    const StringBuffer format = ObjectText(formats.front());
    // The choice format alone doesn't say which kind of choice it is, so the label style is read
    // as well.
    if (Same(format, QF_CHOICE)) {
        const TripleList styles = Find(graph, page, Types::Uri, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE);
        // A choice page without a label style reports empty text, just like a page without a
        // format.
        if (styles.empty())
            return StringBuffer();
        const StringBuffer style = ObjectText(styles.front());
        if (Same(style, CL_TRUEFALSE))
            return u"true-false";
        if (Same(style, CL_YESNO))
            return u"yes-no";
        return u"choice";
    }
    if (Same(format, QF_SELECTION))
        return u"selection";
    if (Same(format, QF_FRACTION))
        return u"fraction";
    if (Same(format, QF_DECIMAL))
        return u"decimal";
    if (Same(format, QF_TEXT))
        return u"short-answer";
    if (Same(format, QF_MATH))
        return u"math";
    // Means that a format is stored but not recognised, whereas empty text means that none could
    // be determined.
    return u"unsupported";
}

// Compares the words used for reading, not those used for writing: a question added as "numeric"
// is stored as decimal, reads back as "decimal" and so passes here.
bool QuestionDataController::isNumericQuestion(const StringBuffer& pageGuid)
{
    const StringBuffer format = getQuestionFormat(pageGuid);
    return format == u"decimal" || format == u"fraction";
}

bool QuestionDataController::isShortAnswerQuestion(const StringBuffer& pageGuid)
{
    return getQuestionFormat(pageGuid) == u"short-answer";
}

bool QuestionDataController::isMathQuestion(const StringBuffer& pageGuid)
{
    return getQuestionFormat(pageGuid) == u"math";
}

// Empty answer text decides, whatever the reason. A page with no answer link therefore counts as
// an opinion question, and so does one whose answer was cleared by updateChoiceAnswer.
bool QuestionDataController::isOpinionQuestion(const StringBuffer& pageGuid)
{
    return Voxtal::IsEmptyString(getAnswerValue(pageGuid, StringBuffer()));
}

bool QuestionDataController::isQuestionPage(const StringBuffer& pageGuid, const bool& fromKeepACopy)
{
    const GraphPtr graph
        = fromKeepACopy ? (assessmentRdf ? assessmentRdf->getKeepACopyGraph() : GraphPtr()) : mainGraph();
    if (!graph)
        return false;
    // A page may carry several role statements, so each is tried until one matches.
    for (const TriplePtr& role :
        Find(graph, DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_ASSESSMENTROLE)) {
        if (Same(ObjectText(role), AR_QUESTION))
            return true;
    }
    return false;
}

StringBuffer QuestionDataController::getChoiceValue(
    StringBuffer choiceGuid, bool* notFound, const bool& fromKeepACopy)
{
    // Set before the early returns, so each of them reports the value as missing. It turns false
    // once a statement is found, even one with empty text, which lets a caller tell an empty value
    // from an absent one.
    if (notFound)
        *notFound = true;
    const GraphPtr graph
        = fromKeepACopy ? (assessmentRdf ? assessmentRdf->getKeepACopyGraph() : GraphPtr()) : mainGraph();
    if (!graph)
        return StringBuffer();
    const TripleList values = Find(
        graph, DataControllerHelper::getUrn(choiceGuid), Types::Uri, RDF_PREDICATE_QUESTIONCHOICEVALUE);
    if (values.empty())
        return StringBuffer();
    if (notFound)
        *notFound = false;
    return ObjectText(values.front());
}

StringBuffer QuestionDataController::getPoints(const StringBuffer& pageGuid, const StringBuffer& defaultValue)
{
    const TripleList links
        = Find(mainGraph(), DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONANSWER);
    // The fallback of "1" belongs to pages without an answer link. When the link exists but
    // carries no points, the caller's default is returned as given, even if it is empty.
    if (links.empty())
        return Voxtal::IsEmptyString(defaultValue) ? StringBuffer(u"1") : defaultValue;
    // Points sit on the answer's blank node and not on the page, so the link's object becomes the
    // subject of the second search.
    const TripleList points
        = Find(mainGraph(), ObjectText(links.front()), Types::Blank, RDF_PREDICATE_QUESTIONPOINTS);
    return points.empty() ? defaultValue : ObjectText(points.front());
}

StringBuffer QuestionDataController::getAnswerValue(
    const StringBuffer& pageGuid, const StringBuffer& defaultValue)
{
    // Without a graph the result is empty text and not the default, which is returned when the
    // graph exists but the answer doesn't.
    if (!mainGraph())
        return StringBuffer();
    const bool numeric = isNumericQuestion(pageGuid);
    const bool shortAnswer = isShortAnswerQuestion(pageGuid);
    const bool math = isMathQuestion(pageGuid);

    const GraphPtr graph = mainGraph();
    const TripleList links
        = Find(graph, DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONANSWER);
    if (links.empty())
        return defaultValue;
    const StringBuffer answer = ObjectText(links.front());
    TripleList found;
    if (numeric) {
        // The minimum stands for the whole range, and the maximum is read just when no minimum
        // statement exists. With 2 and 5 stored the result is "2"; a minimum stored as empty text
        // still wins and gives an empty result.
        found = Find(graph, answer, Types::Blank, RDF_PREDICATE_QUESTIONMINVALUE);
        if (found.empty())
            found = Find(graph, answer, Types::Blank, RDF_PREDICATE_QUESTIONMAXVALUE);
    } else if (shortAnswer) {
        found = Find(graph, answer, Types::Blank, RDF_PREDICATE_QUESTIONEXACTMATCHES);
    } else if (math) {
        found = Find(graph, answer, Types::Blank, RDF_PREDICATE_QUESTIONEQUATION);
    } else {
        // Takes the remaining formats, among them selection, true-false and yes-no, and also pages
        // whose format is empty or unsupported.
        found = Find(graph, answer, Types::Blank, RDF_PREDICATE_QUESTIONCHOICEVALUE);
    }
    return found.empty() ? defaultValue : ObjectText(found.front());
}

// Returns the short word, such as "exact", by cutting the base that updateMathGradingOption puts
// in front of it.
StringBuffer QuestionDataController::getMathGradingOption(const StringBuffer& pageGuid)
{
    return Stripped(FirstObject(Find(mainGraph(), DataControllerHelper::getUrn(pageGuid), Types::Uri,
                        RDF_PREDICATE_QUESTIONMATHGRADING)),
        MGO_EMPTY);
}

StringBuffer QuestionDataController::getKQ2Configuration(
    const StringBuffer& pageGuid, const bool& fromKeepACopy)
{
    const GraphPtr graph
        = fromKeepACopy ? (assessmentRdf ? assessmentRdf->getKeepACopyGraph() : GraphPtr()) : mainGraph();
    const TripleList found = Find(
        graph, DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONCONFIGURATION);
    if (found.empty())
        return StringBuffer();
    const StringBuffer configuration = ObjectText(found.front());
    if (Same(configuration, QCONFIG_KQ2))
        return u"ResponseKQ2";
    // The bare base identifier means that no configuration is set. writeKQ2Configuration stores
    // just that when isKQ2 is false and the configuration is empty, so the pair reads back as
    // empty text.
    if (Same(configuration, QCONFIG_EMPTY))
        return StringBuffer();
    return u"unsupported";
}

StringBuffer QuestionDataController::getExplanation(const StringBuffer& pageGuid)
{
    return FirstObject(
        Find(mainGraph(), DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONNOTE));
}

StringBuffer QuestionDataController::getNote(const StringBuffer& pageGuid)
{
    StringBuffer note;
    // Several note statements are joined in the order found and without a separator: "ab" and "cd"
    // give "abcd".
    for (const TriplePtr& found :
        Find(mainGraph(), DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONNOTE))
        note.append(ObjectText(found));
    return note;
}

// Each tag is a statement of its own, so this returns one entry per statement and an empty list
// when there are none.
Voxtal::StringList QuestionDataController::getTag(const StringBuffer& pageGuid)
{
    Voxtal::StringList tags;
    for (const TriplePtr& found :
        Find(mainGraph(), DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONTAG))
        tags.Add(ObjectText(found));
    return tags;
}

StringBuffer QuestionDataController::getLabelStyle(const StringBuffer& pageGuid)
{
    return Stripped(FirstObject(Find(mainGraph(), DataControllerHelper::getUrn(pageGuid), Types::Uri,
                        RDF_PREDICATE_QUESTIONCHOICELABELSTYLE)),
        CL_EMPTY);
}

// Finds the node that addQuestion linked to the page in the chosen graph. Callers use its text as
// the subject for answer values and must test for null, which means that the page has no question
// there.
QuestionDataController::NodePtr QuestionDataController::GetBlankNode(
    const StringBuffer& pageGuid, const bool& inTempGraph, const bool& inSerializeGraph)
{
    const TripleList links = Find(chosenGraph(inTempGraph, inSerializeGraph),
        DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONANSWER);
    if (links.empty() || !links.front())
        return NULL_NodePtr;
    return *links.front()->ObjectNode;
}

Voxtal::StringList QuestionDataController::fromChoiceValueToAnnotationList(
    const char16_t* const& choiceValues, const bool& asGiven)
{
    Voxtal::StringList objects;
    // In this mode the text is taken as one entry without splitting or a graph lookup, so "a b"
    // gives the single entry "a b" and empty text gives none.
    if (asGiven) {
        if (!Voxtal::IsEmptyString(choiceValues))
            objects.Add(choiceValues);
        return objects;
    }
    const GraphPtr graph = mainGraph();
    if (!graph)
        return objects;
    Voxtal::StringList values;
    // Splitting also sorts the values, so the results follow the sorted order and not the order in
    // the text.
    DataControllerHelper::splitString(choiceValues, values, u" ");
    const StringBuffer annotationSubject = QuestionJoined(SCRIVLET_URN, u"annotation");
    for (int i = 0; i < *values.Count; ++i) {
        // The search runs backwards, from value to subject, across the whole graph and not just
        // one page. A value shared by several choices yields each of them.
        for (const TriplePtr& found :
            Find(graph, nullptr, Types::Uri, RDF_PREDICATE_QUESTIONCHOICEVALUE, values[i])) {
            if (!found || !*found->SubjectNode)
                continue;
            const StringBuffer subject(*(*found->SubjectNode)->Text);
            const int dot = subject.lastIndexOf(char16_t('.'));
            // The same predicate also holds answers on blank nodes, so the subject's form is
            // tested. The prefix followed by "annotation.7" passes; "annotation.7.1" fails,
            // because the text before its last dot is "annotation.7".
            if (dot < 0 || StringBuffer(subject.tempSubString(0, dot)) != annotationSubject)
                continue;
            // Keeps what follows the last colon. Without a colon the search gives -1, so the cut
            // starts at 0 and the whole text is kept.
            objects.Add(StringBuffer(subject.tempSubString(subject.lastIndexOf(char16_t(':')) + 1)));
        }
    }
    return objects;
}

// Maps a page to the xml:id of its gradebook question. It searches below the assessment element,
// so a question for the same page in another assessment isn't found.
StringBuffer QuestionDataController::getQuestionGuid(const StringBuffer& pageGuid)
{
    DOMElement* assessment = assessmentXml ? assessmentXml->getAssessmentElement() : nullptr;
    if (!assessment)
        return StringBuffer();
    const StringBuffer page = DataControllerHelper::getUrn(pageGuid);
    DOMElement* question = XPathExpression(
        assessment, QuestionGuidQuery, XPathVariables(u"resourceid", page), Voxtal::Namespaces::Defaults);
    if (!question)
        return StringBuffer();
    return StringBuffer(XmlSchema::GetAttribute(question, u"id", Uri::Xml, nullptr));
}

// ---- Creating ----

bool QuestionDataController::addQuestion(const StringBuffer& pageGuid, const StringBuffer& points,
    const StringBuffer& tags, const StringBuffer& note, const StringBuffer& format,
    const StringBuffer& mathGradingOption, const StringBuffer& labelStyle, const bool& inTempGraph,
    const bool& inSerializeGraph)
{
    const GraphPtr graph = chosenGraph(inTempGraph, inSerializeGraph);
    if (!graph)
        return false;
    const StringBuffer page = DataControllerHelper::getUrn(pageGuid);
    // This new identifier is the object of the page's answer link and the subject of the points.
    // Both statements must use the same one, or the points can't be reached from the page.
    const StringBuffer answer = Voxtal::NewId(u"blank.");

    TripleList statements;
    statements.push_back(Statement(page, Types::Uri, RdfType(), PageClass, Types::Uri));
    statements.push_back(Statement(page, Types::Uri, RDF_PREDICATE_QUESTIONANSWER, answer, Types::Blank));
    statements.push_back(Statement(answer, Types::Blank, RDF_PREDICATE_QUESTIONPOINTS, points));
    Voxtal::StringList tagList;
    // Each tag gets its own statement, which is the form that getTag reads and updateTag replaces.
    Voxtal::Tags::SplitBetweenTags(tags, tagList);
    for (int i = 0; i < *tagList.Count; ++i)
        statements.push_back(Statement(page, Types::Uri, RDF_PREDICATE_QUESTIONTAG, tagList[i]));
    statements.push_back(Statement(page, Types::Uri, RDF_PREDICATE_QUESTIONNOTE, note));
    statements.push_back(Statement(page, Types::Uri, RDF_PREDICATE_ASSESSMENTROLE, AR_QUESTION));
    statements.push_back(Statement(page, Types::Uri, RDF_PREDICATE_QUESTIONFORMAT, FormatIdentifier(format)));
    // The grading option is ignored for other formats, so getMathGradingOption returns empty text
    // for them until an update sets one.
    if (format == u"math")
        statements.push_back(Statement(page, Types::Uri, RDF_PREDICATE_QUESTIONMATHGRADING,
            QuestionJoined(MGO_EMPTY, mathGradingOption)));
    // For choice formats this statement is essential, since getQuestionFormat returns empty text
    // without it.
    if (HasLabelStyle(format))
        statements.push_back(Statement(
            page, Types::Uri, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE, LabelStyleIdentifier(labelStyle)));
    // The statements go in together once the list is complete. Existing ones are not removed, so
    // the page should have no question in this graph yet; a second call would add another answer
    // link, while readers use the first one found.
    Add(graph, statements);
    return true;
}

bool QuestionDataController::addAnswer(const StringBuffer& pageGuid, const char16_t* const& localName,
    const StringBuffer& value, const bool& inTempGraph, const bool& inSerializeGraph)
{
    const GraphPtr graph = chosenGraph(inTempGraph, inSerializeGraph);
    if (!graph)
        return false;
    // Fails when addQuestion hasn't run for this page in the same graph, because there is then no
    // node to hold the value.
    const NodePtr answer = GetBlankNode(pageGuid, inTempGraph, inSerializeGraph);
    if (!answer)
        return false;
    // The local name is appended to the namespace to form the predicate. The value is added beside
    // any existing one; replacing is left to the update methods.
    Add(graph, { Statement(*answer->Text, Types::Blank, QuestionJoined(Uri::Voxtal, localName), value) });
    return true;
}

bool QuestionDataController::addChoiceAnswer(const StringBuffer& pageGuid, const StringBuffer& choiceValue,
    const bool& inTempGraph, const bool& inSerializeGraph)
{
    return addAnswer(pageGuid, u"choicevalue", choiceValue, inTempGraph, inSerializeGraph);
}

bool QuestionDataController::addTextAnswer(const StringBuffer& pageGuid, const StringBuffer& exactMatches,
    const bool& inTempGraph, const bool& inSerializeGraph)
{
    return addAnswer(pageGuid, u"exactmatches", exactMatches, inTempGraph, inSerializeGraph);
}

bool QuestionDataController::addMathAnswer(const StringBuffer& pageGuid, const StringBuffer& equation,
    const bool& inTempGraph, const bool& inSerializeGraph)
{
    return addAnswer(pageGuid, u"equation", equation, inTempGraph, inSerializeGraph);
}

bool QuestionDataController::addNumericOrFractionAnswer(const StringBuffer& pageGuid,
    const StringBuffer& minimum, const StringBuffer& maximum, const bool& inTempGraph,
    const bool& inSerializeGraph)
{
    // Both results are stored before they are combined, so the maximum is still tried when adding
    // the minimum fails.
    const bool minimumAdded = addAnswer(pageGuid, u"minimumvalue", minimum, inTempGraph, inSerializeGraph);
    const bool maximumAdded = addAnswer(pageGuid, u"maximumvalue", maximum, inTempGraph, inSerializeGraph);
    return minimumAdded && maximumAdded;
}

bool QuestionDataController::addChoiceValue(const StringBuffer& choiceGuid, const StringBuffer& roleTail,
    const StringBuffer& value, const bool& inTempGraph, const bool& inSerializeGraph)
{
    const GraphPtr graph = chosenGraph(inTempGraph, inSerializeGraph);
    if (!graph)
        return false;
    const StringBuffer object = DataControllerHelper::getUrn(choiceGuid);
    TripleList statements;
    statements.push_back(Statement(object, Types::Uri, RdfType(), AnnotationClass, Types::Uri));
    statements.push_back(Statement(object, Types::Uri, RDF_PREDICATE_ASSESSMENTROLE,
        QuestionJoined(RDF_PREDICATE_ASSESSMENTROLE, roleTail)));
    // An empty value is left out instead of being stored as empty text, so getChoiceValue reports
    // such a choice as not found.
    if (!Voxtal::IsEmptyString(value))
        statements.push_back(Statement(object, Types::Uri, RDF_PREDICATE_QUESTIONCHOICEVALUE, value));
    Add(graph, statements);
    return true;
}

bool QuestionDataController::writeKQ2Configuration(const StringBuffer& pageGuid, const bool& isKQ2,
    const StringBuffer& configuration, const bool& inTempGraph, const bool& inSerializeGraph)
{
    const GraphPtr graph = chosenGraph(inTempGraph, inSerializeGraph);
    if (!graph)
        return false;
    // With isKQ2 set, the configuration argument is ignored. Otherwise it is appended to the base
    // identifier, and an empty one leaves just the base.
    const StringBuffer value = isKQ2 ? QCONFIG_KQ2.get() : QuestionJoined(QCONFIG_EMPTY, configuration);
    Add(graph,
        { Statement(DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONCONFIGURATION,
            value) });
    return true;
}

// ---- Replacing ----

namespace {

// Removes the subject's statements of the predicate and adds one with value.
void Replace(const boost::shared_ptr<Voxtal::RDF::Graph>& graph, const StringBuffer& subject,
    Types::Enumeration subjectType, const char16_t* predicate, const StringBuffer& value)
{
    // The old statements must be collected and removed before the new one is added, or the search
    // would pick up the new one too. With nothing to remove, this simply adds the value.
    TripleList old = Find(graph, subject, subjectType, predicate);
    Remove(graph, old);
    Add(graph, { Statement(subject, subjectType, predicate, value) });
}

} // namespace

// Returns false just for a missing graph. A page that has no such statement yet gains one, so
// success doesn't prove that the page existed.
bool QuestionDataController::replacePageValue(
    const StringBuffer& pageGuid, const char16_t* predicate, const StringBuffer& value)
{
    const GraphPtr graph = mainGraph();
    if (!graph)
        return false;
    Replace(graph, DataControllerHelper::getUrn(pageGuid), Types::Uri, predicate, value);
    return true;
}

bool QuestionDataController::updateQuestion(
    const StringBuffer& pageGuid, const StringBuffer& format, const StringBuffer& labelStyle)
{
    // The label style is written after the format and skipped if that fails. A missing graph is
    // the one reported cause of failure, so normally both are written or neither is.
    return replacePageValue(pageGuid, RDF_PREDICATE_QUESTIONFORMAT, FormatIdentifier(format))
        && replacePageValue(
            pageGuid, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE, LabelStyleIdentifier(labelStyle));
}

// Skips FormatIdentifier, so the caller must supply the full identifier. A short word such as
// "numeric" would be stored literally.
bool QuestionDataController::updateQuestionFormat(const StringBuffer& pageGuid, const StringBuffer& format)
{
    return replacePageValue(pageGuid, RDF_PREDICATE_QUESTIONFORMAT, format);
}

bool QuestionDataController::updatePoints(const StringBuffer& pageGuid, const StringBuffer& points)
{
    const GraphPtr graph = mainGraph();
    const TripleList links
        = Find(graph, DataControllerHelper::getUrn(pageGuid), Types::Uri, RDF_PREDICATE_QUESTIONANSWER);
    // Without an answer link there is no node to hold points, so nothing is written. This also
    // covers a null graph, for which Find returns nothing.
    if (links.empty())
        return false;
    Replace(graph, ObjectText(links.front()), Types::Blank, RDF_PREDICATE_QUESTIONPOINTS, points);
    return true;
}

bool QuestionDataController::replaceAnswer(
    const StringBuffer& pageGuid, const char16_t* predicate, const StringBuffer& value, bool& wasEmpty)
{
    const GraphPtr graph = mainGraph();
    const NodePtr answer = GetBlankNode(pageGuid, false, false);
    if (!graph || !answer)
        return false;
    const StringBuffer node(*answer->Text);
    TripleList old = Find(graph, node, Types::Blank, predicate);
    // Must be read before the removal below. The flag is raised when a statement exists with empty
    // text; if there is no statement, or it has text, the caller's value stays. Replacing "" with
    // "4" raises it, and replacing "3" with "4" doesn't.
    if (!old.empty() && Voxtal::IsEmptyString(ObjectText(old.front())))
        wasEmpty = true;
    Remove(graph, old);
    Add(graph, { Statement(node, Types::Blank, predicate, value) });
    return true;
}

bool QuestionDataController::updateChoiceAnswer(
    const StringBuffer& pageGuid, const StringBuffer& choiceValue, const bool& clearAnswer, bool& wasEmpty)
{
    // Clearing stores an empty value and keeps the statement, so the next update finds it and
    // raises wasEmpty.
    return replaceAnswer(
        pageGuid, RDF_PREDICATE_QUESTIONCHOICEVALUE, clearAnswer ? StringBuffer() : choiceValue, wasEmpty);
}

bool QuestionDataController::updateTextAnswer(
    const StringBuffer& pageGuid, const StringBuffer& exactMatches, bool& wasEmpty)
{
    return replaceAnswer(pageGuid, RDF_PREDICATE_QUESTIONEXACTMATCHES, exactMatches, wasEmpty);
}

bool QuestionDataController::updateMathAnswer(
    const StringBuffer& pageGuid, const StringBuffer& equation, bool& wasEmpty)
{
    return replaceAnswer(pageGuid, RDF_PREDICATE_QUESTIONEQUATION, equation, wasEmpty);
}

bool QuestionDataController::updateNumericOrFractionAnswer(
    const StringBuffer& pageGuid, const StringBuffer& minimum, const StringBuffer& maximum, bool& wasEmpty)
{
    const GraphPtr graph = mainGraph();
    const NodePtr answer = GetBlankNode(pageGuid, false, false);
    if (!graph || !answer)
        return false;
    const StringBuffer node(*answer->Text);
    TripleList maxima = Find(graph, node, Types::Blank, RDF_PREDICATE_QUESTIONMAXVALUE);
    TripleList minima = Find(graph, node, Types::Blank, RDF_PREDICATE_QUESTIONMINVALUE);
    // The maximum alone decides the flag; the old minimum is not looked at.
    if (!maxima.empty() && Voxtal::IsEmptyString(ObjectText(maxima.front())))
        wasEmpty = true;
    Remove(graph, maxima);
    Remove(graph, minima);
    // Both bounds are written together after both old ones are gone, so an old bound never stays
    // beside a new one.
    Add(graph,
        { Statement(node, Types::Blank, RDF_PREDICATE_QUESTIONMAXVALUE, maximum),
            Statement(node, Types::Blank, RDF_PREDICATE_QUESTIONMINVALUE, minimum) });
    return true;
}

bool QuestionDataController::updateChoiceValue(const StringBuffer& choiceGuid, const StringBuffer& value)
{
    const GraphPtr graph = mainGraph();
    const StringBuffer object = DataControllerHelper::getUrn(choiceGuid);
    TripleList old = Find(graph, object, Types::Uri, RDF_PREDICATE_QUESTIONCHOICEVALUE);
    // Changes an existing value but doesn't create one. A choice added with an empty value has no
    // such statement, so this returns false for it.
    if (old.empty())
        return false;
    Remove(graph, old);
    Add(graph, { Statement(object, Types::Uri, RDF_PREDICATE_QUESTIONCHOICEVALUE, value) });
    return true;
}

bool QuestionDataController::updateMathGradingOption(const StringBuffer& pageGuid, const StringBuffer& option)
{
    // The word is checked before anything is removed, so a rejected option leaves the stored one
    // in place.
    if (option != u"formal" && option != u"exact" && option != u"content")
        return false;
    return replacePageValue(pageGuid, RDF_PREDICATE_QUESTIONMATHGRADING, QuestionJoined(MGO_EMPTY, option));
}

// All earlier note statements give way to this one, so getNote then returns exactly this text.
bool QuestionDataController::updateNote(const StringBuffer& pageGuid, const StringBuffer& note)
{
    return replacePageValue(pageGuid, RDF_PREDICATE_QUESTIONNOTE, note);
}

bool QuestionDataController::updateTag(const StringBuffer& pageGuid, const StringBuffer& tags)
{
    const GraphPtr graph = mainGraph();
    if (!graph)
        return false;
    const StringBuffer page = DataControllerHelper::getUrn(pageGuid);
    // The result says whether anything was removed or added. Empty tags on a tagged page remove
    // them all and return true; on an untagged page they return false.
    bool changed = false;
    TripleList old = Find(graph, page, Types::Uri, RDF_PREDICATE_QUESTIONTAG);
    if (!old.empty()) {
        Remove(graph, old);
        changed = true;
    }
    Voxtal::StringList tagList;
    Voxtal::Tags::SplitBetweenTags(tags, tagList);
    TripleList statements;
    for (int i = 0; i < *tagList.Count; ++i)
        statements.push_back(Statement(page, Types::Uri, RDF_PREDICATE_QUESTIONTAG, tagList[i]));
    // The old tags are already gone at this point, so the new list replaces them and is not merged
    // with them.
    if (!statements.empty()) {
        Add(graph, statements);
        changed = true;
    }
    return changed;
}

// ---- Deleting ----

bool QuestionDataController::deleteAnswer(const StringBuffer& pageGuid)
{
    const GraphPtr graph = mainGraph();
    if (!graph)
        return false;
    const StringBuffer page = DataControllerHelper::getUrn(pageGuid);
    TripleList pageStatements = Find(graph, page, Types::Uri, nullptr);
    const TripleList links = Find(graph, page, Types::Uri, RDF_PREDICATE_QUESTIONANSWER);
    // Leaves before anything is removed, so a page without an answer link keeps all its
    // statements.
    if (links.empty())
        return false;
    // The answer node is reached through the link, which is itself one of the page's statements,
    // so both lists are gathered before either is removed.
    TripleList answerStatements = Find(graph, ObjectText(links.front()), Types::Blank, nullptr);
    Remove(graph, answerStatements);
    Remove(graph, pageStatements);
    return true;
}

bool QuestionDataController::deleteChoice(const StringBuffer& choiceGuid)
{
    const GraphPtr graph = mainGraph();
    if (!graph)
        return false;
    // Matches statements that have the choice as their subject, whatever their predicate. The
    // result is true even if there were none, and an answer naming the choice's value is left as
    // it is.
    TripleList patterns { AnyOf(DataControllerHelper::getUrn(choiceGuid), Types::Uri) };
    graph->Remove(patterns);
    return true;
}

bool QuestionDataController::deleteQuestionOrTitle(const StringBuffer& pageGuid)
{
    const GraphPtr graph = mainGraph();
    if (!graph)
        return false;
    const StringBuffer page = DataControllerHelper::getUrn(pageGuid);
    // Collected before the removal, because the page pattern also covers these links and the
    // answer nodes couldn't be found afterwards.
    TripleList links = Find(graph, page, Types::Uri, RDF_PREDICATE_QUESTIONANSWER);
    TripleList patterns;
    // One pattern per link, so if a page has several answer nodes, the statements of each are
    // removed.
    for (const TriplePtr& link : links)
        patterns.push_back(AnyOf(ObjectText(link), Types::Blank));
    patterns.push_back(AnyOf(page, Types::Uri));
    graph->Remove(patterns);
    Remove(graph, links);
    // A page without an answer link gives false although its own statements have been removed, so
    // false doesn't mean that nothing changed.
    return !links.empty();
}

// ---- Gradebook ----

void QuestionDataController::addAnnotationXml(const StringBuffer& assessmentId, const StringBuffer& pageGuid,
    const StringBuffer& annotationGuid, const Voxtal::ByteBuffer& xml)
{
    const XmlSchema::Doc document
        = assessmentXml ? assessmentXml->getMultiAssessmentXmlDocument() : XmlSchema::Doc();
    if (!document)
        return;
    const StringBuffer page = DataControllerHelper::getUrn(pageGuid);
    const StringBuffer object = DataControllerHelper::getUrn(annotationGuid);
    const XPathVariables variables(u"xmlid", static_cast<const char16_t*>(assessmentId), u"q_resourceid",
        static_cast<const char16_t*>(page), u"c_resourceid", static_cast<const char16_t*>(object));
    // Runs a query from the document root with the shared variables and gives null when nothing
    // matches.
    const auto first = [&](const char16_t* query) -> DOMElement* {
        return XPathExpression(document, query, variables, Voxtal::Namespaces::Defaults);
    };

    DOMElement* question = first(QuestionQuery);
    // All four lookups come before the first change, so a missing parent or an existing entry
    // leaves the document untouched. A repeated call for the same annotation therefore adds
    // nothing.
    if (!question || first(QuestionChoiceQuery))
        return;
    DOMElement* presentation = first(QuestionPresentationQuery);
    if (!presentation || first(QuestionNestedPresentationQuery))
        return;

    DOMElement* choice = XmlSchema::CreateElement(question, u"choice", Uri::Voxtal, true);
    // Set to the URN and not the bare identifier, because the queries compare with the URN;
    // otherwise the duplicate test and the deletion would miss this entry.
    XmlSchema::SetAttribute(choice, u"resourceid", Uri::Voxtal, object);
    XmlSchema::SetAttribute(choice, u"id", Uri::Xml, Voxtal::NewId(u"choice."));

    DOMElement* nested = XmlSchema::CreateElement(presentation, u"presentation", Uri::Voxtal, true);
    XmlSchema::SetAttribute(nested, u"resourceid", Uri::Voxtal, object);
    DOMElement* content = XmlSchema::CreateElement(nested, u"content", Uri::Voxtal, true);
    // The length is passed with the bytes, so the content doesn't depend on a terminating zero.
    XmlSchema::SetCDATA(content, static_cast<const unsigned char*>(xml), *xml.Length);
}

void QuestionDataController::deleteAnnotationXml(
    const StringBuffer& assessmentId, const StringBuffer& pageGuid, const StringBuffer& annotationGuid)
{
    const XmlSchema::Doc document
        = assessmentXml ? assessmentXml->getMultiAssessmentXmlDocument() : XmlSchema::Doc();
    if (!document)
        return;
    const StringBuffer page = DataControllerHelper::getUrn(pageGuid);
    const StringBuffer object = DataControllerHelper::getUrn(annotationGuid);
    const XPathVariables variables(u"xmlid", static_cast<const char16_t*>(assessmentId), u"q_resourceid",
        static_cast<const char16_t*>(page), u"c_resourceid", static_cast<const char16_t*>(object));
    DOMElement* choice
        = XPathExpression(document, QuestionChoiceQuery, variables, Voxtal::Namespaces::Defaults);
    // The choice decides: without it the method stops, and a nested presentation on its own stays
    // in place.
    if (!choice)
        return;
    XmlSchema::RemoveChild(choice);
    // The presentation is looked up separately because it sits in another branch of the
    // assessment. It may be absent, and the choice is removed all the same.
    if (DOMElement* nested
        = XPathExpression(document, QuestionNestedPresentationQuery, variables, Voxtal::Namespaces::Defaults))
        XmlSchema::RemoveChild(nested);
}

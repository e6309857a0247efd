// Question attributes and correct answers from a gradebook question, its
// presentations and the lesson's graph, and choice numbers as letters.

#include "Assessment/AssessmentVocabulary.h"
#include "CQuestionAttributes.h"
#include "CVoxtalUtils.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"

#include <climits>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace {

using CVoxtalUtilsGraph = boost::shared_ptr<Voxtal::RDF::Graph>;
using CVoxtalUtilsNodeType = Voxtal::RDF::Node::Types::Enumeration;

// A null element yields an empty string, so callers need no check before asking. The nullptr
// passed on is the default for an absent attribute.
Voxtal::StringBuffer CVoxtalUtilsAttribute(xercesc::DOMElement* element, const char16_t* name)
{
    if (!element)
        return Voxtal::StringBuffer();
    return Voxtal::StringBuffer(
        Voxtal::XmlSchema::GetAttribute(element, name, Voxtal::Namespaces::Defaults, nullptr));
}

// This id is what ties the XML to the graph: the question and its child elements are looked up as
// Uri subjects under it, and GetQuestionAttribute finds the question's presentation by it.
Voxtal::StringBuffer CVoxtalUtilsResourceId(xercesc::DOMElement* element)
{
    return CVoxtalUtilsAttribute(element, u"voxtal:resourceid");
}

// The statements of subject and predicate in the graph's order. An empty
// subject would match every statement, so it matches none.
Voxtal::RDF::Graph::TripleList CVoxtalUtilsFind(const CVoxtalUtilsGraph& graph,
    const Voxtal::StringBuffer& subject, CVoxtalUtilsNodeType subjectType,
    const Voxtal::StringBuffer& predicate)
{
    // A null graph also leaves the list empty, so the helpers built on this one need no graph
    // check of their own.
    Voxtal::RDF::Graph::TripleList found;
    if (graph && !Voxtal::IsEmptyString(subject))
        graph->FindTriples(
            found, subject, subjectType, predicate, nullptr, Voxtal::RDF::Node::Types::Literal, nullptr);
    return found;
}

// Returns a pointer to the node's shared pointer, or null when the triple or its object is
// missing. The caller gains no ownership, so it must copy what it needs while the triples are
// still held.
const boost::shared_ptr<Voxtal::RDF::Node>* CVoxtalUtilsObject(
    const boost::shared_ptr<Voxtal::RDF::Triple>& triple)
{
    if (!triple || !*triple->ObjectNode)
        return nullptr;
    return triple->ObjectNode;
}

// The first object of subject and predicate; false when there is none.
bool CVoxtalUtilsFirstObject(const CVoxtalUtilsGraph& graph, const Voxtal::StringBuffer& subject,
    CVoxtalUtilsNodeType subjectType, const Voxtal::StringBuffer& predicate, Voxtal::StringBuffer& out)
{
    // The list is a temporary that lives until the loop ends, which keeps object usable in the
    // body. Statements without an object are passed over, so the first usable one wins even if it
    // is not the first in the list.
    for (const auto& triple : CVoxtalUtilsFind(graph, subject, subjectType, predicate)) {
        if (const auto* object = CVoxtalUtilsObject(triple)) {
            // The text is copied out before the list goes away. When nothing is found out keeps
            // whatever it held, so callers pass in a fresh string.
            out = *(*object)->Text;
            return true;
        }
    }
    return false;
}

// Takes subject as a Uri node. The found flag is dropped, so a missing statement and one whose
// object text is empty both come back as an empty string.
Voxtal::StringBuffer CVoxtalUtilsFirstObjectText(const CVoxtalUtilsGraph& graph,
    const Voxtal::StringBuffer& subject, const Voxtal::StringBuffer& predicate)
{
    Voxtal::StringBuffer out;
    CVoxtalUtilsFirstObject(graph, subject, Voxtal::RDF::Node::Types::Uri, predicate, out);
    return out;
}

// An answer node is the object of one statement and then the subject of the next lookups. Its type
// is kept beside its text because those lookups must be given the subject's type, which is not
// assumed to be Uri.
struct CVoxtalUtilsAnswerNode {
    Voxtal::StringBuffer text;
    CVoxtalUtilsNodeType type;
};

// The question's answer nodes in the graph's order.
std::vector<CVoxtalUtilsAnswerNode> CVoxtalUtilsAnswerNodes(
    xercesc::DOMElement* question, const CVoxtalUtilsGraph& graph)
{
    std::vector<CVoxtalUtilsAnswerNode> nodes;
    for (const auto& triple : CVoxtalUtilsFind(graph, CVoxtalUtilsResourceId(question),
             Voxtal::RDF::Node::Types::Uri, RDF_PREDICATE_QUESTIONANSWER)) {
        if (const auto* object = CVoxtalUtilsObject(triple))
            nodes.push_back({ *(*object)->Text, *(*object)->Type });
    }
    return nodes;
}

// The rules differ for an answer that has points but no value. ValueRequired ignores it;
// PointsRaiseTheBar lets its points count. With 5 points and no value followed by 3 points and
// value "2", the first rule gives "2", while the second gives an empty string because 3 does not
// beat 5. In the reverse order both give "2", since a valueless answer never clears an earlier
// result.
enum class CVoxtalUtilsBestRule { ValueRequired, PointsRaiseTheBar };

// The value of the answer with the most points (the earlier one on ties);
// answers without points take no part.
Voxtal::StringBuffer CVoxtalUtilsBestAnswer(xercesc::DOMElement* question, const CVoxtalUtilsGraph& graph,
    const Voxtal::StringBuffer& valuePredicate, CVoxtalUtilsBestRule rule)
{
    // Starting below zero lets an answer worth 0 points win when nothing better exists; one worth
    // -1 or less cannot.
    double best = -1.0;
    Voxtal::StringBuffer result;
    for (const CVoxtalUtilsAnswerNode& node : CVoxtalUtilsAnswerNodes(question, graph)) {
        Voxtal::StringBuffer pointsText, value;
        if (!CVoxtalUtilsFirstObject(graph, node.text, node.type, RDF_PREDICATE_QUESTIONPOINTS, pointsText))
            continue;
        const bool hasValue = CVoxtalUtilsFirstObject(graph, node.text, node.type, valuePredicate, value);
        if (rule == CVoxtalUtilsBestRule::ValueRequired && !hasValue)
            continue;
        const double points = Voxtal::ParseDouble(pointsText);
        // The strict comparison keeps the earlier answer on ties. Written in the negated form, it
        // also turns away a NaN, which would otherwise become a bar that no later answer could
        // beat.
        if (!(points > best))
            continue;
        best = points;
        if (hasValue)
            result = value;
    }
    return result;
}

// The last answer's value of that kind; points play no part.
Voxtal::StringBuffer CVoxtalUtilsLastAnswerValue(
    xercesc::DOMElement* question, const CVoxtalUtilsGraph& graph, const Voxtal::StringBuffer& valuePredicate)
{
    Voxtal::StringBuffer result;
    for (const CVoxtalUtilsAnswerNode& node : CVoxtalUtilsAnswerNodes(question, graph)) {
        Voxtal::StringBuffer value;
        // An answer without such a value leaves the earlier result standing, so this is the last
        // value found and not necessarily that of the last answer node.
        if (CVoxtalUtilsFirstObject(graph, node.text, node.type, valuePredicate, value))
            result = value;
    }
    return result;
}

// An empty name gives the bare prefix, which GetQuestionAttribute uses to strip a format down to
// its short name.
Voxtal::StringBuffer CVoxtalUtilsFormatUri(const char16_t* name)
{
    return Voxtal::StringBuffer(Voxtal::Namespaces::Uri::Voxtal) + Voxtal::StringBuffer(u"questionformat#")
        + Voxtal::StringBuffer(name);
}

// The text after the prefix, or the whole text when it does not start with it.
Voxtal::StringBuffer CVoxtalUtilsWithoutPrefix(
    const Voxtal::StringBuffer& text, const Voxtal::StringBuffer& prefix)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        return Voxtal::StringBuffer(text.tempSubString(prefix.length()));
    return text;
}

CAtlStringA CVoxtalUtilsNarrow(const Voxtal::StringBuffer& text)
{
    // The text goes over as a NUL-terminated pointer, so the narrow copy ends at the first NUL.
    return CAtlStringA(CAtlString(text).GetString());
}

// The joined CDATA sections of the element as text. Read from the DOM, since
// the byte form of the sections is not UTF-8 when no character passes U+00FF.
CAtlString CVoxtalUtilsCData(xercesc::DOMElement* element)
{
    std::u16string data;
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        // Only direct children count. Ordinary text nodes, such as white space around the
        // sections, are left out, and an element without CDATA gives an empty string.
        if (child->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE) {
            if (const XMLCh* value = child->getNodeValue())
                data += reinterpret_cast<const char16_t*>(value);
        }
    }
    return CAtlString(Voxtal::StringBuffer(data.c_str()));
}

} // namespace

// Returns the choice's value as the graph states it, not its position;
// TranslateChoicevalueForSingleChoice turns it into a number.
Voxtal::StringBuffer RetrieveCorrectAnswerForSingleChoice(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    return CVoxtalUtilsBestAnswer(
        question, graph, RDF_PREDICATE_QUESTIONCHOICEVALUE, CVoxtalUtilsBestRule::ValueRequired);
}

// The one value returned may name several choices separated by spaces, which
// TranslateChoicevalueForMultipleChoice splits again.
Voxtal::StringBuffer RetrieveCorrectAnswerForMultipleChoice(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    return CVoxtalUtilsBestAnswer(
        question, graph, RDF_PREDICATE_QUESTIONCHOICEVALUE, CVoxtalUtilsBestRule::PointsRaiseTheBar);
}

// The answer is represented by its minimum value alone; no upper bound is read.
Voxtal::StringBuffer FindCorrectDecimal(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    return CVoxtalUtilsBestAnswer(
        question, graph, RDF_PREDICATE_QUESTIONMINVALUE, CVoxtalUtilsBestRule::PointsRaiseTheBar);
}

// The text is passed on unsplit. MakeShortAnswerBins later cuts a correct answer at its newlines
// into separate accepted answers.
Voxtal::StringBuffer FindCorrectShortAnswer(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    return CVoxtalUtilsLastAnswerValue(question, graph, RDF_PREDICATE_QUESTIONEXACTMATCHES);
}

Voxtal::StringBuffer FindCorrectMathAnswer(
    xercesc::DOMElement* const& question, const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    return CVoxtalUtilsLastAnswerValue(question, graph, RDF_PREDICATE_QUESTIONEQUATION);
}

// The result is a position counted from 1 over all child elements, so a child without a choice
// value still uses up a number: if only the second and third children carry "a" and "b", then "b"
// gives "3".
Voxtal::StringBuffer TranslateChoicevalueForSingleChoice(xercesc::DOMElement* const& question,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, const Voxtal::StringBuffer& value)
{
    const Voxtal::XmlElementList children = Voxtal::XmlSchema::GetAllChildElements(question);
    for (int i = 0; i < *children.Count; ++i) {
        const auto values = CVoxtalUtilsFind(graph, CVoxtalUtilsResourceId(children[i]),
            Voxtal::RDF::Node::Types::Uri, RDF_PREDICATE_QUESTIONCHOICEVALUE);
        // A child with no choice value or with several cannot match here, whereas the multiple
        // choice version takes the first of several.
        if (values.size() != 1)
            continue;
        const auto* object = CVoxtalUtilsObject(values.front());
        if (object && *(*object)->Text == value)
            return Voxtal::FormatInteger(i + 1, Voxtal::FormattingStyles::Standard);
    }
    // This marks a value that no child carries. It stays distinct from the empty string, which
    // GetQuestionAttribute keeps when there was no value to translate.
    return Voxtal::StringBuffer(u"-1");
}

Voxtal::StringBuffer TranslateChoicevalueForMultipleChoice(xercesc::DOMElement* const& question,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, const Voxtal::StringBuffer& values)
{
    // Each child's first choice value, looked up once, to its positions.
    std::unordered_map<std::u16string, std::vector<int>> positions;
    const Voxtal::XmlElementList children = Voxtal::XmlSchema::GetAllChildElements(question);
    for (int i = 0; i < *children.Count; ++i) {
        Voxtal::StringBuffer value;
        if (CVoxtalUtilsFirstObject(graph, CVoxtalUtilsResourceId(children[i]), Voxtal::RDF::Node::Types::Uri,
                RDF_PREDICATE_QUESTIONCHOICEVALUE, value))
            positions[std::u16string(value.getBuffer(), size_t(value.length()))].push_back(i + 1);
    }
    Voxtal::StringList tokens;
    Voxtal::Tokenize(values, tokens, u" ");
    Voxtal::StringList numbers;
    for (int t = 0; t < *tokens.Count; ++t) {
        const Voxtal::StringBuffer& token = tokens[t];
        if (token.isEmpty())
            continue;
        const auto found = positions.find(std::u16string(token.getBuffer(), size_t(token.length())));
        // A token that matches no child is dropped silently; there is no "-1" as for a single
        // choice.
        if (found == positions.end())
            continue;
        for (int position : found->second)
            numbers.Add(Voxtal::FormatInteger(position, Voxtal::FormattingStyles::Standard));
    }
    // Sorting discards the order of the tokens, so two values naming the same choices in different
    // orders give the same text.
    numbers.Sort(0);
    Voxtal::StringBuffer joined;
    for (int i = 0; i < *numbers.Count; ++i) {
        // Single spaces between numbers are the form FormatSelectionLabel splits. MakeNumericBins
        // compares the whole text with a response's value, so the separator matters.
        if (i > 0)
            joined += u' ';
        joined += numbers[i];
    }
    return joined;
}

// Everything is read into locals first and the record is touched only at the end, so an exception
// during the lookups leaves the caller's record as it was.
void GetQuestionAttribute(xercesc::DOMElement* const& question, xercesc::DOMElement* const& presentations,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, boost::shared_ptr<CQuestionAttributes>& record)
{
    const Voxtal::StringBuffer resource = CVoxtalUtilsResourceId(question);
    const Voxtal::StringBuffer points = CVoxtalUtilsAttribute(question, u"voxtal:points");

    CAtlString content;
    if (presentations) {
        Voxtal::XPathVariables variables;
        // Binding the id as a variable keeps it out of the expression's text, so quotes in it need
        // no escaping.
        variables.SetValue(u"ID", resource);
        const Voxtal::XPathExpression found(presentations,
            u"./voxtal:presentation[@voxtal:resourceid = $ID]/voxtal:content", variables,
            Voxtal::Namespaces::Defaults);
        if (xercesc::DOMElement* element = found)
            content = CVoxtalUtilsCData(element);
    }

    const Voxtal::StringBuffer note
        = CVoxtalUtilsFirstObjectText(graph, resource, RDF_PREDICATE_QUESTIONNOTE);
    const Voxtal::StringBuffer format
        = CVoxtalUtilsFirstObjectText(graph, resource, RDF_PREDICATE_QUESTIONFORMAT);
    const Voxtal::StringBuffer labelStyle
        = CVoxtalUtilsFirstObjectText(graph, resource, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE);

    // Stays empty for a format not handled below and when no answer supplies a value.
    Voxtal::StringBuffer correct;
    // The comparisons use the full format URI, so they must work on the text before its prefix is
    // stripped.
    if (format == CVoxtalUtilsFormatUri(u"choice")) {
        const Voxtal::StringBuffer value = RetrieveCorrectAnswerForSingleChoice(question, graph);
        if (!value.isEmpty())
            correct = TranslateChoicevalueForSingleChoice(question, graph, value);
    } else if (format == CVoxtalUtilsFormatUri(u"selection") || format == CVoxtalUtilsFormatUri(u"ordering")
        || format == CVoxtalUtilsFormatUri(u"matching")) {
        const Voxtal::StringBuffer value = RetrieveCorrectAnswerForMultipleChoice(question, graph);
        if (!value.isEmpty())
            correct = TranslateChoicevalueForMultipleChoice(question, graph, value);
    } else if (format == CVoxtalUtilsFormatUri(u"decimal") || format == CVoxtalUtilsFormatUri(u"fractional")
        || format == CVoxtalUtilsFormatUri(u"fraction")) {
        correct = FindCorrectDecimal(question, graph);
    } else if (format == Voxtal::StringBuffer(CVoxtalUtils::QF_SHORTANSWER)) {
        correct = FindCorrectShortAnswer(question, graph);
    } else if (format == Voxtal::StringBuffer(CVoxtalUtils::QF_MATH)) {
        correct = FindCorrectMathAnswer(question, graph);
    }

    // A record passed in is reused and all six fields below are overwritten; one is created only
    // when the pointer is null.
    if (!record)
        record = boost::shared_ptr<CQuestionAttributes>(new CQuestionAttributes);
    // A format ending in "questionformat#selection" is stored as "selection", the short form that
    // MakeResponseHistogram compares to choose the kind of bins.
    record->m_strFormat = CVoxtalUtilsNarrow(CVoxtalUtilsWithoutPrefix(format, CVoxtalUtilsFormatUri(u"")));
    record->m_strLabelStyle = CVoxtalUtilsNarrow(CVoxtalUtilsWithoutPrefix(labelStyle,
        Voxtal::StringBuffer(RDF_PREDICATE_QUESTIONCHOICELABELSTYLE.get()) + Voxtal::StringBuffer(u"#")));
    record->m_strCorrect = CAtlString(correct);
    record->m_strPoints = CVoxtalUtilsNarrow(points);
    record->m_strContent = content;
    record->m_strExplanation = CAtlString(note);
}

// Turns "1 3 11" into "A,C,11": only 1 to 10 become letters and other words stay as they are. Two
// spaces in a row enclose an empty word, so "1  2" gives "A,,B", but a single trailing space adds
// nothing.
CAtlString FormatSelectionLabel(const CAtlString& numbers)
{
    CAtlString label;
    const int length = numbers.GetLength();
    int start = 0;
    bool first = true;
    // Every space ends a word; text after the last space is the last word.
    while (start < length) {
        int end = numbers.Find(L' ', start);
        if (end < 0)
            end = length;
        const CAtlString word = numbers.Mid(start, end - start);
        if (!first)
            label += L',';
        first = false;
        // A word without leading digits parses as 0 and so falls through to being copied
        // unchanged.
        const long number = std::wcstol(word.GetString(), nullptr, 10);
        if (number >= 1 && number <= 10)
            label += wchar_t(L'A' + number - 1);
        else
            label += word;
        start = end + 1;
    }
    return label;
}

void ConvertNumericToAlpha(const Voxtal::StringBuffer& numbers, Voxtal::StringBuffer& out)
{
    // Clearing comes before reading, so out must not be the same object as numbers.
    out.remove();
    Voxtal::StringList tokens;
    Voxtal::Tokenize(numbers, tokens, u" ");
    for (int i = 0; i < *tokens.Count; ++i) {
        const Voxtal::StringBuffer& token = tokens[i];
        if (token.isEmpty())
            continue;
        const int number = Voxtal::ParseInteger(token);
        if (i > 0)
            out += u',';
        // Wide, so "max" cannot overflow; a code that is no character (or
        // NUL, which would end the text) is written as the number itself.
        const long long code = 64LL + number;
        const bool character = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (character)
            out.append(static_cast<UChar32>(code));
        else
            out += Voxtal::FormatInteger(number, Voxtal::FormattingStyles::Standard);
    }
}

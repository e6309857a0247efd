/*
 * Supplies a complete RDF/XML lesson text, the ids that occur in it, and helpers that turn a
 * parsed graph into comparable text. A test can write the text to disk with the file helper, have
 * it parsed, and compare the sorted lines of the resulting graph with the lines it expects. The
 * ids and the XML repeat the same strings by hand, so a change to one has to be made in the other.
 * Nothing here keeps state between calls, so the helpers can be used in any order.
 */
#pragma once

// The lesson metadata the keeper's tests read: a title page, choice,
// selection, decimal, short-answer and math pages (one page id longer than
// 30 characters), three choice objects and an assessment, written as a
// lesson file holds them. Statements are compared with blank-node labels
// replaced by the page that points at the node, since labels change on
// every read.

#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringBuffer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace LessonRdfFixture {

// The pages differ on purpose in what they leave out: page.maximum has an upper bound but neither
// a lower bound nor points, page.math has no answer node, and annotation.E is a choice without a
// value. The title page and the assessment carry the same title, type and feedback settings.
// Filling a gap or changing one of a matching pair changes the case a test sees.
inline const char* MetadataRdf()
{
    // The text starts right after the opening parenthesis because an XML declaration must be the
    // very first thing in a document. Each rdf:nodeID joins a page to its answer inside this text
    // only; a parser may relabel the node. The feedback settings are element text and so become
    // literals, while rdf:resource values become URI nodes, even though both look like addresses.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns:voxtal="http://orvan.example/2008/voxtal/"
         xmlns:dc="http://purl.org/dc/elements/1.1/">
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:page.title">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Page"/>
    <voxtal:feedback>http://orvan.example/2008/voxtal/feedback#never</voxtal:feedback>
    <voxtal:displayaverage>http://orvan.example/2008/voxtal/classAverageFeedback#show</voxtal:displayaverage>
    <voxtal:displaycorrect>http://orvan.example/2008/voxtal/correctAnswerFeedback#never</voxtal:displaycorrect>
    <voxtal:remembernames>true</voxtal:remembernames>
    <dc:title>Fractions &amp; decimals</dc:title>
    <dc:subject>Maths</dc:subject>
    <voxtal:assessmenttypetitle>Quiz</voxtal:assessmenttypetitle>
    <voxtal:topic>Numbers</voxtal:topic>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#frontmatter</voxtal:assessmentrole>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:page.choice">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Page"/>
    <voxtal:answer rdf:nodeID="answerChoice"/>
    <voxtal:tag>maths</voxtal:tag>
    <voxtal:note>Pick one</voxtal:note>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#question</voxtal:assessmentrole>
    <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#choice</voxtal:questionformat>
    <voxtal:choicelabelstyle>http://orvan.example/2008/voxtal/choicelabelstyle#upper-alpha</voxtal:choicelabelstyle>
  </rdf:Description>
  <rdf:Description rdf:nodeID="answerChoice">
    <voxtal:points>2</voxtal:points>
    <voxtal:choicevalue>b</voxtal:choicevalue>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:annotation.A">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Annotation"/>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#choice</voxtal:assessmentrole>
    <voxtal:choicevalue>a</voxtal:choicevalue>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:annotation.B">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Annotation"/>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#choice</voxtal:assessmentrole>
    <voxtal:choicevalue>b</voxtal:choicevalue>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:annotation.E">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Annotation"/>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#choice</voxtal:assessmentrole>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:page.selection">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Page"/>
    <voxtal:answer rdf:nodeID="answerSelection"/>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#question</voxtal:assessmentrole>
    <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#selection</voxtal:questionformat>
    <voxtal:choicelabelstyle>http://orvan.example/2008/voxtal/choicelabelstyle#upper-alpha</voxtal:choicelabelstyle>
  </rdf:Description>
  <rdf:Description rdf:nodeID="answerSelection">
    <voxtal:points>1</voxtal:points>
    <voxtal:choicevalue>2 4</voxtal:choicevalue>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:{5F0C2A91-7D3B-4E68-A1C4-93B7E20D6F15}">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Page"/>
    <voxtal:answer rdf:nodeID="answerDecimal"/>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#question</voxtal:assessmentrole>
    <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#decimal</voxtal:questionformat>
  </rdf:Description>
  <rdf:Description rdf:nodeID="answerDecimal">
    <voxtal:points>4</voxtal:points>
    <voxtal:minimumvalue>2</voxtal:minimumvalue>
    <voxtal:maximumvalue>5</voxtal:maximumvalue>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:page.maximum">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Page"/>
    <voxtal:answer rdf:nodeID="answerMaximum"/>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#question</voxtal:assessmentrole>
    <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#decimal</voxtal:questionformat>
  </rdf:Description>
  <rdf:Description rdf:nodeID="answerMaximum">
    <voxtal:maximumvalue>5</voxtal:maximumvalue>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:page.text">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Page"/>
    <voxtal:answer rdf:nodeID="answerText"/>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#question</voxtal:assessmentrole>
    <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#short-answer</voxtal:questionformat>
  </rdf:Description>
  <rdf:Description rdf:nodeID="answerText">
    <voxtal:points>1</voxtal:points>
    <voxtal:exactmatches>Paris</voxtal:exactmatches>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.scrivlet:page.math">
    <rdf:type rdf:resource="http://orvan.example/2008/scrivlet/Page"/>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#question</voxtal:assessmentrole>
    <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#math</voxtal:questionformat>
    <voxtal:mathgradingoption>http://orvan.example/2008/voxtal/mathgradingoption#exact</voxtal:mathgradingoption>
    <voxtal:questionconfiguration>http://orvan.example/2008/voxtal/questionconfiguration#ResponseKQ2</voxtal:questionconfiguration>
  </rdf:Description>
  <rdf:Description rdf:about="urn:com.orvanco.voxtal:assessment.OLD0000000000000000000000">
    <rdf:type rdf:resource="http://orvan.example/2008/voxtal/Assessment"/>
    <voxtal:assessmenttypetitle>Quiz</voxtal:assessmenttypetitle>
    <dc:title>Fractions &amp; decimals</dc:title>
    <voxtal:feedback>http://orvan.example/2008/voxtal/feedback#never</voxtal:feedback>
    <voxtal:displaycorrect>http://orvan.example/2008/voxtal/correctAnswerFeedback#never</voxtal:displaycorrect>
    <voxtal:displayaverage>http://orvan.example/2008/voxtal/classAverageFeedback#show</voxtal:displayaverage>
    <voxtal:assessmentrole>http://orvan.example/2008/voxtal/assessmentrole#assessment</voxtal:assessmentrole>
  </rdf:Description>
</rdf:RDF>
)";
}

// The page id longer than 30 characters, and its URN.
inline const char16_t* LongPageId()
{
    return u"{5F0C2A91-7D3B-4E68-A1C4-93B7E20D6F15}";
}
// Must stay the scrivlet prefix followed by exactly the id above, and equal to the rdf:about of
// the decimal page with bounds 2 and 5.
inline const char16_t* LongPageUrn()
{
    return u"urn:com.orvanco.scrivlet:{5F0C2A91-7D3B-4E68-A1C4-93B7E20D6F15}";
}
// The id without its URN prefix; in the metadata it follows "urn:com.orvanco.voxtal:", not the
// scrivlet prefix the pages use.
inline const char16_t* OldAssessmentId()
{
    return u"assessment.OLD0000000000000000000000";
}

// Replaces whatever the file held before. The folder must already exist, since opening does not
// create it.
inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The write is tried only once the file is open. A short write, or the -1 of a failed one,
    // differs from the size and gives false. Without the text flag the bytes go out unchanged,
    // line ends included.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Null gives an empty string; other text must end in a zero, because no length is passed.
inline std::string Utf8(const char16_t* text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string();
}

// The cast picks the pointer overload, so a null pointer from the buffer also ends as an empty
// string.
inline std::string Utf8(const Voxtal::StringBuffer& text)
{
    return Utf8(static_cast<const char16_t*>(text));
}

// Every statement as "subject predicate object" lines, sorted; a blank node
// is named after the subject whose statement has it as object.
inline std::vector<std::string> Statements(const boost::shared_ptr<Voxtal::RDF::Graph>& graph)
{
    using Types = Voxtal::RDF::Node::Types;
    std::vector<std::string> lines;
    if (!graph)
        return lines;
    Voxtal::RDF::Graph::TripleList all;
    graph->FindTriples(all, nullptr, Types::Uri, nullptr, nullptr, Types::Literal, nullptr);
    std::map<std::string, std::string> blankNames;
    for (const auto& triple : all) {
        const Voxtal::RDF::Node& object = **triple->ObjectNode;
        // For example, page.choice points at its answer node, whose points statement then starts
        // with "_:urn:com.orvanco.scrivlet:page.choice". The name is stable only while the
        // pointing subject is a URI, and if several subjects share a node, the last one listed
        // names it.
        if (*object.Type == Types::Blank)
            blankNames[Utf8(*object.Text)] = "_:" + Utf8(*(*triple->SubjectNode)->Text);
    }
    auto name = [&](const Voxtal::RDF::Node& node) {
        const std::string text = Utf8(*node.Text);
        // A blank node that no statement points at becomes "_:?", so several such nodes can't be
        // told apart in the lines.
        if (*node.Type == Types::Blank)
            return blankNames.count(text) ? blankNames[text] : std::string("_:?");
        // Quotes mark a literal and angle brackets any other node, so the same text as literal and
        // as URI compares as different. Only type and text are written; a literal's language or
        // datatype does not show.
        return (*node.Type == Types::Literal ? "\"" : "<") + text
            + (*node.Type == Types::Literal ? "\"" : ">");
    };
    for (const auto& triple : all)
        lines.push_back(name(**triple->SubjectNode) + " " + name(**triple->PredicateNode) + " "
            + name(**triple->ObjectNode));
    // Sorting comes after the naming, so the order depends neither on the graph's listing nor on
    // its labels.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace LessonRdfFixture

// Question attributes and correct answers from a small gradebook and graph,
// and choice numbers written as letters.

#include "CVoxtalUtils.h"

#include "Assessment/AssessmentVocabulary.h"
#include "CQuestionAttributes.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Expected texts are compared byte by byte, so wide text is narrowed first. The conversion starts
// from the plain pointer of GetString() and thus ends at the first NUL in the text, whatever
// length the CAtlString has.
std::string AnswersTestUtf8(const CAtlString& text)
{
    const CAtlStringA utf8(text.GetString());
    return std::string(utf8.GetString(), size_t(utf8.GetLength()));
}

// Goes through CAtlString so that graph and document strings are narrowed by the same conversion
// as the record fields and can be compared with them directly.
std::string AnswersTestUtf8(const Voxtal::StringBuffer& text)
{
    return AnswersTestUtf8(CAtlString(text));
}

// The order of the children matters, because an answer's number is its position among them. In
// q.choice the value Q belongs to child 1 and P to child 2. The third child of q.sel is an input,
// yet the tests expect c.10 to be number 10, so it counts as well. The question without a resource
// id must stay last, since Attributes(nullptr) picks it by position.
const char* const AnswersTestGradebook
    = R"(<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/">
 <voxtal:assessment>
  <voxtal:questions>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.choice" voxtal:points="2">
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.q"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.p"/>
   </voxtal:question>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.tie">
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.q"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.p"/>
   </voxtal:question>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.nomatch">
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.q"/>
    <voxtal:choice voxtal:resourceid=""/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.two"/>
   </voxtal:question>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.sel" voxtal:points="3">
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.1"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.2"/>
    <voxtal:input voxtal:resourceid="urn:com.orvanco.scrivlet:c.3"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.4"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.5"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.6"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.7"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.8"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.9"/>
    <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:c.10"/>
   </voxtal:question>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.short"/>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.text" voxtal:points="1"/>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.decimal" voxtal:points="4"/>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.math"/>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.bare"/>
   <voxtal:question voxtal:resourceid="urn:com.orvanco.scrivlet:q.&apos;&quot;] | //*[x"/>
   <voxtal:question/>
  </voxtal:questions>
  <voxtal:presentations voxtal:mimetype="text/plain">
   <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:q.choice"><voxtal:content><![CDATA[Which caf]]><![CDATA[é is <open> & "near"?]]></voxtal:content></voxtal:presentation>
   <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:q.&apos;&quot;] | //*[x"><voxtal:content><![CDATA[Quoted]]></voxtal:content></voxtal:presentation>
   <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:q.short"><voxtal:content><![CDATA[Capital of France? 東京 no.]]></voxtal:content></voxtal:presentation>
  </voxtal:presentations>
 </voxtal:assessment>
</voxtal:gradebook>)";

// Each question points to blank answer nodes, which hold points and a value; the choices hold
// their own values under their resource ids. The points cover 0, 1, 1.0, 2.5, an unparsable word
// and none at all. c.two has two values on purpose, and c.1 and q.bare have no statements. The XML
// declaration has to be the first characters of the literal, so no line break may slip in before
// it.
const char* const AnswersTestRdf = R"(<?xml version="1.0" encoding="utf-8"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns:voxtal="http://orvan.example/2008/voxtal/">
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q.choice">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#choice</voxtal:questionformat>
  <voxtal:choicelabelstyle>http://orvan.example/2008/voxtal/choicelabelstyle#upper-alpha</voxtal:choicelabelstyle>
  <voxtal:note>Think &lt;twice&gt;</voxtal:note>
  <voxtal:answer rdf:nodeID="choice0"/>
  <voxtal:answer rdf:nodeID="choice1"/>
  <voxtal:answer rdf:nodeID="choiceNoPoints"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="choice0"><voxtal:points>0</voxtal:points><voxtal:choicevalue>P</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:nodeID="choice1"><voxtal:points>1</voxtal:points><voxtal:choicevalue>Q</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:nodeID="choiceNoPoints"><voxtal:choicevalue>P</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:c.q"><voxtal:choicevalue>Q</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:c.p"><voxtal:choicevalue>P</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:c.two"><voxtal:choicevalue>Z</voxtal:choicevalue><voxtal:choicevalue>Y</voxtal:choicevalue></rdf:Description>

 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q.tie">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#choice</voxtal:questionformat>
  <voxtal:answer rdf:nodeID="tieP"/>
  <voxtal:answer rdf:nodeID="tieQ"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="tieP"><voxtal:points>1</voxtal:points><voxtal:choicevalue>P</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:nodeID="tieQ"><voxtal:points>1.0</voxtal:points><voxtal:choicevalue>Q</voxtal:choicevalue></rdf:Description>

 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q.nomatch">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#choice</voxtal:questionformat>
  <voxtal:answer rdf:nodeID="nomatch"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="nomatch"><voxtal:points>1</voxtal:points><voxtal:choicevalue>Z</voxtal:choicevalue></rdf:Description>

 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q.sel">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#selection</voxtal:questionformat>
  <voxtal:choicelabelstyle>http://orvan.example/2008/voxtal/choicelabelstyle#true-false</voxtal:choicelabelstyle>
  <voxtal:answer rdf:nodeID="sel"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="sel"><voxtal:points>2</voxtal:points><voxtal:choicevalue>v10  v2 none</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:c.2"><voxtal:choicevalue>v2</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:c.10"><voxtal:choicevalue>v10</voxtal:choicevalue></rdf:Description>
 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:c.4"><voxtal:choicevalue>v4</voxtal:choicevalue></rdf:Description>

 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q.short">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#short-answer</voxtal:questionformat>
  <voxtal:answer rdf:nodeID="shortA"/>
  <voxtal:answer rdf:nodeID="shortB"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="shortA"><voxtal:exactmatches>Paris</voxtal:exactmatches></rdf:Description>
 <rdf:Description rdf:nodeID="shortB"><voxtal:points>0</voxtal:points><voxtal:exactmatches>Lutetia</voxtal:exactmatches></rdf:Description>

 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q.text">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#text</voxtal:questionformat>
  <voxtal:answer rdf:nodeID="text"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="text"><voxtal:points>1</voxtal:points><voxtal:exactmatches>anything</voxtal:exactmatches></rdf:Description>

 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q.decimal">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#decimal</voxtal:questionformat>
  <voxtal:answer rdf:nodeID="decimal"/>
  <voxtal:answer rdf:nodeID="decimalNaN"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="decimal"><voxtal:points>2.5</voxtal:points><voxtal:minimumvalue>3,25</voxtal:minimumvalue></rdf:Description>
 <rdf:Description rdf:nodeID="decimalNaN"><voxtal:points>zwei</voxtal:points><voxtal:minimumvalue>9</voxtal:minimumvalue></rdf:Description>

 <rdf:Description rdf:about="urn:com.orvanco.scrivlet:q.math">
  <voxtal:questionformat>http://orvan.example/2008/voxtal/questionformat#math</voxtal:questionformat>
  <voxtal:answer rdf:nodeID="math"/>
 </rdf:Description>
 <rdf:Description rdf:nodeID="math"><voxtal:equation>x^2 &lt; 4</voxtal:equation></rdf:Description>
</rdf:RDF>)";

// Builds the gradebook and the graph anew for each test. Question() finds an element, Attributes()
// runs GetQuestionAttribute on it and flattens the record into one string, and FirstInGraphOrder()
// asks the graph itself what a tie should give, so that no test has to assume an order of triples.
class CVoxtalUtilsAnswersTest : public ::testing::Test {
protected:
    // The element lists are taken from root, so the document must have been parsed first. A failed
    // ASSERT here leaves SetUp, and GoogleTest then skips the test body, which therefore needs no
    // null checks of its own.
    void SetUp() override
    {
        document = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(AnswersTestGradebook));
        ASSERT_TRUE(document);
        graph.reset(new Voxtal::RDF::Graph);
        const auto* bytes = reinterpret_cast<const unsigned char*>(AnswersTestRdf);
        // The length is counted in bytes without the terminating NUL, which would not be
        // well-formed XML at the end of the input.
        ASSERT_TRUE(graph->Add(Voxtal::ByteBuffer(bytes, 0, int(std::strlen(AnswersTestRdf)))));
        root = Voxtal::XmlSchema::DocumentElement(document);
        // Takes the questions in document order, including the one without a resource id, which
        // Attributes(nullptr) relies on being the last entry.
        questions
            = Voxtal::XmlSchema::GetElementsByTagName(root, u"voxtal:question", Voxtal::Namespaces::Defaults);
        const Voxtal::XmlElementList found = Voxtal::XmlSchema::GetElementsByTagName(
            root, u"voxtal:presentations", Voxtal::Namespaces::Defaults);
        // The gradebook has one presentations element, and GetQuestionAttribute gets this element
        // rather than the root to look up a question's content.
        presentations = found[0];
    }

    // Takes the part of the id after the common prefix and compares whole strings, so an id with
    // quotes and brackets needs no escaping. An unknown id gives nullptr, which the callers pass
    // on without checking; a mistyped id therefore shows up as an odd result and not as a failed
    // lookup.
    xercesc::DOMElement* Question(const char* id)
    {
        const Voxtal::StringBuffer wanted
            = Voxtal::StringBuffer("urn:com.orvanco.scrivlet:") + Voxtal::StringBuffer(id);
        for (int i = 0; i < *questions.Count; ++i) {
            if (Voxtal::StringBuffer(Voxtal::XmlSchema::GetAttribute(
                    questions[i], u"voxtal:resourceid", Voxtal::Namespaces::Defaults, nullptr))
                == wanted)
                return questions[i];
        }
        return nullptr;
    }

    // The value of the answer node the graph lists first among those given.
    std::string FirstInGraphOrder(const char* question, const char16_t* predicate)
    {
        // The object is left open with nullptr. The answers found this way are blank nodes
        // although Literal is passed as the object type, and the text of each one serves as the
        // subject of the next search.
        Voxtal::RDF::Graph::TripleList answers;
        graph->FindTriples(answers,
            Voxtal::StringBuffer("urn:com.orvanco.scrivlet:") + Voxtal::StringBuffer(question),
            Voxtal::RDF::Node::Types::Uri, RDF_PREDICATE_QUESTIONANSWER, nullptr,
            Voxtal::RDF::Node::Types::Literal, nullptr);
        for (const auto& answer : answers) {
            Voxtal::RDF::Graph::TripleList values;
            graph->FindTriples(values, *(*answer->ObjectNode)->Text, Voxtal::RDF::Node::Types::Blank,
                predicate, nullptr, Voxtal::RDF::Node::Types::Literal, nullptr);
            // An answer lacking this predicate is passed over, so the result comes from the first
            // node that has a value, which need not be the first answer.
            if (!values.empty())
                return AnswersTestUtf8(*(*values.front()->ObjectNode)->Text);
        }
        // Empty means that no answer had the predicate. A caller has to rule this out before using
        // the result as an expectation, or two empty strings would compare as equal.
        return std::string();
    }

    // Joins format, label style, correct answer, points, content and explanation with bars, in
    // this order. For example "text|||1||" is format text, no style, no correct answer, 1 point,
    // no content and no explanation.
    std::string Attributes(const char* id)
    {
        boost::shared_ptr<CQuestionAttributes> record(new CQuestionAttributes);
        // Tags and math grading option are filled beforehand to prove that GetQuestionAttribute
        // leaves these two fields as they were.
        record->m_strTags = L"kept";
        record->m_strMathGradingOption = L"kept";
        // Question() searches by id and so cannot name the question that has none; a null id
        // selects the last element instead.
        xercesc::DOMElement* question = id ? Question(id) : questions[*questions.Count - 1];
        GetQuestionAttribute(question, presentations, graph, record);
        EXPECT_EQ("kept", AnswersTestUtf8(record->m_strTags));
        EXPECT_EQ("kept", AnswersTestUtf8(record->m_strMathGradingOption));
        return std::string(record->m_strFormat.GetString()) + "|" + record->m_strLabelStyle.GetString() + "|"
            + AnswersTestUtf8(record->m_strCorrect) + "|" + record->m_strPoints.GetString() + "|"
            + AnswersTestUtf8(record->m_strContent) + "|" + AnswersTestUtf8(record->m_strExplanation);
    }

    // Declared first and so constructed before the document and the graph and destroyed after
    // them. Keep it ahead of the other members.
    Voxtal::Globals globals;
    boost::shared_ptr<Voxtal::XmlDocument> document;
    boost::shared_ptr<Voxtal::RDF::Graph> graph;
    // root, presentations and the entries of questions point into the tree of document and are not
    // owned here, so they are usable only as long as document is.
    xercesc::DOMElement* root = nullptr;
    xercesc::DOMElement* presentations = nullptr;
    Voxtal::XmlElementList questions;
};

TEST_F(CVoxtalUtilsAnswersTest, RecordsByFormat)
{
    // Points 1 beats points 0 and Q is the first child's value; the answer
    // without points takes no part. Content joins its CDATA sections.
    EXPECT_EQ(
        "choice|upper-alpha|1|2|Which café is <open> & \"near\"?|Think <twice>", Attributes("q.choice"));
    // The correct value is Z, and the one child holding Z also holds Y. A child with two values
    // matches neither of them, so the number becomes -1. The question has no points attribute,
    // hence the empty fourth field.
    EXPECT_EQ("choice||-1|||", Attributes("q.nomatch"));
    // Values of children 10 and 2, sorted as text; "none" matches nothing.
    EXPECT_EQ("selection|true-false|10 2|3||", Attributes("q.sel"));
    // Points play no part for short answers: the last node with a match.
    EXPECT_EQ(
        "short-answer||" +
            [&] {
                // Works out the expected answer from the graph, because whether Paris or Lutetia
                // comes last depends on the order in which the graph returns the triples.
                Voxtal::RDF::Graph::TripleList answers;
                graph->FindTriples(answers, u"urn:com.orvanco.scrivlet:q.short",
                    Voxtal::RDF::Node::Types::Uri, RDF_PREDICATE_QUESTIONANSWER, nullptr,
                    Voxtal::RDF::Node::Types::Literal, nullptr);
                Voxtal::RDF::Graph::TripleList last;
                // Both short answers have a text to match, so the last one is sure to give a
                // result and front() has an element to return. shortB may win despite its 0
                // points.
                graph->FindTriples(last, *(*answers.back()->ObjectNode)->Text,
                    Voxtal::RDF::Node::Types::Blank, RDF_PREDICATE_QUESTIONEXACTMATCHES, nullptr,
                    Voxtal::RDF::Node::Types::Literal, nullptr);
                return AnswersTestUtf8(*(*last.front()->ObjectNode)->Text);
            }()
            + "||Capital of France? 東京 no.|",
        Attributes("q.short"));
    // The graph does hold an answer text for this question, but for the text format the correct
    // field stays empty.
    EXPECT_EQ("text|||1||", Attributes("q.text"));
    // Unparsable points never win; the value is kept as written.
    EXPECT_EQ("decimal||3,25|4||", Attributes("q.decimal"));
    // The answer node has no points and its equation is still taken, unlike a choice answer
    // without points. The entity in the RDF arrives as a plain less-than sign.
    EXPECT_EQ("math||x^2 < 4|||", Attributes("q.math"));
    // No statements, and no resource id at all: empty fields, never another
    // question's statements.
    EXPECT_EQ("|||||", Attributes("q.bare"));
    // A resource id is matched as a value, quotes and all.
    EXPECT_EQ("||||Quoted|", Attributes("q.'\"] | //*[x"));
    // The question without a resource id must not pick up statements or content through an empty
    // or missing key.
    EXPECT_EQ("|||||", Attributes(nullptr));
}

// The points are written as 1 and 1.0, so they tie as numbers although their texts differ.
TEST_F(CVoxtalUtilsAnswersTest, TiesKeepTheEarlierAnswer)
{
    // Either P or Q may come first in the graph; the expectations below follow whichever it is.
    const std::string first = FirstInGraphOrder("q.tie", RDF_PREDICATE_QUESTIONCHOICEVALUE);
    ASSERT_FALSE(first.empty());
    // Both functions return the stored value, P or Q, and not yet a choice number; the translation
    // into a number shows in the record checked below.
    EXPECT_EQ(first, AnswersTestUtf8(RetrieveCorrectAnswerForSingleChoice(Question("q.tie"), graph)));
    EXPECT_EQ(first, AnswersTestUtf8(RetrieveCorrectAnswerForMultipleChoice(Question("q.tie"), graph)));
    // "choice||" is 8 characters long, so position 8 is the first character of the correct field.
    // The children are c.q and then c.p, which makes Q number 1 and P number 2.
    EXPECT_EQ(first == "Q" ? "1" : "2", Attributes("q.tie").substr(8, 1));
}

// Single choice reports a value it cannot place as -1, while multiple choice leaves it out and may
// return empty text.
TEST_F(CVoxtalUtilsAnswersTest, Translations)
{
    xercesc::DOMElement* choice = Question("q.nomatch");
    struct Case {
        const char16_t* value;
        const char* single;
    };
    // The child without resource id and the child with two values pass.
    for (const Case& c : { Case { u"Q", "1" }, Case { u"Z", "-1" }, Case { u"Y", "-1" }, Case { u"", "-1" } })
        EXPECT_EQ(c.single, AnswersTestUtf8(TranslateChoicevalueForSingleChoice(choice, graph, c.value)));
    xercesc::DOMElement* selection = Question("q.sel");
    struct Multiple {
        const char16_t* values;
        const char* numbers;
    };
    // Numbers are sorted as text, so 10 precedes 2. A value named twice yields its number twice:
    // "v4  v4 v2" gives 4, 4 and 2 and comes out as "2 4 4". Doubled or outer blanks add nothing.
    for (const Multiple& c : { Multiple { u"v2 v10", "10 2" }, Multiple { u"v4  v4 v2", "2 4 4" },
             Multiple { u" x ", "" }, Multiple { u"", "" } })
        EXPECT_EQ(
            c.numbers, AnswersTestUtf8(TranslateChoicevalueForMultipleChoice(selection, graph, c.values)));
    // A missing question gives empty text, whereas a missing graph below gives -1 like any value
    // without a match.
    EXPECT_EQ("", AnswersTestUtf8(RetrieveCorrectAnswerForSingleChoice(nullptr, graph)));
    EXPECT_EQ("-1", AnswersTestUtf8(TranslateChoicevalueForSingleChoice(choice, nullptr, u"Q")));
}

// The numbers 1 to 10 turn into A to J; a piece outside that range stays as written, as 11, 0 and
// -1 show.
TEST(CVoxtalUtilsLettersTest, FormatSelectionLabel)
{
    struct Case {
        const wchar_t* numbers;
        const char* label;
    };
    // Pieces are split at single blanks. An empty piece at the front or in the middle keeps its
    // comma, while one at the end adds none. Reading a number accepts a plus sign and stops at the
    // first non-digit, so "+3x" is 3 and becomes C. The twenty-digit number fits no int and is
    // left alone.
    for (const Case& c : { Case { L"1 3", "A,C" }, Case { L"2 11", "B,11" }, Case { L"1  2", "A,,B" },
             Case { L"0", "0" }, Case { L" 2", ",B" }, Case { L"10 ", "J" }, Case { L"", "" },
             Case { L"+3x -1", "C,-1" }, Case { L"99999999999999999999", "99999999999999999999" } })
        EXPECT_EQ(c.label, AnswersTestUtf8(FormatSelectionLabel(c.numbers))) << c.numbers;
}

// Unlike FormatSelectionLabel this has no limit at ten: the letter is the code point 64 above the
// number, so 26 gives Z (90) and 27 gives the bracket at 91.
TEST(CVoxtalUtilsLettersTest, ConvertNumericToAlpha)
{
    struct Case {
        const char16_t* numbers;
        const char* letters;
    };
    // The numbers sit at the edges of what is a character. 55232 + 64 is 0xD800, the first
    // surrogate, so the number stays. 1114047 + 64 is 0x10FFFF, the last code point, and is
    // written as four UTF-8 bytes; one more stays a number. -64 would give NUL and stays too. Text
    // that is no number reads as 0 and gives the character at 64.
    for (const Case& c : { Case { u"1 2 3", "A,B,C" }, Case { u" 2", ",B" }, Case { u"26", "Z" },
             Case { u"27", "[" }, Case { u"max", "2147483647" }, Case { u"min", "-2147483648" },
             Case { u"-64", "-64" }, Case { u"55232", "55232" }, Case { u"1114047", "\xf4\x8f\xbf\xbf" },
             Case { u"1114048", "1114048" }, Case { u"x", "@" }, Case { u"", "" } }) {
        // Filled beforehand to show that the result replaces the old content instead of being
        // appended, even when the input is empty.
        Voxtal::StringBuffer out(u"stale");
        ConvertNumericToAlpha(c.numbers, out);
        EXPECT_EQ(c.letters, AnswersTestUtf8(out)) << AnswersTestUtf8(Voxtal::StringBuffer(c.numbers));
    }
}

} // namespace

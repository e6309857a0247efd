/*
 * Drives a QuestionDataController directly and checks both what it returns and which RDF
 * statements or gradebook elements it leaves behind. The fixture hands it two shared holders, one
 * for the XML document and one for the graphs; tests swap graphs in those holders while the
 * controller lives. Most tests write through the controller, then compare its getters with a
 * direct search of the graph. Others put in or remove single statements first, to reach states
 * that the controller's own calls would not leave. The gradebook test at the end works on a DOM
 * document instead and needs no graph content.
 */
#include "Assessment/QuestionDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/AssessmentXml.h"
#include "Voxtal/Globals.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XmlSchema.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

using Voxtal::ByteBuffer;
using Voxtal::StringBuffer;
using Voxtal::StringList;
using Voxtal::XmlSchema;
using Types = Voxtal::RDF::Node::Types;
using Graph = Voxtal::RDF::Graph;
using GraphPtr = boost::shared_ptr<Graph>;
using xercesc::DOMElement;

namespace {

// The controller is called with bare names such as page.1, while the graph holds subjects with the
// urn prefix. Direct searches therefore need the full form shown here.
const char16_t* const Page = u"urn:com.orvanco.scrivlet:page.1";

// Null and empty text compare as equal through this helper. Where the difference between a missing
// and an empty value matters, the tests look at notFound or count statements.
std::u16string T(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::vector<std::u16string> Items(const StringList& list)
{
    std::vector<std::u16string> items;
    for (int i = 0; i < *list.Count; ++i)
        items.push_back(T(list[i]));
    return items;
}

// A null subject, predicate or object leaves that position open. With a null object the Literal
// type does not narrow the search either: the answer links, whose objects are blank nodes, are
// found this way too.
Graph::TripleList Find(const GraphPtr& graph, const char16_t* subject, Types::Enumeration type,
    const char16_t* predicate = nullptr, const char16_t* object = nullptr)
{
    Graph::TripleList found;
    graph->FindTriples(
        found, subject, type, predicate, object, Types::Literal, nullptr, Voxtal::RDF::LockWorldFlag::Take);
    return found;
}

// Counts with every position open, so a test can show that a refused call left no statement
// behind, or that a deletion left just the expected ones.
int Count(const GraphPtr& graph)
{
    return static_cast<int>(Find(graph, nullptr, Types::Uri).size());
}

class QuestionDataControllerTest : public ::testing::Test {
protected:
    // Only the main graph is set, and after q has been built, so the controller has to ask the
    // holder at each call. The temporary, serialization and kept graphs stay unset until a test
    // supplies them.
    QuestionDataControllerTest() { rdf->setGraph(GraphPtr(new Graph)); }

    GraphPtr graph() const { return rdf->getGraph(); }

    // A literal statement written straight into the main graph.
    void Put(const char16_t* subject, const char16_t* predicate, const char16_t* object)
    {
        Graph::TripleList triples { boost::shared_ptr<Voxtal::RDF::Triple>(
            new Voxtal::RDF::Triple(subject, Types::Uri, predicate, object, Types::Literal, nullptr)) };
        // Add must report one new statement. A failing ASSERT leaves this helper alone, not the
        // test that called it.
        ASSERT_EQ(graph()->Add(triples), 1);
    }

    void RemoveAll(const char16_t* subject, Types::Enumeration type, const char16_t* predicate)
    {
        Graph::TripleList found = Find(graph(), subject, type, predicate);
        graph()->Remove(found);
    }

    // Points, tags and note are fixed, so tests can rely on 2, alpha and beta, and Think twice.
    // Mind the order: this helper takes the label style before the grading option, while
    // addQuestion takes the option first.
    bool AddQuestion(const char16_t* page, const char16_t* format,
        const char16_t* labelStyle = u"upper-alpha", const char16_t* option = u"formal", bool temp = false,
        bool serialize = false)
    {
        return q.addQuestion(
            page, u"2", u"alpha; beta", u"Think twice", format, option, labelStyle, temp, serialize);
    }

    // The name of the blank node that holds points and answers. Tests fetch it before a change or
    // a deletion, because afterwards the link from the page may be gone and the node can be found
    // by its name alone.
    StringBuffer AnswerNode(const char16_t* page)
    {
        const auto node = q.GetBlankNode(page, false, false);
        return node ? StringBuffer(*node->Text) : StringBuffer();
    }

    // Members are built in this order and destroyed in reverse: globals come first and outlive the
    // rest, and xml and rdf must exist before q receives them.
    Voxtal::Globals globals;
    boost::shared_ptr<AssessmentXml> xml { new AssessmentXml };
    boost::shared_ptr<AssessmentRdf> rdf { new AssessmentRdf };
    QuestionDataController q { xml, rdf };
};

} // namespace

TEST_F(QuestionDataControllerTest, FormatWordsAndLabelStylesReadBackAsKinds)
{
    // The first two fields are what is written, the others what the getters must return. The two
    // differ on purpose: numeric is read as decimal, yesorno as yes-no, and the unknown word
    // ordering as unsupported.
    struct Case {
        const char16_t* format;
        const char16_t* labelStyle;
        const char16_t* kind;
        const char16_t* readStyle;
        bool numeric, shortAnswer, math;
    };
    const Case cases[] = {
        { u"choice", u"upper-alpha", u"choice", u"upper-alpha", false, false, false },
        { u"choice", u"lower-roman", u"choice", u"lower-roman", false, false, false },
        { u"yesorno", u"yes/no", u"yes-no", u"yes-no", false, false, false },
        { u"trueorfalse", u"true/false", u"true-false", u"true-false", false, false, false },
        { u"selection", u"upper-alpha", u"selection", u"upper-alpha", false, false, false },
        { u"numeric", u"upper-alpha", u"decimal", u"", true, false, false },
        { u"fraction", u"upper-alpha", u"fraction", u"", true, false, false },
        { u"short-answer", u"upper-alpha", u"short-answer", u"", false, true, false },
        { u"math", u"upper-alpha", u"math", u"", false, false, true },
        { u"ordering", u"upper-alpha", u"unsupported", u"upper-alpha", false, false, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each row gets its own page, page.ka to page.kj, because adding a question twice to one
        // page would add statements instead of replacing them.
        const std::u16string page = u"page.k" + std::u16string(1, char16_t(u'a' + n++));
        std::string name;
        SCOPED_TRACE(StringBuffer(c.format).toUTF8String(name));
        ASSERT_TRUE(AddQuestion(page.c_str(), c.format, c.labelStyle));
        EXPECT_EQ(T(q.getQuestionFormat(page.c_str())), c.kind);
        EXPECT_EQ(T(q.getLabelStyle(page.c_str())), c.readStyle);
        EXPECT_EQ(q.isNumericQuestion(page.c_str()), c.numeric);
        EXPECT_EQ(q.isShortAnswerQuestion(page.c_str()), c.shortAnswer);
        EXPECT_EQ(q.isMathQuestion(page.c_str()), c.math);
        EXPECT_TRUE(q.isQuestionPage(page.c_str(), false));
        // The helper passes the option formal in every row, yet it may be read back for the math
        // row alone.
        EXPECT_EQ(T(q.getMathGradingOption(page.c_str())), c.math ? u"formal" : u"");
        EXPECT_EQ(T(q.getPoints(page.c_str(), u"")), u"2");
        EXPECT_EQ(Items(q.getTag(page.c_str())), (std::vector<std::u16string> { u"alpha", u"beta" }));
    }
    // The stored objects are the identifiers themselves.
    ASSERT_TRUE(AddQuestion(u"page.sel", u"selection"));
    // Nothing in this test names page.1, so its subject must be empty; the statements belong under
    // page.sel, where the next searches look.
    EXPECT_EQ(Find(graph(), Page, Types::Uri).size(), 0u);
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.sel", Types::Uri, RDF_PREDICATE_QUESTIONFORMAT,
                  QF_SELECTION)
                  .size(),
        1u);
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.sel", Types::Uri,
                  RDF_PREDICATE_QUESTIONCHOICELABELSTYLE, CL_ALPHA)
                  .size(),
        1u);
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.sel", Types::Uri,
                  StringBuffer(Voxtal::Namespaces::Uri::RDF) + StringBuffer(u"type"))
                  .size(),
        1u);
}

TEST_F(QuestionDataControllerTest, ReadsFollowTheStoredStatements)
{
    // A choice question without label style reads as no format at all.
    ASSERT_TRUE(AddQuestion(u"page.c", u"choice"));
    // The kind of a choice question rests on two statements, format and label style. With the
    // style removed the format statement is still there, but the getter has to return an empty
    // text.
    RemoveAll(u"urn:com.orvanco.scrivlet:page.c", Types::Uri, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE);
    EXPECT_EQ(T(q.getQuestionFormat(u"page.c")), u"");

    // No format statement: empty, and no kind.
    Put(u"urn:com.orvanco.scrivlet:page.none", RDF_PREDICATE_ASSESSMENTROLE, AR_FRONTMATTER);
    // page.none now has a role statement, so it exists as a subject in the graph but has neither a
    // format nor an answer node.
    EXPECT_EQ(T(q.getQuestionFormat(u"page.none")), u"");
    EXPECT_FALSE(q.isNumericQuestion(u"page.none") || q.isShortAnswerQuestion(u"page.none")
        || q.isMathQuestion(u"page.none"));
    EXPECT_FALSE(q.isQuestionPage(u"page.none", false));

    // Points: "1" only stands in for an empty default when there is no node.
    EXPECT_EQ(T(q.getPoints(u"page.none", u"")), u"1");
    EXPECT_EQ(T(q.getPoints(u"page.none", u"4")), u"4");
    ASSERT_TRUE(AddQuestion(u"page.p", u"choice"));
    // Here the answer node stays and just its points statement goes. The caller's default then
    // comes back as given, so empty stays empty, unlike page.none above, where empty became 1.
    RemoveAll(AnswerNode(u"page.p"), Types::Blank, RDF_PREDICATE_QUESTIONPOINTS);
    EXPECT_EQ(T(q.getPoints(u"page.p", u"")), u"");
    EXPECT_EQ(T(q.getPoints(u"page.p", u"4")), u"4");

    // Minimum before maximum.
    ASSERT_TRUE(AddQuestion(u"page.d", u"numeric"));
    // The decimal commas are kept as text: 2,5 is read back unchanged, not turned into a number.
    // Once the minimum is removed the maximum 3,5 is returned, ahead of the default x.
    ASSERT_TRUE(q.addNumericOrFractionAnswer(u"page.d", u"2,5", u"3,5", false, false));
    EXPECT_EQ(T(q.getAnswerValue(u"page.d", u"x")), u"2,5");
    RemoveAll(AnswerNode(u"page.d"), Types::Blank, RDF_PREDICATE_QUESTIONMINVALUE);
    EXPECT_EQ(T(q.getAnswerValue(u"page.d", u"x")), u"3,5");

    // Opinion questions: empty answer literal, or no answer node at all.
    ASSERT_TRUE(AddQuestion(u"page.o", u"choice"));
    EXPECT_TRUE(q.isOpinionQuestion(u"page.o"));
    ASSERT_TRUE(q.addChoiceAnswer(u"page.o", u"B", false, false));
    EXPECT_FALSE(q.isOpinionQuestion(u"page.o"));
    bool wasEmpty = false;
    // The flag true turns the question into an opinion question even though B is passed as the
    // answer. wasEmpty tells about the answer being replaced: B was stored, so it is false here;
    // the later update to C replaces an empty answer, so it is true.
    ASSERT_TRUE(q.updateChoiceAnswer(u"page.o", u"B", true, wasEmpty));
    EXPECT_FALSE(wasEmpty);
    EXPECT_TRUE(q.isOpinionQuestion(u"page.o"));
    EXPECT_TRUE(q.isOpinionQuestion(u"page.none"));
    ASSERT_TRUE(q.updateChoiceAnswer(u"page.o", u"C", false, wasEmpty));
    EXPECT_TRUE(wasEmpty);
    EXPECT_EQ(T(q.getAnswerValue(u"page.o", u"")), u"C");

    // First note against all notes.
    Put(u"urn:com.orvanco.scrivlet:page.o", RDF_PREDICATE_QUESTIONNOTE, u"More");
    // The graph promises no order between two notes. getExplanation may return either one, and
    // getNote may join them either way round, without a separator.
    const std::u16string first = T(q.getExplanation(u"page.o"));
    const std::u16string all = T(q.getNote(u"page.o"));
    EXPECT_TRUE(first == u"Think twice" || first == u"More");
    EXPECT_TRUE(all == u"Think twiceMore" || all == u"MoreThink twice")
        << std::string(all.begin(), all.end());
    EXPECT_EQ(T(q.getExplanation(u"page.c")), T(q.getNote(u"page.c")));

    // Response-system configurations.
    const struct {
        bool kq2;
        const char16_t* name;
        const char16_t* read;
    } configurations[] = { { true, u"", u"ResponseKQ2" }, { false, u"ResponseKQ2", u"ResponseKQ2" },
        { false, u"", u"" }, { false, u"Other", u"unsupported" } };
    int n = 0;
    for (const auto& c : configurations) {
        // A fresh page for each row is required, because a second configuration on the same page
        // would be added beside the first. The read before the write confirms that the page starts
        // without one.
        const std::u16string page = u"page.cfg" + std::u16string(1, char16_t(u'0' + n++));
        EXPECT_EQ(T(q.getKQ2Configuration(page.c_str(), false)), u"");
        ASSERT_TRUE(q.writeKQ2Configuration(page.c_str(), c.kq2, c.name, false, false));
        EXPECT_EQ(T(q.getKQ2Configuration(page.c_str(), false)), c.read);
        EXPECT_EQ(T(q.getKQ2Configuration(page.c_str(), true)), u"");
    }

    // A missing value statement against an empty value.
    ASSERT_TRUE(q.addChoiceValue(u"annotation.in", u"#input", u"", false, false));
    // The #input object above gets no value statement, while this one gets a statement whose text
    // is empty. Both read as empty text, so notFound is what separates them: true for the first,
    // false for the second.
    Put(u"urn:com.orvanco.scrivlet:annotation.blank", RDF_PREDICATE_QUESTIONCHOICEVALUE, u"");
    bool notFound = false;
    EXPECT_EQ(T(q.getChoiceValue(u"annotation.in", &notFound, false)), u"");
    EXPECT_TRUE(notFound);
    EXPECT_EQ(T(q.getChoiceValue(u"annotation.blank", &notFound, false)), u"");
    EXPECT_FALSE(notFound);
    // The last argument asks for the kept copy. No such graph is set in this test, so even a
    // stored value counts as not found.
    EXPECT_EQ(T(q.getChoiceValue(u"annotation.blank", &notFound, true)), u"");
    EXPECT_TRUE(notFound);

    // A full subject reads the same statements as the bare identifier.
    EXPECT_EQ(T(q.getPoints(u"urn:com.orvanco.scrivlet:page.d", u"")), u"2");
    EXPECT_EQ(T(q.getQuestionFormat(u"urn:com.orvanco.scrivlet:page.d")), u"decimal");
}

TEST_F(QuestionDataControllerTest, ChoiceValuesMapToTheirObjects)
{
    ASSERT_TRUE(q.addChoiceValue(u"annotation.x", u"#choice", u"1", false, false));
    ASSERT_TRUE(q.addChoiceValue(u"annotation.y", u"#choice", u"3", false, false));
    ASSERT_TRUE(q.addChoiceValue(u"annotation.q", u"#choice", u"say \"hi\"", false, false));
    // Subjects that are not page objects are skipped.
    Put(u"urn:com.orvanco.scrivlet:page.3", RDF_PREDICATE_QUESTIONCHOICEVALUE, u"3");

    // The values 3 and 1 each lead to an object. The result lists x, with value 1, before y, with
    // value 3, so it does not follow the order in the text; page.3 also has value 3 but must not
    // appear.
    EXPECT_EQ(Items(q.fromChoiceValueToAnnotationList(u"3 1", false)),
        (std::vector<std::u16string> { u"annotation.x", u"annotation.y" }));
    EXPECT_EQ(
        Items(q.fromChoiceValueToAnnotationList(u"3 1", true)), (std::vector<std::u16string> { u"3 1" }));
    EXPECT_TRUE(Items(q.fromChoiceValueToAnnotationList(u"", true)).empty());
    EXPECT_TRUE(Items(q.fromChoiceValueToAnnotationList(u"7", false)).empty());
    // The stored value is the whole phrase with say in front, so the quoted word alone finds
    // nothing. After the update the value is exactly that quoted word, and the same request finds
    // the object.
    EXPECT_EQ(Items(q.fromChoiceValueToAnnotationList(u"\"hi\"", false)), std::vector<std::u16string>());
    ASSERT_TRUE(q.updateChoiceValue(u"annotation.q", u"\"hi\""));
    EXPECT_EQ(Items(q.fromChoiceValueToAnnotationList(u"\"hi\"", false)),
        (std::vector<std::u16string> { u"annotation.q" }));

    // The role carries the caller's tail; the kept copy is read on request.
    EXPECT_EQ(
        Find(graph(), u"urn:com.orvanco.scrivlet:annotation.x", Types::Uri, RDF_PREDICATE_ASSESSMENTROLE,
            StringBuffer(RDF_PREDICATE_ASSESSMENTROLE.get()) + StringBuffer(u"#choice"))
            .size(),
        1u);
    // The kept graph is a copy made before the deletion. deleteChoice works on the main graph, so
    // the value 1 can still be read from the copy.
    rdf->setKeepACopyGraph(GraphPtr(new Graph(*graph())));
    ASSERT_TRUE(q.deleteChoice(u"annotation.x"));
    bool notFound = false;
    EXPECT_EQ(T(q.getChoiceValue(u"annotation.x", &notFound, false)), u"");
    EXPECT_TRUE(notFound);
    EXPECT_EQ(T(q.getChoiceValue(u"annotation.x", &notFound, true)), u"1");
    EXPECT_FALSE(notFound);
    // Nothing to remove is not an error.
    EXPECT_TRUE(q.deleteChoice(u"annotation.never"));
}

TEST_F(QuestionDataControllerTest, CreatingFollowsTheGraphFlags)
{
    // Answers need the node that addQuestion made in the same graph.
    EXPECT_FALSE(q.addChoiceAnswer(u"page.1", u"A", false, false));
    EXPECT_EQ(Count(graph()), 0);
    ASSERT_TRUE(AddQuestion(u"page.1", u"choice"));
    // Asking for the temporary graph fails while none is set, although the main graph has a
    // fitting answer node.
    EXPECT_FALSE(q.addChoiceAnswer(u"page.1", u"A", true, false));
    rdf->setTempGraph(GraphPtr(new Graph));
    const int before = Count(graph());
    // A temporary graph exists now but is empty. The node in the main graph is not used in its
    // place, and the two counts below show that neither graph gained a statement.
    EXPECT_FALSE(q.addChoiceAnswer(u"page.1", u"A", true, false));
    EXPECT_FALSE(q.addNumericOrFractionAnswer(u"page.1", u"1", u"2", true, false));
    EXPECT_EQ(Count(graph()), before);
    EXPECT_EQ(Count(rdf->getTempGraph()), 0);

    // The serialization graph wins over the temporary one.
    EXPECT_FALSE(AddQuestion(u"page.2", u"choice", u"upper-alpha", u"", true, true));
    rdf->setSerializeGraph(GraphPtr(new Graph));
    // The call with the same flags failed just before, when the temporary graph was there but no
    // serialization graph was: there is no falling back from one to the other. Now it succeeds and
    // the temporary graph stays empty.
    ASSERT_TRUE(AddQuestion(u"page.2", u"short-answer", u"", u"", true, true));
    EXPECT_EQ(Count(rdf->getTempGraph()), 0);
    EXPECT_TRUE(q.addTextAnswer(u"page.2", u"one", true, true));
    // Adding a text answer does not replace the earlier one. The node ends up with two exact
    // matches, one and two, where updateTextAnswer would replace.
    EXPECT_TRUE(q.addTextAnswer(u"page.2", u"two", true, true));
    const auto node = q.GetBlankNode(u"page.2", false, true);
    ASSERT_TRUE(node);
    EXPECT_EQ(
        Find(rdf->getSerializeGraph(), *node->Text, Types::Blank, RDF_PREDICATE_QUESTIONEXACTMATCHES).size(),
        2u);
    EXPECT_FALSE(q.GetBlankNode(u"page.2", false, false));
    EXPECT_TRUE(q.GetBlankNode(u"page.2", true, false) == NULL_NodePtr);

    // Twice for one page: two answer links, two nodes.
    ASSERT_TRUE(AddQuestion(u"page.1", u"choice"));
    const auto links
        = Find(graph(), u"urn:com.orvanco.scrivlet:page.1", Types::Uri, RDF_PREDICATE_QUESTIONANSWER);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_NE(T(*(*links[0]->ObjectNode)->Text), T(*(*links[1]->ObjectNode)->Text));

    // Empty tags write nothing; an empty note is still written.
    ASSERT_TRUE(q.addQuestion(u"page.3", u"1", u" ; ", u"", u"math", u"", u"", false, false));
    EXPECT_TRUE(Items(q.getTag(u"page.3")).empty());
    EXPECT_EQ(
        Find(graph(), u"urn:com.orvanco.scrivlet:page.3", Types::Uri, RDF_PREDICATE_QUESTIONNOTE).size(), 1u);
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.3", Types::Uri, RDF_PREDICATE_QUESTIONMATHGRADING,
                  MGO_EMPTY)
                  .size(),
        1u);

    // Configurations only accumulate.
    ASSERT_TRUE(q.writeKQ2Configuration(u"page.1", true, u"", false, false));
    ASSERT_TRUE(q.writeKQ2Configuration(u"page.1", false, u"Other", false, false));
    EXPECT_EQ(
        Find(graph(), u"urn:com.orvanco.scrivlet:page.1", Types::Uri, RDF_PREDICATE_QUESTIONCONFIGURATION)
            .size(),
        2u);
}

TEST_F(QuestionDataControllerTest, ReplacingKeepsTheAnswerNode)
{
    ASSERT_TRUE(AddQuestion(u"page.1", u"numeric"));
    const StringBuffer node = AnswerNode(u"page.1");
    ASSERT_FALSE(node.isEmpty());

    bool wasEmpty = false;
    // wasEmpty describes the old answer. At first there is no value at all, which does not count
    // as empty. The second update finds an empty minimum and maximum 9, still false. The third
    // finds minimum 1 and an empty maximum, so it reports true.
    ASSERT_TRUE(q.updateNumericOrFractionAnswer(u"page.1", u"", u"9", wasEmpty));
    EXPECT_FALSE(wasEmpty);
    // An empty minimum does not count; an empty maximum does.
    ASSERT_TRUE(q.updateNumericOrFractionAnswer(u"page.1", u"1", u"", wasEmpty));
    EXPECT_FALSE(wasEmpty);
    ASSERT_TRUE(q.updateNumericOrFractionAnswer(u"page.1", u"1", u"2", wasEmpty));
    EXPECT_TRUE(wasEmpty);
    // Three updates have run, yet one minimum and one maximum remain: the old statements are
    // removed from the node before it gets the new ones, and the node itself stays the same.
    EXPECT_EQ(Find(graph(), node, Types::Blank, RDF_PREDICATE_QUESTIONMINVALUE).size(), 1u);
    EXPECT_EQ(Find(graph(), node, Types::Blank, RDF_PREDICATE_QUESTIONMAXVALUE, u"2").size(), 1u);

    ASSERT_TRUE(q.updatePoints(u"page.1", u"7"));
    EXPECT_EQ(T(q.getPoints(u"page.1", u"")), u"7");
    EXPECT_EQ(T(AnswerNode(u"page.1")), T(node));
    // An update never creates what it lacks. Without an answer node it returns false, and the page
    // gains no statement.
    EXPECT_FALSE(q.updatePoints(u"page.none", u"7"));
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.none", Types::Uri).size(), 0u);

    // The flag is still true from the numeric updates, so it is cleared; the true expected below
    // must come from the text updates, where word replaces an empty answer.
    wasEmpty = false;
    ASSERT_TRUE(q.updateTextAnswer(u"page.1", u"", wasEmpty));
    ASSERT_TRUE(q.updateTextAnswer(u"page.1", u"word", wasEmpty));
    EXPECT_TRUE(wasEmpty);
    // page.1 was created as numeric, but text and math answers are accepted all the same. These
    // updates need an answer node and do not ask for a matching format.
    ASSERT_TRUE(q.updateMathAnswer(u"page.1", u"x^2", wasEmpty));
    EXPECT_FALSE(q.updateMathAnswer(u"page.none", u"x", wasEmpty));
    EXPECT_EQ(Find(graph(), node, Types::Blank, RDF_PREDICATE_QUESTIONEQUATION, u"x^2").size(), 1u);

    ASSERT_TRUE(q.updateQuestion(u"page.1", u"yesorno", u"yes/no"));
    EXPECT_EQ(T(q.getQuestionFormat(u"page.1")), u"yes-no");
    // updateQuestion takes the format as a word such as yesorno, while this call takes the stored
    // identifier itself.
    ASSERT_TRUE(q.updateQuestionFormat(u"page.1", QF_FRACTION));
    EXPECT_EQ(T(q.getQuestionFormat(u"page.1")), u"fraction");

    // Only the three options, spelled exactly.
    ASSERT_TRUE(q.updateMathGradingOption(u"page.1", u"exact"));
    EXPECT_FALSE(q.updateMathGradingOption(u"page.1", u"Formal"));
    EXPECT_FALSE(q.updateMathGradingOption(u"page.1", u""));
    // The two refused calls must leave the earlier option in place: exact is still read, and the
    // page has a single grading statement.
    EXPECT_EQ(T(q.getMathGradingOption(u"page.1")), u"exact");
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.1", Types::Uri, RDF_PREDICATE_QUESTIONMATHGRADING)
                  .size(),
        1u);

    ASSERT_TRUE(q.updateNote(u"page.1", u""));
    EXPECT_EQ(T(q.getNote(u"page.1")), u"");

    // An input object has no value to replace.
    ASSERT_TRUE(q.addChoiceValue(u"annotation.in", u"#input", u"", false, false));
    // updateChoiceValue replaces an existing value statement and does not add one, so it fails for
    // an input object and notFound stays true afterwards.
    EXPECT_FALSE(q.updateChoiceValue(u"annotation.in", u"5"));
    bool notFound = false;
    q.getChoiceValue(u"annotation.in", &notFound, false);
    EXPECT_TRUE(notFound);
}

TEST_F(QuestionDataControllerTest, TagsAreReplacedAsAWhole)
{
    ASSERT_TRUE(q.addQuestion(u"page.1", u"1", u"", u"", u"choice", u"", u"upper-alpha", false, false));
    // Clearing tags on a page that has none returns false. The same call at the end of this test
    // returns true, because by then there is a tag c to remove.
    EXPECT_FALSE(q.updateTag(u"page.1", u""));
    EXPECT_TRUE(q.updateTag(u"page.1", u"b;  a "));
    EXPECT_EQ(Items(q.getTag(u"page.1")).size(), 2u);
    // The update drops b and a, and the repeated c is stored once, since a graph does not hold the
    // same statement twice.
    EXPECT_TRUE(q.updateTag(u"page.1", u"c; c"));
    EXPECT_EQ(Items(q.getTag(u"page.1")), (std::vector<std::u16string> { u"c" }));
    EXPECT_TRUE(q.updateTag(u"page.1", u""));
    EXPECT_TRUE(Items(q.getTag(u"page.1")).empty());
}

TEST_F(QuestionDataControllerTest, DeletingRemovesThePageStatements)
{
    ASSERT_TRUE(AddQuestion(u"page.1", u"short-answer"));
    ASSERT_TRUE(q.addTextAnswer(u"page.1", u"word", false, false));
    ASSERT_TRUE(q.writeKQ2Configuration(u"page.1", true, u"", false, false));
    ASSERT_TRUE(q.addChoiceValue(u"annotation.c", u"#choice", u"1", false, false));
    // The node name has to be taken now: deleteAnswer removes the page's link to it, and the later
    // check still needs the name to show that the node's own statements went as well.
    const StringBuffer node = AnswerNode(u"page.1");
    ASSERT_TRUE(q.deleteAnswer(u"page.1"));
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.1", Types::Uri).size(), 0u);
    EXPECT_EQ(Find(graph(), node, Types::Blank).size(), 0u);
    EXPECT_FALSE(q.isQuestionPage(u"page.1", false));
    // Page objects are not the page's statements.
    EXPECT_EQ(Count(graph()), 3);
    // The first deletion took the answer link, so the second finds none and returns false. The
    // three statements counted above belong to annotation.c.
    EXPECT_FALSE(q.deleteAnswer(u"page.1"));

    // A title page has no answer link; its statements go all the same.
    Put(u"urn:com.orvanco.scrivlet:page.t", RDF_PREDICATE_ASSESSMENTROLE, AR_FRONTMATTER);
    EXPECT_FALSE(q.deleteAnswer(u"page.t"));
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.t", Types::Uri).size(), 1u);
    // False here does not mean that nothing happened. It reports the missing answer link, as
    // deleteAnswer did, but this call goes on to remove the role statement, so the count drops
    // from 1 to 0.
    EXPECT_FALSE(q.deleteQuestionOrTitle(u"page.t"));
    EXPECT_EQ(Find(graph(), u"urn:com.orvanco.scrivlet:page.t", Types::Uri).size(), 0u);

    ASSERT_TRUE(AddQuestion(u"page.2", u"choice"));
    // The second call gives page.2 a second answer node. Deleting has to follow both links; the
    // remaining three statements are again those of annotation.c, and no points statement may be
    // left on a forgotten node.
    ASSERT_TRUE(AddQuestion(u"page.2", u"choice"));
    ASSERT_TRUE(q.addChoiceAnswer(u"page.2", u"A", false, false));
    EXPECT_TRUE(q.deleteQuestionOrTitle(u"page.2"));
    EXPECT_EQ(Count(graph()), 3);
    EXPECT_EQ(Find(graph(), nullptr, Types::Uri, RDF_PREDICATE_QUESTIONPOINTS).size(), 0u);
}

TEST_F(QuestionDataControllerTest, HardTextsSurviveRdfXml)
{
    // One text joins characters that need care in RDF/XML or in a query: double quotes, a
    // backslash, a line break and a letter outside ASCII.
    const char16_t* const hard = u"a \"quoted\" \\ back\nline \u00e9";
    ASSERT_TRUE(q.addQuestion(u"page.1", u"1", u"say \"hi\"; back\\slash; caf\u00e9", hard, u"short-answer",
        u"", u"", false, false));
    ASSERT_TRUE(q.addTextAnswer(u"page.1", hard, false, false));
    ASSERT_TRUE(q.addChoiceValue(u"annotation.v", u"#choice", hard, false, false));
    // This value holds both kinds of quote, so neither can simply be put around it as a delimiter.
    // The lookup after parsing has to find it all the same.
    ASSERT_TRUE(q.addChoiceValue(u"annotation.w", u"#choice", u"it's\"", false, false));

    const StringBuffer text
        = graph()->Serialize(Graph::SerializationFormats::RdfXml, Voxtal::Namespaces::Defaults);
    ASSERT_FALSE(text.isEmpty());
    GraphPtr back(new Graph);
    ASSERT_TRUE(back->Add(Voxtal::UTF16to8(text)));
    // From here on the controller reads the parsed graph, so the checks below cannot be met by
    // data still held in the original one.
    rdf->setGraph(back);

    EXPECT_EQ(Items(q.getTag(u"page.1")).size(), 3u);
    // The parsed graph may list the tags in another order, so the count is checked first and then
    // each tag against the three allowed texts.
    for (const std::u16string& tag : Items(q.getTag(u"page.1")))
        EXPECT_TRUE(tag == u"say \"hi\"" || tag == u"back\\slash" || tag == u"caf\u00e9");
    EXPECT_EQ(T(q.getNote(u"page.1")), hard);
    EXPECT_EQ(T(q.getAnswerValue(u"page.1", u"")), hard);
    bool notFound = true;
    EXPECT_EQ(T(q.getChoiceValue(u"annotation.v", &notFound, false)), hard);
    EXPECT_FALSE(notFound);
    EXPECT_EQ(Items(q.fromChoiceValueToAnnotationList(u"it's\"", false)),
        (std::vector<std::u16string> { u"annotation.w" }));
    EXPECT_EQ(T(q.getQuestionFormat(u"page.1")), u"short-answer");
}

TEST_F(QuestionDataControllerTest, MissingGraphsChangeNothing)
{
    // The holder stays but its graph is null. Writes, updates and deletions must return false, and
    // the getters must return their empty results rather than touch the graph.
    rdf->setGraph(GraphPtr());
    bool wasEmpty = false;
    bool notFound = false;
    EXPECT_FALSE(AddQuestion(u"page.1", u"choice"));
    EXPECT_FALSE(q.addChoiceValue(u"annotation.x", u"#choice", u"1", false, false));
    EXPECT_FALSE(q.writeKQ2Configuration(u"page.1", true, u"", false, false));
    EXPECT_FALSE(q.updateQuestion(u"page.1", u"choice", u"yes/no"));
    EXPECT_FALSE(q.updateQuestionFormat(u"page.1", QF_MATH));
    EXPECT_FALSE(q.updatePoints(u"page.1", u"1"));
    EXPECT_FALSE(q.updateChoiceAnswer(u"page.1", u"A", false, wasEmpty));
    EXPECT_FALSE(q.updateChoiceValue(u"annotation.x", u"1"));
    EXPECT_FALSE(q.updateMathGradingOption(u"page.1", u"formal"));
    EXPECT_FALSE(q.updateNote(u"page.1", u"n"));
    EXPECT_FALSE(q.updateTag(u"page.1", u"a"));
    EXPECT_FALSE(q.deleteAnswer(u"page.1"));
    EXPECT_FALSE(q.deleteQuestionOrTitle(u"page.1"));
    // With a graph, deleting an unknown choice counts as success; without one the same call fails.
    EXPECT_FALSE(q.deleteChoice(u"annotation.x"));
    EXPECT_EQ(T(q.getQuestionFormat(u"page.1")), u"");
    // The default d is not handed back when there is no graph. getPoints behaves differently and
    // gives 1 for an empty default, as it does for a page without an answer node.
    EXPECT_EQ(T(q.getAnswerValue(u"page.1", u"d")), u"");
    EXPECT_EQ(T(q.getPoints(u"page.1", u"")), u"1");
    EXPECT_EQ(T(q.getChoiceValue(u"annotation.x", &notFound, false)), u"");
    EXPECT_TRUE(notFound);
    EXPECT_FALSE(q.isQuestionPage(u"page.1", true));
    EXPECT_TRUE(Items(q.getTag(u"page.1")).empty());
    EXPECT_TRUE(Items(q.fromChoiceValueToAnnotationList(u"1", false)).empty());
    EXPECT_FALSE(q.GetBlankNode(u"page.1", false, false));
    EXPECT_EQ(T(q.getQuestionGuid(u"page.1")), u"");

    // No holders at all.
    QuestionDataController bare { boost::shared_ptr<AssessmentXml>(), boost::shared_ptr<AssessmentRdf>() };
    EXPECT_FALSE(bare.addQuestion(u"p", u"1", u"", u"", u"choice", u"", u"", false, false));
    // The method returns nothing, so the test is that the call comes back although both holders
    // are null.
    bare.addAnnotationXml(u"a", u"p", u"c", ByteBuffer());
    EXPECT_EQ(T(bare.getQuestionGuid(u"p")), u"");
}

namespace {

// Each page and object covers one case. page.1 has a question and a presentation, page.2 has a
// question alone, and page.9 is absent. annotation.old is listed as a choice but not presented;
// annotation.shown is presented but not listed as a choice.
const char* const Gradebook
    = "<voxtal:gradebook xmlns:voxtal='http://orvan.example/2008/voxtal/' xml:id='gradebook'>"
      "<voxtal:assessment xml:id='assessment.1'>"
      "<voxtal:questions>"
      "<voxtal:question xml:id='question.1' voxtal:resourceid='urn:com.orvanco.scrivlet:page.1'>"
      "<voxtal:choice xml:id='choice.1' "
      "voxtal:resourceid='urn:com.orvanco.scrivlet:annotation.old'/>"
      "</voxtal:question>"
      "<voxtal:question xml:id='question.2' voxtal:resourceid='urn:com.orvanco.scrivlet:page.2'/>"
      "</voxtal:questions>"
      "<voxtal:presentations>"
      "<voxtal:presentation voxtal:resourceid='urn:com.orvanco.scrivlet:page.1'>"
      "<voxtal:presentation voxtal:resourceid='urn:com.orvanco.scrivlet:annotation.shown'/>"
      "</voxtal:presentation>"
      "</voxtal:presentations>"
      "</voxtal:assessment>"
      "</voxtal:gradebook>";

// The default namespaces bind the voxtal prefix used in the queries.
int CountOf(const XmlSchema::Doc& doc, const char16_t* query)
{
    return *Voxtal::XPathExpression(doc, query, Voxtal::XPathVariables(), Voxtal::Namespaces::Defaults).Count;
}

} // namespace

TEST_F(QuestionDataControllerTest, GradebookChoiceEntries)
{
    XmlSchema::Doc doc = XmlSchema::NewDoc(StringBuffer(Gradebook));
    ASSERT_TRUE(doc);
    // The holder and the test share this document, so changes made by the controller show up in
    // the counts on doc.
    xml->setMultiAssessmentXmlDocument(doc);
    const char16_t* const choices = u"//voxtal:choice";
    const char16_t* const nested = u"//voxtal:presentation/voxtal:presentation";

    // The bytes contain ]]>, which would end a CDATA section, and a lone 0xE9, which is not valid
    // UTF-8. Putting them into the XML as they are would break it, so they test how the content is
    // encoded.
    unsigned char raw[] = { '<', 'b', '>', ']', ']', '>', 0xE9, '<', '/', 'b', '>' };
    const ByteBuffer bytes(raw, 0, sizeof raw);

    // Already listed choice, already presented object, missing question or
    // presentation, hostile identifiers: nothing is added.
    q.addAnnotationXml(u"assessment.1", u"page.1", u"annotation.old", bytes);
    q.addAnnotationXml(u"assessment.1", u"page.1", u"annotation.shown", bytes);
    q.addAnnotationXml(u"assessment.1", u"page.2", u"annotation.new", bytes);
    q.addAnnotationXml(u"assessment.1", u"page.9", u"annotation.new", bytes);
    // Pasted into a quoted XPath string, this identifier would make the condition true for each
    // assessment. It has to be compared as plain text, which matches none.
    q.addAnnotationXml(u"x' or '1'='1", u"page.1", u"annotation.new", bytes);
    EXPECT_EQ(CountOf(doc, choices), 1);
    EXPECT_EQ(CountOf(doc, nested), 1);

    // page.1 has both a question and a presentation, and the object is new, so one choice and one
    // nested presentation are added together. The repeated call finds the choice already listed
    // and changes nothing.
    q.addAnnotationXml(u"assessment.1", u"page.1", u"annotation.new", bytes);
    EXPECT_EQ(CountOf(doc, choices), 2);
    EXPECT_EQ(CountOf(doc, nested), 2);
    q.addAnnotationXml(u"assessment.1", u"page.1", u"annotation.new", bytes);
    EXPECT_EQ(CountOf(doc, choices), 2);

    // The content bytes come back unchanged after print and parse.
    const XmlSchema::Doc again = XmlSchema::NewDoc(XmlSchema::PrintDoc(doc, true));
    ASSERT_TRUE(again);
    // Converting the expression to a pointer gives the matching element, or null when there is
    // none. The element belongs to the parsed document, which must stay alive while it is used.
    DOMElement* content = Voxtal::XPathExpression(again,
        u"//voxtal:presentation[@voxtal:resourceid = "
        u"'urn:com.orvanco.scrivlet:annotation.new']/voxtal:content",
        Voxtal::XPathVariables(), Voxtal::Namespaces::Defaults);
    ASSERT_NE(content, nullptr);
    const ByteBuffer read = XmlSchema::GetCDATA(content);
    // The length is asserted first because std::equal reads as many bytes as raw has, 11; with a
    // shorter result it would run past the end.
    ASSERT_EQ(*read.Length, static_cast<int>(sizeof raw));
    EXPECT_TRUE(std::equal(raw, raw + sizeof raw, static_cast<const unsigned char*>(read)));
    DOMElement* choice = Voxtal::XPathExpression(again,
        u"//voxtal:choice[@voxtal:resourceid = 'urn:com.orvanco.scrivlet:annotation.new']",
        Voxtal::XPathVariables(), Voxtal::Namespaces::Defaults);
    ASSERT_NE(choice, nullptr);
    // rfind with start position 0 can match at the beginning alone, so this is a test for the
    // prefix. The rest of the generated id is not fixed.
    EXPECT_EQ(
        T(XmlSchema::GetAttribute(choice, u"id", Voxtal::Namespaces::Uri::Xml, nullptr)).rfind(u"choice.", 0),
        0u);

    // Without its choice the nested presentation stays.
    q.deleteAnnotationXml(u"assessment.1", u"page.1", u"annotation.shown");
    EXPECT_EQ(CountOf(doc, nested), 2);
    // This object has both a choice and a nested presentation, and both go: each count falls from
    // 2 to 1, leaving annotation.old and annotation.shown.
    q.deleteAnnotationXml(u"assessment.1", u"page.1", u"annotation.new");
    EXPECT_EQ(CountOf(doc, choices), 1);
    EXPECT_EQ(CountOf(doc, nested), 1);

    // The recorded assessment element leads to the question.
    xml->setAssessmentElement(Voxtal::XPathExpression(
        doc, u"/voxtal:gradebook/voxtal:assessment", Voxtal::XPathVariables(), Voxtal::Namespaces::Defaults));
    // getQuestionGuid starts from the assessment element recorded just above. It accepts a bare or
    // a full page identifier and returns the question's xml:id, or an empty text for a page
    // without a question.
    EXPECT_EQ(T(q.getQuestionGuid(u"page.2")), u"question.2");
    EXPECT_EQ(T(q.getQuestionGuid(u"urn:com.orvanco.scrivlet:page.1")), u"question.1");
    EXPECT_EQ(T(q.getQuestionGuid(u"page.9")), u"");
}

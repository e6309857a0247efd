/*
 * Exercises Graph with small sets of statements: searching, describing, removing, copying, and
 * writing out and reading back. Most tests build triples with T, put them into a Graph and judge
 * the result by Count or by the Text of the nodes found. The round trips turn the UTF-16 text from
 * Serialize into bytes with UTF16to8 and give them to Add of a second graph. The choice of store
 * outlasts the test that makes it, so tests that depend on a store choose it before they create
 * their graph.
 */
#include "Voxtal/RDFGraph.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraphStore.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>
#include <librdf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using Graph = Voxtal::RDF::Graph;
using Node = Voxtal::RDF::Node;
using Triple = Voxtal::RDF::Triple;
using Voxtal::ByteBuffer;
using Voxtal::StringBuffer;
using Types = Voxtal::RDF::Node::Types;

namespace {

// The buffer may hand out a null pointer; that becomes an empty string, so null and empty compare
// alike in these tests.
std::u16string Text(const StringBuffer& text)
{
    const char16_t* p = text;
    return p ? std::u16string(p) : std::u16string();
}

// The qualifier q belongs to a literal object and is either a language, such as "en", or a
// datatype URI; null means a plain literal. The types say how the subject and object texts are to
// be read, while a predicate needs none.
boost::shared_ptr<Triple> T(const char16_t* s, Types::Enumeration st, const char16_t* p, const char16_t* o,
    Types::Enumeration ot, const char16_t* q = nullptr)
{
    return boost::shared_ptr<Triple>(new Triple(s, st, p, o, ot, q));
}

// The text is taken from a bare pointer, so it ends at the first zero byte.
ByteBuffer Bytes(const char* text)
{
    ByteBuffer bytes;
    bytes = text;
    return bytes;
}

// Null for subject, predicate and object matches everything. The types passed beside them do not
// narrow the search: the fixture's blank subject and its URI objects are counted too.
int Count(Graph& graph)
{
    Graph::TripleList all;
    return graph.FindTriples(all, nullptr, Types::Uri, nullptr, nullptr, Types::Literal, nullptr);
}

// urn:a and urn:b point at each other; urn:a has a blank part with a title.
class RDFGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three statements have urn:a as subject, two urn:b, one p1 and one urn:c, seven in all.
        // The numbers expected in the tests below are derived from this split.
        Graph::TripleList triples {
            T(u"urn:a", Types::Uri, u"dc:title", u"A", Types::Literal, u"en"),
            T(u"urn:a", Types::Uri, u"voxtal:next", u"urn:b", Types::Uri),
            T(u"urn:b", Types::Uri, u"voxtal:next", u"urn:a", Types::Uri),
            T(u"urn:b", Types::Uri, u"voxtal:points", u"5", Types::Literal,
                u"http://www.w3.org/2001/XMLSchema#integer"),
            T(u"urn:a", Types::Uri, u"voxtal:part", u"p1", Types::Blank),
            T(u"p1", Types::Blank, u"dc:title", u"P", Types::Literal),
            T(u"urn:c", Types::Uri, u"dc:title", u"C", Types::Literal),
        };
        graph.reset(new Graph(triples));
    }

    boost::shared_ptr<Graph> graph;
};

TEST_F(RDFGraphTest, FindPatterns)
{
    EXPECT_EQ(Count(*graph), 7);

    Graph::TripleList found;
    // FindTriples appends to the list but returns only the number it found: 3 titles here, while
    // the list grows to 4 entries.
    found.push_back(nullptr); // earlier contents stay
    EXPECT_EQ(
        graph->FindTriples(found, nullptr, Types::Uri, u"dc:title", nullptr, Types::Literal, nullptr), 3);
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], nullptr);

    Graph::TripleList ofA;
    // Title, next and part are found although two of them have no literal as object: the object
    // type has no say while the object text is null.
    EXPECT_EQ(graph->FindTriples(ofA, u"urn:a", Types::Uri, nullptr, nullptr, Types::Literal, nullptr), 3);

    Graph::TripleList english;
    // For a literal with a given text the qualifier is part of the pattern: "A" is found as "en"
    // and not as "fr".
    ASSERT_EQ(graph->FindTriples(english, nullptr, Types::Uri, u"dc:title", u"A", Types::Literal, u"en"), 1);
    EXPECT_EQ(Text(*(*english[0]->ObjectNode)->Language), u"en");
    Graph::TripleList french;
    EXPECT_EQ(graph->FindTriples(french, nullptr, Types::Uri, u"dc:title", u"A", Types::Literal, u"fr"), 0);

    Graph::TripleList blank;
    ASSERT_EQ(graph->FindTriples(blank, u"p1", Types::Blank, nullptr, nullptr, Types::Literal, nullptr), 1);
    // Properties are read with a leading *: the inner one gives the node pointer, the outer one
    // the value of the node's own property.
    EXPECT_EQ(*(*blank[0]->SubjectNode)->Type, Types::Blank);
    EXPECT_EQ(Text(*(*blank[0]->SubjectNode)->Text), u"p1");

    // The last argument is the type of the subject, not of the object.
    const boost::shared_ptr<Triple> points = graph->FindOneTriple(u"urn:b", u"voxtal:points", Types::Uri);
    ASSERT_TRUE(points);
    EXPECT_EQ(Text(*(*points->ObjectNode)->Datatype), u"http://www.w3.org/2001/XMLSchema#integer");

    // Unlike in FindTriples, a null subject is no wildcard here; an empty predicate, a null
    // subject and an unknown subject all give a null pointer.
    EXPECT_FALSE(graph->FindOneTriple(u"urn:a", u"", Types::Uri));
    EXPECT_FALSE(graph->FindOneTriple(nullptr, u"dc:title", Types::Uri));
    EXPECT_FALSE(graph->FindOneTriple(u"urn:zzz", u"dc:title", Types::Uri));
    // Takes two steps and returns the triple of the second: urn:a has the part p1, and p1 has the
    // title "P".
    const boost::shared_ptr<Triple> via
        = graph->FindOneTripleViaIntermediateBlankNode(u"urn:a", u"voxtal:part", u"dc:title", Types::Uri);
    ASSERT_TRUE(via);
    EXPECT_EQ(Text(*(*via->ObjectNode)->Text), u"P");
    // urn:c does have a title, but no part that could serve as the first step.
    EXPECT_FALSE(
        graph->FindOneTripleViaIntermediateBlankNode(u"urn:c", u"voxtal:part", u"dc:title", Types::Uri));
}

// Found triples are copies: they keep datatypes that the text rules of a
// new node would misread, and outlive the statements they came from.
TEST_F(RDFGraphTest, FoundTriplesAreDetachedAndExact)
{
    // The qualifier is a URI with the scheme https, so this literal tells whether a search keeps
    // what the node was made with or interprets the text anew.
    Graph::TripleList odd { T(
        u"urn:d", Types::Uri, u"urn:p", u"x", Types::Literal, u"https://orvan.example/t") };
    ASSERT_EQ(graph->Add(odd), 1);
    Graph::TripleList found;
    ASSERT_EQ(graph->FindTriples(found, u"urn:d", Types::Uri, nullptr, nullptr, Types::Literal, nullptr), 1);
    // "https://" is not a datatype prefix of the qualifier rule, but it
    // became one when the node was made.
    ASSERT_TRUE(odd[0]->MakeStatement());
    // The expected value is read from the triple that was added, so the two nodes have to agree
    // whatever the qualifier became.
    EXPECT_EQ(Text(*(*found[0]->ObjectNode)->Language), Text(*(*odd[0]->ObjectNode)->Language));

    // The statement leaves the graph first; its text must still be readable from the found triple,
    // and the triple must be good enough to be added to another graph.
    ASSERT_TRUE(graph->Remove(u"urn:d"));
    EXPECT_EQ(Text(*(*found[0]->ObjectNode)->Text), u"x");
    Graph again;
    EXPECT_EQ(again.Add(found), 1);
}

TEST_F(RDFGraphTest, DescribeFollowsEachNodeOnce)
{
    Voxtal::StringList nodes;
    // The node list and the type list run in parallel, one type for each name. Describe uses them
    // as its starting points and appends the nodes it goes on to follow, so they are input and
    // output at once.
    nodes.Add(u"urn:a");
    Graph::TypeList types { Types::Uri };
    const boost::shared_ptr<Graph> out(new Graph);
    // a: title, next, part; b: next, points; p1: title.
    EXPECT_EQ(graph->Describe(nodes, types, out), 6);
    // One start node has become three. urn:b points back at urn:a, which is already listed and is
    // not added again; without that rule the cycle would have no end.
    ASSERT_EQ(*nodes.Count, 3);
    EXPECT_EQ(Text(nodes[1]), u"urn:b");
    EXPECT_EQ(Text(nodes[2]), u"p1");
    EXPECT_EQ(types, (Graph::TypeList { Types::Uri, Types::Uri, Types::Blank }));
    EXPECT_EQ(Count(*out), 6);
    // Nothing reachable from urn:a points at urn:c, so its title stays out.
    EXPECT_FALSE(out->FindOneTriple(u"urn:c", u"dc:title", Types::Uri));

    // A literal with the text of a subject is not followed.
    Graph::TripleList lure { T(u"urn:e", Types::Uri, u"dc:title", u"urn:c", Types::Literal) };
    graph->Add(lure);
    const boost::shared_ptr<Graph> e = graph->Describe(u"urn:e", Types::Uri);
    // Following the literal would have brought in the title of urn:c as well and made this 2.
    EXPECT_EQ(Count(*e), 1);
}

TEST_F(RDFGraphTest, RemoveAnswersGoesOneLevelDown)
{
    // A chain of three subjects: urn:q answers with ans1, ans1 has a value and points at deep, and
    // deep has a value of its own.
    Graph::TripleList answers {
        T(u"urn:q", Types::Uri, u"voxtal:answer", u"ans1", Types::Blank),
        T(u"ans1", Types::Blank, u"voxtal:value", u"B", Types::Literal),
        T(u"ans1", Types::Blank, u"voxtal:detail", u"deep", Types::Blank),
        T(u"deep", Types::Blank, u"voxtal:value", u"kept", Types::Literal),
    };
    // The fixture has no voxtal:answer statement, so the first call must leave the count as it is.
    const int before = Count(*graph);
    graph->RemoveAnswers();
    EXPECT_EQ(Count(*graph), before);
    ASSERT_EQ(graph->Add(answers), 4);
    graph->RemoveAnswers();
    // Of the four added statements three go: the answer itself and the two with ans1 as subject.
    // The value of deep stays, though nothing points at it any longer.
    EXPECT_EQ(Count(*graph), before + 1);
    EXPECT_TRUE(graph->FindOneTriple(u"deep", u"voxtal:value", Types::Blank));
    EXPECT_FALSE(graph->FindOneTriple(u"ans1", u"voxtal:value", Types::Blank));
}

TEST_F(RDFGraphTest, RemoveBySubjectAndPattern)
{
    // The result tells whether the request could be carried out, not whether anything was removed:
    // an empty or null subject is refused, while an unknown one succeeds and changes nothing.
    EXPECT_FALSE(graph->Remove(u""));
    EXPECT_FALSE(graph->Remove(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(graph->Remove(u"urn:unknown"));
    EXPECT_EQ(Count(*graph), 7);
    EXPECT_TRUE(graph->Remove(u"urn:a"));
    // The three statements about urn:a are gone, 7 - 3 = 4. The one from urn:b that has urn:a as
    // its object is not touched.
    EXPECT_EQ(Count(*graph), 4);

    Graph::TripleList none;
    EXPECT_EQ(graph->Remove(none), 0);
    // The null node pointers s and o act as wildcards in the pattern, so it stands for every
    // voxtal:next statement. Only the one of urn:b is left at this point, hence 1 removed and 3
    // remaining.
    boost::shared_ptr<Node> s, p(new Node(u"voxtal:next", Types::Uri)), o;
    Graph::TripleList pattern { boost::shared_ptr<Triple>(new Triple(s, p, o)) };
    EXPECT_EQ(graph->Remove(pattern), 1);
    EXPECT_EQ(Count(*graph), 3);
}

TEST_F(RDFGraphTest, FormatsReadBack)
{
    const Voxtal::XPathVariables& bindings = Voxtal::Namespaces::Defaults;
    // Both formats are RDF/XML, which is what Add reads; the N-Triples text of format 1 is only
    // searched below.
    for (int format : { 0, Graph::RdfXmlAbbrev }) {
        const StringBuffer text = graph->Serialize(format, bindings);
        ASSERT_FALSE(text.isEmpty()) << format;
        Graph back;
        const ByteBuffer bytes = Voxtal::UTF16to8(text);
        EXPECT_TRUE(back.Add(bytes)) << format;
        EXPECT_EQ(Count(back), 7) << format;
        EXPECT_TRUE(back.FindOneTriple(u"urn:b", u"voxtal:points", Types::Uri)) << format;
    }
    // N-Triples has no prefixes, so dc:title has to appear as its full URI.
    const std::u16string lines = Text(graph->Serialize(1, bindings));
    EXPECT_NE(
        lines.find(u"<urn:a> <http://purl.org/dc/elements/1.1/title> \"A\"@en ."), std::u16string::npos);
    // A format that Serialize does not write gives an empty text, and in the overload for files,
    // where 2 is tried, false.
    EXPECT_TRUE(graph->Serialize(5, bindings).isEmpty());

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(graph->Serialize(file, 2, bindings));
    EXPECT_TRUE(graph->Serialize(file, 1, bindings));
    // The position in the stream shows that bytes were really written, beyond the answer true.
    EXPECT_GT(std::ftell(file), 0L);
    std::fclose(file);
}

TEST_F(RDFGraphTest, CopiesHaveTheirOwnStore)
{
    Graph copy(*graph);
    EXPECT_EQ(Count(copy), 7);
    // The copy drops from 7 to 4 statements while the original keeps its 7, which a shared model
    // could not do.
    copy.Remove(u"urn:a");
    EXPECT_EQ(Count(*graph), 7);
    Graph assigned;
    assigned = copy;
    Graph& same = assigned;
    // Assigning a graph to itself through a reference must not empty it: the 4 statements taken
    // over from the copy are still counted.
    assigned = same;
    EXPECT_EQ(Count(assigned), 4);
    // Equal contents are not enough: the conversion gives the underlying librdf model, and each
    // graph must have one of its own.
    EXPECT_NE(static_cast<librdf_model_s*>(assigned), static_cast<librdf_model_s*>(copy));
}

// A value with a quote, a backslash and line breaks keeps it through
// N-Triples (as its escaped form) and RDF/XML.
TEST(RDFGraphLiteralTest, HardLiteralKeepsItsValue)
{
    // The carriage return is the hard part in RDF/XML: an XML parser turns a bare one into a line
    // feed, so it comes back only if it was written as a character reference.
    const char16_t* value = u"say \"hi\" \\ then\nnext\r\tend";
    Graph::TripleList one { T(u"urn:s", Types::Uri, u"dc:title", value, Types::Literal) };
    Graph graph(one);
    const std::u16string lines = Text(graph.Serialize(1, Voxtal::Namespaces::Defaults));
    // The node's own escaped form has to occur unchanged in the line that the graph writes, so the
    // two ways of escaping cannot drift apart.
    EXPECT_NE(lines.find(Text((*one[0]->ObjectNode)->FormattedString())), std::u16string::npos)
        << std::string(lines.begin(), lines.end());
    Graph back;
    ASSERT_TRUE(back.Add(Voxtal::UTF16to8(graph.Serialize(0, Voxtal::Namespaces::Defaults))));
    const boost::shared_ptr<Triple> found = back.FindOneTriple(u"urn:s", u"dc:title", Types::Uri);
    ASSERT_TRUE(found);
    EXPECT_EQ(Text(*(*found->ObjectNode)->Text), value);
}

TEST(RDFGraphStoreKindsTest, EveryStoreHoldsAndFinds)
{
    void (*choices[])() = { Voxtal::UseHashRDFGraphStore, Voxtal::UseHashRDFGraphStoreWithIndexPredicate,
        Voxtal::UseDefaultRDFGraphStore, Voxtal::UseTreeRDFGraphStore };
    for (auto choose : choices) {
        // The choice has to precede the construction of the graph, which is meant to get the store
        // chosen last.
        choose();
        Graph::TripleList two { T(u"urn:s", Types::Uri, u"urn:p", u"1", Types::Literal),
            T(u"urn:t", Types::Uri, u"urn:p", u"2", Types::Literal) };
        Graph graph(two);
        // A null model would mean that no store was made, and the searches below would have
        // nothing to work on.
        ASSERT_NE(static_cast<librdf_model_s*>(graph), nullptr);
        EXPECT_EQ(Count(graph), 2);
        Graph::TripleList found;
        EXPECT_EQ(
            graph.FindTriples(found, nullptr, Types::Uri, u"urn:p", nullptr, Types::Literal, nullptr), 2);
    }
}

TEST(RDFGraphInputTest, BadInputLeavesTheGraphUnchanged)
{
    Graph graph;
    const char* good
        = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
          "xmlns:dc='http://purl.org/dc/elements/1.1/'>"
          "<rdf:Description rdf:about='urn:s'><dc:title>T</dc:title></rdf:Description></rdf:RDF>";
    ASSERT_TRUE(graph.Add(Bytes(good)));
    // Bytes are contained when the statements they parse to are in the graph, so the text just
    // added must be.
    EXPECT_TRUE(graph.ifContains(Bytes(good)));
    // These fail in different ways: nothing to parse, no markup, an end in the middle of an
    // element, text after the root element, and bytes that are not UTF-8.
    const char* bad[] = {
        "",
        "not xml at all",
        // One good statement before the error: none of it is taken.
        ("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
         "xmlns:dc='http://purl.org/dc/elements/1.1/'>"
         "<rdf:Description rdf:about='urn:x'><dc:title>X</dc:title></rdf:Description>"
         "<rdf:Description rdf:about='urn:y'><dc:title>Y</dc:title>"),
        ("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
         "rdf:about='urn:z'>"
         "<rdf:li rdf:resource='urn:q' rdf:parseType='Literal'/></rdf:Description></rdf:RDF>x"),
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "rdf:about='urn:\xff\xfe'/></rdf:RDF>",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(graph.Add(Bytes(text))) << text;
        // The same graph goes through the whole loop, so a single statement kept from a refused
        // text would raise the count above 1 here and in the rounds that follow.
        EXPECT_EQ(Count(graph), 1) << text;
        // Text that cannot be parsed counts as not contained, although it yields no statement that
        // could be absent.
        EXPECT_FALSE(graph.ifContains(Bytes(text))) << text;
    }
    // No graph can be made from a missing file, a null name or a null document; the answer is a
    // null pointer, not an empty graph.
    EXPECT_FALSE(Graph::FromFile(u"/nonexistent/file.rdf", 0));
    EXPECT_FALSE(Graph::FromFile(nullptr, 0));
    EXPECT_FALSE(Graph::FromXmlDocument(nullptr));

    // A name that is no plain URI path.
    const std::string path = std::string(std::getenv("TMPDIR")) + "/lesson graph #1 100%.rdf";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(good, file);
    std::fclose(file);
    // In a URI "#" begins a fragment and "%" an escape, and a space is not allowed, so the name
    // opens the right file only if it is escaped on its way to the parser.
    const StringBuffer name = Voxtal::UTF8to16(path.c_str(), 0, -1);
    // The same file is refused when format 1 is asked for and read with format 0.
    EXPECT_FALSE(Graph::FromFile(name, 1));
    const boost::shared_ptr<Graph> read = Graph::FromFile(name, 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(Count(*read), 1);

    // The third way in: the bytes are parsed to a DOM document first, and the graph is made from
    // that.
    const boost::shared_ptr<Graph> fromDoc = Graph::FromXmlDocument(Voxtal::XmlSchema::NewDoc(Bytes(good)));
    ASSERT_TRUE(fromDoc);
    EXPECT_TRUE(fromDoc->FindOneTriple(u"urn:s", u"dc:title", Types::Uri));
}

// An attribute such as "rdf:n:deID" reads (the parser only warns) as a
// predicate RDF/XML cannot write back; it is left out, so a save of the
// rest reads again.
TEST(RDFGraphInputTest, UnwritablePredicatesAreLeftOut)
{
    const char* text
        = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
          "xmlns:dc='http://purl.org/dc/elements/1.1/'>"
          "<rdf:Description rdf:about='urn:x:a' rdf:n:deID='v' dc:title='T'/>"
          "<rdf:Description rdf:about='urn:x:b'><rdf:_1 rdf:resource='urn:x:c'/></rdf:Description></rdf:RDF>";
    Graph graph;
    ASSERT_TRUE(graph.Add(Bytes(text)));
    // Three statements are in the text. The one with two colons in its name is dropped, while the
    // title and rdf:_1, a regular container membership property, stay.
    EXPECT_EQ(Count(graph), 2);
    EXPECT_TRUE(graph.FindOneTriple(u"urn:x:a", u"dc:title", Types::Uri));
    const StringBuffer saved = graph.Serialize(0, Voxtal::Namespaces::Defaults);
    ASSERT_FALSE(saved.isEmpty());
    Graph back;
    // This is the purpose of dropping it: the saved text can be read, and it holds the same two
    // statements.
    EXPECT_TRUE(back.Add(Voxtal::UTF16to8(saved)));
    EXPECT_EQ(Count(back), 2);
}

// A file is read straight into its new graph; it gives what adding the
// same bytes to an empty graph gives: taken or refused alike, the same
// statements written out to the same bytes in both formats.
TEST(RDFGraphInputTest, AFileReadsAsItsBytesAdd)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                             "xmlns:dc='http://purl.org/dc/elements/1.1/' "
                             "xmlns:voxtal='http://orvan.example/2008/voxtal/'>";
    const std::string tail = "</rdf:RDF>";
    std::string many;
    // Two statements for each page, 10,000 in all. The points repeat with i % 7, from 0 to 6, so
    // many subjects share the same literal.
    for (int i = 0; i < 5000; ++i)
        many += "<rdf:Description rdf:about='urn:page:" + std::to_string(i) + "'><voxtal:points>"
            + std::to_string(i % 7) + "</voxtal:points><dc:title>Page " + std::to_string(i)
            + "</dc:title></rdf:Description>";
    // The flag taken is the answer expected from Add; FromFile has to agree with it by giving a
    // graph or a null pointer.
    struct Case {
        const char* name;
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        { "no statements", head + tail, true },
        { "unicode names",
            head
                + "<rdf:Description rdf:about='urn:x:\xc3\xa9\xe6\x97\xa5'><dc:title>Zo\xc3\xab "
                  "\xf0\x9f\x98\x80</dc:title><voxtal:next rdf:resource='urn:x:\xe2\x82\xac'/>"
                  "</rdf:Description>"
                + tail,
            true },
        { "literals that need escapes",
            head
                + "<rdf:Description rdf:about='urn:x:e'><dc:title xml:lang='en'>a &lt;b&gt; &amp; "
                  "\"q\" 'a' ]]&gt; &#9;&#10;&#13; &#x7f;</dc:title><voxtal:points "
                  "rdf:datatype='http://www.w3.org/2001/XMLSchema#integer'>5</voxtal:points>"
                  "<dc:description rdf:parseType='Literal'><b xmlns='urn:h'>x &amp; y</b></dc:description>"
                  "</rdf:Description>"
                + tail,
            true },
        { "blank nodes",
            head
                + "<rdf:Description rdf:about='urn:q'><voxtal:answer rdf:parseType='Resource'>"
                  "<voxtal:value>Paris</voxtal:value><voxtal:part rdf:nodeID='n1'/></voxtal:answer>"
                  "<voxtal:choice><rdf:Description><voxtal:value>B</voxtal:value></rdf:Description>"
                  "</voxtal:choice></rdf:Description><rdf:Description rdf:nodeID='n1'>"
                  "<voxtal:points>2</voxtal:points><voxtal:next rdf:nodeID='n1'/></rdf:Description>"
                + tail,
            true },
        { "the same statement twice",
            head
                + "<rdf:Description rdf:about='urn:d'><dc:title>T</dc:title></rdf:Description>"
                  "<rdf:Description rdf:about='urn:d' dc:title='T'/>"
                + tail,
            true },
        { "unwritable predicates",
            head
                + "<rdf:Description rdf:about='urn:x:a' rdf:n:deID='v' dc:title='T'/>"
                  "<rdf:Description rdf:about='urn:x:b'><rdf:_1 rdf:resource='urn:x:c'/></rdf:Description>"
                + tail,
            true },
        { "10,000 statements", head + many + tail, true },
        { "cut short", head + "<rdf:Description rdf:about='urn:x'><dc:title>X</dc:title>", false },
        { "not xml", "not xml at all", false },
        { "entity bomb",
            "<!DOCTYPE r [<!ENTITY a \"" + std::string(200000, 'x') + "\"><!ENTITY b \"" +
                [] {
                    // The entity a has 200,000 characters and b refers to it 400 times, so the one
                    // title would grow to 80,000,000 characters. The nesting is only two deep; it
                    // is the size that has to be refused.
                    std::string refs;
                    for (int i = 0; i < 400; ++i)
                        refs += "&a;";
                    return refs;
                }()
                + "\">]>" + head + "<rdf:Description rdf:about='urn:x' dc:title='&b;'/>" + tail,
            false },
    };
    const std::string path = std::string(std::getenv("TMPDIR")) + "/read.rdf";
    const StringBuffer name = Voxtal::UTF8to16(path.c_str(), 0, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, and it is closed before it is read so that all its
        // bytes have been flushed.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(c.text.data(), 1, c.text.size(), file);
        std::fclose(file);
        const boost::shared_ptr<Graph> read = Graph::FromFile(name, 0);
        Graph added;
        const bool taken = added.Add(Bytes(c.text.c_str()));
        EXPECT_EQ(taken, c.taken);
        // Has to be an ASSERT: the lines below use *read whenever there is a graph, and they
        // compare it with what was added.
        ASSERT_EQ(bool(read), taken);
        if (!read)
            continue;
        EXPECT_EQ(Count(*read), Count(added));
        // Asks the librdf model itself as well as the search, so a statement given twice must be
        // stored the same way on both paths.
        EXPECT_EQ(librdf_model_size(*read), librdf_model_size(added));
        // Equal counts could still hide different terms; comparing the written text in RDF/XML and
        // in N-Triples covers the contents too.
        for (int format : { 0, 1 })
            EXPECT_EQ(Text(read->Serialize(format, Voxtal::Namespaces::Defaults)),
                Text(added.Serialize(format, Voxtal::Namespaces::Defaults)));
    }
    std::remove(path.c_str());
}

// Blank nodes named by the parser are found again by their identifiers.
TEST(RDFGraphInputTest, ParsedBlankNodesCanBeFollowed)
{
    // parseType='Resource' creates a blank node that has no name in the text, so the parser has to
    // invent one. The three statements are the answer, its value and the points.
    Graph graph;
    ASSERT_TRUE(
        graph.Add(Bytes("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                        "xmlns:voxtal='http://orvan.example/2008/voxtal/'>"
                        "<rdf:Description rdf:about='urn:q'><voxtal:answer "
                        "rdf:parseType='Resource'><voxtal:value>Paris</voxtal:value>"
                        "</voxtal:answer><voxtal:points>5</voxtal:points></rdf:Description></rdf:RDF>")));
    const boost::shared_ptr<Triple> value = graph.FindOneTripleViaIntermediateBlankNode(
        u"urn:q", u"voxtal:answer", u"voxtal:value", Types::Uri);
    ASSERT_TRUE(value);
    EXPECT_EQ(*(*value->SubjectNode)->Type, Types::Blank);
    EXPECT_EQ(Text(*(*value->ObjectNode)->Text), u"Paris");
    // Starting at urn:q this gets all three only if the invented name leads from the answer to its
    // value.
    EXPECT_EQ(Count(*graph.Describe(u"urn:q", Types::Uri)), 3);
    graph.RemoveAnswers();
    // The answer and its value are removed; the points belong to urn:q itself and remain.
    EXPECT_EQ(Count(graph), 1);
}

// A reader names the blank nodes it reads anew each time, and a graph's
// own nodes have names of chance: the text written names them from what
// they say and what points at them, so a graph read back and written
// again gives the same bytes, in every store and format.
TEST(RDFGraphInputTest, BlankNodesAreWrittenUnderLabelsOfTheGraph)
{
    void (*choices[])() = { Voxtal::UseDefaultRDFGraphStore, Voxtal::UseHashRDFGraphStore };
    for (auto choose : choices) {
        choose();
        // Two answers that differ only a level down, and a shared part.
        Graph::TripleList triples {
            T(u"urn:q1", Types::Uri, u"voxtal:answer", u"x.9", Types::Blank),
            T(u"urn:q2", Types::Uri, u"voxtal:answer", u"x.10", Types::Blank),
            T(u"x.9", Types::Blank, u"voxtal:part", u"x.1", Types::Blank),
            T(u"x.10", Types::Blank, u"voxtal:part", u"x.2", Types::Blank),
            T(u"x.1", Types::Blank, u"voxtal:points", u"1", Types::Literal),
            T(u"x.2", Types::Blank, u"voxtal:points", u"2", Types::Literal),
            T(u"x.1", Types::Blank, u"voxtal:next", u"x.2", Types::Blank),
        };
        Graph graph(triples);
        for (int format : { 0, 1 }) {
            SCOPED_TRACE(format);
            const std::u16string first = Text(graph.Serialize(format, Voxtal::Namespaces::Defaults));
            ASSERT_FALSE(first.empty());
            // None of the names given above may reach the text, as the labels have to be derived
            // from the graph.
            EXPECT_EQ(first.find(u"x."), std::u16string::npos) << std::string(first.begin(), first.end());
            Graph back;
            // Always through format 0, which Add can read; the format under test matters only for
            // the texts compared.
            ASSERT_TRUE(back.Add(Voxtal::UTF16to8(graph.Serialize(0, Voxtal::Namespaces::Defaults))));
            EXPECT_EQ(Count(back), 7);
            EXPECT_EQ(Text(back.Serialize(format, Voxtal::Namespaces::Defaults)), first);
            // A second round trip: the labels must be stable not just for the first reader's names
            // but also for those of another one.
            Graph again;
            ASSERT_TRUE(again.Add(Voxtal::UTF16to8(back.Serialize(0, Voxtal::Namespaces::Defaults))));
            EXPECT_EQ(Text(again.Serialize(format, Voxtal::Namespaces::Defaults)), first);
            // Equal text alone would not show that the right nodes are linked. Followed from
            // urn:q2, the part has to be the one with 2 points, not the one of urn:q1.
            const boost::shared_ptr<Triple> points = again.FindOneTripleViaIntermediateBlankNode(
                u"urn:q2", u"voxtal:answer", u"voxtal:part", Types::Uri);
            ASSERT_TRUE(points);
            Graph::TripleList found;
            // The name of the blank node is read from the triple just found, since no fixed name
            // could be expected after reading.
            again.FindTriples(found, *(*points->ObjectNode)->Text, Types::Blank, u"voxtal:points", nullptr,
                Types::Literal, nullptr);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(Text(*(*found[0]->ObjectNode)->Text), u"2");
        }
    }
    // The choice outlasts this test, so it ends on the default store and not on hashes.
    Voxtal::UseDefaultRDFGraphStore();
}

// All Redland work is serialised by the world lock: two threads each
// working their own graph do not trip over each other.
// Triples of a large search come in shared blocks and their texts are read
// late: every node still reads its own term after the list and the graph
// are gone, also when several threads read the same nodes first.
TEST(RDFGraphThreadsTest, FoundNodesOutliveTheirSearch)
{
    // Only the object nodes are kept. The triples, the list and the graph all end with the block
    // below, so the nodes have to hold on to whatever their texts come from.
    std::vector<boost::shared_ptr<Node>> kept;
    {
        Graph graph;
        Graph::TripleList triples;
        // The letter repeats every 26 values and the number of x's grows, so all the texts differ:
        // 0 gives "value A", 26 gives "value Ax", and 299 gives "value N" with eleven x's.
        for (int i = 0; i < 300; ++i) {
            const std::u16string object = u"value " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))
                + std::u16string(i / 26, u'x');
            triples.push_back(T(u"urn:s", Types::Uri, u"dc:title", object.c_str(), Types::Literal, u"de"));
        }
        ASSERT_EQ(graph.Add(triples), 300);
        Graph::TripleList found;
        ASSERT_EQ(
            graph.FindTriples(found, u"urn:s", Types::Uri, nullptr, nullptr, Types::Literal, nullptr), 300);
        for (const boost::shared_ptr<Triple>& triple : found)
            kept.push_back(*triple->ObjectNode);
        // Removing what was found makes statements from the nodes again.
        EXPECT_EQ(graph.Remove(found), 300);
        // The nodes in kept are now the remains of statements that are no longer stored.
        EXPECT_EQ(Count(graph), 0);
    }
    // One list for each reader, so the threads share nothing but the nodes themselves.
    std::vector<std::u16string> seen[3];
    const auto read = [&kept](std::vector<std::u16string>* out) {
        for (const boost::shared_ptr<Node>& node : kept)
            out->push_back(Text(*node->Text) + u"@" + Text(*node->Language));
    };
    std::thread a(read, &seen[0]), b(read, &seen[1]);
    // The main thread reads along with the other two, so up to three readers can reach a node that
    // has not yet been read.
    read(&seen[2]);
    a.join();
    b.join();
    // Both threads are joined before their lists are looked at.
    ASSERT_EQ(seen[0].size(), 300u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    std::sort(seen[0].begin(), seen[0].end());
    // After sorting, equal neighbours would reveal two nodes that read the same term. That all
    // three lists agree would not show this, as they could all be wrong in the same way.
    EXPECT_EQ(std::unique(seen[0].begin(), seen[0].end()), seen[0].end());
    // "value A@de" sorts before "value Ax@de" because "@" comes before "x".
    EXPECT_EQ(seen[0].front(), u"value A@de");
}

TEST(RDFGraphThreadsTest, TwoThreadsTwoGraphs)
{
    // The graph is local to the thread, and the count is handed out through a pointer that belongs
    // to this thread alone.
    const auto work = [](const char16_t* subject, int* count) {
        Graph graph;
        for (int i = 0; i < 200; ++i) {
            // Again 200 different texts: 0 gives "vax", 26 gives "vaxx". A repeated text could
            // otherwise merge two statements and lower the count.
            const std::u16string object = u"v" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26))
                + std::u16string(i / 26 + 1, u'x');
            Graph::TripleList one { T(subject, Types::Uri, u"dc:title", object.c_str(), Types::Literal) };
            graph.Add(one);
            Graph::TripleList found;
            // Searching after each addition mixes reads and writes, so the two threads have many
            // chances to meet inside librdf.
            graph.FindTriples(found, subject, Types::Uri, nullptr, nullptr, Types::Literal, nullptr);
        }
        graph.Serialize(1, Voxtal::Namespaces::Defaults);
        *count = Count(graph);
    };
    int first = 0, second = 0;
    std::thread a(work, u"urn:first", &first), b(work, u"urn:second", &second);
    // The counts may be read only after both joins; until then the threads may still write them.
    a.join();
    b.join();
    EXPECT_EQ(first, 200);
    EXPECT_EQ(second, 200);
}

} // namespace

// Every character XML 1.0 can carry comes back from a save; the others
// become U+FFFD, and nothing after them is lost.
TEST(RDFGraphLiteralTest, EveryCharacterSurvivesOrBecomesTheReplacement)
{
    // A kept character has to come back as it was; otherwise each of its UTF-16 units is replaced.
    struct Case {
        std::u16string character;
        bool kept;
    };
    std::vector<Case> cases;
    // Of the characters below 0x20, XML 1.0 allows only tab, line feed and carriage return. Zero
    // is left out, since the values are passed as terminated strings and would end there.
    for (char16_t c = 1; c < 0x20; ++c)
        cases.push_back({ std::u16string(1, c), c == 0x9 || c == 0xA || c == 0xD });
    // U+FDD0 is a noncharacter and yet allowed in XML, unlike U+FFFE and U+FFFF. The two
    // surrogates in the wrong order form no pair and count as two lone ones, while the characters
    // beyond U+FFFF are proper pairs and must stay whole.
    const Case more[] = {
        { u"\u007F", true },
        { u"\u0080", true },
        { u"\uFFFD", true },
        { u"\uE000", true },
        { u"\uFDD0", true },
        { std::u16string(1, char16_t(0xFFFE)), false },
        { std::u16string(1, char16_t(0xFFFF)), false },
        { std::u16string(1, char16_t(0xD800)), false },
        { std::u16string(1, char16_t(0xDFFF)), false },
        { std::u16string { char16_t(0xDC00), char16_t(0xD800) }, false },
        { u"\U0001F600", true },
        { u"\U0010FFFD", true },
        { u"<&>\"']]>", true },
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    // The first predicate gets a language below and the other two do not, so both kinds of literal
    // are covered, and a damaged one would be followed by others that must still be read.
    const char16_t* predicates[] = { u"dc:title", u"voxtal:tag", u"voxtal:notes" };
    for (int format : { 0, static_cast<int>(Graph::RdfXmlAbbrev) }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(
                testing::Message() << "format " << format << ", U+" << std::hex << int(c.character[0]));
            // The character occurs twice with text behind it, so a value cut off at either place
            // is noticed.
            const std::u16string value = u"a" + c.character + u"b" + c.character + u"end";
            // For U+D800 the result is a, U+FFFD, b, U+FFFD, end; for the reversed pair there are
            // two U+FFFD in each place.
            std::u16string replaced = u"a";
            if (!c.kept) {
                // A lone surrogate is one replacement each.
                replaced += std::u16string(c.character.size(), u'\uFFFD') + u"b"
                    + std::u16string(c.character.size(), u'\uFFFD') + u"end";
            }
            const std::u16string expected = c.kept ? value : replaced;
            Graph::TripleList triples;
            for (const char16_t* predicate : predicates)
                triples.push_back(T(u"urn:s", Types::Uri, predicate, value.c_str(), Types::Literal,
                    predicate == predicates[0] ? u"de" : nullptr));
            Graph graph(triples);
            const StringBuffer text = graph.Serialize(format, Voxtal::Namespaces::Defaults);
            ASSERT_FALSE(text.isEmpty());
            Graph back;
            // A failure reports only the length of the text, which may hold characters that do not
            // print.
            ASSERT_TRUE(back.Add(Voxtal::UTF16to8(text))) << Text(text).size();
            for (const char16_t* predicate : predicates) {
                const boost::shared_ptr<Triple> found = back.FindOneTriple(u"urn:s", predicate, Types::Uri);
                ASSERT_TRUE(found);
                EXPECT_EQ(Text(*(*found->ObjectNode)->Text), expected);
            }
            if (format == 0) {
                std::FILE* file = std::tmpfile();
                ASSERT_NE(file, nullptr);
                EXPECT_TRUE(graph.Serialize(file, format, Voxtal::Namespaces::Defaults));
                // Writing to a file has to give as many bytes as the returned text has in UTF-8,
                // so both ways must replace and escape alike.
                EXPECT_EQ(std::ftell(file), static_cast<long>(*Voxtal::UTF16to8(text).Length));
                std::fclose(file);
            }
        }
    }
}

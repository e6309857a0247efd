/*
 * Runs SPARQL queries over a small graph built by Sample and checks what comes back: rows of named
 * nodes, a yes/no answer or a new graph. The text is parsed when the Query is constructed, so
 * Parsed and the error fields can be read before Execute, which returns a null pointer when the
 * parse failed or the graph is null. ASK and CONSTRUCT give results without rows, and their
 * outcome is seen through Serialize. The remaining checks cover editing rows and expanding
 * prefixed names.
 */
#include "Voxtal/RDFQuery.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFPredicate.h"
#include "Voxtal/RDFResults.h"

#include <gtest/gtest.h>

#include <string>

using Voxtal::RDF;
using Graph = Voxtal::RDF::Graph;
using Node = Voxtal::RDF::Node;
using Query = Voxtal::RDF::Query;
using Result = Voxtal::RDF::Result;
using Triple = Voxtal::RDF::Triple;
using Types = Voxtal::RDF::Node::Types;
using Voxtal::StringBuffer;

namespace {

std::u16string Text(const StringBuffer& text)
{
    const char16_t* p = text;
    return p ? std::u16string(p) : std::u16string();
}

// Two subjects have a title and urn:q2 also has a blank-node part, so a title query gives two rows
// and an unrestricted one gives three.
boost::shared_ptr<Graph> Sample()
{
    Graph::TripleList triples {
        boost::shared_ptr<Triple>(new Triple(u"urn:q1", u"dc:title", u"One", Types::Literal, u"en")),
        boost::shared_ptr<Triple>(new Triple(u"urn:q2", u"dc:title", u"Two", Types::Literal, nullptr)),
        boost::shared_ptr<Triple>(new Triple(u"urn:q2", u"voxtal:part", u"b1", Types::Blank, nullptr)),
    };
    return boost::shared_ptr<Graph>(new Graph(triples));
}

TEST(RDFQueryTest, RowsFromBindings)
{
    boost::shared_ptr<Graph> graph = Sample();
    // ORDER BY fixes the row order; without it the checks by row index below would depend on how
    // the store walks its triples.
    Query query(u"PREFIX dc: <http://purl.org/dc/elements/1.1/> "
                u"SELECT ?s ?t WHERE { ?s dc:title ?t } ORDER BY ?s",
        Query::Languages::Sparql);
    ASSERT_TRUE(*query.Parsed);
    EXPECT_TRUE(query.ErrorCode->isEmpty());
    const boost::shared_ptr<RDF::Results> results = query.Execute(graph);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->length(), 2);
    Result& first = (*results)[0];
    EXPECT_EQ(*first.Length, 2);
    EXPECT_EQ(Text(first(0)), u"s");
    EXPECT_EQ(Text(first(1)), u"t");
    EXPECT_EQ(*first[u"s"]->Type, Types::Uri);
    EXPECT_EQ(Text(*first[u"s"]->Text), u"urn:q1");
    EXPECT_EQ(Text(*first[u"t"]->Text), u"One");
    EXPECT_EQ(Text(*(*results)[1][u"t"]->Text), u"Two");
    // Read once: the same rows however often asked.
    EXPECT_EQ(results->length(), 2);
    EXPECT_NE(
        Text(results->Serialize(Graph::SerializationFormats::RdfXml)).find(u"urn:q2"), std::u16string::npos);
    // Rows of variable bindings are not triples, so asking for NTriples gives an empty text.
    EXPECT_TRUE(results->Serialize(Graph::SerializationFormats::NTriples).isEmpty());

    // The full URI is what voxtal:part in Sample expands to; the query itself declares no prefix.
    Query blank(
        u"SELECT ?o WHERE { <urn:q2> <http://orvan.example/2008/voxtal/part> ?o }", Query::Languages::Sparql);
    const boost::shared_ptr<RDF::Results> parts = blank.Execute(graph);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->length(), 1);
    EXPECT_EQ(*(*parts)[0][u"o"]->Type, Types::Blank);
}

TEST(RDFQueryTest, RowEditsAndTheSharedEmptyRow)
{
    boost::shared_ptr<Graph> graph = Sample();
    Query query(u"SELECT ?s WHERE { ?s ?p ?o }", Query::Languages::Sparql);
    const boost::shared_ptr<RDF::Results> results = query.Execute(graph);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->length(), 3);
    EXPECT_EQ(*(*results)[-1].Length, 0);
    // Comparing addresses shows that an index below zero and one past the end (3 of 3 rows) return
    // the same empty row object.
    EXPECT_EQ(&(*results)[-1], &(*results)[3]);

    Result row;
    // Looking up an unknown name adds it with an unset node, so a mere read makes the row longer.
    row[u"b"];
    EXPECT_EQ(*row.Length, 1);
    EXPECT_FALSE(row[u"b"]);
    // Added second, yet found at index 0: positions follow the names, not the order of insertion.
    row[u"a"].reset(new Node(u"x", Types::Literal));
    EXPECT_EQ(Text(row(0)), u"a");
    EXPECT_TRUE(row(2).isEmpty());
    row.Remove(u"zzz");
    EXPECT_EQ(*row.Length, 2);
    // The copy has its own entries, so removing "a" from the row leaves it in the copy.
    const Result copy = row;
    row.RemoveAt(0);
    EXPECT_FALSE(row.Contains(u"a"));
    EXPECT_TRUE(copy.Contains(u"a"));
    row.RemoveAt(5);
    EXPECT_EQ(*row.Length, 1);

    // Add returns the index of the new row: with rows 0 to 2 present it is 3.
    EXPECT_EQ(results->Add(row), 3);
    EXPECT_EQ(results->length(), 4);
    results->RemoveAt(0);
    // An index past the end is ignored, so of the two removals just the first counts and 4 rows
    // become 3.
    results->RemoveAt(10);
    EXPECT_EQ(results->length(), 3);
    results->Clear();
    EXPECT_EQ(results->length(), 0);
}

TEST(RDFQueryTest, BadQueriesAndGraphs)
{
    for (const char16_t* text : { u"this is not SPARQL", u"", u"SELECT WHERE {" }) {
        Query query(text, Query::Languages::Sparql);
        EXPECT_FALSE(*query.Parsed);
        EXPECT_EQ(Text(*query.ErrorCode), u"##parse error ##");
        EXPECT_EQ(Text(*query.ErrorMessage), u"The query text could not be parsed.");
        boost::shared_ptr<Graph> graph = Sample();
        EXPECT_FALSE(query.Execute(graph));
    }
    Query good(u"ASK { ?s ?p ?o }", Query::Languages::Sparql);
    boost::shared_ptr<Graph> none;
    EXPECT_FALSE(good.Execute(none));
    boost::shared_ptr<Graph> graph = Sample();
    const boost::shared_ptr<RDF::Results> answer = good.Execute(graph);
    ASSERT_TRUE(answer);
    // An ASK answer is not a row: the results exist but are empty, and the boolean shows up in the
    // XML.
    EXPECT_EQ(answer->length(), 0);
    EXPECT_NE(
        Text(answer->Serialize(Graph::SerializationFormats::RdfXml)).find(u"true"), std::u16string::npos);
}

TEST(RDFQueryTest, GraphResultsSerialiseAsRdfXml)
{
    boost::shared_ptr<Graph> graph = Sample();
    Query query(u"CONSTRUCT { ?s <urn:named> ?t } WHERE { ?s <http://purl.org/dc/elements/1.1/title> ?t }",
        Query::Languages::Sparql);
    const boost::shared_ptr<RDF::Results> results = query.Execute(graph);
    ASSERT_TRUE(results);
    EXPECT_EQ(results->length(), 0);
    const std::u16string text = Text(results->Serialize(Graph::SerializationFormats::RdfXml));
    EXPECT_NE(text.find(u"named"), std::u16string::npos) << std::string(text.begin(), text.end());
}

TEST(RDFPredicateTest, PrefixedNames)
{
    const Voxtal::XPathVariables& defaults = Voxtal::Namespaces::Defaults;
    EXPECT_EQ(Text(RDF::Predicate(u"dc:title", defaults)), u"http://purl.org/dc/elements/1.1/title");
    // An unbound prefix is dropped and the local name remains, whereas Node keeps such a text
    // whole.
    EXPECT_EQ(Text(RDF::Predicate(u"nope:title", defaults)), u"title");
    // The default namespace is bound under the empty name and applies to names without a colon.
    const Voxtal::XPathVariables withDefault(u"", u"urn:default:");
    EXPECT_EQ(Text(RDF::Predicate(u"bare", withDefault)), u"urn:default:bare");
    // The string copies the characters while the temporary Predicate is alive; keeping the pointer
    // past this expression would leave it dangling.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(RDF::Predicate(u"voxtal:answer", defaults))),
        u"http://orvan.example/2008/voxtal/answer");
}

} // namespace

/*
 * Checks the bridge between Node and Triple and the native Redland objects behind them. MakeNode
 * and MakeStatement create the native object on request and report failure by returning false;
 * until one succeeds, the conversion to a native pointer gives null. Wrapping a native pointer
 * goes the other way and fills the fields from it. The tests also pin down lifetimes: a copied
 * Node starts without a native term, and a part taken from a wrapped statement can be used after
 * that statement is gone.
 */
#include "Voxtal/RDFTriple.h"
#include "Voxtal/Globals.h"

#include <gtest/gtest.h>

#include <string>

using Voxtal::RDF;
using Node = Voxtal::RDF::Node;
using Triple = Voxtal::RDF::Triple;

namespace {

std::u16string Text(const Voxtal::StringBuffer& text)
{
    const char16_t* p = text;
    return p ? std::u16string(p) : std::u16string();
}

// A node made into a Redland node and read back keeps type and texts.
TEST(RDFTripleTest, NodesSurviveTheRedlandRoundTrip)
{
    const Voxtal::Globals globals;
    struct Case {
        Node node;
        Node::Types::Enumeration type;
        const char16_t* text;
        const char16_t* language;
        const char16_t* datatype;
    };
    const Case cases[] = {
        { Node(u"rdf:type", Node::Types::Uri), Node::Types::Uri,
            u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type", u"", u"" },
        { Node(u"b1", Node::Types::Blank), Node::Types::Blank, u"b1", u"", u"" },
        { Node(u"chat", u"fr"), Node::Types::Literal, u"chat", u"fr", u"" },
        { Node(u"5", u"http://www.w3.org/2001/XMLSchema#integer"), Node::Types::Literal, u"5", u"",
            u"http://www.w3.org/2001/XMLSchema#integer" },
        { Node(u"a \"q\" \\ b\nc", u""), Node::Types::Literal, u"a \"q\" \\ b\nc", u"", u"" },
    };
    for (const Case& c : cases) {
        // The table is const and MakeNode changes the node it is called on, so each case works on
        // a copy.
        Node made = c.node;
        ASSERT_TRUE(made.MakeNode()) << *c.node.Type;
        ASSERT_NE(static_cast<RDF::NativeTerm*>(made), nullptr);
        // Both objects refer to one native term; back is declared later and is therefore destroyed
        // before made.
        const Node back(static_cast<RDF::NativeTerm*>(made), false);
        EXPECT_EQ(*back.Type, c.type);
        EXPECT_EQ(Text(*back.Text), c.text);
        EXPECT_EQ(Text(*back.Language), c.language);
        EXPECT_EQ(Text(*back.Datatype), c.datatype);
    }
    // A copy carries the texts only.
    Node uri(u"urn:x", Node::Types::Uri);
    ASSERT_TRUE(uri.MakeNode());
    const Node copy = uri;
    EXPECT_EQ(static_cast<RDF::NativeTerm*>(copy), nullptr);
    EXPECT_EQ(Text(*copy.Text), u"urn:x");
}

TEST(RDFTripleTest, VariablesCannotBeMade)
{
    Node variable(u"x", Node::Types::Variable);
    EXPECT_FALSE(variable.MakeNode());

    // The object is a variable, which has no native form, so the whole statement fails and its
    // pointer stays null.
    Triple triple(u"urn:s", u"urn:p", u"x", Node::Types::Variable, nullptr);
    EXPECT_FALSE(triple.MakeStatement());
    EXPECT_EQ(static_cast<RDF::NativeStatement*>(triple), nullptr);

    Triple good(u"urn:s", u"rdf:type", u"urn:o", Node::Types::Uri, nullptr);
    EXPECT_TRUE(good.MakeStatement());
    EXPECT_NE(static_cast<RDF::NativeStatement*>(good), nullptr);
}

TEST(RDFTripleTest, ObjectTakesTheQualifierOnlyForLiterals)
{
    const Triple typed(u"urn:s", u"urn:p", u"5", Node::Types::Literal, u"xsd:integer");
    EXPECT_EQ(Text(*(*typed.ObjectNode)->Datatype), u"xsd:integer");
    const Triple plain(u"urn:s", u"urn:p", u"5", Node::Types::Literal, u"");
    EXPECT_EQ(Text((*plain.ObjectNode)->FormattedString()), u"\"5\"");
    // This form also gives the subject's type. The qualifier "fr" is dropped because the object is
    // a URI, while its dc: prefix is still expanded.
    const Triple blank(u"b1", Node::Types::Blank, u"urn:p", u"dc:title", Node::Types::Uri, u"fr");
    EXPECT_EQ(*(*blank.SubjectNode)->Type, Node::Types::Blank);
    EXPECT_EQ(Text(*(*blank.ObjectNode)->Text), u"http://purl.org/dc/elements/1.1/title");
    EXPECT_EQ(Text(*(*blank.ObjectNode)->Language), u"");
}

// Nodes taken from a statement stay readable after the triple is gone.
TEST(RDFTripleTest, PartsOutliveTheirStatement)
{
    boost::shared_ptr<Node> object;
    {
        Triple source(u"urn:s", u"urn:p", u"chat", Node::Types::Literal, u"fr");
        ASSERT_TRUE(source.MakeStatement());
        // Wraps the statement that source still holds; wrapped is declared after source and so
        // goes first at the end of the block.
        Triple wrapped(static_cast<RDF::NativeStatement*>(source), false);
        // Takes a share in the node, which keeps it alive when both triples are destroyed.
        object = *wrapped.ObjectNode;
        EXPECT_EQ(Text(*(*wrapped.SubjectNode)->Text), u"urn:s");
    }
    ASSERT_TRUE(object);
    EXPECT_EQ(Text(*object->Language), u"fr");
    boost::shared_ptr<Node> s(new Node(u"urn:t", Node::Types::Uri)), p(new Node(u"urn:p", Node::Types::Uri));
    // Mixes two fresh nodes with the one from the old statement, to show that it can still be
    // turned into part of a new one.
    Triple reuse(s, p, object);
    EXPECT_TRUE(reuse.MakeStatement());
}

} // namespace

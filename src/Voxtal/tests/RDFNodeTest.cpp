/*
 * Checks how a Node turns the text and qualifier it is built from into stored parts, and how it
 * writes those parts out as a term. The first two tests read the fields straight after
 * construction; the third goes through FormattedString, where an empty result stands for a
 * refusal. Texts are compared as UTF-16 strings made by the Text helper, so a null field and an
 * empty one look the same here.
 */
#include "Voxtal/RDFNode.h"

#include <gtest/gtest.h>

#include <string>

using Node = Voxtal::RDF::Node;

namespace {

// Null becomes an empty string, because building a u16string from a null pointer is undefined.
std::u16string Text(const Voxtal::StringBuffer& text)
{
    const char16_t* p = text;
    return p ? std::u16string(p) : std::u16string();
}

TEST(RDFNodeTest, UriPrefixesExpandOnlyWhenBound)
{
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    const Case cases[] = {
        { u"rdf:type", u"http://www.w3.org/1999/02/22-rdf-syntax-ns#type" },
        { u"nosuchprefix:thing", u"nosuchprefix:thing" },
        { u"urn:orvan:question:1", u"urn:orvan:question:1" },
        { u"http://orvan.example/a", u"http://orvan.example/a" },
        { u"", u"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(*Node(c.text, Node::Types::Uri).Text), c.expected);
    // Other types keep their text as given.
    EXPECT_EQ(Text(*Node(u"rdf:type", Node::Types::Literal).Text), u"rdf:type");
}

TEST(RDFNodeTest, QualifierIsDatatypeOrLanguage)
{
    struct Case {
        const char16_t* qualifier;
        const char16_t* datatype;
        const char16_t* language;
    };
    // A bound prefix or a full URI makes a datatype, kept as written. "XSD:integer" lands in
    // Language because the prefix match is case-sensitive.
    const Case cases[] = {
        { u"xsd:integer", u"xsd:integer", u"" },
        { u"http://www.w3.org/2001/XMLSchema#int", u"http://www.w3.org/2001/XMLSchema#int", u"" },
        { u"urn:orvan:type", u"urn:orvan:type", u"" },
        { u"fr", u"", u"fr" },
        { u"XSD:integer", u"", u"XSD:integer" },
        { u"", u"", u"" },
    };
    for (const Case& c : cases) {
        const Node node(u"v", c.qualifier);
        EXPECT_EQ(*node.Type, Node::Types::Literal);
        EXPECT_EQ(Text(*node.Datatype), c.datatype) << Text(*node.Datatype).size();
        EXPECT_EQ(Text(*node.Language), c.language);
    }
}

TEST(RDFNodeTest, FormattedStringEscapesAndRefuses)
{
    EXPECT_EQ(Text(Node(u"b1", Node::Types::Blank).FormattedString()), u"_:b1");
    EXPECT_EQ(Text(Node(u"rdf:type", Node::Types::Uri).FormattedString()),
        u"<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>");
    EXPECT_EQ(Text(Node(u"x", Node::Types::Variable).FormattedString()), u"?x");
    EXPECT_EQ(Text(Node(u"bonjour", u"fr").FormattedString()), u"\"bonjour\"@fr");
    EXPECT_EQ(Text(Node(u"7", u"http://www.w3.org/2001/XMLSchema#int").FormattedString()),
        u"\"7\"^^<http://www.w3.org/2001/XMLSchema#int>");
    EXPECT_EQ(Text(Node(u"a\"b\\c\nd\re\tf", Node::Types::Literal).FormattedString()),
        u"\"a\\\"b\\\\c\\nd\\re\\tf\"");
    // Text that would end the term early is refused, not written.
    EXPECT_EQ(Text(Node(u"http://x/> <y", Node::Types::Uri).FormattedString()), u"");
    // The qualifier matches no datatype form, so it is taken as a language, and its quote mark
    // makes the whole term come back empty.
    EXPECT_EQ(Text(Node(u"v", u"fr\" . <a> <b> <c").FormattedString()), u"");
    EXPECT_TRUE(Node(u"v", u"") == u"v");
}

} // namespace

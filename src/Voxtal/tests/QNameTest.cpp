/*
 * Checks how QName splits a written name, finds its URI and compares with other names and with DOM
 * nodes. The construction tests reduce a QName to four strings and hold them against literal
 * values through ExpectFields. The comparison tests use the operators directly, first between two
 * names, then between a name and nodes of a small parsed document. Those nodes are reached by
 * stepping through children and siblings, so the order of elements in the markup is part of the
 * tests.
 */
#include "Voxtal/QName.h"

#include "Voxtal/Namespaces.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>
#include <string>
#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;

namespace {

// The string is built up to the terminator, so the buffer has to give a non-null pointer even when
// it is empty, as for all the fields of QName().
std::u16string T(const StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text));
}

// The tables fill this by position: written name, local name, prefix, URI.
struct Fields {
    std::u16string qualified, local, prefix, uri;
};

// The checks are EXPECT, not ASSERT, so one wrong field does not hide the others; the label tells
// which table row failed.
void ExpectFields(const QName& name, const Fields& want, const char* label)
{
    SCOPED_TRACE(label);
    EXPECT_EQ(T(name.QualifiedName), want.qualified);
    EXPECT_EQ(T(name.LocalName), want.local);
    EXPECT_EQ(T(name.Prefix), want.prefix);
    EXPECT_EQ(T(name.NamespaceUri), want.uri);
}

const char16_t* const A = u"urn:a";

} // namespace

TEST(QNameTest, ConstructorsFillTheFourFields)
{
    // Prefix and URI alternate: "a" is bound to urn:a, and the empty prefix gives the default
    // binding.
    const XPathVariables bindings(u"a", A, u"", u"urn:default");
    const std::u16string xml = Namespaces::Uri::Xml;
    const std::u16string voxtal = Namespaces::Uri::Voxtal;
    // The names are built while the table is initialised, so all these constructors have run
    // before the first row is checked.
    const struct {
        const char* label;
        QName name;
        Fields want;
    } cases[] = {
        { "default", QName(), { u"", u"", u"", u"" } },
        { "split at first colon", QName(u"a:b:c", bindings), { u"a:b:c", u"b:c", u"a", A } },
        { "bare takes the default binding", QName(u"x", bindings), { u"x", u"x", u"", u"urn:default" } },
        { "unbound prefix", QName(u"z:x", bindings), { u"z:x", u"x", u"z", u"" } },
        { "null name with bindings", QName(nullptr, bindings), { u"", u"", u"", u"" } },
        { "name and uri", QName(u"p:x", A), { u"p:x", u"x", u"p", A } },
        { "name and null uri", QName(u"x", static_cast<const char16_t*>(nullptr)), { u"x", u"x", u"", u"" } },
        { "prefix on the side", QName(u"x", u"p", A), { u"x", u"x", u"p", A } },
        { "written prefix wins", QName(u"q:x", u"p", A), { u"q:x", u"x", u"q", A } },
        { "null name with prefix", QName(nullptr, u"p", nullptr), { u"p:", u"", u"p", u"" } },
        { "id with defaults", QName(u"id", Namespaces::Defaults), { u"id", u"id", u"", u"" } },
        { "xml:id with defaults", QName(u"xml:id", Namespaces::Defaults), { u"xml:id", u"id", u"xml", xml } },
        { "uri names the prefix", QName(u"points", Namespaces::Uri::Voxtal, Namespaces::Defaults),
            { u"voxtal:points", u"points", u"voxtal", voxtal } },
        { "unnamed uri keeps bare name", QName(u"points", u"urn:none", Namespaces::Defaults),
            { u"points", u"points", u"", u"urn:none" } },
        { "bare without uri", QName(u"points", nullptr, Namespaces::Defaults),
            { u"points", u"points", u"", u"" } },
        { "written prefix, given uri", QName(u"p:x", A, Namespaces::Defaults), { u"p:x", u"x", u"p", A } },
        { "written prefix, bound uri", QName(u"a:x", nullptr, bindings), { u"a:x", u"x", u"a", A } },
        { "null name, uri only", QName(nullptr, A, bindings), { u"", u"", u"", A } },
    };
    for (const auto& c : cases)
        ExpectFields(c.name, c.want, c.label);

    // Rows 1 and 5 have no empty field, so a field lost in copying would show. Assigning row 5
    // over row 1 has to replace "a:b:c", "b:c" and "a" with "p:x", "x" and "p"; the URI is urn:a
    // in both.
    QName copy(cases[1].name);
    ExpectFields(copy, cases[1].want, "copy");
    copy = cases[5].name;
    ExpectFields(copy, cases[5].want, "assigned");
}

TEST(QNameTest, NamesCompareByUriWhenBothHaveOne)
{
    // With the same URI on both sides the prefixes a and b do not count.
    EXPECT_TRUE(QName(u"a:x", A) == QName(u"b:x", A));
    EXPECT_FALSE(QName(u"a:x", A) != QName(u"b:x", A));
    // Two different URIs outrank equal written names.
    EXPECT_FALSE(QName(u"a:x", A) == QName(u"a:x", u"urn:b"));
    // With no URI on either side a:x and b:x are just different texts.
    EXPECT_FALSE(QName(u"a:x", nullptr) == QName(u"b:x", nullptr));
    // Without a URI on one side the written names decide.
    EXPECT_FALSE(QName(u"a:x", A) == QName(u"b:x", nullptr));
    EXPECT_TRUE(QName(u"a:x", A) == QName(u"a:x", nullptr));
}

TEST(QNameTest, NodesCompareByUriPrefixOrDefaultNamespace)
{
    // Four elements with local name x: one in no namespace, one under a default declaration, one
    // with prefix p, and one with prefix q bound to the same URI as that default.
    const XmlSchema::Doc doc = XmlSchema::NewDoc(
        u"<r xmlns:p='urn:p'><x/><d xmlns='urn:d'><x/></d><p:x/><o xmlns:q='urn:d'><q:x/></o></r>");
    ASSERT_TRUE(doc);
    xercesc::DOMElement* root = XmlSchema::DocumentElement(doc);
    xercesc::DOMElement* plain = XmlSchema::FirstChildElement(root);
    // The second child of the root is d; its only child inherits urn:d without a prefix.
    xercesc::DOMElement* inDefault = XmlSchema::FirstChildElement(XmlSchema::NextElement(plain));
    xercesc::DOMElement* prefixed = XmlSchema::NextElement(XmlSchema::NextElement(plain));
    xercesc::DOMElement* otherPrefix = XmlSchema::FirstChildElement(XmlSchema::NextElement(prefixed));

    // A name with neither prefix nor URI matches an x that has no prefix, whether or not a default
    // namespace applies to it.
    const QName bare(u"x", static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(bare == plain);
    EXPECT_TRUE(bare == inDefault);
    EXPECT_FALSE(bare == prefixed);
    // Same URI as the default above, but bound to a prefix here.
    EXPECT_FALSE(bare == otherPrefix);
    // != compares written names: not the negation of == for bare names.
    EXPECT_FALSE(bare != inDefault);
    EXPECT_TRUE(bare != prefixed);

    // There is no URI in this name, so its prefix has to agree with the one written on the node.
    const QName byPrefix(u"p:x", static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(byPrefix == prefixed);
    EXPECT_FALSE(byPrefix == plain);

    // The prefix "any" occurs nowhere in the document, so these matches rest on the URI and local
    // name alone.
    const QName byUri(u"any:x", u"urn:d");
    EXPECT_TRUE(byUri == inDefault);
    EXPECT_TRUE(byUri == otherPrefix);
    EXPECT_FALSE(byUri == plain);
    EXPECT_FALSE(byUri != otherPrefix);
    EXPECT_TRUE(byUri != prefixed);

    // A null node is a valid operand: it equals no name, so == is false and != is true.
    EXPECT_FALSE(bare == static_cast<xercesc::DOMNode*>(nullptr));
    EXPECT_TRUE(bare != static_cast<xercesc::DOMNode*>(nullptr));
}

TEST(QNameTest, FromNodes)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r xmlns:p='urn:p'><p:x/><d xmlns='urn:d'/></r>");
    ASSERT_TRUE(doc);
    xercesc::DOMElement* root = XmlSchema::DocumentElement(doc);
    ExpectFields(QName(root), { u"r", u"r", u"", u"" }, "plain");
    ExpectFields(QName(XmlSchema::FirstChildElement(root)), { u"p:x", u"x", u"p", u"urn:p" }, "prefixed");
    ExpectFields(
        QName(XmlSchema::LastChildElement(root)), { u"d", u"d", u"", u"urn:d" }, "default namespace");
    // Made without namespaces: no local name from the DOM.
    xercesc::DOMElement* old = XmlSchema::DocumentNode(doc)->createElement(u"old");
    ExpectFields(QName(old), { u"old", u"old", u"", u"" }, "level 1 node");
    // The cast selects the constructor that takes a node; from null it gives the same empty fields
    // as QName().
    ExpectFields(QName(static_cast<xercesc::DOMNode*>(nullptr)), { u"", u"", u"", u"" }, "null");
}

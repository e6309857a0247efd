/*
 * Checks how XmlSchema turns names, namespace URIs and paths into DOM nodes, both when it looks
 * for them and when it creates them. A name can come with a URI or with a table of prefix
 * bindings, and the tests fix which source wins: the table, the declarations in the document or
 * the prefix as written. Find calls return null when nothing matches, while Get calls create what
 * is missing. Several tests print the edited tree and parse it again, since a tree can look right
 * in memory and still not be readable once printed.
 */
#include "Voxtal/Namespaces.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>
#include <string>
#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;
using xercesc::DOMElement;
using xercesc::DOMException;
using xercesc::DOMNode;

namespace {

// Null becomes a visible marker, so a missing value and an empty one compare as different.
std::u16string T(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string(u"<null>");
}

// Gives the qualified name with its prefix, so the comparisons also see which prefix was chosen.
std::u16string Name(DOMNode* node)
{
    return node ? std::u16string(node->getNodeName()) : std::u16string(u"<null>");
}

// Tells a missing node from a node without a namespace: the first gives <no node>, the second
// <null>.
std::u16string Uri(DOMNode* node)
{
    return node ? T(node->getNamespaceURI()) : std::u16string(u"<no node>");
}

// Printed, then parsed back: what we build must stay readable.
XmlSchema::Doc Reparsed(const XmlSchema::Doc& doc)
{
    return XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(doc, true));
}

const XPathVariables& Defaults = Namespaces::Defaults;
const std::u16string VoxtalUri = Namespaces::Uri::Voxtal;

} // namespace

// Creates elements through a document, a parent element, a URI and a table. With a URI, a bare
// name takes a prefix the ancestors bind to it; with a null URI, a written prefix is resolved from
// the declarations above.
TEST(XmlSchemaNamesTest, CreatingElementsPicksNameAndNamespace)
{
    // A null text gives a document without a root, so the first element created in it becomes the
    // root.
    const XmlSchema::Doc empty = XmlSchema::NewDoc(nullptr);
    // The default table speaks for the document node only.
    DOMElement* root = XmlSchema::CreateElement(empty, u"voxtal:gradebook", nullptr, true);
    EXPECT_EQ(Name(root), u"voxtal:gradebook");
    EXPECT_EQ(Uri(root), VoxtalUri);
    EXPECT_EQ(XmlSchema::DocumentElement(empty), root);

    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r xmlns:v='urn:v'><a/><d xmlns='urn:d'><e/></d></r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(XmlSchema::FindElement(doc, u"r/a", XPathVariables::Empty), nullptr); // paths start at the root
    DOMElement* a = XmlSchema::FindElement(doc, u"a", XPathVariables::Empty);
    ASSERT_NE(a, nullptr);
    DOMElement* e = XmlSchema::FindElement(doc, u"d/e", Defaults);
    ASSERT_NE(e, nullptr);

    // For x with urn:v below a, the root's xmlns:v supplies the prefix and the result is v:x.
    // Below e, urn:d is already the default namespace, so x stays bare. The last case asks for no
    // namespace, and the new element must not inherit urn:d although it sits below that default.
    const struct {
        const char* label;
        DOMElement* parent;
        const char16_t* name;
        const char16_t* uri;
        std::u16string wantName, wantUri;
    } cases[] = {
        { "ancestor's prefix", a, u"x", u"urn:v", u"v:x", u"urn:v" },
        { "default namespace", e, u"x", u"urn:d", u"x", u"urn:d" },
        { "unknown uri stays bare", a, u"x", u"urn:z", u"x", u"urn:z" },
        { "written prefix kept", a, u"w:x", u"urn:v", u"w:x", u"urn:v" },
        { "prefix declared above", a, u"v:x", nullptr, u"v:x", u"urn:v" },
        { "no namespace", e, u"x", nullptr, u"x", u"<null>" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DOMElement* made = XmlSchema::CreateElement(c.parent, c.name, c.uri, true);
        EXPECT_EQ(Name(made), c.wantName);
        EXPECT_EQ(Uri(made), c.wantUri);
        // With true as the last argument the new element is appended, so it becomes the parent's
        // last child element.
        EXPECT_EQ(XmlSchema::LastChildElement(c.parent), made);
    }
    // Below the root only the document's declarations count.
    EXPECT_THROW(XmlSchema::CreateElement(a, u"q:y", nullptr, true), DOMException);
    // The same prefix worked on the empty document above, but a null URI on an element doesn't
    // consult the default table.
    EXPECT_THROW(XmlSchema::CreateElement(a, u"voxtal:y", nullptr, true), DOMException);
    // Passing the table doesn't help a prefix that neither the table nor the document binds.
    EXPECT_THROW(XmlSchema::CreateElement(a, u"q:y", Defaults, true), DOMException);

    DOMElement* loose = XmlSchema::CreateElement(a, u"loose", nullptr, false);
    ASSERT_NE(loose, nullptr);
    // With false the element is created but not attached; the caller has to insert it.
    EXPECT_EQ(loose->getParentNode(), nullptr);

    const XmlSchema::Doc fresh = XmlSchema::NewDoc(nullptr);
    DOMElement* top = XmlSchema::CreateElement(fresh, u"panoptra:top", Defaults, true);
    EXPECT_EQ(XmlSchema::DocumentElement(fresh), top);
    EXPECT_EQ(Uri(top), std::u16string(Namespaces::Uri::Panoptra));
    // The document already has a root here, and a document can't hold a second one. The next test
    // shows that such an element ends up below the root.
    EXPECT_EQ(Uri(XmlSchema::CreateElement(fresh, u"panoptra:below", Defaults, true)),
        std::u16string(Namespaces::Uri::Panoptra));

    // Bindings: the name's URI comes from the table.
    DOMElement* bound = XmlSchema::CreateElement(a, u"voxtal:item", Defaults, true);
    EXPECT_EQ(Name(bound), u"voxtal:item");
    EXPECT_EQ(Uri(bound), VoxtalUri);

    // The last argument is the node to insert before, and null means at the end.
    DOMElement* first = XmlSchema::InsertNewElement(a, u"first", nullptr, XmlSchema::FirstChild(a));
    EXPECT_EQ(XmlSchema::FirstChild(a), first);
    DOMElement* last = XmlSchema::InsertNewElement(a, u"v:last", Defaults, nullptr);
    EXPECT_EQ(XmlSchema::LastChild(a), last);
    // v is not in the table, but declared above.
    EXPECT_EQ(Uri(last), u"urn:v");

    // By now the tree has elements such as w:x whose prefix is declared nowhere in it, so printing
    // has to yield text that parses all the same.
    EXPECT_TRUE(Reparsed(doc));

    // Null input creates nothing.
    EXPECT_EQ(XmlSchema::CreateElement(static_cast<DOMNode*>(nullptr), u"x", nullptr, true), nullptr);
    EXPECT_EQ(XmlSchema::CreateElement(XmlSchema::Doc(), u"x", nullptr, true), nullptr);
    EXPECT_EQ(XmlSchema::CreateElement(a, nullptr, Defaults, true), nullptr);
    EXPECT_EQ(XmlSchema::CreateElement(a, u"", u"urn:v", true), nullptr);
    EXPECT_EQ(XmlSchema::InsertNewElement(nullptr, u"x", nullptr, nullptr), nullptr);
}

// Sets attributes by URI and by table, then reads them back from memory and from a printed copy.
// The argument order differs between the two forms: name, URI, value in the first, but name,
// value, table in the second.
TEST(XmlSchemaNamesTest, SettingAttributes)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(nullptr);
    // Called for its effect: the path doesn't exist yet, so this creates the root.
    XmlSchema::GetElement(doc, u"/voxtal:gradebook", Defaults);
    XmlSchema::CreateElement(doc, u"i", nullptr, true);
    ASSERT_TRUE(doc);
    DOMElement* item = XmlSchema::FindElement(XmlSchema::DocumentElement(doc), u"i", nullptr);
    ASSERT_NE(item, nullptr);

    // Null means that no earlier attribute was replaced, not that the call failed.
    EXPECT_EQ(XmlSchema::SetAttribute(item, u"points", Namespaces::Uri::Voxtal, u"3"), nullptr);
    EXPECT_TRUE(item->hasAttribute(u"voxtal:points"));
    XmlSchema::SetAttribute(item, u"id", Namespaces::Uri::Xml, u"i1");
    EXPECT_EQ(T(item->getAttributeNS(Namespaces::Uri::Xml, u"id")), u"i1");
    EXPECT_TRUE(item->hasAttribute(u"xml:id"));
    // A null value still creates the attribute, with an empty string as its value.
    XmlSchema::SetAttribute(item, u"bare", nullptr, nullptr);
    EXPECT_TRUE(item->hasAttribute(u"bare"));
    EXPECT_EQ(T(item->getAttribute(u"bare")), u"");
    EXPECT_EQ(item->getAttributeNode(u"bare")->getNamespaceURI(), nullptr);

    // A second value replaces the first and hands the old attribute back.
    xercesc::DOMAttr* old = XmlSchema::SetAttribute(item, u"voxtal:points", u"5", Defaults);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(T(old->getValue()), u"3");
    EXPECT_EQ(T(XmlSchema::GetAttribute(item, u"voxtal:points", Defaults, nullptr)), u"5");

    // A URI nobody names gets a made-up prefix that is a valid name, and
    // keeps it when set again.
    XmlSchema::SetAttribute(item, u"extra", u"urn:nobody", u"1");
    XmlSchema::SetAttribute(item, u"extra", u"urn:nobody", u"2");
    xercesc::DOMAttr* extra = item->getAttributeNodeNS(u"urn:nobody", u"extra");
    ASSERT_NE(extra, nullptr);
    const std::u16string prefix = T(extra->getPrefix());
    EXPECT_EQ(prefix.size(), 27u);
    EXPECT_EQ(prefix.substr(0, 2), u"ns");
    EXPECT_EQ(T(extra->getValue()), u"2");
    // The four are points, id, bare and extra. Setting points and extra twice added nothing, and
    // no declaration for the made-up prefix was put on the item as an attribute.
    EXPECT_EQ(item->getAttributes()->getLength(), 4u);

    const XmlSchema::Doc back = Reparsed(doc);
    ASSERT_TRUE(back);
    // The made-up prefix isn't checked after this point; extra is found by its URI and local name.
    DOMElement* reread = XmlSchema::FindElement(back, u"i", Defaults);
    EXPECT_EQ(T(XmlSchema::GetAttribute(reread, u"xml:id", Defaults, nullptr)), u"i1");
    EXPECT_EQ(T(XmlSchema::GetAttribute(reread, u"extra", u"urn:nobody", nullptr)), u"2");
    EXPECT_TRUE(XmlSchema::HasAttribute(reread, u"voxtal:points", Defaults));
    EXPECT_TRUE(XmlSchema::HasAttribute(reread, u"bare", Defaults));
    // An unbound prefix is looked up as written, without namespace.
    EXPECT_FALSE(XmlSchema::HasAttribute(reread, u"q:points", Defaults));

    // A prefixed name without URI is the DOM's namespace error.
    EXPECT_THROW(XmlSchema::SetAttribute(item, u"xml:lang", nullptr, u"de"), DOMException);

    // The null entry stands in the middle on purpose: the root after it must still get the
    // attribute.
    XmlElementList list;
    list.Add(item);
    list.Add(nullptr);
    list.Add(XmlSchema::DocumentElement(doc));
    XmlSchema::SetAttribute(list, u"all", nullptr, u"y");
    EXPECT_EQ(T(XmlSchema::DocumentElement(doc)->getAttribute(u"all")), u"y");

    EXPECT_EQ(XmlSchema::SetAttribute(nullptr, u"x", nullptr, u"v"), nullptr);
    EXPECT_EQ(XmlSchema::SetAttribute(item, u"", nullptr, u"v"), nullptr);
}

// Walks slash-separated paths. Find only follows steps that exist, while Get creates missing ones,
// so both are tried on the same paths.
TEST(XmlSchemaNamesTest, PathWalk)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r/>");
    ASSERT_TRUE(doc);
    DOMElement* root = XmlSchema::DocumentElement(doc);
    // Neither step exists, so a is created below the root and b below a.
    DOMElement* b = XmlSchema::GetElement(root, u"a/b", Defaults);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Name(b), u"b");
    EXPECT_EQ(Name(b->getParentNode()), u"a");

    // The path a/b/../b goes down to b, up to a and down to b again. A leading slash starts at the
    // document, and a .. there stays there, so /../r gives the root. A trailing slash is accepted,
    // but an empty step inside, as in a//b, makes the path fail. A lone slash ends at the
    // document, which isn't an element, so the result is null.
    const struct {
        const char16_t* path;
        DOMElement* want;
    } found[] = {
        { u"a/b", b },
        { u"a/./b", b },
        { u"a/b/../b", b },
        { u"./a/b/", b },
        { u"/r/a/b", b },
        { u"/../r", root },
        { u"a", static_cast<DOMElement*>(b->getParentNode()) },
        { u".", root },
        { u"a/c", nullptr },
        { u"/", nullptr },
        { u"", nullptr },
        { u"a//b", nullptr },
        { u"voxtal:a", nullptr },
        { u"q:a", nullptr },
    };
    for (size_t i = 0; i < sizeof found / sizeof found[0]; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(XmlSchema::FindElement(root, found[i].path, Defaults), found[i].want);
    }
    EXPECT_EQ(XmlSchema::FindElement(root, nullptr, Defaults), nullptr);
    EXPECT_EQ(XmlSchema::FindElement(static_cast<DOMNode*>(nullptr), u"a", Defaults), nullptr);
    // Get refuses a malformed path as well and doesn't create part of it.
    EXPECT_EQ(XmlSchema::GetElement(root, u"a//b", Defaults), nullptr);
    EXPECT_EQ(XmlSchema::GetElement(root, u"/", Defaults), nullptr);

    // Any number of steps, without running out of stack.
    std::u16string longPath;
    for (int i = 0; i < 300000; ++i)
        longPath += u"./";
    longPath += u"a/b";
    EXPECT_EQ(XmlSchema::FindElement(root, longPath.c_str(), Defaults), b);
    EXPECT_EQ(XmlSchema::GetElement(root, longPath.c_str(), Defaults), b);

    // No backtracking: only the first a is ever tried.
    const XmlSchema::Doc two = XmlSchema::NewDoc(u"<r><a/><a><b/></a></r>");
    ASSERT_TRUE(two);
    DOMElement* firstA = XmlSchema::FirstChildElement(XmlSchema::DocumentElement(two));
    // The first a has no b, so the search ends there although the second a has one. Get then
    // creates a new b in the first a.
    EXPECT_EQ(XmlSchema::FindElement(two, u"a/b", Defaults), nullptr);
    DOMElement* made = XmlSchema::GetElement(two, u"a/b", Defaults);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getParentNode(), firstA);

    // Without the empty prefix in the bindings, namespaced children are not
    // taken by a bare name.
    const XmlSchema::Doc ns = XmlSchema::NewDoc(u"<r xmlns='urn:d'><x/></r>");
    ASSERT_TRUE(ns);
    EXPECT_NE(XmlSchema::FindElement(ns, u"x", Defaults), nullptr);
    EXPECT_EQ(XmlSchema::FindElement(ns, u"x", XPathVariables::Empty), nullptr);
    // The prefix d appears nowhere in the document. The table binds it to urn:d, and the match is
    // made on the URI.
    EXPECT_NE(XmlSchema::FindElement(ns, u"d:x", XPathVariables(u"d", u"urn:d")), nullptr);

    // The whole path on an empty document: one root, the same element twice.
    const XmlSchema::Doc empty = XmlSchema::NewDoc(nullptr);
    DOMElement* assessment = XmlSchema::GetElement(empty, u"/voxtal:gradebook/voxtal:assessment", Defaults);
    ASSERT_NE(assessment, nullptr);
    EXPECT_EQ(Name(assessment), u"voxtal:assessment");
    EXPECT_EQ(Uri(assessment), VoxtalUri);
    EXPECT_EQ(XmlSchema::GetElement(empty, u"/voxtal:gradebook/voxtal:assessment", Defaults), assessment);
    // The second call with the same path must not have added another root.
    EXPECT_EQ(XmlSchema::DocumentNode(empty)->getChildNodes()->getLength(), 1u);
    EXPECT_EQ(XmlSchema::FindElement(empty, u"voxtal:assessment", Defaults), assessment);
    const XmlSchema::Doc back = Reparsed(empty);
    ASSERT_TRUE(back);
    EXPECT_NE(XmlSchema::FindElement(back, u"/voxtal:gradebook/voxtal:assessment", Defaults), nullptr);
}

// Looks up single names rather than paths. On a document the two differ: a path starts below the
// root, while a name is compared with the root itself.
TEST(XmlSchemaNamesTest, FindAndGetByName)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r xmlns:p='urn:p'><p:x/><x/></r>");
    ASSERT_TRUE(doc);
    DOMElement* root = XmlSchema::DocumentElement(doc);
    DOMElement* px = XmlSchema::FirstChildElement(root);
    EXPECT_EQ(XmlSchema::FindElement(root, u"p:x", nullptr), px);
    // Without a prefix or URI, p:x is passed over and the x that follows it is taken.
    EXPECT_EQ(XmlSchema::FindElement(root, u"x", nullptr), XmlSchema::NextElement(px));
    // When a URI is given, it decides together with the local name; the written prefix other plays
    // no part.
    EXPECT_EQ(XmlSchema::FindElement(root, u"other:x", u"urn:p"), px);
    EXPECT_EQ(XmlSchema::FindElement(doc, u"r", nullptr), root);
    // There is an x below the root, but a lookup by name on the document doesn't go that far.
    EXPECT_EQ(XmlSchema::FindElement(doc, u"x", nullptr), nullptr);
    EXPECT_EQ(XmlSchema::GetElement(root, u"p:x", nullptr), px);
    // The root isn't a y, so one is created below it, with the prefix p that the root binds to
    // urn:p.
    DOMElement* y = XmlSchema::GetElement(doc, u"y", u"urn:p");
    EXPECT_EQ(Name(y), u"p:y");
    EXPECT_EQ(y->getParentNode(), root);

    XmlElementList tags = XmlSchema::GetElementsByTagName(root, u"p:x", Defaults);
    EXPECT_EQ(*tags.Count, 1); // p is not in the table: looked up as written
    tags = XmlSchema::GetElementsByTagName(root, u"p:x", XPathVariables(u"p", u"urn:p"));
    EXPECT_EQ(*tags.Count, 1);
    EXPECT_EQ(*XmlSchema::GetElementsByTagName(root, nullptr, Defaults).Count, 0);
    EXPECT_EQ(*XmlSchema::GetElementsByTagName(nullptr, u"x", Defaults).Count, 0);
}

// Finds elements by xml:id and by attributes that a DTD declares as identifiers.
TEST(XmlSchemaNamesTest, ElementsById)
{
    // The second identifier holds both kinds of quote, so it can't be placed in an XPath 1.0
    // string literal with either one.
    const XmlSchema::Doc doc
        = XmlSchema::NewDoc(u"<r><a xml:id=\"it's\"/><b xml:id='both &apos;&quot;'/><c xml:id='plain'/></r>");
    ASSERT_TRUE(doc);
    DOMElement* root = XmlSchema::DocumentElement(doc);
    EXPECT_EQ(Name(XmlSchema::GetElementById(doc, u"it's")), u"a");
    EXPECT_EQ(Name(XmlSchema::GetElementById(doc, u"both '\"")), u"b");
    // The search starts at a but finds its sibling c, so it covers the whole document and not just
    // the node passed in.
    EXPECT_EQ(Name(XmlSchema::GetElementById(XmlSchema::FirstChildElement(root), u"plain")), u"c");
    EXPECT_EQ(XmlSchema::GetElementById(doc, u"none"), nullptr);
    // The text is compared as an identifier, quotes included, and no element has it.
    EXPECT_EQ(XmlSchema::GetElementById(doc, u"' or '1'='1"), nullptr);
    EXPECT_EQ(XmlSchema::GetElementById(doc, u""), nullptr);
    EXPECT_EQ(XmlSchema::GetElementById(doc, nullptr), nullptr);
    EXPECT_EQ(XmlSchema::GetElementById(XmlSchema::Doc(), u"plain"), nullptr);
    EXPECT_EQ(XmlSchema::GetElementById(static_cast<DOMNode*>(nullptr), u"plain"), nullptr);

    // Identifiers the document declares are the DOM's to find.
    const XmlSchema::Doc declared = XmlSchema::NewDoc(
        u"<!DOCTYPE r [<!ATTLIST e key ID #IMPLIED>]><r><e key='k1'/><f xml:id='k2'/></r>");
    ASSERT_TRUE(declared);
    // The element e has no xml:id; only the DTD makes key an identifier. The next line shows that
    // xml:id still works in such a document.
    EXPECT_EQ(Name(XmlSchema::GetElementById(declared, u"k1")), u"e");
    EXPECT_EQ(Name(XmlSchema::GetElementById(declared, u"k2")), u"f");
}

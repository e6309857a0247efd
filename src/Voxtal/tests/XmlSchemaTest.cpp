/*
 * Covers the everyday behaviour of the XML library: parsing and printing, files, text and CDATA,
 * navigation, tree edits and imports between documents. Most tests parse a short literal, act on
 * it through the XmlSchema functions and compare node names, text or counts by way of the small
 * helpers at the top. Elements are plain pointers into their document, so the handle is kept in a
 * local variable for as long as they are used. The edge cases matter as much as the results: null
 * arguments mostly give null, empty or zero, while edits the DOM refuses raise an exception.
 */
#include "Voxtal/XmlSchema.h"

#include "HeapInUse.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

std::u16string Text(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string(u"<null>");
}

std::u16string Text(const StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text));
}

std::string Narrow(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

std::string Bytes(const ByteBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(*buffer.Length));
}

std::u16string Name(DOMNode* node)
{
    return node ? std::u16string(node->getNodeName()) : std::u16string(u"<null>");
}

// Despite the name this is the first match at any depth below the parent, because it searches by
// tag name. A match has to exist, since the first entry is taken without looking at the count.
DOMElement* Child(DOMNode* parent, const char16_t* name)
{
    XmlElementList list = XmlSchema::GetElementsByTagName(XmlSchema::NodeAsElement(parent), name, nullptr);
    return list[0];
}

// The element names of a node's children, text as "#text".
std::u16string Children(DOMNode* node)
{
    // Node names are used as they are, so a CDATA section shows as "#cdata-section" and is told
    // apart from text.
    std::u16string names;
    for (DOMNode* child = XmlSchema::FirstChild(node); child; child = XmlSchema::NextSibling(child))
        names += (names.empty() ? u"" : u",") + Name(child);
    return names;
}

StringBuffer Utf16(const QString& text)
{
    return StringBuffer(reinterpret_cast<const char16_t*>(text.utf16()));
}

// Compared character for character, including the space before the closing question mark.
const char16_t* const Declaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

} // namespace

TEST(XmlSchemaTest, EmptyDocumentsAndFailedParses)
{
    // An empty byte buffer and a null text both ask for a new document without a root. Nothing is
    // parsed for either, hence no parser.
    for (const XmlSchema::Doc& doc : { XmlSchema::NewDoc(ByteBuffer()), XmlSchema::NewDoc(nullptr) }) {
        ASSERT_TRUE(doc);
        EXPECT_NE(XmlSchema::DocumentNode(doc), nullptr);
        EXPECT_EQ(XmlSchema::DocumentElement(doc), nullptr);
        EXPECT_EQ(doc->Parser(), nullptr);
        EXPECT_TRUE(doc->Owns());
        // Nothing to print without a root; not a failure either.
        const StringBuffer printed = XmlSchema::PrintDoc(doc, true);
        EXPECT_FALSE(printed.isBogus());
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_EQ(*XmlSchema::PrintDocUTF8(doc, true).Length, 0);
    }
    // Empty text is a failed parse, unlike null text, which makes a new document.
    EXPECT_FALSE(XmlSchema::NewDoc(u""));
    EXPECT_FALSE(XmlSchema::NewDoc(u"<r"));
    // Half a surrogate pair after the root is enough to refuse an otherwise complete document.
    EXPECT_FALSE(XmlSchema::NewDoc(u"<r><a/></r>\xD800"));

    const XmlSchema::Doc parsed = XmlSchema::NewDoc(u"<r/>");
    ASSERT_TRUE(parsed);
    EXPECT_NE(parsed->Parser(), nullptr);
    EXPECT_EQ(Name(XmlSchema::DocumentElement(parsed)), u"r");
}

// Parsers are made once and lent to one parse after another: nothing of a
// document, its internal subset or a failed parse reaches the next one, and
// a document keeps its parser to itself while it lives.
TEST(XmlSchemaTest, ParsersLentAgainCarryNothingOver)
{
    {
        // The inner scope lets this document go before the rounds below, so its parser is free to
        // be lent again with the entity it has seen.
        const XmlSchema::Doc declared = XmlSchema::NewDoc(u"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>");
        ASSERT_TRUE(declared);
        EXPECT_EQ(Text(XmlSchema::DocumentElement(declared)->getTextContent()), u"x");
    }
    for (int round = 0; round < 3; ++round) {
        // The entity of the document before is unknown here.
        EXPECT_FALSE(XmlSchema::NewDoc(u"<r>&e;</r>"));
        // A parse that breaks off in the middle, just before forty that must succeed.
        EXPECT_FALSE(XmlSchema::NewDoc(u"<r><a></r>"));
        // More documents alive at once than parsers are kept idle.
        std::vector<XmlSchema::Doc> alive;
        for (int i = 0; i < 40; ++i) {
            // The root's name carries the index and its attribute the round, for example e7 with
            // n="2", so content from another document or an earlier round would be noticed.
            const std::u16string xml = u"<e" + Text(StringBuffer(std::to_string(i).c_str())) + u" n=\""
                + Text(StringBuffer(std::to_string(round).c_str())) + u"\"/>";
            alive.push_back(XmlSchema::NewDoc(xml.c_str()));
            ASSERT_TRUE(alive.back());
        }
        // Checked only once all forty are alive, so a later parse that disturbed an earlier
        // document would show.
        for (int i = 0; i < 40; ++i) {
            DOMElement* root = XmlSchema::DocumentElement(alive[static_cast<size_t>(i)]);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(Narrow(Name(root)), "e" + std::to_string(i));
            EXPECT_EQ(Narrow(Text(root->getAttribute(u"n"))), std::to_string(round));
            EXPECT_NE(alive[static_cast<size_t>(i)]->Parser(), nullptr);
            // Compares each document with all before it, 780 pairs in a round: no two living
            // documents may share a parser.
            for (int j = 0; j < i; ++j)
                EXPECT_NE(alive[static_cast<size_t>(i)]->Parser(), alive[static_cast<size_t>(j)]->Parser());
        }
        // Let go in an order of their own; the next round parses again.
        for (size_t i = 0; i < alive.size(); i += 2)
            alive[i].reset();
        // The loop has let go of places 0, 2 and so on up to 38. This releases the twenty odd
        // ones, so the documents do not go in the order they were made.
        alive.clear();
    }
}

// A document parsed from memory is known by a system id of its own:
// "document." and 25 characters of a new identifier.
TEST(XmlSchemaTest, ParsedDocumentsCarryTheirOwnSystemId)
{
    // Both texts are the same, so ids worked out from the content would be equal and fail the last
    // check.
    const XmlSchema::Doc a = XmlSchema::NewDoc(u"<a/>");
    const XmlSchema::Doc b = XmlSchema::NewDoc(u"<a/>");
    ASSERT_TRUE(a && b);
    const std::u16string first = Text(a->Document()->getDocumentURI());
    const std::u16string second = Text(b->Document()->getDocumentURI());
    for (const std::u16string& id : { first, second }) {
        ASSERT_EQ(id.size(), 9u + 25u) << Narrow(id);
        EXPECT_EQ(id.substr(0, 9), u"document.");
        // The digits 0 to 9 and the letters A to V make an alphabet of 32 characters.
        EXPECT_TRUE(std::all_of(id.begin() + 9, id.end(), [](char16_t c) {
            return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'V');
        })) << Narrow(id);
    }
    EXPECT_NE(first, second);
}

TEST(XmlSchemaTest, PrintingDocumentsAndElements)
{
    // Built node by node and not parsed, so there is no white space from a source text and the
    // indentation found below comes from the printer.
    const XmlSchema::Doc doc = XmlSchema::NewDoc(nullptr);
    xercesc::DOMDocument* document = XmlSchema::DocumentNode(doc);
    DOMElement* root = document->createElement(u"r");
    document->appendChild(root);
    DOMElement* a = document->createElement(u"a");
    root->appendChild(a);
    DOMElement* b = document->createElement(u"b");
    a->appendChild(b);
    XmlSchema::CreateText(b, u"caf\u00E9");

    for (bool declaration : { false, true }) {
        SCOPED_TRACE(declaration);
        const std::u16string printed = Text(XmlSchema::PrintDoc(doc, declaration));
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. It holds for both values of the flag: PrintDoc writes the declaration even
        // when false is passed.
        EXPECT_EQ(printed.rfind(Declaration, 0), 0u) << Narrow(printed);
        // Indented, and the character itself in the text form.
        EXPECT_NE(printed.find(u"\n  <a>\n    <b>caf\u00E9</b>\n  </a>\n"), std::u16string::npos);
        // The byte form holds the accented letter as the two UTF-8 bytes C3 A9, where the text
        // form has one character.
        const std::string bytes = Bytes(XmlSchema::PrintDocUTF8(doc, declaration));
        EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u);
        EXPECT_NE(bytes.find("<b>caf\xC3\xA9</b>"), std::string::npos);
    }

    // Taken before the element is printed, to show afterwards that PrintElement left the document
    // as it was.
    const std::u16string before = Text(XmlSchema::PrintDoc(doc, true));
    const std::u16string element = Text(XmlSchema::PrintElement(a, false));
    // The element alone, indented from its own level, with no declaration.
    EXPECT_NE(element.find(u"<a>"), std::u16string::npos);
    // Two spaces here against four in the whole document: the depth is counted from the printed
    // element.
    EXPECT_NE(element.find(u"\n  <b>caf\u00E9</b>\n"), std::u16string::npos);
    EXPECT_EQ(element.find(u"<?xml"), std::u16string::npos);
    EXPECT_EQ(element.find(u"<r"), std::u16string::npos);
    const std::u16string asDocument = Text(XmlSchema::PrintElement(a, true));
    // With the flag set, the result is exactly the declaration, the same element text and one line
    // feed.
    EXPECT_EQ(asDocument, Declaration + element + u"\n");
    EXPECT_EQ(Text(XmlSchema::PrintDoc(doc, true)), before);
    // The element must still hang in its tree after being printed on its own.
    EXPECT_EQ(a->getParentNode(), root);
}

// Printed with a rank, attributes come in its order; markup inside CDATA,
// comments and the internal subset is left alone, and what is printed
// reads back the same.
TEST(XmlSchemaTest, PrintingWithAttributeRank)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(
        u"<!DOCTYPE r [<!ENTITY e \"<x b='1' a='2'/>\">]>"
        u"<r z=\"0\" b=\"1\" a=\"2\"><!-- <r b=\"1\" a=\"2\"> -->&e;<![CDATA[<r b=\"1\" a=\"2\">]]>"
        u"<x a=\"&quot;&gt;\" b=\"/\"/></r>");
    ASSERT_TRUE(XmlSchema::DocumentElement(doc));
    // Lower ranks come first. A negative rank means no opinion, and such attributes follow the
    // ranked ones, as z does below.
    const XmlSchema::AttributeRank rank = [](const DOMElement*, const xercesc::DOMAttr* attribute) {
        const std::u16string name = Text(attribute->getName());
        return name == u"b" ? 0 : name == u"a" ? 1 : -1;
    };
    const std::string sorted = Bytes(XmlSchema::PrintDocUTF8(doc, true));
    const std::string ranked = Bytes(XmlSchema::PrintDocUTF8(doc, true, rank));
    // Without a rank the attributes come in name order, although the source has z, b, a.
    EXPECT_NE(sorted.find("<r a=\"2\" b=\"1\" z=\"0\">"), std::string::npos) << sorted;
    EXPECT_NE(ranked.find("<r b=\"1\" a=\"2\" z=\"0\">"), std::string::npos) << ranked;
    // The values hold a slash, a quote and a greater-than sign. None of them may be taken for the
    // end of the tag when the attributes are moved.
    EXPECT_NE(ranked.find("<x b=\"/\" a=\"&quot;>\"/>"), std::string::npos) << ranked;
    // Only the tags changed.
    std::string a = sorted, b = ranked;
    // With their characters sorted, both outputs must be equal, so a rank can only move characters
    // and never add or lose one.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_NE(ranked.find("<!-- <r b=\"1\" a=\"2\"> -->"), std::string::npos);
    EXPECT_NE(ranked.find("<![CDATA[<r b=\"1\" a=\"2\">]]>"), std::string::npos);
    const XmlSchema::Doc again = XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(doc, true, rank));
    DOMElement* root = XmlSchema::DocumentElement(again);
    ASSERT_TRUE(root);
    EXPECT_EQ(Text(root->getAttribute(u"b")), u"1");
    // Indenting put white space after x, so the root's last child is a text node and x is the one
    // before it. The node type is checked on the next line, before the element is used.
    const DOMElement* x = static_cast<const DOMElement*>(root->getLastChild()->getPreviousSibling());
    ASSERT_EQ(x->getNodeType(), DOMNode::ELEMENT_NODE);
    EXPECT_EQ(Text(x->getAttribute(u"a")), u"\">");
}

// A prefix bound anew below the root: the rank sees each attribute's own
// namespace.
TEST(XmlSchemaTest, PrintingWithAttributeRankFollowsNamespaces)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r xmlns:p=\"urn:a\"><p:x p:b=\"1\" p:a=\"2\"/>"
                                                 u"<y xmlns:p=\"urn:b\"><p:x p:b=\"1\" p:a=\"2\"/></y></r>");
    ASSERT_TRUE(XmlSchema::DocumentElement(doc));
    // In urn:a "b" comes first; elsewhere the name order holds.
    const XmlSchema::AttributeRank rank = [](const DOMElement*, const xercesc::DOMAttr* attribute) {
        // The namespace declarations are attributes too and are not in urn:a, so they get no rank
        // either.
        if (Text(attribute->getNamespaceURI()) != u"urn:a")
            return -1;
        return Text(attribute->getLocalName()) == u"b" ? 0 : 1;
    };
    const std::string ranked = Bytes(XmlSchema::PrintDocUTF8(doc, false, rank));
    // The start of y divides the output. The same prefix stands for urn:a before it and for urn:b
    // after it.
    const size_t inner = ranked.find("<y");
    ASSERT_NE(inner, std::string::npos) << ranked;
    // If the ranked tag were missing, find would give npos, the largest value, and the comparison
    // would fail as well.
    EXPECT_LT(ranked.find("<p:x p:b=\"1\" p:a=\"2\"/>"), inner) << ranked;
    EXPECT_NE(ranked.find("<p:x p:a=\"2\" p:b=\"1\"/>", inner), std::string::npos) << ranked;
}

TEST(XmlSchemaTest, WritingFiles)
{
    const QString folder = mosaiq::test::tempDir();
    const StringBuffer path = Utf16(folder + "/written.xml");
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r><a>x</a></r>");
    ASSERT_TRUE(XmlSchema::DocToFile(doc, path));
    QFile file(folder + "/written.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"))
        << written.data();
    // The file is parsed and printed again, so what is compared is the content that survives a
    // full trip through the disk.
    EXPECT_EQ(
        Text(XmlSchema::PrintDoc(XmlSchema::DocFromFile(path), true)), Text(XmlSchema::PrintDoc(doc, true)));

    // Neither a document without a root nor an empty handle may create the file, not even an empty
    // one.
    const StringBuffer rootless = Utf16(folder + "/rootless.xml");
    EXPECT_FALSE(XmlSchema::DocToFile(XmlSchema::NewDoc(nullptr), rootless));
    EXPECT_FALSE(XmlSchema::DocToFile(XmlSchema::Doc(), rootless));
    EXPECT_FALSE(QFile::exists(folder + "/rootless.xml"));
    EXPECT_FALSE(XmlSchema::DocToFile(doc, nullptr));

    // A relative path is taken from the current directory.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    EXPECT_TRUE(XmlSchema::DocFromFile(u"written.xml"));
    // The current directory belongs to the whole process, so it is put back before the next
    // checks.
    QDir::setCurrent(current);
    EXPECT_FALSE(XmlSchema::DocFromFile(Utf16(folder + "/missing.xml")));
    // A folder given as the path fails with an empty handle, just as a missing file does.
    EXPECT_FALSE(XmlSchema::DocFromFile(Utf16(folder)));
    EXPECT_FALSE(XmlSchema::DocFromFile(nullptr));
}

TEST(XmlSchemaTest, TextContent)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r><a><b>x</b></a><c>y<b>x</b></c><d/><e><![CDATA[z]]></"
                                                 u"e><f><!--n--></f><g p:n='1' xmlns:p='urn:p' "
                                                 u"q='2'/></r>");
    ASSERT_TRUE(doc);
    DOMElement* root = XmlSchema::DocumentElement(doc);
    DOMElement* g = Child(root, u"g");
    // The default text stands in when the node has no text of its own to give. A null default then
    // gives the empty string.
    struct Case {
        DOMNode* node;
        const char16_t* defaultText;
        std::u16string expected;
    };
    // An element counts as having text only if one of its direct children is a text node. If so,
    // the text of its descendants is included: c has y and, inside b, x, which gives "yx". In a
    // the x lies only inside b, so the default is used.
    const Case cases[] = {
        { Child(root, u"a"), u"d", u"d" }, // no direct text child
        { Child(root, u"c"), u"d", u"yx" },
        { Child(root, u"d"), u"d", u"d" },
        { Child(root, u"d"), nullptr, u"" },
        { Child(root, u"e"), u"d", u"d" }, // CDATA is not text here
        { Child(root, u"f"), nullptr, u"" },
        { Child(root, u"c")->getFirstChild(), u"d", u"y" },
        { g->getAttributeNode(u"q"), u"d", u"2" },
        { XmlSchema::DocumentNode(doc), u"d", u"d" },
        { nullptr, nullptr, u"" },
        { nullptr, u"d", u"d" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Name(c.node) + u"/" + Text(c.defaultText)));
        EXPECT_EQ(Text(XmlSchema::GetTextContent(c.node, c.defaultText)), c.expected);
    }

    // By local name in a namespace, or by the name as written.
    EXPECT_EQ(Text(XmlSchema::GetAttribute(g, u"p:n", u"urn:p", u"d")), u"1");
    // With a namespace given the prefix is ignored: x is bound nowhere and the attribute is still
    // found.
    EXPECT_EQ(Text(XmlSchema::GetAttribute(g, u"x:n", u"urn:p", u"d")), u"1");
    EXPECT_EQ(Text(XmlSchema::GetAttribute(g, u"p:n", nullptr, u"d")), u"1");
    // Without a namespace the name must match as written, prefix included, so plain n is not found
    // and the default comes back.
    EXPECT_EQ(Text(XmlSchema::GetAttribute(g, u"n", nullptr, u"d")), u"d");
    EXPECT_EQ(Text(XmlSchema::GetAttribute(g, u"n", u"urn:other", nullptr)), u"");
    EXPECT_TRUE(XmlSchema::HasAttribute(g, u"q", u""));
    EXPECT_TRUE(XmlSchema::HasAttribute(g, u"n", u"urn:p"));
    EXPECT_FALSE(XmlSchema::HasAttribute(g, u"", nullptr));
    EXPECT_EQ(XmlSchema::GetAttributeNode(g, u"q", nullptr), g->getAttributeNode(u"q"));
    // The namespace declaration counts as an attribute, beside p:n and q.
    EXPECT_EQ(*XmlSchema::GetAttributes(g).Count, 3);

    // An attribute whose value is no longer a lone text node.
    g->getAttributeNode(u"q")->appendChild(XmlSchema::DocumentNode(doc)->createTextNode(u"3"));
    // The old 2 and the appended 3 are separate text nodes, and reading joins them.
    EXPECT_EQ(Text(XmlSchema::GetAttribute(g, u"q", nullptr, u"d")), u"23");

    DOMElement* c = Child(root, u"c");
    XmlSchema::SetTextContent(c, u"new");
    // The old text and the b element are both gone; one new text node takes their place.
    EXPECT_EQ(Children(c), u"#text");
    EXPECT_EQ(Text(XmlSchema::GetTextContent(c, nullptr)), u"new");
    XmlSchema::SetTextContent(g->getAttributeNode(u"q"), nullptr);
    // Null text empties the attribute but does not remove it. It is still present, so the default
    // is not used.
    EXPECT_EQ(Text(XmlSchema::GetAttribute(g, u"q", nullptr, u"d")), u"");
}

// Reading a value leaves the document as it was: a lesson's gradebook is
// read again and again while it is open.
TEST(XmlSchemaTest, ReadingTextsKeepsTheDocumentsSize)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r a='value'><t>some text</t></r>");
    ASSERT_TRUE(doc);
    DOMElement* root = XmlSchema::DocumentElement(doc);
    DOMElement* t = Child(root, u"t");
    // Xerces takes its document's heap in blocks malloc maps on their own.
    const auto inUse = [] {
        // Plain heap counts leave out blocks that malloc maps separately, so hblkhd is added.
        // Under a sanitizer the symbol is there and its own count already stands for the whole
        // heap.
        return mosaiq::test::heapInUse() + (__sanitizer_get_current_allocated_bytes ? 0 : mallinfo2().hblkhd);
    };
    const size_t before = inUse();
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(Text(XmlSchema::GetTextContent(t, nullptr)), u"some text");
        ASSERT_EQ(Text(XmlSchema::GetAttribute(root, u"a", nullptr, nullptr)), u"value");
    }
    const size_t after = inUse();
    // Two reads in each of 100,000 rounds against 262,144 bytes: keeping a single UTF-16 character
    // for each read would already take 400,000 bytes. The difference in the message is only formed
    // on failure, when after is the larger, so it cannot wrap.
    EXPECT_LT(after, before + 256 * 1024) << "the document grew by " << after - before << " bytes";
}

TEST(XmlSchemaTest, CDATA)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r><e>old<a/></e><f><![CDATA[\u20AC]]>t</f></r>");
    ASSERT_TRUE(doc);
    DOMElement* e = Child(XmlSchema::DocumentElement(doc), u"e");
    DOMElement* f = Child(XmlSchema::DocumentElement(doc), u"f");

    // The third byte is zero and ends the data although the length says four, so 0x42 is never
    // stored.
    const unsigned char bytes[] = { 0x41, 0xFF, 0x00, 0x42 };
    ASSERT_NE(XmlSchema::SetCDATA(e, bytes, 4), nullptr);
    // The old text and the a element are replaced by the one section.
    EXPECT_EQ(Children(e), u"#cdata-section");
    // Bytes become characters of the same number, 0xFF being U+00FF, and not a decoding of UTF-8.
    EXPECT_EQ(Text(e->getFirstChild()->getNodeValue()), u"A\u00FF");
    EXPECT_EQ(Bytes(XmlSchema::GetCDATA(e)), "\x41\xFF");

    // The euro sign does not fit a byte: UTF-8. Text children are ignored.
    EXPECT_EQ(Bytes(XmlSchema::GetCDATA(f)), "\xE2\x82\xAC");

    XmlSchema::SetCDATA(e, StringBuffer(u"caf\u00E9"));
    // The accented letter fits a byte, so it comes back as the single byte E9.
    EXPECT_EQ(Bytes(XmlSchema::GetCDATA(e)), "caf\xE9");
    XmlSchema::SetCDATA(e, StringBuffer(u"caf\u00E9 \u20AC"));
    // One character that does not fit switches the whole section to UTF-8, so the accented letter
    // now takes two bytes as well.
    EXPECT_EQ(Bytes(XmlSchema::GetCDATA(e)), "caf\xC3\xA9 \xE2\x82\xAC");

    // A negative length gives an empty section.
    ASSERT_NE(XmlSchema::SetCDATA(e, bytes, -3), nullptr);
    EXPECT_EQ(Children(e), u"#cdata-section");
    EXPECT_EQ(*XmlSchema::GetCDATA(e).Length, 0);
    // Null bytes still make a section, whatever the length says; only a null element gives null.
    EXPECT_NE(XmlSchema::SetCDATA(e, nullptr, 4), nullptr);
    EXPECT_EQ(XmlSchema::SetCDATA(nullptr, bytes, 4), nullptr);
    EXPECT_EQ(XmlSchema::SetCDATA(nullptr, StringBuffer(u"x")), nullptr);
    EXPECT_EQ(*XmlSchema::GetCDATA(nullptr).Length, 0);
    // The root has no section of its own, and those inside its child elements are not searched.
    EXPECT_EQ(*XmlSchema::GetCDATA(XmlSchema::DocumentElement(doc)).Length, 0);
}

TEST(XmlSchemaTest, NavigationSkipsWhatIsNotAnElement)
{
    // Eight children: three texts, a comment, a processing instruction and the three elements, so
    // each element has something to be skipped beside it.
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r>t<!--c--><a/>t<b/><?pi x?><c/>t</r>");
    ASSERT_TRUE(doc);
    xercesc::DOMDocument* document = XmlSchema::DocumentNode(doc);
    DOMElement* root = XmlSchema::DocumentElement(doc);
    DOMNode* text = root->getFirstChild();

    // A document is taken as its root element, while a text node has no element to give.
    EXPECT_EQ(XmlSchema::NodeAsElement(document), root);
    EXPECT_EQ(XmlSchema::NodeAsElement(root), root);
    EXPECT_EQ(XmlSchema::NodeAsElement(text), nullptr);
    EXPECT_EQ(XmlSchema::NodeAsDocument(document), document);
    EXPECT_EQ(XmlSchema::NodeAsDocument(root), nullptr);
    EXPECT_EQ(XmlSchema::NodeAsText(text), text);
    EXPECT_EQ(XmlSchema::NodeAsText(root), nullptr);
    // The DOM itself gives null as the owner of a document; here the document is its own owner, so
    // callers need no special case.
    EXPECT_EQ(XmlSchema::OwnerDocument(document), document);
    EXPECT_EQ(XmlSchema::OwnerDocument(text), document);

    EXPECT_EQ(Name(XmlSchema::FirstChildElement(root)), u"a");
    EXPECT_EQ(Name(XmlSchema::LastChildElement(root)), u"c");
    // The document can be the parent too, and its first child element is the root.
    EXPECT_EQ(Name(XmlSchema::FirstChildElement(document)), u"r");
    EXPECT_EQ(Name(XmlSchema::NextElement(XmlSchema::FirstChildElement(root))), u"b");
    EXPECT_EQ(Name(XmlSchema::PreviousElement(XmlSchema::LastChildElement(root))), u"b");
    EXPECT_EQ(XmlSchema::NextElement(XmlSchema::LastChildElement(root)), nullptr);
    EXPECT_EQ(XmlSchema::FirstChildElement(text), nullptr);
    EXPECT_EQ(*XmlSchema::GetAllChildNodes(root).Count, 8);
    EXPECT_EQ(*XmlSchema::GetAllChildElements(root).Count, 3);
    EXPECT_TRUE(XmlSchema::HasChildren(root));
    EXPECT_FALSE(XmlSchema::HasChildren(text));
    EXPECT_EQ(XmlSchema::Parent(text), root);
    EXPECT_EQ(XmlSchema::LastChild(root)->getNodeType(), DOMNode::TEXT_NODE);
    EXPECT_EQ(XmlSchema::PreviousSibling(text), nullptr);
}

TEST(XmlSchemaTest, ElementsByTagName)
{
    const XmlSchema::Doc doc
        = XmlSchema::NewDoc(u"<r xmlns:p='urn:p'><a><a/><p:a/></a><b><p:a/><q:a xmlns:q='urn:p'/></b></r>");
    ASSERT_TRUE(doc);
    DOMElement* root = XmlSchema::DocumentElement(doc);
    struct Case {
        DOMElement* element;
        const char16_t* name;
        const char16_t* uri;
        int count;
    };
    // Without a namespace the name is compared as written, so p:a finds two and misses q:a. With
    // urn:p the prefix does not matter and all three are found. The star finds the six elements
    // below the root, not the root itself.
    const Case cases[] = {
        { root, u"a", nullptr, 2 },
        { root, u"p:a", nullptr, 2 },
        { root, u"a", u"urn:p", 3 },
        { root, u"x:a", u"urn:p", 3 },
        { root, u"*", nullptr, 6 },
        { root, u"*", u"urn:p", 3 },
        { Child(root, u"a"), u"a", nullptr, 1 }, // the element itself excluded
        { root, u"", nullptr, 0 },
        { root, nullptr, nullptr, 0 },
        { nullptr, u"a", nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Text(c.name) + u" in " + Text(c.uri)));
        EXPECT_EQ(*XmlSchema::GetElementsByTagName(c.element, c.name, c.uri).Count, c.count);
    }
}

TEST(XmlSchemaTest, TreeEdits)
{
    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<p><a/><b/><c/></p>");
    ASSERT_TRUE(doc);
    xercesc::DOMDocument* document = XmlSchema::DocumentNode(doc);
    DOMElement* p = XmlSchema::DocumentElement(doc);
    DOMElement* a = Child(p, u"a");
    DOMElement* b = Child(p, u"b");
    DOMElement* c = Child(p, u"c");

    struct Case {
        const char* what;
        // One signature for all rows, so lambdas without captures fit. They get the nodes as
        // arguments and each uses only those it needs.
        DOMNode* (*edit)(DOMNode* n, DOMNode* p, DOMNode* a, DOMNode* b, DOMNode* c);
        std::u16string expected;
    };
    const Case cases[] = {
        { "append after the last child",
            [](DOMNode* n, DOMNode*, DOMNode*, DOMNode*, DOMNode* c) {
                // With a sibling given the parent may be null, as it is taken from the sibling.
                return XmlSchema::AppendChild(n, nullptr, c);
            },
            u"a,b,c,n" },
        { "append after a middle child",
            [](DOMNode* n, DOMNode*, DOMNode*, DOMNode* b, DOMNode*) {
                return XmlSchema::AppendChild(n, nullptr, b);
            },
            u"a,b,n,c" },
        { "append without after",
            [](DOMNode* n, DOMNode* p, DOMNode*, DOMNode*, DOMNode*) {
                return XmlSchema::AppendChild(n, p, nullptr);
            },
            u"a,b,c,n" },
        { "insert first",
            [](DOMNode* n, DOMNode* p, DOMNode*, DOMNode*, DOMNode*) {
                return XmlSchema::InsertChild(n, p, nullptr);
            },
            u"n,a,b,c" },
        { "insert before b",
            [](DOMNode* n, DOMNode*, DOMNode*, DOMNode* b, DOMNode*) {
                return XmlSchema::InsertChild(n, nullptr, b);
            },
            u"a,n,b,c" },
    };
    for (const Case& c0 : cases) {
        SCOPED_TRACE(c0.what);
        DOMElement* n = document->createElement(u"n");
        EXPECT_EQ(c0.edit(n, p, a, b, c), n);
        EXPECT_EQ(Children(p), c0.expected);
        // Takes the new node out again, so each row starts from a, b, c.
        XmlSchema::RemoveChild(n);
        EXPECT_EQ(Children(p), u"a,b,c");
    }
    DOMElement* n = document->createElement(u"n");
    // With neither parent nor sibling there is no place to put the node, and null comes back.
    EXPECT_EQ(XmlSchema::AppendChild(n, nullptr, nullptr), nullptr);
    EXPECT_EQ(XmlSchema::InsertChild(n, nullptr, nullptr), nullptr);
    EXPECT_EQ(XmlSchema::AppendChild(nullptr, p, nullptr), nullptr);
    DOMElement* empty = document->createElement(u"e");
    // With no child to stand before, inserting first simply makes n the only child.
    EXPECT_EQ(XmlSchema::InsertChild(n, empty, nullptr), n);
    EXPECT_EQ(Children(empty), u"n");

    // The new node comes first and the old one second, and the old one is returned. n is still in
    // the other element and is moved from there.
    EXPECT_EQ(XmlSchema::ReplaceChild(n, b), b);
    EXPECT_EQ(Children(p), u"a,n,c");
    // A null replacement just removes the old node and still returns it.
    EXPECT_EQ(XmlSchema::ReplaceChild(nullptr, n), n);
    EXPECT_EQ(Children(p), u"a,c");
    EXPECT_EQ(XmlSchema::ReplaceChild(nullptr, nullptr), nullptr);
    // Detached nodes stay in their document and can go back.
    EXPECT_EQ(b->getOwnerDocument(), document);
    // b was taken out by the first replacement and is put back before c by way of the same
    // pointer.
    XmlSchema::InsertChild(b, nullptr, c);
    EXPECT_EQ(Children(p), u"a,b,c");

    // Refused edits reach the caller.
    const XmlSchema::Doc other = XmlSchema::NewDoc(u"<o/>");
    // A node belongs to the document that made it. To use it in another, Import has to copy it.
    EXPECT_THROW(
        XmlSchema::AppendChild(XmlSchema::DocumentElement(other), p, nullptr), xercesc::DOMException);
    // The document already has its root, and a second one is not allowed.
    EXPECT_THROW(
        XmlSchema::AppendChild(document->createElement(u"second"), document, nullptr), xercesc::DOMException);

    XmlSchema::RenameNode(a, u"x:renamed", u"urn:x");
    // Read through the old pointer, so the renaming has to keep the node itself.
    EXPECT_EQ(Text(a->getNodeName()), u"x:renamed");
    EXPECT_EQ(Text(a->getNamespaceURI()), u"urn:x");
    XmlSchema::RenameNode(nullptr, u"y", nullptr);

    c->setAttribute(u"k", u"v");
    c->setAttribute(u"l", u"w");
    XmlSchema::CreateText(c, u"t");
    c->appendChild(document->createElement(u"child"));
    XmlSchema::RemoveAllChildrenAndAttributes(c);
    EXPECT_FALSE(c->hasChildNodes());
    EXPECT_FALSE(c->hasAttributes());
}

TEST(XmlSchemaTest, Imports)
{
    const XmlSchema::Doc source = XmlSchema::NewDoc(u"<s><a k='1'><x/></a><b/></s>");
    ASSERT_TRUE(source);
    DOMElement* a = Child(XmlSchema::DocumentElement(source), u"a");
    DOMElement* b = Child(XmlSchema::DocumentElement(source), u"b");

    // Into a document without root, the copy becomes the root.
    const XmlSchema::Doc empty = XmlSchema::NewDoc(nullptr);
    DOMElement* root = XmlSchema::Import(empty, a);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(XmlSchema::DocumentElement(empty), root);
    EXPECT_NE(root, a);
    EXPECT_EQ(Children(root), u"x");
    EXPECT_EQ(Text(XmlSchema::GetAttribute(root, u"k", nullptr, nullptr)), u"1");
    // The document has a root by now, so the copy goes below it as the last child.
    DOMElement* second = XmlSchema::Import(empty, b);
    EXPECT_EQ(second->getParentNode(), root);
    EXPECT_EQ(Children(root), u"x,b");

    DOMElement* copy = XmlSchema::Import(second, a);
    EXPECT_EQ(copy->getParentNode(), second);
    EXPECT_EQ(copy->getOwnerDocument(), XmlSchema::DocumentNode(empty));

    XmlElementList list;
    list.Add(nullptr);
    list.Add(a);
    list.Add(b);
    // The list is changed in place: the null entry is dropped and the others are replaced by their
    // copies, so three entries become two and none points into the source any longer.
    XmlSchema::Import(second, list);
    ASSERT_EQ(*list.Count, 2);
    EXPECT_EQ(list[0]->getParentNode(), second);
    EXPECT_EQ(Name(list[0]), u"a");
    EXPECT_EQ(Name(list[1]), u"b");
    EXPECT_EQ(list[1]->getOwnerDocument(), XmlSchema::DocumentNode(empty));
    // The first a is the earlier single import, the other two come from the list.
    EXPECT_EQ(Children(second), u"a,a,b");

    // The source is untouched.
    EXPECT_EQ(Children(XmlSchema::DocumentElement(source)), u"a,b");
    EXPECT_EQ(XmlSchema::Import(XmlSchema::Doc(), a), nullptr);
    EXPECT_EQ(XmlSchema::Import(empty, nullptr), nullptr);
    EXPECT_EQ(XmlSchema::Import(static_cast<DOMElement*>(nullptr), a), nullptr);
    XmlSchema::Import(static_cast<DOMElement*>(nullptr), list);
    // With no target the list is left as it was, not emptied.
    EXPECT_EQ(*list.Count, 2);
}

TEST(XmlSchemaTest, NullArgumentsEverywhere)
{
    const XmlSchema::Doc none;
    EXPECT_FALSE(XmlSchema::NewDoc(none ? u"" : u"")); // the empty text does not parse
    EXPECT_EQ(XmlSchema::DocumentNode(none), nullptr);
    EXPECT_EQ(XmlSchema::DocumentElement(none), nullptr);
    EXPECT_TRUE(XmlSchema::PrintDoc(none, true).isEmpty());
    EXPECT_EQ(*XmlSchema::PrintDocUTF8(none, false).Length, 0);
    // No declaration is printed either when there is no element, even with the flag set.
    EXPECT_TRUE(XmlSchema::PrintElement(nullptr, true).isEmpty());
    EXPECT_TRUE(XmlSchema::PrintElement(nullptr, false).isEmpty());
    EXPECT_EQ(XmlSchema::NodeAsElement(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::NodeAsDocument(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::NodeAsText(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::NodeAsAttribute(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::OwnerDocument(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::Parent(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::FirstChild(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::LastChild(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::NextSibling(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::PreviousSibling(nullptr), nullptr);
    EXPECT_FALSE(XmlSchema::HasChildren(nullptr));
    EXPECT_EQ(XmlSchema::FirstChildElement(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::LastChildElement(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::NextElement(nullptr), nullptr);
    EXPECT_EQ(XmlSchema::PreviousElement(nullptr), nullptr);
    EXPECT_EQ(*XmlSchema::GetAllChildNodes(nullptr).Count, 0);
    EXPECT_EQ(*XmlSchema::GetAllChildElements(nullptr).Count, 0);
    // The calls without a check only have to return without failing.
    XmlSchema::RemoveChild(nullptr);
    EXPECT_EQ(XmlSchema::CreateText(nullptr, u"x"), nullptr);
    XmlSchema::RemoveAllChildrenAndAttributes(nullptr);
    XmlSchema::SetTextContent(nullptr, u"x");
    EXPECT_FALSE(XmlSchema::HasAttribute(nullptr, u"x", nullptr));
    EXPECT_EQ(XmlSchema::GetAttributeNode(nullptr, u"x", nullptr), nullptr);
    EXPECT_EQ(Text(XmlSchema::GetAttribute(nullptr, u"x", nullptr, nullptr)), u"");
    EXPECT_EQ(*XmlSchema::GetAttributes(nullptr).Count, 0);

    const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<r/>");
    DOMElement* root = XmlSchema::DocumentElement(doc);
    EXPECT_EQ(*XmlSchema::GetAttributes(root).Count, 0);
    // A document node is not an element and so has no attributes.
    EXPECT_EQ(*XmlSchema::GetAttributes(root->getOwnerDocument()).Count, 0);
    // Null text makes an empty text node, so the result can be used without a null check when the
    // parent is given.
    EXPECT_EQ(Text(XmlSchema::CreateText(root, nullptr)->getData()), u"");
    EXPECT_FALSE(XmlSchema::HasAttribute(root, nullptr, u"urn:x"));
}

/*
 * Checks that the direct DOM printer gives byte for byte what Xerces gives once its printed
 * attributes have been put in order. Each document is printed along two routes: a reference made
 * by PrintDoc plus Reorder, and the output of XmlDirectPrinter::Print and PrintDocUTF8. Both
 * routes get the same rank function, so a difference points at the printing and not at the order
 * asked for. Print may also decline a document by returning false; PrintDocUTF8 must then still
 * match the reference. The first test parses its documents from text, the second edits the DOM
 * after parsing.
 */
#include "XmlDirectPrinter.h"
#include "Voxtal/XmlSchema.h"
#include "XmlPrintedAttributes.h"

#include <gtest/gtest.h>
#include <string>
#include <xercesc/dom/DOM.hpp>

using Voxtal::ByteBuffer;
using Voxtal::XmlSchema;
using xercesc::DOMAttr;
using xercesc::DOMElement;

namespace {

// The length is passed explicitly, so the comparison covers the whole buffer and doesn't stop at a
// zero byte.
std::string DirectPrinterBytes(const ByteBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(*buffer.Length));
}

// A rank of a few names in and out of a namespace; the others follow.
int DirectPrinterRank(const DOMElement* element, const DOMAttr* attribute)
{
    // Xerces gives null for a missing namespace, and a u16string can't be built from null, so null
    // becomes the empty string here.
    const std::u16string space = attribute->getNamespaceURI() ? attribute->getNamespaceURI() : u"";
    // Attributes made with the plain setAttribute have no local name, as in the in-memory cases
    // below; without the fallback to getName their m would go unranked.
    const std::u16string local = attribute->getLocalName() ? attribute->getLocalName() : attribute->getName();
    const std::u16string elementSpace = element->getNamespaceURI() ? element->getNamespaceURI() : u"";
    // The rank depends on the element too. In the gradebook, v:assessment has m, v:z, xml:id, b
    // and c:k, ranked 1, 0, 2, -1 and -1, so v:z moves to the front. On an element outside urn:v
    // the same v:z ranks 3 and comes after m and xml:id.
    if (space == u"urn:v" && local == u"z")
        return elementSpace == u"urn:v" ? 0 : 3;
    // Only an m without a namespace counts. An x:m falls through to -1.
    if (space.empty() && local == u"m")
        return 1;
    if (space == u"http://www.w3.org/XML/1998/namespace" && local == u"id")
        return 2;
    return -1;
}

// Xerces' own printing (PrintDoc always prints with it), in UTF-8.
std::string DirectPrinterXerces(const XmlSchema::Doc& doc, bool declaration)
{
    return DirectPrinterBytes(Voxtal::UTF16to8(XmlSchema::PrintDoc(doc, declaration)));
}

// What the library printed before: Xerces, then the attributes put in
// order in the printed text.
std::string DirectPrinterReference(const XmlSchema::Doc& doc, bool declaration)
{
    std::string bytes = DirectPrinterXerces(doc, declaration);
    // Reorder works in place on the printed text and needs the document that text came from, so
    // doc must not change between the two calls. An empty print has nothing to reorder and is
    // returned as it is.
    if (!bytes.empty())
        Voxtal::XmlPrintedAttributes::Reorder(doc->Document(), bytes, DirectPrinterRank);
    return bytes;
}

struct DirectPrinterCase {
    const char* name;
    std::string xml;
    bool direct; // printed straight from the DOM, not handed to Xerces
};

// Gives the unit repeated end to end, or an empty string when times is zero.
std::string DirectPrinterRepeated(const std::string& unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Documents that go through the parser, each with the answer expected from Print. The flag matters
// as much as the bytes: if Print began to decline an ordinary document, PrintDocUTF8 would still
// return the right text and only the flag would show the change.
std::vector<DirectPrinterCase> DirectPrinterCases()
{
    const std::string gradebook = "<v:gradebook xmlns:v=\"urn:v\" xmlns:c=\"urn:c\" xml:id=\"g\">\n"
                                  "  <v:assessment m=\"1\" v:z=\"2\" xml:id=\"a\" b=\"3\" c:k=\"4\">\n"
                                  "    <v:questions/>\n"
                                  "    <v:submissions>\n"
                                  "      <v:submission c:Given=\"J\" v:z=\"\" m=\"x\">\n"
                                  "        <v:response v:z=\"p.1\" m=\"+0\">one half</v:response>\n"
                                  "      </v:submission>\n"
                                  "    </v:submissions>\n"
                                  "  </v:assessment>\n"
                                  "</v:gradebook>\n";
    // Two cases expect Print to decline: the one with entities and the one nested 1200 levels
    // deep, while 200 levels must still be printed directly. The huge values parse to 800,000 and
    // 1,200,000 UTF-16 units, since x&amp;yé and a&lt;b with its space are four units each. In the
    // default namespace case z stays unranked, because a default namespace doesn't apply to
    // attributes.
    return {
        { "gradebook", gradebook, true },
        { "gradebook printed twice",
            DirectPrinterReference(
                XmlSchema::NewDoc(ByteBuffer(reinterpret_cast<const unsigned char*>(gradebook.data()), 0,
                    static_cast<int>(gradebook.size()))),
                true),
            true },
        { "no whitespace", "<r a=\"1\"><b m=\"2\" z=\"3\"/><c>t</c><d/></r>", true },
        { "mixed content", "<r>t<a/>u<b>v<c/></b>w</r>", true },
        { "whitespace only text", "<r>\n   <a/>  \n\t<b>\r\n  </b>   <c/>\n</r>", true },
        { "deep indentation", "<r>\n                    <a>\n <b/>\n</a>\n</r>", true },
        { "comments", "<!--top--><r><!--only--></r><!--end-->", true },
        { "comments among elements", "<r><a/><!-- c --><b>t<!-- in text --></b>\n<!-- after --></r>", true },
        { "processing instructions", "<?top data?><r><?p?><?q x y?><a><?r z?></a></r><?end?>", true },
        { "cdata", "<r><a><![CDATA[<x a=\"1\"> & ]] >]]></a><b><![CDATA[]]></b><![CDATA[x]]>t</r>", true },
        { "escapes in text", "<r>&amp;&lt;&gt;&quot;&apos;&#13;&#9;&#10;\"'</r>", true },
        { "escapes in attributes", "<r a=\"&amp;&lt;&gt;&quot;&apos;&#13;&#9;&#10;'\" b='\"'/>", true },
        { "non-ASCII",
            "<r "
            "\xc3\xa9=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"><\xe6\x97\xa5>"
            "\xc2\x85\xe2\x80\xa8\x7f\xef\xbf\xbd</\xe6\x97\xa5></r>",
            true },
        { "huge attribute value",
            "<r m=\"" + DirectPrinterRepeated("x&amp;y\xc3\xa9", 200000) + "\" a=\"1\"/>", true },
        { "huge text", "<r>" + DirectPrinterRepeated("a&lt;b ", 300000) + "</r>", true },
        { "default namespace", "<r xmlns=\"urn:v\" z=\"1\"><a xmlns=\"\"><b/></a><c/></r>", true },
        { "prefix bound below the root",
            "<r xmlns:p=\"urn:a\"><p:x p:b=\"1\" p:a=\"2\"/><y xmlns:p=\"urn:v\"><p:x p:z=\"1\" "
            "m=\"2\"/></y></r>",
            true },
        { "declarations after attributes",
            "<r m=\"1\" xmlns:v=\"urn:v\" v:z=\"2\" xmlns:w=\"urn:w\" w:a=\"3\"/>", true },
        { "prefix on attributes only", "<r xmlns:v=\"urn:v\"><a v:z=\"1\"/></r>", true },
        { "entities", "<!DOCTYPE r [<!ENTITY e \"<x b='1' m='2'/>\"><!ENTITY t \"t\">]><r m=\"&t;x\">&e;</r>",
            false },
        { "deep", DirectPrinterRepeated("<a>", 1200) + DirectPrinterRepeated("</a>", 1200), false },
        { "nested",
            DirectPrinterRepeated("<a m=\"1\" z=\"2\">\n", 200) + DirectPrinterRepeated("</a>\n", 200),
            true },
    };
}

TEST(XmlDirectPrinterTest, SameBytesAsXercesAndReorder)
{
    for (const DirectPrinterCase& c : DirectPrinterCases()) {
        SCOPED_TRACE(c.name);
        const XmlSchema::Doc doc = XmlSchema::NewDoc(ByteBuffer(
            reinterpret_cast<const unsigned char*>(c.xml.data()), 0, static_cast<int>(c.xml.size())));
        // Only the first 200 bytes go into the message, as some inputs are around two million
        // bytes long.
        ASSERT_TRUE(XmlSchema::DocumentElement(doc)) << c.xml.substr(0, 200);
        for (bool declaration : { true, false }) {
            const std::string reference = DirectPrinterReference(doc, declaration);
            ASSERT_FALSE(reference.empty());
            std::string direct;
            // The text in direct is compared only when Print accepts the document; after a refusal
            // nothing is expected of it.
            EXPECT_EQ(Voxtal::XmlDirectPrinter::Print(doc->Document(), DirectPrinterRank, direct), c.direct);
            if (c.direct) {
                EXPECT_EQ(direct, reference);
            }
            // Runs for declined documents as well, so it also covers the path where Print can't do
            // the work.
            EXPECT_EQ(
                DirectPrinterBytes(XmlSchema::PrintDocUTF8(doc, declaration, DirectPrinterRank)), reference);
            // Unranked, the DOM's own order: Xerces' bytes, whichever printed.
            EXPECT_EQ(DirectPrinterBytes(XmlSchema::PrintDocUTF8(doc, declaration)),
                DirectPrinterXerces(doc, declaration));
        }
    }
}

// Documents built in memory hold what no parse gives: split and empty
// text, names without a declaration, characters XML 1.0 cannot carry.
TEST(XmlDirectPrinterTest, DocumentsBuiltInMemory)
{
    // The builders capture nothing, which is what lets the lambdas convert to plain function
    // pointers.
    struct Built {
        const char* name;
        void (*build)(xercesc::DOMDocument*, DOMElement*);
        bool direct;
    };
    // The first two cases must be printed directly. The other three hold content that XML 1.0
    // can't write as it stands: a CDATA section containing its own end mark, a control character
    // and half a surrogate pair. Print has to decline those.
    const Built cases[] = {
        { "split text",
            [](xercesc::DOMDocument* d, DOMElement* r) {
                // Neighbouring text nodes, one of them empty, where a parse would give a single
                // run of whitespace.
                r->appendChild(d->createTextNode(u"\n  "));
                r->appendChild(d->createTextNode(u""));
                r->appendChild(d->createTextNode(u"\n    "));
                r->appendChild(d->createElementNS(u"urn:v", u"v:a"));
                r->appendChild(d->createTextNode(u"t"));
                r->appendChild(d->createTextNode(u"\n"));
            },
            true },
        { "undeclared prefixes",
            [](xercesc::DOMDocument* d, DOMElement* r) {
                // The root declares only v, so w, x and the unprefixed urn:d have no declaration
                // in the tree. The ranks here are 3 for v:z, as w:a is outside urn:v, -1 for x:m
                // and 1 for m, so m comes first.
                DOMElement* a = d->createElementNS(u"urn:w", u"w:a");
                a->setAttributeNS(u"urn:v", u"v:z", u"1");
                a->setAttributeNS(u"urn:x", u"x:m", u"2");
                a->setAttribute(u"m", u"3");
                r->appendChild(a);
                DOMElement* b = d->createElementNS(u"urn:d", u"b");
                // An element in no namespace below one whose unprefixed name is in urn:d.
                b->appendChild(d->createElementNS(nullptr, u"c"));
                a->appendChild(b);
            },
            true },
        { "cdata holding its end",
            [](xercesc::DOMDocument* d, DOMElement* r) { r->appendChild(d->createCDATASection(u"a]]>b")); },
            false },
        { "control character",
            [](xercesc::DOMDocument* d, DOMElement* r) {
                r->setAttribute(u"m", u"a\x01");
                r->appendChild(d->createTextNode(u"x"));
            },
            false },
        { "lone surrogate",
            [](xercesc::DOMDocument* d, DOMElement* r) {
                // 0xD800 needs a low surrogate after it, and b isn't one. The closing 0 ends the
                // string for createTextNode.
                static const char16_t text[] = { u'a', 0xD800, u'b', 0 };
                r->appendChild(d->createTextNode(text));
            },
            false },
    };
    for (const Built& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, so one builder's nodes don't reach the next.
        const XmlSchema::Doc doc = XmlSchema::NewDoc(u"<v:r xmlns:v=\"urn:v\" v:z=\"0\"/>");
        ASSERT_TRUE(XmlSchema::DocumentElement(doc));
        c.build(doc->Document(), XmlSchema::DocumentElement(doc));
        // Must come after build, so that the reference and the direct print see the same tree.
        const std::string reference = DirectPrinterReference(doc, true);
        std::string direct;
        EXPECT_EQ(Voxtal::XmlDirectPrinter::Print(doc->Document(), DirectPrinterRank, direct), c.direct);
        if (c.direct) {
            EXPECT_EQ(direct, reference);
        }
        EXPECT_EQ(DirectPrinterBytes(XmlSchema::PrintDocUTF8(doc, true, DirectPrinterRank)), reference);
        EXPECT_EQ(DirectPrinterBytes(XmlSchema::PrintDocUTF8(doc, true)), DirectPrinterXerces(doc, true));
    }
}

} // namespace

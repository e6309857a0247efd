/*
 * Holds the compact XML reader against the DOM path on the same input. Each text is read both
 * ways; where the compact reader takes it, its print must equal the Xerces print with reordered
 * attributes byte for byte, and the DOM it builds must match the parsed one in structure and
 * properties. Input can also be handed on as a DOM or refused, and the case table says which
 * outcome is due. A second test repeats the main checks on files, where the document's URI matters
 * as well.
 */
#include "Voxtal/XmlCompactDocument.h"
#include "Voxtal/XmlSchema.h"
#include "XmlPrintedAttributes.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using Voxtal::ByteBuffer;
using Voxtal::XmlCompactDocument;
using Voxtal::XmlSchema;

namespace {

// Copies by length and not up to a NUL, so a stray zero byte shows up in a comparison.
std::string CompactBytes(const ByteBuffer& buffer)
{
    return std::string(static_cast<const char*>(buffer), static_cast<size_t>(*buffer.Length));
}

// The length is passed explicitly because the UTF-16 case contains zero bytes. It is an int, so a
// case must stay below 2 GB.
ByteBuffer CompactBuffer(const std::string& text)
{
    return ByteBuffer(reinterpret_cast<const unsigned char*>(text.data()), 0, static_cast<int>(text.size()));
}

std::string CompactRepeated(const std::string& unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// An element of count attributes in and out of namespaces, their names
// out of order.
std::string CompactManyAttributes(int count)
{
    // Multiplying by 11 modulo count shuffles the numbers without repeating one, as long as count
    // is not a multiple of 11; otherwise names would repeat and the element would be malformed.
    // With count 70 the first attribute comes from i = 69: 759 % 70 is 59 and 69 is divisible by
    // 3, so it is p:a59="69". The next is a48="68".
    std::string out = "<e xmlns:p=\"urn:p\"";
    for (int i = count - 1; i >= 0; --i)
        out += (i % 3 == 0 ? " p:a" : " a") + std::to_string(i * 11 % count) + "=\"" + std::to_string(i)
            + "\"";
    return out + "/>";
}

// Some names ranked, in and out of a namespace, the rest after them.
int CompactRank(const char16_t* elementSpace, const char16_t*, const char16_t* space, const char16_t* local)
{
    // A missing namespace may come as null; turning it into an empty string lets the comparisons
    // below treat both alike.
    const std::u16string s = space ? space : u"", l = local ? local : u"",
                         e = elementSpace ? elementSpace : u"";
    // The rank depends on the element too: the same attribute comes first on an element in urn:v
    // and after m and xml:id on others. A rank remembered by attribute name alone would be wrong.
    if (s == u"urn:v" && l == u"z")
        return e == u"urn:v" ? 0 : 3;
    if (s.empty() && l == u"m")
        return 1;
    if (s == u"http://www.w3.org/XML/1998/namespace" && l == u"id")
        return 2;
    // Marks an attribute as unranked; it sorts after the ranked ones although the number is lower.
    return -1;
}

// The old path: Xerces' DOM of the bytes, Xerces' printer, the attributes
// put in order in the printed text.
std::string CompactReference(const XmlSchema::Doc& doc)
{
    // PrintDoc prints with Xerces always; PrintDocUTF8 may not.
    std::string bytes = CompactBytes(Voxtal::UTF16to8(XmlSchema::PrintDoc(doc, true)));
    // An empty print is returned as it is, for the caller to report. DomRank wraps the same
    // CompactRank that the compact printer is given, so both sides sort by one rule.
    if (!bytes.empty())
        Voxtal::XmlPrintedAttributes::Reorder(
            doc->Document(), bytes, XmlCompactDocument::DomRank(CompactRank));
    return bytes;
}

// Null gets a text of its own, so that a DOM giving null for a prefix or namespace differs from
// one giving an empty string.
std::string CompactNodeText(const XMLCh* text)
{
    return text ? CompactBytes(Voxtal::UTF16to8(text)) : std::string("(null)");
}

// Every property a caller can see of a node, its attributes (in map order)
// and children, one line each; equal for DOMs that equal each other.
void CompactDescribe(const xercesc::DOMNode* node, int depth, std::string& out)
{
    // Indentation shows the nesting, so a node moved to another level changes the text even when
    // its properties stay the same.
    out += std::string(static_cast<size_t>(depth), ' ') + std::to_string(node->getNodeType())
        + " name=" + CompactNodeText(node->getNodeName()) + " local=" + CompactNodeText(node->getLocalName())
        + " prefix=" + CompactNodeText(node->getPrefix()) + " ns=" + CompactNodeText(node->getNamespaceURI())
        + " value=" + CompactNodeText(node->getNodeValue()) + "\n";
    // Taken from the XML declaration and the input, these properties exist on the document node
    // alone and would otherwise go unchecked.
    if (node->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE) {
        const auto* document = static_cast<const xercesc::DOMDocument*>(node);
        out += "version=" + CompactNodeText(document->getXmlVersion())
            + " encoding=" + CompactNodeText(document->getXmlEncoding())
            + " input=" + CompactNodeText(document->getInputEncoding())
            + " standalone=" + std::to_string(document->getXmlStandalone()) + "\n";
    }
    // Null for nodes other than elements, so those go straight on to their children.
    if (const xercesc::DOMNamedNodeMap* attributes = node->getAttributes()) {
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const auto* attribute = static_cast<const xercesc::DOMAttr*>(attributes->item(i));
            // Ends without a line break on purpose: the recursive call below completes the line
            // with the attribute's own properties, then describes the text nodes under it.
            out += std::string(static_cast<size_t>(depth) + 1, ' ') + "@ specified="
                + std::to_string(attribute->getSpecified()) + " id=" + std::to_string(attribute->isId())
                + " owner=" + std::to_string(attribute->getOwnerElement() == node);
            CompactDescribe(attribute, depth + 2, out);
        }
    }
    const xercesc::DOMNode* previous = nullptr;
    for (const xercesc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        // Broken links are written into the text instead of failing here, so they surface as a
        // difference between the two descriptions.
        if (child->getParentNode() != node || child->getPreviousSibling() != previous)
            out += "wrong links\n";
        // Recurses once per level of nesting; the case named deep takes it 1500 elements down.
        CompactDescribe(child, depth + 1, out);
        previous = child;
    }
    if (node->getLastChild() != previous)
        out += "wrong last child\n";
}

// A null document gives an empty text, so two nulls would count as equal. Callers assert first
// that both exist.
std::string CompactDescription(const XmlSchema::Doc& doc)
{
    std::string out;
    if (doc)
        CompactDescribe(doc->Document(), 0, out);
    return out;
}

// The first line where two DOMs differ, with its number; empty when equal
// (a whole diff of the huge cases would not fit in memory).
std::string CompactDomDifference(const XmlSchema::Doc& built, const XmlSchema::Doc& parsed)
{
    // Both descriptions are held in full, but only one line of each is reported.
    const std::string a = CompactDescription(built), b = CompactDescription(parsed);
    if (a == b)
        return {};
    size_t at = 0, line = 1;
    // Adds one to the line number for each line break passed. The loop also stops at the end of
    // the shorter text, when one is the beginning of the other.
    while (at < a.size() && at < b.size() && a[at] == b[at])
        line += a[at++] == '\n';
    const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    // The texts are equal up to the difference, so from starts the same line in both. If no line
    // break follows, the length becomes huge and substr cuts it at the end.
    return "line " + std::to_string(line) + ": built \"" + a.substr(from, a.find('\n', from) - from)
        + "\" parsed \"" + b.substr(from, b.find('\n', from) - from) + "\"";
}

// The outcome FromBytes must give: Compact sets read.compact, Dom sets read.dom, and Refused sets
// neither. For the first two the DOM path must accept the input as well.
enum class CompactRead { Compact, Dom, Refused };

// The text is a std::string and not a C string because one case contains zero bytes.
struct CompactCase {
    const char* name;
    std::string xml;
    CompactRead read;
};

std::vector<CompactCase> CompactCases()
{
    // The attributes are out of rank order on purpose: on v:assessment, CompactRank puts v:z
    // first, then m, then xml:id, ahead of b and c:k. The CDATA text has a space inside "]] >", so
    // the section doesn't end there.
    const std::string gradebook
        = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
          "<v:gradebook xmlns:v=\"urn:v\" xmlns:c=\"urn:c\" xml:id=\"g\">\n\n"
          "  <v:assessment m=\"1\" v:z=\"2\" xml:id=\"a\" b=\"3\" c:k=\"4\">\n"
          "    <v:questions/>\n"
          "    <v:presentations><v:content><![CDATA[<v:question v:z=\"1\"/> ]] "
          ">]]></v:content></v:presentations>\n"
          "    <v:submissions>\n"
          "      <v:submission c:Given=\"J&amp;K &lt;&quot;&#9;&#10;&#13;\" v:z=\"\" m=\"x\">\n"
          "        <v:response v:z=\"p.1\" m=\"+0\">one &amp; half &lt;&gt;</v:response>\n"
          "      </v:submission>\n"
          "    </v:submissions>\n"
          "  </v:assessment>\n\n"
          "</v:gradebook>\n";
    // Refused cases must fail on both paths. The entity bomb is short as input but would expand to
    // 400 times 200000, or 80 million characters. In "one expanded name twice" the prefixes differ
    // but are bound to one namespace, so a:x and b:x are the same attribute. The huge cases run to
    // about 2 MB, to reach sizes that small inputs don't. The UTF-16 case passes its length of 10,
    // as its zero bytes would otherwise cut it short.
    return {
        { "gradebook", gradebook, CompactRead::Compact },
        { "no declaration", "<r a=\"1\"><b m=\"2\" z=\"3\"/><c>t</c><d/></r>", CompactRead::Compact },
        { "byte order mark", "\xEF\xBB\xBF<?xml version='1.0'?><r/>", CompactRead::Compact },
        { "latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r m=\"\xE9\">\xFC</r>",
            CompactRead::Compact },
        { "mixed content", "<r>t<a/>u<b>v<c/></b>w</r>", CompactRead::Compact },
        { "whitespace", "<r>\n   <a/>  \n\t<b>\r\n  </b>   <c/>\r</r>", CompactRead::Compact },
        { "comments and instructions",
            "<!--top--><?top data?><r><!--only--><a><?p?><!-- c --></a><?q x  y?>t<!--t--></r><!--end-->",
            CompactRead::Compact },
        { "cdata",
            "<r><a><![CDATA[<x a=\"1\"> & ]] "
            ">]]></a><b><![CDATA[]]></b><![CDATA[x]]><![CDATA[y]]>t<![CDATA[\r\n]]></r>",
            CompactRead::Compact },
        { "references in white space", "<r>\n    &#10;  <a/>  &#32;&#x9;\n <b/>\n&#13;\n</r>",
            CompactRead::Compact },
        { "huge white space",
            "<r>\n" + CompactRepeated(" ", 200000) + "<a/>" + CompactRepeated("\n ", 100000) + "</r>",
            CompactRead::Compact },
        { "references", "<r a=\"&#x1F600;&#233;&amp;\">&#x1F600;&#233;&amp;&lt;x&gt;&#38;#38;</r>",
            CompactRead::Compact },
        { "non-ASCII",
            "<r "
            "\xc3\xa9=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"><\xe6\x97\xa5>"
            "\xc2\x85\xe2\x80\xa8\x7f\xef\xbf\xbd</\xe6\x97\xa5></r>",
            CompactRead::Compact },
        { "huge attribute value", "<r m=\"" + CompactRepeated("x&amp;y\xc3\xa9 ", 200000) + "\" a=\"1\"/>",
            CompactRead::Compact },
        { "huge text", "<r>" + CompactRepeated("a&lt;b \n", 300000) + "</r>", CompactRead::Compact },
        { "namespaces",
            "<r xmlns=\"urn:v\" z=\"1\"><a xmlns=\"\"><b/></a><p:c xmlns:p=\"urn:v\" p:z=\"2\" "
            "xmlns:q=\"urn:q\" q:z=\"3\"/></r>",
            CompactRead::Compact },
        { "prefix bound twice",
            "<r xmlns:p=\"urn:a\"><p:x p:b=\"1\" p:a=\"2\"/><y xmlns:p=\"urn:v\"><p:x p:z=\"1\" "
            "m=\"2\"/></y></r>",
            CompactRead::Compact },
        { "attribute order",
            "<r b=\"1\" xmlns:z=\"u\" z:a=\"2\" a=\"3\" B=\"4\" xmlns=\"d\" \xc3\xa9=\"5\" Z=\"6\"/>",
            CompactRead::Compact },
        { "one expanded name twice", "<r xmlns:a=\"urn:u\" xmlns:b=\"urn:u\" a:x=\"1\" b:x=\"2\"/>",
            CompactRead::Refused },
        { "local name shared across namespaces",
            "<r xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" xmlns=\"urn:d\" b:x=\"1\" a:x=\"2\" x=\"3\" "
            "xml:x=\"4\"><a:r a:r=\"5\" xmlns:a=\"urn:b\"/><b:r b:r=\"6\"/></r>",
            CompactRead::Compact },
        { "repeated attribute names",
            "<r><a z=\"1\" b=\"2\"/><a z=\"3\" b=\"4\"/><c b=\"5\" z=\"6\"/><a y=\"7\" b=\"8\"/><a/>"
            "<a y=\"9\" b=\"10\"/></r>",
            CompactRead::Compact },
        { "many attributes", "<r>" + CompactManyAttributes(70) + CompactManyAttributes(64) + "</r>",
            CompactRead::Compact },
        { "deep", CompactRepeated("<a m=\"1\">", 1500) + CompactRepeated("</a>", 1500),
            CompactRead::Compact },
        { "internal entities",
            "<!DOCTYPE r [<!ENTITY e \"<x b='1' m='2'/>\"><!ENTITY t \"t\">]><r m=\"&t;x\">&e;</r>",
            CompactRead::Dom },
        { "xml 1.1", "<?xml version=\"1.1\"?><r>&#x85;</r>", CompactRead::Dom },
        { "utf-16", std::string("\xFF\xFE<\0r\0/\0>\0", 10), CompactRead::Dom },
        { "leading whitespace", " \n<r/>", CompactRead::Dom },
        { "entity bomb",
            "<!DOCTYPE r [<!ENTITY a \"" + CompactRepeated("x", 200000) + "\"><!ENTITY b \""
                + CompactRepeated("&a;", 400) + "\">]><r>&b;</r>",
            CompactRead::Refused },
        { "external entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"/etc/hostname\">]><r>&e;</r>",
            CompactRead::Refused },
        { "undefined entity", "<r>&e;</r>", CompactRead::Refused },
        { "unclosed", "<r><a></r>", CompactRead::Refused },
        { "undeclared prefix", "<r><p:a/></r>", CompactRead::Refused },
        { "undeclared attribute prefix", "<r p:a=\"1\"/>", CompactRead::Refused },
        { "duplicate attribute", "<r a=\"1\" a=\"2\"/>", CompactRead::Refused },
        { "bad character reference", "<r>&#1;</r>", CompactRead::Refused },
        { "text after the root", "<r/>t", CompactRead::Refused },
        { "two roots", "<r/><r/>", CompactRead::Refused },
        { "no root", "<!--c-->", CompactRead::Refused },
        { "empty", "", CompactRead::Refused },
        { "not UTF-8", "<r>\xC3(</r>", CompactRead::Refused },
        { "declaration late", "<r/><?xml version=\"1.0\"?>", CompactRead::Refused },
    };
}

// The new reader accepts what the DOM path accepts, refuses what it
// refuses, and prints the same bytes; its DOM is the DOM path's.
TEST(XmlCompactDocumentTest, SameAsTheDomPath)
{
    for (const CompactCase& c : CompactCases()) {
        SCOPED_TRACE(c.name);
        const ByteBuffer bytes = CompactBuffer(c.xml);
        // NewDoc is not called for empty input; a null Doc takes its place, and DocumentElement
        // below must answer null for it.
        const XmlSchema::Doc dom = c.xml.empty() ? XmlSchema::Doc() : XmlSchema::NewDoc(bytes);
        const XmlCompactDocument::Read read = XmlCompactDocument::FromBytes(bytes);
        EXPECT_EQ(bool(read.compact), c.read == CompactRead::Compact);
        EXPECT_EQ(bool(read.dom), c.read == CompactRead::Dom);
        EXPECT_EQ(bool(XmlSchema::DocumentElement(dom)), c.read != CompactRead::Refused);
        // Refused and Dom cases end here, since there is no compact document to print. The test
        // for dom keeps a wrongly accepted input from dereferencing null below.
        if (!read.compact || !dom)
            continue;
        const std::string reference = CompactReference(dom);
        // Without this, two empty prints would pass as equal. A failing ASSERT leaves the whole
        // test, so the cases after it don't run.
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(CompactBytes(read.compact->PrintUTF8(CompactRank)), reference);
        const XmlSchema::Doc again = read.compact->ToDoc();
        ASSERT_TRUE(XmlSchema::DocumentElement(again));
        // Built from the records, not parsed again (a parsed DOM keeps its parser).
        EXPECT_EQ(again->Parser(), nullptr);
        // The print shows that the rebuilt DOM has the same content; the comparison after it
        // covers what a print hides, such as null against empty, the id flag and the links between
        // nodes.
        EXPECT_EQ(CompactReference(again), reference);
        EXPECT_EQ(CompactDomDifference(again, dom), "");
    }
}

// From a file as DocFromFile reads it: a folder, a missing file and a
// malformed one are refused.
TEST(XmlCompactDocumentTest, Files)
{
    // The folder name is fixed, and an ASSERT that fails skips the removal at the end. Leftovers
    // do no harm, as mkpath accepts an existing folder and WriteOnly truncates the two files.
    const QString folder = QDir::temp().filePath("compact-document");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString good = folder + "/good.xml", bad = folder + "/bad.xml";
    for (const auto& [path, text] : { std::pair { good, QByteArray("<r a=\"1\"><b/></r>") },
             std::pair { bad, QByteArray("<r a=\"1\"><b></r>") } }) {
        // Closed by its destructor at the end of each round, so the text is on disk before
        // anything reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The pointer from utf16() is valid only while the QString lives; here the parameter outlasts
    // the call.
    const auto read = [](const QString& path) {
        return XmlCompactDocument::FromFile(reinterpret_cast<const char16_t*>(path.utf16()));
    };
    const XmlCompactDocument::Read ok = read(good);
    ASSERT_TRUE(ok.compact);
    // Passes no rank function. The file has no declaration, so the expected text shows what the
    // printer adds by itself: the declaration with standalone, the indentation and the blank lines
    // around the root's children.
    EXPECT_EQ(CompactBytes(ok.compact->PrintUTF8(nullptr)),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<r a=\"1\">\n\n  <b/>\n\n</r>\n");
    // Its DOM names the file as DocFromFile's does.
    const XmlSchema::Doc built = ok.compact->ToDoc();
    const XmlSchema::Doc parsed = XmlSchema::DocFromFile(reinterpret_cast<const char16_t*>(good.utf16()));
    ASSERT_TRUE(built && parsed);
    // Compared separately because CompactDescribe leaves the document's URI out.
    EXPECT_EQ(CompactNodeText(built->Document()->getDocumentURI()),
        CompactNodeText(parsed->Document()->getDocumentURI()));
    EXPECT_EQ(CompactDomDifference(built, parsed), "");
    // The b element is never closed, so neither a compact document nor a DOM may come back.
    EXPECT_FALSE(read(bad));
    EXPECT_FALSE(read(folder));
    EXPECT_FALSE(read(folder + "/missing.xml"));
    QDir(folder).removeRecursively();
}

} // namespace

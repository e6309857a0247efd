// The gradebook queries, variables written as literals, run through
// libxml2's XPath on the same text: both must select the same nodes in the
// same order.

#include "Voxtal/Namespaces.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XmlSchema.h"
#include "XPathGradebook.h"

#include <cstring>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <memory>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;

namespace {

// The length is passed along, so the conversion does not depend on finding a terminating zero.
std::string Utf8(const std::u16string& text)
{
    std::string out;
    StringBuffer(text.c_str(), static_cast<int>(text.size())).toUTF8String(out);
    return out;
}

// Each whole $name becomes its value between apostrophes.
std::string WithLiterals(const XPathGradebook::Query& query)
{
    // Substitution works on the UTF-8 text, so names and values are compared and joined as bytes.
    const std::string text = Utf8(query.expression);
    std::string out;
    // The header has no increment: an ordinary character advances i by one, and a variable moves
    // it past its whole name. A value just written to out is never scanned again, so a $ inside a
    // value stays text.
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '$') {
            out += text[i++];
            continue;
        }
        // Scans to the end of the name from just after the $. In "[@xml:id = $xmlid]" it stops at
        // the closing bracket, giving "xmlid", so a shorter variable name cannot match the front
        // of a longer one.
        size_t end = i + 1;
        // The cast matters because isalnum is undefined for negative values, and a byte of a
        // multi-byte UTF-8 character may be negative as a plain char.
        while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        const std::string name = text.substr(i + 1, end - i - 1);
        bool found = false;
        for (const auto& [key, value] : query.variables) {
            if (Utf8(key) == name) {
                // An XPath 1.0 literal has no escape, so a value substituted here must not contain
                // an apostrophe; it would end the literal early. The wide table below hands
                // libxml2 a real variable for such values.
                out += "'" + Utf8(value) + "'";
                found = true;
            }
        }
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // string. An unbound name therefore fails the test here and contributes nothing to the
        // text, while the scan carries on.
        EXPECT_TRUE(found) << name;
        i = end;
    }
    return out;
}

// Turns a node set into the list of k values in the set's own order. A null set gives an empty
// list. A node that is not an element, or has no k, still takes a place as "", so a surplus or
// lacking node shows up as a difference in length.
std::vector<std::string> Names(xmlNodeSetPtr nodes)
{
    std::vector<std::string> names;
    for (int i = 0; nodes && i < nodes->nodeNr; ++i) {
        xmlNodePtr node = nodes->nodeTab[i];
        // xmlGetNoNsProp returns an allocated copy that the caller must release. It is copied into
        // the vector first and freed after.
        xmlChar* k = node->type == XML_ELEMENT_NODE ? xmlGetNoNsProp(node, BAD_CAST "k") : nullptr;
        names.emplace_back(k ? reinterpret_cast<const char*>(k) : "");
        xmlFree(k);
    }
    return names;
}

// The same mapping for our results. The two lists are compared item by item, so a wrong order or a
// duplicate fails just as a wrong node does.
std::vector<std::string> Names(const XPathExpression& result)
{
    std::vector<std::string> names;
    for (int i = 0; i < *result.Count; ++i) {
        // The node type is checked before the downcast, since a result can also be the document
        // node, which is not an element.
        auto* element = result[i]->getNodeType() == xercesc::DOMNode::ELEMENT_NODE
            ? static_cast<xercesc::DOMElement*>(result[i])
            : nullptr;
        std::string k;
        StringBuffer(XmlSchema::GetAttribute(element, u"k", nullptr, u"")).toUTF8String(k);
        names.push_back(k);
    }
    return names;
}

// Deleters that let unique_ptr release libxml2 structures, also when an ASSERT leaves a test
// early.
struct FreeDoc {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct FreeContext {
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
// Frees the result object and its node array, but not the nodes, which belong to the document. A
// node pointer taken from a result stays usable as long as the document lives.
struct FreeObject {
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};
using Object = std::unique_ptr<xmlXPathObject, FreeObject>;

// For each of the two documents, runs the queries meant for it through both engines. libxml2 gets
// the variables as literals and ours gets them as variables, so equal lists also show that binding
// a value selects the same as writing it out.
TEST(XPathDifferentialTest, GradebookQueriesMatchLibxml2)
{
    for (bool drawing : { false, true }) {
        const char* text = drawing ? XPathGradebook::Drawing : XPathGradebook::Gradebook;
        XmlSchema::Doc ours = XmlSchema::NewDoc(StringBuffer(text));
        ASSERT_TRUE(ours);
        // Declared before the context that points into it, so it is destroyed after that context.
        std::unique_ptr<xmlDoc, FreeDoc> theirs(
            xmlReadMemory(text, static_cast<int>(strlen(text)), "gradebook.xml", nullptr, XML_PARSE_NONET));
        ASSERT_TRUE(theirs);
        std::unique_ptr<xmlXPathContext, FreeContext> context(xmlXPathNewContext(theirs.get()));
        for (int i = 0; i < *Namespaces::Defaults.Count; ++i) {
            const std::u16string prefix(Namespaces::Defaults(i).Key);
            // XPath 1.0 has no default namespace, so an empty prefix cannot be registered
            // usefully, and libxml2 already knows xml. The converted strings are temporaries that
            // live until the call returns, which is enough because libxml2 copies both.
            if (!prefix.empty() && prefix != u"xml")
                xmlXPathRegisterNs(context.get(), BAD_CAST Utf8(prefix).c_str(),
                    BAD_CAST Utf8(std::u16string(Namespaces::Defaults(i).Value)).c_str());
        }

        for (const XPathGradebook::Query& query : XPathGradebook::Queries()) {
            if (query.drawing != drawing)
                continue;
            const std::string literal = WithLiterals(query);
            SCOPED_TRACE(literal);

            xercesc::DOMNode* ourContext = XmlSchema::DocumentElement(ours);
            // One context serves all queries on this document, so its node is set back to the root
            // each time. Otherwise a query without a context would start where the one before it
            // did.
            context->node = xmlDocGetRootElement(theirs.get());
            // Tests the first character: an empty string means the root element and skips the
            // lookup.
            if (*query.context) {
                const std::string find = std::string("//*[@k = '") + query.context + "']";
                Object found(xmlXPathEvalExpression(BAD_CAST find.c_str(), context.get()));
                // Exactly one match is required, since a k used twice would leave it open which
                // element the query starts from.
                ASSERT_TRUE(found && found->nodesetval && found->nodesetval->nodeNr == 1);
                // The node outlives found, because it belongs to theirs.
                context->node = found->nodesetval->nodeTab[0];
                // Our engine looks up its own starting node with the same text, so both sides
                // start from the element with the same k in their separate trees.
                XPathExpression mine(
                    ours, StringBuffer(find.c_str()), XPathVariables::Empty, Namespaces::Defaults);
                ASSERT_EQ(*mine.Count, 1);
                ourContext = mine[0];
            }

            Object reference(xmlXPathEvalExpression(BAD_CAST literal.c_str(), context.get()));
            ASSERT_TRUE(reference);
            // The set may be read only after this check: for a number, string or boolean result,
            // nodesetval holds no answer.
            ASSERT_EQ(reference->type, XPATH_NODESET);

            // Rebuilt for each query, so no binding carries over from the one before.
            XPathVariables variables;
            for (const auto& [name, value] : query.variables)
                variables.SetValue(name.c_str(), value.c_str());
            XPathExpression result(ourContext, query.expression.c_str(), variables, Namespaces::Defaults);
            // Checked before the lists are compared, since a failed expression has a count of zero
            // and would otherwise agree with an empty reference.
            ASSERT_TRUE(*result.Succeeded);
            EXPECT_EQ(Names(result), Names(reference->nodesetval));
        }
    }
}

} // namespace

namespace {

// A lesson in the response-system namespace as default, with Dublin Core
// titles, a prefix only the document binds, xml:id, entities (also in
// attribute values) and CDATA.
constexpr const char* kLesson = R"(<?xml version="1.0"?>
<!DOCTYPE lesson [
  <!ENTITY org "Orvan Schools">
  <!ENTITY page "urn:com.orvanco.scrivlet:P">
]>
<lesson xmlns="http://orvan.example/2008/voxtal/" xmlns:dc="http://purl.org/dc/elements/1.1/"
    xmlns:x="http://orvan.example/2010/extra/" xml:id="L" k="lesson">
  <page xml:id="p1" resourceid="&page;1" dc:title="&org;" k="page1">
    <dc:title k="t1">&org;</dc:title>
    <x:note k="n1"><![CDATA[<b>&org;</b>]]></x:note>
    <choice resourceid="&page;1#a" k="c1a"/>
    <choice resourceid="&page;1#b" x:correct="true" k="c1b"/>
  </page>
  <page xml:id="p2" resourceid="&page;2" k="page2">
    <dc:title k="t2">Two</dc:title>
    <x:note k="n2"/>
    <choice resourceid="&page;2#a" x:correct="true" k="c2a"><x:note k="n2a"/></choice>
  </page>
  <x:page xml:id="p3" resourceid="&page;3" k="xpage"><page k="inner" xml:id="p4"/></x:page>
</lesson>
)";

// A drawing without namespaces: names alone.
constexpr const char* kScene
    = R"(<scene k="scene"><layer k="l1" name="back"><shape k="s1" kind="rect"/><shape k="s2" kind="ellipse"/><group k="g1"><shape k="s3" kind="rect"/></group></layer><layer k="l2" name="front"><shape k="s4" kind="text"/><group k="g2"/></layer></scene>)";

// One query with its document and starting point. There is no column for the expected nodes:
// libxml2's answer serves as that, so a new row needs only the query.
struct WideRow {
    // Used directly as an index into the documents array of the test below, so the numbering and
    // the order of that array must change together.
    int document; // 0 gradebook, 1 lesson, 2 scene
    const char* context; // k of the context element; empty for the root
    std::string expression; // variables as $v
    // Bound for each row, also where the expression does not use $v; "" there is only a filler.
    const char* value; // the value of $v
};

// Rows that select nothing count too, as with //circle in the scene. In the lesson, resourceid has
// no prefix and so no namespace, as a default namespace does not apply to attributes:
// @voxtal:resourceid = $v finds nothing for P2, while @resourceid = $v finds page2. '&org;' inside
// an expression is five plain characters, not an entity, so it does not equal the title "Orvan
// Schools".
std::vector<WideRow> WideRows()
{
    std::vector<WideRow> rows = {
        // The gradebook.
        { 0, "", "/voxtal:gradebook/voxtal:assessment", "" },
        { 0, "", "//voxtal:question", "" },
        { 0, "", "//voxtal:question[@voxtal:supported = 'false']", "" },
        { 0, "", "//voxtal:question[@voxtal:supported = '']", "" },
        { 0, "", "//voxtal:question['false' = @voxtal:supported]", "" },
        { 0, "", "//voxtal:question[@voxtal:resourceid = $v]", "it's" },
        { 0, "", "//voxtal:question[@voxtal:resourceid = $v]", "say \"it's\"" },
        { 0, "", "//voxtal:question[@voxtal:resourceid = $v]", "$xmlid" },
        { 0, "", "//voxtal:question[@voxtal:resourceid = $v]", "" },
        { 0, "", "//voxtal:question[@voxtal:resourceid = $v]", "nothing" },
        { 0, "", "//*[@xml:id = $v]", "A1" },
        { 0, "", "//*[@xml:id = $v]", "Q9" },
        { 0, "", "//*[@xml:id = $v]", "q9" },
        { 0, "", "/voxtal:gradebook/*/*", "" },
        { 0, "", "/*/*/*/*", "" },
        { 0, "", "//voxtal:assessment[voxtal:submissions/voxtal:submission]", "" },
        { 0, "", "//voxtal:assessment[voxtal:questions/voxtal:question[@voxtal:supported = 'false']]", "" },
        { 0, "", "//voxtal:submission[voxtal:response[@voxtal:correct = 'true']]", "" },
        { 0, "", "//voxtal:response/..", "" },
        { 0, "", "//voxtal:response/../..", "" },
        { 0, "", "//voxtal:content/../../..", "" },
        { 0, "", "//voxtal:presentation/voxtal:presentation", "" },
        { 0, "", "//voxtal:presentations//voxtal:content", "" },
        { 0, "", "//voxtal:choice[@voxtal:resourceid = $v]/..", "urn:com.orvanco.scrivlet:O2" },
        { 0, "a1", "voxtal:questions/voxtal:question", "" },
        { 0, "a1", ".//voxtal:choice", "" },
        { 0, "a1", "./voxtal:submissions/voxtal:submission/voxtal:response[@voxtal:questionid = $v]", "Q2" },
        { 0, "a2", "voxtal:questions/*[@voxtal:resourceid = $v]", "R8" },
        { 0, "a2", "*", "" },
        { 0, "a2", "//voxtal:assessment", "" },
        { 0, "q1", ".", "" },
        { 0, "q1", "..", "" },
        { 0, "q1", "voxtal:choice[@voxtal:resourceid = 'urn:com.orvanco.scrivlet:O1']", "" },
        { 0, "r2", "../../../voxtal:questions/voxtal:question", "" },
        { 0, "ct1", "../..", "" },
        { 0, "gb", "voxtal:assessment[@xml:id = 'A2']/voxtal:questions/voxtal:question[@xml:id = 'Q7']", "" },
        { 0, "", "//voxtal:missing", "" },
        { 0, "", "/voxtal:assessment", "" },
        { 0, "", "//*", "" },
        { 0, "", "//*[@voxtal:resourceid = $v]", "urn:com.orvanco.scrivlet:O1" },
        // The lesson: default namespace, a document-only prefix, entities, CDATA.
        { 1, "", "/voxtal:lesson", "" },
        { 1, "", "/voxtal:lesson/voxtal:page", "" },
        { 1, "", "/voxtal:lesson/x:page", "" },
        { 1, "", "/voxtal:lesson/*", "" },
        { 1, "", "//voxtal:page", "" },
        { 1, "", "//x:page/voxtal:page", "" },
        { 1, "", "//dc:title", "" },
        { 1, "", "//x:note", "" },
        { 1, "", "//voxtal:page[@dc:title = $v]", "Orvan Schools" },
        { 1, "", "//voxtal:page[@dc:title = '&org;']", "" },
        { 1, "", "//voxtal:page[@voxtal:resourceid = $v]", "urn:com.orvanco.scrivlet:P2" },
        { 1, "", "//voxtal:page[@resourceid = $v]", "urn:com.orvanco.scrivlet:P2" },
        { 1, "", "//*[@resourceid = $v]", "urn:com.orvanco.scrivlet:P3" },
        { 1, "", "//voxtal:choice[@resourceid = $v]", "urn:com.orvanco.scrivlet:P1#b" },
        { 1, "", "//voxtal:choice[@x:correct = 'true']", "" },
        { 1, "", "//voxtal:choice[@x:correct = 'true']/..", "" },
        { 1, "", "//voxtal:choice[x:note]", "" },
        { 1, "", "//voxtal:page[x:note]", "" },
        { 1, "", "//voxtal:page[voxtal:choice[@x:correct = 'true']]", "" },
        { 1, "", "//*[@xml:id = $v]", "L" },
        { 1, "", "//*[@xml:id = $v]", "p3" },
        { 1, "", "//*[@xml:id = $v]", "p4" },
        { 1, "", "//x:page[@xml:id = 'p3']/*", "" },
        { 1, "", "//x:note/..", "" },
        { 1, "", "//dc:title/../voxtal:choice", "" },
        { 1, "", "/*/*/*", "" },
        { 1, "", "//voxtal:title", "" },
        { 1, "", "//dc:page", "" },
        { 1, "page1", "dc:title", "" },
        { 1, "page1", "x:note", "" },
        { 1, "page1", "*", "" },
        { 1, "page1", "voxtal:choice[@resourceid = 'urn:com.orvanco.scrivlet:P1#a']", "" },
        { 1, "page2", "./voxtal:choice/x:note", "" },
        { 1, "page2", "../voxtal:page[@xml:id = $v]", "p1" },
        { 1, "n1", "..", "" },
        { 1, "n2a", "../../..", "" },
        { 1, "inner", "..", "" },
        { 1, "xpage", "voxtal:page", "" },
        { 1, "xpage", ".//*", "" },
        { 1, "lesson", "voxtal:page/dc:title", "" },
        // The scene: names without a namespace.
        { 2, "", "/scene", "" },
        { 2, "", "/scene/layer", "" },
        { 2, "", "//shape", "" },
        { 2, "", "//layer/shape", "" },
        { 2, "", "//group/shape", "" },
        { 2, "", "//shape[@kind = 'rect']", "" },
        { 2, "", "//shape[@kind = $v]", "ellipse" },
        { 2, "", "//layer[@name = $v]/*", "front" },
        { 2, "", "//layer[group/shape]", "" },
        { 2, "", "//layer[shape[@kind = 'text']]", "" },
        { 2, "", "//group[shape]", "" },
        { 2, "", "//*[@kind = 'rect']/..", "" },
        { 2, "", "/scene/*/*", "" },
        { 2, "", "//*", "" },
        { 2, "", "//layer//shape", "" },
        { 2, "", "//circle", "" },
        { 2, "l1", "shape", "" },
        { 2, "l1", "group/shape", "" },
        { 2, "l1", "..//group", "" },
        { 2, "s3", "../..", "" },
        { 2, "s3", "../../../layer[@name = 'front']/shape", "" },
        { 2, "g2", "../shape", "" },
    };
    return rows;
}

// Outside the subset, on the gradebook: an error naming where the
// expression stops being understood.
struct Unsupported {
    const char* expression;
    // Counted from zero, at the start of the part that is not accepted.
    int offset;
};

// In //voxtal:question[1] the slashes and name take 0 to 16 and the bracket 17, so the refused 1
// is at 18. In [@voxtal:supported] the attribute itself is read, from 18 to 34, and the error
// falls on the bracket at 35, where a comparison is required. Likewise [. = 'B'] gets past the dot
// at 18 and stops at the equals sign at 20.
const Unsupported kUnsupported[] = {
    { "count(//voxtal:question)", 0 },
    { "//voxtal:question | //voxtal:choice", 18 },
    { "//voxtal:question[1]", 18 },
    { "//voxtal:question[last()]", 18 },
    { "//voxtal:question[position() = 1]", 18 },
    { "//voxtal:question[@voxtal:supported]", 35 },
    { "//voxtal:question[@voxtal:supported != 'false']", 36 },
    { "//voxtal:question[@xml:id = 'Q1' and @voxtal:supported = '']", 33 },
    { "//voxtal:question[@xml:id = 'Q1' or @xml:id = 'Q2']", 33 },
    { "//voxtal:question[contains(@xml:id, 'Q')]", 18 },
    { "//voxtal:question/@xml:id", 18 },
    { "//voxtal:response/text()", 18 },
    { "child::voxtal:assessment", 0 },
    { "descendant::voxtal:question", 0 },
    { "//voxtal:question/ancestor::voxtal:assessment", 18 },
    { "//node()", 2 },
    { "//comment()", 2 },
    { "//@*", 2 },
    { "//voxtal:question[@xml:id = 1]", 28 },
    { "//voxtal:response[. = 'B']", 20 },
};

// Returns null if the text does not parse. The caller owns the result and must free it with
// xmlFreeDoc.
xmlDocPtr ReadReference(const char* text)
{
    // Entities replaced, as the DOM has them.
    return xmlReadMemory(
        text, static_cast<int>(strlen(text)), "doc.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOENT);
}

} // namespace

// Runs every row of the wide table through both engines, then checks that the expressions outside
// the subset are refused at the right place.
TEST(XPathDifferentialTest, WideTableMatchesLibxml2)
{
    // The order is fixed by the document numbers in the rows.
    const char* documents[] = { XPathGradebook::Gradebook, kLesson, kScene };
    std::vector<XmlSchema::Doc> ours;
    std::vector<std::unique_ptr<xmlDoc, FreeDoc>> theirs;
    for (const char* text : documents) {
        ours.push_back(XmlSchema::NewDoc(StringBuffer(text)));
        ASSERT_TRUE(ours.back());
        // Wrapped at once, so the document is freed even if the next check ends the test.
        theirs.emplace_back(ReadReference(text));
        ASSERT_TRUE(theirs.back());
    }
    const std::vector<WideRow> rows = WideRows();
    // Fails if the two tables together drop below 100 cases.
    ASSERT_GE(rows.size() + std::size(kUnsupported), 100u);
    for (const WideRow& row : rows) {
        // Names the document, query and value, since many rows share an expression and differ only
        // in the value.
        SCOPED_TRACE(std::to_string(row.document) + ": " + row.expression + " with $v = " + row.value);
        // Each row gets a fresh context, so neither $v nor the context node can leak from one row
        // into the next. The context is freed at the end of the row, along with the variable
        // registered in it, while the parsed documents are kept for all rows.
        std::unique_ptr<xmlXPathContext, FreeContext> context(xmlXPathNewContext(theirs[row.document].get()));
        for (int i = 0; i < *Namespaces::Defaults.Count; ++i) {
            const std::u16string prefix(Namespaces::Defaults(i).Key);
            if (!prefix.empty() && prefix != u"xml")
                xmlXPathRegisterNs(context.get(), BAD_CAST Utf8(prefix).c_str(),
                    BAD_CAST Utf8(std::u16string(Namespaces::Defaults(i).Value)).c_str());
        }
        // Bound by the lesson itself; ours finds it in scope.
        xmlXPathRegisterNs(context.get(), BAD_CAST "x", BAD_CAST "http://orvan.example/2010/extra/");
        // A value holding both quotes has no literal form: libxml2 gets it
        // as a variable too.
        xmlXPathRegisterVariable(context.get(), BAD_CAST "v", xmlXPathNewString(BAD_CAST row.value));
        // The default start is the root element, not the document node, so a relative row such as
        // voxtal:page/dc:title is tried from an element on both sides.
        context->node = xmlDocGetRootElement(theirs[row.document].get());
        xercesc::DOMNode* ourContext = XmlSchema::DocumentElement(ours[row.document]);
        if (*row.context) {
            const std::string find = std::string("//*[@k = '") + row.context + "']";
            Object found(xmlXPathEvalExpression(BAD_CAST find.c_str(), context.get()));
            // A misspelled k in a row ends the test here rather than quietly running the query
            // from the root.
            ASSERT_TRUE(found && found->nodesetval && found->nodesetval->nodeNr == 1);
            context->node = found->nodesetval->nodeTab[0];
            // The search path is absolute, so it does not matter that our side starts from the
            // document and libxml2 from the root element.
            XPathExpression mine(
                ours[row.document], StringBuffer(find.c_str()), XPathVariables::Empty, Namespaces::Defaults);
            ASSERT_EQ(*mine.Count, 1);
            ourContext = mine[0];
        }
        // Unlike the gradebook test, the expression goes in unchanged with its $v, and both
        // engines resolve the variable themselves.
        Object reference(xmlXPathEvalExpression(BAD_CAST row.expression.c_str(), context.get()));
        ASSERT_TRUE(reference);
        ASSERT_EQ(reference->type, XPATH_NODESET);

        XPathVariables variables;
        // An empty value is still bound as an empty string, which differs from an unbound name: $v
        // = "" matches an attribute that is present and empty.
        variables.SetValue(u"v", StringBuffer(row.value).getTerminatedBuffer());
        XPathExpression result(ourContext, StringBuffer(row.expression.c_str()).getTerminatedBuffer(),
            variables, Namespaces::Defaults);
        // The message is printed on failure, as it names the offset where parsing stopped.
        ASSERT_TRUE(*result.Succeeded) << Utf8(std::u16string(*result.ErrorMessage));
        EXPECT_EQ(Names(result), Names(reference->nodesetval));
    }
    // libxml2 is not asked here: expressions such as count(//voxtal:question) are valid XPath, so
    // it would accept what this subset refuses.
    for (const Unsupported& row : kUnsupported) {
        SCOPED_TRACE(row.expression);
        XPathExpression result(ours[0], StringBuffer(row.expression).getTerminatedBuffer(),
            XPathVariables::Empty, Namespaces::Defaults);
        EXPECT_FALSE(*result.Succeeded);
        // A refused expression must give no nodes, not those found for the part that was
        // understood.
        EXPECT_EQ(*result.Count, 0);
        const std::string message = Utf8(std::u16string(*result.ErrorMessage));
        // The colon closes the number, so an expected 2 is not satisfied by a message that says
        // 28.
        EXPECT_NE(message.find("offset " + std::to_string(row.offset) + ":"), std::string::npos) << message;
    }
}

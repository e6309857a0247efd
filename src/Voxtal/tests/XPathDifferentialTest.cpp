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

std::string Utf8(const std::u16string& text)
{
    std::string out;
    StringBuffer(text.c_str(), static_cast<int>(text.size())).toUTF8String(out);
    return out;
}

// Each whole $name becomes its value between apostrophes.
std::string WithLiterals(const XPathGradebook::Query& query)
{
    const std::string text = Utf8(query.expression);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '$') {
            out += text[i++];
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        const std::string name = text.substr(i + 1, end - i - 1);
        bool found = false;
        for (const auto& [key, value] : query.variables) {
            if (Utf8(key) == name) {
                out += "'" + Utf8(value) + "'";
                found = true;
            }
        }
        EXPECT_TRUE(found) << name;
        i = end;
    }
    return out;
}

std::vector<std::string> Names(xmlNodeSetPtr nodes)
{
    std::vector<std::string> names;
    for (int i = 0; nodes && i < nodes->nodeNr; ++i) {
        xmlNodePtr node = nodes->nodeTab[i];
        xmlChar* k = node->type == XML_ELEMENT_NODE ? xmlGetNoNsProp(node, BAD_CAST "k") : nullptr;
        names.emplace_back(k ? reinterpret_cast<const char*>(k) : "");
        xmlFree(k);
    }
    return names;
}

std::vector<std::string> Names(const XPathExpression& result)
{
    std::vector<std::string> names;
    for (int i = 0; i < *result.Count; ++i) {
        auto* element = result[i]->getNodeType() == xercesc::DOMNode::ELEMENT_NODE
            ? static_cast<xercesc::DOMElement*>(result[i])
            : nullptr;
        std::string k;
        StringBuffer(XmlSchema::GetAttribute(element, u"k", nullptr, u"")).toUTF8String(k);
        names.push_back(k);
    }
    return names;
}

struct FreeDoc {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct FreeContext {
    void operator()(xmlXPathContextPtr context) const { xmlXPathFreeContext(context); }
};
struct FreeObject {
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};
using Object = std::unique_ptr<xmlXPathObject, FreeObject>;

TEST(XPathDifferentialTest, GradebookQueriesMatchLibxml2)
{
    for (bool drawing : { false, true }) {
        const char* text = drawing ? XPathGradebook::Drawing : XPathGradebook::Gradebook;
        XmlSchema::Doc ours = XmlSchema::NewDoc(StringBuffer(text));
        ASSERT_TRUE(ours);
        std::unique_ptr<xmlDoc, FreeDoc> theirs(
            xmlReadMemory(text, static_cast<int>(strlen(text)), "gradebook.xml", nullptr, XML_PARSE_NONET));
        ASSERT_TRUE(theirs);
        std::unique_ptr<xmlXPathContext, FreeContext> context(xmlXPathNewContext(theirs.get()));
        for (int i = 0; i < *Namespaces::Defaults.Count; ++i) {
            const std::u16string prefix(Namespaces::Defaults(i).Key);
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
            context->node = xmlDocGetRootElement(theirs.get());
            if (*query.context) {
                const std::string find = std::string("//*[@k = '") + query.context + "']";
                Object found(xmlXPathEvalExpression(BAD_CAST find.c_str(), context.get()));
                ASSERT_TRUE(found && found->nodesetval && found->nodesetval->nodeNr == 1);
                context->node = found->nodesetval->nodeTab[0];
                XPathExpression mine(
                    ours, StringBuffer(find.c_str()), XPathVariables::Empty, Namespaces::Defaults);
                ASSERT_EQ(*mine.Count, 1);
                ourContext = mine[0];
            }

            Object reference(xmlXPathEvalExpression(BAD_CAST literal.c_str(), context.get()));
            ASSERT_TRUE(reference);
            ASSERT_EQ(reference->type, XPATH_NODESET);

            XPathVariables variables;
            for (const auto& [name, value] : query.variables)
                variables.SetValue(name.c_str(), value.c_str());
            XPathExpression result(ourContext, query.expression.c_str(), variables, Namespaces::Defaults);
            ASSERT_TRUE(*result.Succeeded);
            EXPECT_EQ(Names(result), Names(reference->nodesetval));
        }
    }
}

} // namespace

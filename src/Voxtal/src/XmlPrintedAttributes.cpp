#include "XmlPrintedAttributes.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>
#include <unicode/unistr.h>
#include <xercesc/dom/DOM.hpp>

namespace Voxtal::XmlPrintedAttributes {

namespace {

// Elements in the order their start tags are printed; the content of an
// entity reference is printed as the reference.
void PrintedAttributesElements(xercesc::DOMNode* node, std::vector<xercesc::DOMElement*>& out)
{
    for (; node; node = node->getNextSibling()) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            out.push_back(static_cast<xercesc::DOMElement*>(node));
        if (node->getNodeType() != xercesc::DOMNode::ENTITY_REFERENCE_NODE)
            PrintedAttributesElements(node->getFirstChild(), out);
    }
}

std::string PrintedAttributesUtf8(const char16_t* text)
{
    std::string out;
    if (text)
        icu::UnicodeString(text).toUTF8String(out);
    return out;
}

// The end of a document type declaration starting at at: its '>' outside
// quotes and the internal subset; npos when there is none.
size_t PrintedAttributesDoctypeEnd(std::string_view text, size_t at)
{
    char quote = 0;
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

struct PrintedAttribute {
    std::string_view name;
    std::string_view whole; // name="value"
    int rank;
};

} // namespace

bool Reorder(xercesc::DOMNode* root, std::string& text, const XmlSchema::AttributeRank& rank)
{
    if (!root || !rank)
        return false;
    std::vector<xercesc::DOMElement*> elements;
    if (root->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
        elements.push_back(static_cast<xercesc::DOMElement*>(root));
        PrintedAttributesElements(root->getFirstChild(), elements);
    } else {
        PrintedAttributesElements(root->getFirstChild(), elements);
    }
    const std::string_view in(text);
    std::string out;
    out.reserve(in.size());
    size_t next = 0;
    size_t at = 0;
    std::vector<PrintedAttribute> attributes;
    const auto skipTo = [&in, &out, &at](size_t from, std::string_view end) {
        const size_t found = in.find(end, from);
        if (found == std::string_view::npos)
            return false;
        out.append(in.substr(at, found + end.size() - at));
        at = found + end.size();
        return true;
    };
    while (at < in.size()) {
        const size_t open = in.find('<', at);
        if (open == std::string_view::npos) {
            out.append(in.substr(at));
            break;
        }
        out.append(in.substr(at, open - at));
        at = open;
        const std::string_view rest = in.substr(open);
        bool skipped = true;
        if (rest.substr(0, 4) == "<!--")
            skipped = skipTo(open + 4, "-->");
        else if (rest.substr(0, 9) == "<![CDATA[")
            skipped = skipTo(open + 9, "]]>");
        else if (rest.substr(0, 2) == "<?")
            skipped = skipTo(open + 2, "?>");
        else if (rest.substr(0, 2) == "</")
            skipped = skipTo(open + 2, ">");
        else if (rest.substr(0, 2) == "<!") {
            const size_t end = PrintedAttributesDoctypeEnd(in, open + 2);
            if (end == std::string_view::npos)
                return false;
            out.append(in.substr(at, end + 1 - at));
            at = end + 1;
        } else {
            // A start tag: <name, then name="value" pairs each after one
            // space, then > or />.
            size_t i = open + 1;
            while (i < in.size() && in[i] != ' ' && in[i] != '>' && in[i] != '/')
                ++i;
            if (next >= elements.size()
                || in.substr(open + 1, i - open - 1) != PrintedAttributesUtf8(elements[next]->getNodeName()))
                return false;
            xercesc::DOMElement* element = elements[next++];
            attributes.clear();
            while (i < in.size() && in[i] == ' ') {
                const size_t start = i + 1;
                const size_t equals = in.find("=\"", start);
                const size_t close = equals == std::string_view::npos ? equals : in.find('"', equals + 2);
                if (close == std::string_view::npos)
                    return false;
                const std::string_view name = in.substr(start, equals - start);
                // Namespace declarations, and those Xerces adds, stay first.
                int order = -1;
                const bool declaration = name == "xmlns" || name.substr(0, 6) == "xmlns:";
                const StringBuffer wide(std::string(name).c_str());
                const xercesc::DOMAttr* attribute = declaration ? nullptr : element->getAttributeNode(wide);
                if (attribute) {
                    order = rank(element, attribute);
                    if (order < 0)
                        order = INT_MAX;
                }
                attributes.push_back({ name, in.substr(start, close + 1 - start), order });
                i = close + 1;
            }
            if (i >= in.size() || (in[i] != '>' && in[i] != '/'))
                return false;
            std::stable_sort(attributes.begin(), attributes.end(),
                [](const PrintedAttribute& a, const PrintedAttribute& b) { return a.rank < b.rank; });
            out.append(in.substr(open, in.find_first_of(" />", open + 1) - open));
            for (const PrintedAttribute& attribute : attributes) {
                out += ' ';
                out.append(attribute.whole);
            }
            at = i;
            continue;
        }
        if (!skipped)
            return false;
    }
    if (next != elements.size())
        return false;
    text.swap(out);
    return true;
}

} // namespace Voxtal::XmlPrintedAttributes

#include "XmlPrintedAttributes.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <unicode/unistr.h>
#include <xercesc/dom/DOM.hpp>

namespace Voxtal::XmlPrintedAttributes {

namespace {

// Elements in the order their start tags are printed; the content of an
// entity reference is printed as the reference.
void PrintedAttributesElements(xercesc::DOMNode* top, std::vector<xercesc::DOMElement*>& out)
{
    xercesc::DOMNode* node = top;
    while (node) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            out.push_back(static_cast<xercesc::DOMElement*>(node));
        xercesc::DOMNode* child
            = node->getNodeType() != xercesc::DOMNode::ENTITY_REFERENCE_NODE ? node->getFirstChild() : nullptr;
        if (child) {
            node = child;
            continue;
        }
        while (node && node != top && !node->getNextSibling())
            node = node->getParentNode();
        node = node && node != top ? node->getNextSibling() : nullptr;
    }
}

// UTF-8 text against UTF-16 text, both whole.
bool PrintedAttributesSame(std::string_view utf8, const char16_t* text)
{
    if (!text)
        return utf8.empty();
    size_t i = 0;
    for (; i < utf8.size() && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80 || text[i] >= 0x80) {
            std::string whole;
            icu::UnicodeString(text).toUTF8String(whole);
            return whole == utf8;
        }
        if (c != text[i])
            return false;
    }
    return i == utf8.size() && !text[i];
}

bool PrintedAttributesDeclaration(std::string_view name)
{
    return name == "xmlns" || name.substr(0, 6) == "xmlns:";
}

bool PrintedAttributesDeclaration(const char16_t* name)
{
    const std::u16string_view view(name ? name : u"");
    return view == u"xmlns" || view.substr(0, 6) == u"xmlns:";
}

// Ranks asked once per element and attribute name: names are pooled by
// the document, so equal names share one address.
struct PrintedAttributesKey {
    const char16_t* parts[4];
    bool operator==(const PrintedAttributesKey& other) const
    {
        return std::equal(std::begin(parts), std::end(parts), std::begin(other.parts));
    }
};

struct PrintedAttributesHash {
    size_t operator()(const PrintedAttributesKey& key) const
    {
        size_t hash = 0;
        for (const char16_t* part : key.parts)
            hash = hash * 31 + std::hash<const void*>()(part);
        return hash;
    }
};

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
    PrintedAttributesElements(root, elements);
    const std::string_view in(text);
    std::string out;
    out.reserve(in.size());
    size_t next = 0;
    size_t at = 0;
    std::vector<PrintedAttribute> attributes;
    std::unordered_map<PrintedAttributesKey, int, PrintedAttributesHash> ranks;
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
            if (next >= elements.size() || !PrintedAttributesSame(in.substr(open + 1, i - open - 1), elements[next]->getNodeName()))
                return false;
            xercesc::DOMElement* element = elements[next++];
            // Xerces prints the attributes in the order of the element's
            // map, with namespace declarations it adds among them.
            const xercesc::DOMNamedNodeMap* map = element->getAttributes();
            const XMLSize_t count = map ? map->getLength() : 0;
            XMLSize_t item = 0;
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
                if (!PrintedAttributesDeclaration(name)) {
                    const xercesc::DOMAttr* attribute = nullptr;
                    while (item < count && !attribute) {
                        auto* candidate = static_cast<const xercesc::DOMAttr*>(map->item(item++));
                        if (!PrintedAttributesDeclaration(candidate->getName()))
                            attribute = candidate;
                    }
                    if (!attribute || !PrintedAttributesSame(name, attribute->getName()))
                        return false;
                    const PrintedAttributesKey key { { element->getNamespaceURI(), element->getLocalName(),
                        attribute->getNamespaceURI(), attribute->getLocalName() ? attribute->getLocalName() : attribute->getName() } };
                    const auto known = ranks.find(key);
                    order = known != ranks.end() ? known->second : ranks.emplace(key, rank(element, attribute)).first->second;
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

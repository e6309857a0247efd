#include "XmlPrintedAttributes.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>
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

// Ranks asked once per element and attribute name, kept per element name:
// names are pooled by the document, so equal names share one address.
struct PrintedAttributesRanks {
    struct Known {
        const char16_t* space;
        const char16_t* local;
        int rank;
    };
    const char16_t* space;
    const char16_t* local;
    std::vector<Known> known;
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
    size_t next = 0;
    size_t at = 0;
    std::vector<PrintedAttribute> attributes;
    std::vector<PrintedAttributesRanks> ranks;
    // Each rewritten tag keeps its length: its new attribute text goes into
    // patches and over the old one once every tag has been matched.
    std::string patches;
    std::vector<std::pair<size_t, size_t>> patched; // text offset, patch offset
    std::vector<size_t> lengths;
    const auto skipTo = [&in, &at](size_t from, std::string_view end) {
        const size_t found = in.find(end, from);
        if (found == std::string_view::npos)
            return false;
        at = found + end.size();
        return true;
    };
    while (at < in.size()) {
        const size_t open = in.find('<', at);
        if (open == std::string_view::npos)
            break;
        at = open;
        const std::string_view rest = in.substr(open, 9);
        bool skipped = true;
        if (rest.substr(0, 4) == "<!--")
            skipped = skipTo(open + 4, "-->");
        else if (rest == "<![CDATA[")
            skipped = skipTo(open + 9, "]]>");
        else if (rest.substr(0, 2) == "<?")
            skipped = skipTo(open + 2, "?>");
        else if (rest.substr(0, 2) == "</")
            skipped = skipTo(open + 2, ">");
        else if (rest.substr(0, 2) == "<!") {
            const size_t end = PrintedAttributesDoctypeEnd(in, open + 2);
            if (end == std::string_view::npos)
                return false;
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
            const size_t first = i;
            // Xerces prints the attributes in the order of the element's
            // map, with namespace declarations it adds among them.
            const xercesc::DOMNamedNodeMap* map = element->getAttributes();
            const XMLSize_t count = map ? map->getLength() : 0;
            XMLSize_t item = 0;
            PrintedAttributesRanks* known = nullptr;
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
                    if (!known) {
                        const char16_t* space = element->getNamespaceURI();
                        const char16_t* local = element->getLocalName();
                        for (PrintedAttributesRanks& entry : ranks)
                            if (entry.space == space && entry.local == local)
                                known = &entry;
                        if (!known)
                            known = &ranks.emplace_back(PrintedAttributesRanks { space, local, {} });
                    }
                    const char16_t* space = attribute->getNamespaceURI();
                    const char16_t* local = attribute->getLocalName() ? attribute->getLocalName() : attribute->getName();
                    bool found = false;
                    for (const PrintedAttributesRanks::Known& entry : known->known) {
                        if (entry.space == space && entry.local == local) {
                            order = entry.rank;
                            found = true;
                            break;
                        }
                    }
                    if (!found) {
                        order = rank(element, attribute);
                        if (order < 0)
                            order = INT_MAX;
                        known->known.push_back({ space, local, order });
                    }
                }
                attributes.push_back({ name, in.substr(start, close + 1 - start), order });
                i = close + 1;
            }
            if (i >= in.size() || (in[i] != '>' && in[i] != '/'))
                return false;
            const auto byRank = [](const PrintedAttribute& a, const PrintedAttribute& b) { return a.rank < b.rank; };
            if (!std::is_sorted(attributes.begin(), attributes.end(), byRank)) {
                std::stable_sort(attributes.begin(), attributes.end(), byRank);
                patched.emplace_back(first, patches.size());
                for (const PrintedAttribute& attribute : attributes) {
                    patches += ' ';
                    patches.append(attribute.whole);
                }
                lengths.push_back(i - first);
            }
            at = i;
            continue;
        }
        if (!skipped)
            return false;
    }
    if (next != elements.size())
        return false;
    for (size_t k = 0; k < patched.size(); ++k)
        text.replace(patched[k].first, lengths[k], patches, patched[k].second, lengths[k]);
    return true;
}

} // namespace Voxtal::XmlPrintedAttributes

/*
 * Sorts the attributes within the start tags of already printed XML by the caller's rank, reading
 * the DOM it was printed from to learn which attribute a printed name stands for. Reorder first
 * tries a pass that keeps ranks by printed names and walks the DOM only as far as needed; if that
 * gives up, a second pass matches the tags and attributes one by one against the DOM. Both collect
 * the rewritten attribute text aside and overwrite the document only after the whole scan
 * succeeds, so a failed pass leaves the text as it was. They expect one space before each
 * attribute and double-quoted values.
 */
#include "XmlPrintedAttributes.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <unicode/unistr.h>
#include <utility>
#include <vector>
#include <xercesc/dom/DOM.hpp>

namespace Voxtal::XmlPrintedAttributes {

namespace {

// Elements in the order their start tags are printed; the content of an
// entity reference is printed as the reference.
void PrintedAttributesElements(xercesc::DOMNode* top, std::vector<xercesc::DOMElement*>& out)
{
    // Walks in document order without recursion, so deep nesting does not use up the stack.
    xercesc::DOMNode* node = top;
    while (node) {
        if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            out.push_back(static_cast<xercesc::DOMElement*>(node));
        xercesc::DOMNode* child = node->getNodeType() != xercesc::DOMNode::ENTITY_REFERENCE_NODE
            ? node->getFirstChild()
            : nullptr;
        if (child) {
            node = child;
            continue;
        }
        // Climbs to the nearest ancestor with a following sibling. Reaching top ends the walk, so
        // siblings of top are not visited.
        while (node && node != top && !node->getNextSibling())
            node = node->getParentNode();
        node = node && node != top ? node->getNextSibling() : nullptr;
    }
}

// UTF-8 text against UTF-16 text, both whole.
bool PrintedAttributesSame(std::string_view utf8, const char16_t* text)
{
    // Null text equals only an empty name.
    if (!text)
        return utf8.empty();
    size_t i = 0;
    for (; i < utf8.size() && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Names are mostly ASCII and compared unit by unit; the first character beyond it on
        // either side has the whole text converted and compared as UTF-8.
        if (c >= 0x80 || text[i] >= 0x80) {
            std::string whole;
            icu::UnicodeString(text).toUTF8String(whole);
            return whole == utf8;
        }
        if (c != text[i])
            return false;
    }
    // Both must end together, or "ab" would match "abc".
    return i == utf8.size() && !text[i];
}

bool PrintedAttributesDeclaration(std::string_view name)
{
    // The colon matters: "xmlns:p" is a declaration, "xmlnsp" is an ordinary name. A name shorter
    // than six characters is compared as it is.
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
    // In r [<!ENTITY a "]>">]> the quoted ]> is passed over, the '>' ending the entity is at depth
    // 1, and only the last '>' at depth 0 is returned.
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

// The views point into the printed text, so they hold only until that text is overwritten.
struct PrintedAttribute {
    std::string_view name;
    std::string_view whole; // name="value"
    // -1 for namespace declarations, INT_MAX for attributes the caller does not rank, else the
    // caller's value.
    int rank;
};

} // namespace

namespace {

// Every tag matched against its element and every attribute against the
// element's map: for documents that bind prefixes below the root.
bool PrintedAttributesReorderChecked(
    xercesc::DOMNode* root, std::string& text, const XmlSchema::AttributeRank& rank)
{
    std::vector<xercesc::DOMElement*> elements;
    PrintedAttributesElements(root, elements);
    const std::string_view in(text);
    // The index of the next element to match: the start tags in the text and the elements list
    // advance together.
    size_t next = 0;
    size_t at = 0;
    std::vector<PrintedAttribute> attributes;
    std::vector<PrintedAttributesRanks> ranks;
    // Each rewritten tag keeps its length: its new attribute text goes into
    // patches and over the old one once every tag has been matched.
    std::string patches;
    std::vector<std::pair<size_t, size_t>> patched; // text offset, patch offset
    std::vector<size_t> lengths;
    // Moves at just past the end marker. When the marker is missing, at stays and the whole pass
    // fails.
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
        // Nine characters are enough for the longest opening tested, "<![CDATA[". Comments and
        // CDATA must be tested before the plain "<!", which would take them for a document type.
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
            // The name ends at a space, or at the tag's end when there are no attributes.
            while (i < in.size() && in[i] != ' ' && in[i] != '>' && in[i] != '/')
                ++i;
            // More tags than elements, or a differing name, means that text and DOM are out of
            // step, and ranks would go to the wrong attributes.
            if (next >= elements.size()
                || !PrintedAttributesSame(in.substr(open + 1, i - open - 1), elements[next]->getNodeName()))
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
                // The value runs to the next double quote, so a '>' or '/' within it does not end
                // the tag. This needs quotes inside values to be escaped.
                const size_t equals = in.find("=\"", start);
                const size_t close = equals == std::string_view::npos ? equals : in.find('"', equals + 2);
                if (close == std::string_view::npos)
                    return false;
                const std::string_view name = in.substr(start, equals - start);
                // Namespace declarations, and those Xerces adds, stay first.
                int order = -1;
                if (!PrintedAttributesDeclaration(name)) {
                    const xercesc::DOMAttr* attribute = nullptr;
                    // Declarations in the map are passed over, as are those in the text, so the
                    // n-th ordinary attribute printed is paired with the n-th ordinary one in the
                    // map. A declaration added by the printer then needs no partner in the DOM.
                    while (item < count && !attribute) {
                        auto* candidate = static_cast<const xercesc::DOMAttr*>(map->item(item++));
                        if (!PrintedAttributesDeclaration(candidate->getName()))
                            attribute = candidate;
                    }
                    if (!attribute || !PrintedAttributesSame(name, attribute->getName()))
                        return false;
                    // Looked up once per tag, at its first ordinary attribute. ranks does not grow
                    // again during the tag, so the pointer stays valid.
                    if (!known) {
                        const char16_t* space = element->getNamespaceURI();
                        const char16_t* local = element->getLocalName();
                        // Addresses are compared, not characters. An equal name at another address
                        // would only make a second entry and ask the rank again.
                        for (PrintedAttributesRanks& entry : ranks)
                            if (entry.space == space && entry.local == local)
                                known = &entry;
                        if (!known)
                            known = &ranks.emplace_back(PrintedAttributesRanks { space, local, {} });
                    }
                    const char16_t* space = attribute->getNamespaceURI();
                    // An attribute created without a namespace has no local name, so its full name
                    // serves as the key.
                    const char16_t* local
                        = attribute->getLocalName() ? attribute->getLocalName() : attribute->getName();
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
                        // Negative ranks are moved to the end, because -1 is kept for
                        // declarations, which come first.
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
            const auto byRank
                = [](const PrintedAttribute& a, const PrintedAttribute& b) { return a.rank < b.rank; };
            // A tag already in order needs no patch, and its text is left alone.
            if (!std::is_sorted(attributes.begin(), attributes.end(), byRank)) {
                // Stable, so that attributes of equal rank stay in printed order.
                std::stable_sort(attributes.begin(), attributes.end(), byRank);
                patched.emplace_back(first, patches.size());
                for (const PrintedAttribute& attribute : attributes) {
                    patches += ' ';
                    patches.append(attribute.whole);
                }
                // The patch has this same length, as it holds the same attributes, each after one
                // space: b="2" a="1" becomes a="1" b="2", 12 bytes with the spaces both before and
                // after. All offsets found earlier therefore stay valid.
                lengths.push_back(i - first);
            }
            // Scanning goes on from the '>' or '/' of the tag, past all its attribute values.
            at = i;
            continue;
        }
        if (!skipped)
            return false;
    }
    // Elements left without a tag also mean that the text is not the print of this DOM.
    if (next != elements.size())
        return false;
    // Equal lengths let the replacements run in any order without moving the text behind them.
    for (size_t k = 0; k < patched.size(); ++k)
        text.replace(patched[k].first, lengths[k], patches, patched[k].second, lengths[k]);
    return true;
}

// The start tags of a printed document, one after the other.
class PrintedAttributesTags {
public:
    explicit PrintedAttributesTags(std::string_view text)
        : m_text(text)
    {
    }
    // The next start tag's name and the offsets of its attribute text
    // (from the space before the first to the end); false at the end, or
    // with failed set when the text does not scan.
    bool Next(std::string_view& name, size_t& first, size_t& end)
    {
        while (m_at < m_text.size()) {
            const size_t open = m_text.find('<', m_at);
            if (open == std::string_view::npos)
                return false;
            m_at = open;
            const std::string_view rest = m_text.substr(open, 9);
            size_t found = 0;
            if (rest.substr(0, 4) == "<!--")
                found = Skip(open + 4, "-->");
            else if (rest == "<![CDATA[")
                found = Skip(open + 9, "]]>");
            else if (rest.substr(0, 2) == "<?")
                found = Skip(open + 2, "?>");
            else if (rest.substr(0, 2) == "</")
                found = Skip(open + 2, ">");
            else if (rest.substr(0, 2) == "<!") {
                const size_t close = PrintedAttributesDoctypeEnd(m_text, open + 2);
                // A missing end is passed on as npos, so the shared check below reports the
                // failure.
                found = close == std::string_view::npos ? close : close + 1;
            } else {
                size_t i = open + 1;
                while (i < m_text.size() && m_text[i] != ' ' && m_text[i] != '>' && m_text[i] != '/')
                    ++i;
                name = m_text.substr(open + 1, i - open - 1);
                first = i;
                // Values are skipped quote to quote, so the tag's end is found only outside them.
                // Callers can count on each attribute in the range having its =" and its closing
                // quote.
                while (i < m_text.size() && m_text[i] == ' ') {
                    const size_t equals = m_text.find("=\"", i + 1);
                    const size_t close
                        = equals == std::string_view::npos ? equals : m_text.find('"', equals + 2);
                    if (close == std::string_view::npos)
                        return Fail();
                    i = close + 1;
                }
                if (i >= m_text.size() || (m_text[i] != '>' && m_text[i] != '/'))
                    return Fail();
                // When the tag has no attributes, end equals first.
                end = i;
                m_at = i;
                return true;
            }
            if (found == std::string_view::npos)
                return Fail();
            m_at = found;
        }
        return false;
    }
    // Next returns false both at the end of the text and on an error; only this flag tells them
    // apart.
    bool failed = false;

private:
    // Returns the offset just past the marker, or npos when it is missing.
    size_t Skip(size_t from, std::string_view end) const
    {
        const size_t found = m_text.find(end, from);
        return found == std::string_view::npos ? found : found + end.size();
    }
    bool Fail()
    {
        failed = true;
        return false;
    }
    std::string_view m_text;
    size_t m_at = 0;
};

// Each prefix bound to one namespace throughout: a printed name means the
// same namespace everywhere, so ranks are kept by printed names and the DOM
// is read only for a pair of names not seen before. False when that does
// not hold or a tag cannot be matched.
bool PrintedAttributesReorderByNames(
    xercesc::DOMNode* root, std::string& text, const XmlSchema::AttributeRank& rank)
{
    const std::string_view in(text);
    // The keys are views into the printed text, which must not change while the scan runs.
    struct Known {
        std::string_view element;
        std::vector<std::pair<std::string_view, int>> attributes;
    };
    std::vector<Known> known;
    // Declarations met so far, as printed: the whole name, such as xmlns:p, with its value.
    std::vector<std::pair<std::string_view, std::string_view>> bindings;
    std::vector<PrintedAttribute> attributes;
    std::string patches;
    std::vector<std::pair<size_t, size_t>> patched;
    std::vector<size_t> lengths;
    // The DOM walked only as far as a new pair of names needs.
    xercesc::DOMNode* walked = root;
    size_t walkedIndex = 0; // elements passed, walked included when it is one
    bool started = false;
    // One step in document order, as in PrintedAttributesElements: the content of an entity
    // reference is left out, since the text holds no tags for it. walked becomes null after the
    // last node.
    const auto advance = [&walked, root]() {
        xercesc::DOMNode* child = walked->getNodeType() != xercesc::DOMNode::ENTITY_REFERENCE_NODE
            ? walked->getFirstChild()
            : nullptr;
        if (child) {
            walked = child;
            return;
        }
        while (walked && walked != root && !walked->getNextSibling())
            walked = walked->getParentNode();
        walked = walked && walked != root ? walked->getNextSibling() : nullptr;
    };
    // Walks forward only, so the indexes asked for must not decrease; asking for the same one
    // again returns the same element. With an element as root, walkedIndex starts at 1 and index 0
    // is the root itself; index 2 advances until walkedIndex is 3. Null means that the DOM has too
    // few elements.
    const auto elementAt = [&](size_t index) -> xercesc::DOMElement* {
        if (!started) {
            started = true;
            if (walked->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
                ++walkedIndex;
        }
        while (walked && walkedIndex < index + 1) {
            advance();
            if (walked && walked->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
                ++walkedIndex;
        }
        return walked && walkedIndex == index + 1 ? static_cast<xercesc::DOMElement*>(walked) : nullptr;
    };
    PrintedAttributesTags tags(in);
    std::string_view name;
    size_t first = 0, end = 0, index = 0;
    for (; tags.Next(name, first, end); ++index) {
        // The tag is still counted by the loop, which keeps index in step with the DOM's elements.
        if (first == end)
            continue;
        Known* entry = nullptr;
        for (Known& k : known)
            if (k.element == name)
                entry = &k;
        attributes.clear();
        // Next has already found the quotes of every attribute in this range, so the searches here
        // cannot fail. Each round ends just past a closing quote, on the next space or at end.
        for (size_t i = first; i < end;) {
            const size_t start = i + 1;
            const size_t equals = in.find("=\"", start);
            const size_t close = in.find('"', equals + 2);
            const std::string_view attributeName = in.substr(start, equals - start);
            int order = -1;
            if (PrintedAttributesDeclaration(attributeName)) {
                // A prefix bound to two namespaces in one document: a name
                // no longer tells its namespace.
                const std::string_view value = in.substr(equals + 2, close - equals - 2);
                bool same = true, seen = false;
                for (const auto& [prefix, space] : bindings) {
                    if (prefix == attributeName) {
                        seen = true;
                        same = space == value;
                    }
                }
                // With xmlns:p bound to "u" in one tag and "v" in another, p:a could need two
                // ranks, so the checked pass takes over. Repeating the same binding is fine.
                if (!same)
                    return false;
                if (!seen)
                    bindings.emplace_back(attributeName, value);
            } else {
                bool found = false;
                if (entry) {
                    for (const auto& [printed, value] : entry->attributes) {
                        if (printed == attributeName) {
                            order = value;
                            found = true;
                            break;
                        }
                    }
                }
                // Only the first sight of an element and attribute name pair reaches the DOM and
                // the rank; later tags use the stored value.
                if (!found) {
                    xercesc::DOMElement* element = elementAt(index);
                    // The index alone is not trusted: the printed name must agree with the element
                    // found there.
                    if (!element || !PrintedAttributesSame(name, element->getNodeName()))
                        return false;
                    const xercesc::DOMAttr* attribute
                        = element->getAttributeNode(StringBuffer(std::string(attributeName).c_str()));
                    if (!attribute)
                        return false;
                    order = rank(element, attribute);
                    if (order < 0)
                        order = INT_MAX;
                    // The entry is made only once a rank is known, so elements carrying nothing
                    // but declarations do not add one.
                    if (!entry)
                        entry = &known.emplace_back(Known { name, {} });
                    entry->attributes.emplace_back(attributeName, order);
                }
            }
            attributes.push_back({ attributeName, in.substr(start, close + 1 - start), order });
            i = close + 1;
        }
        const auto byRank
            = [](const PrintedAttribute& a, const PrintedAttribute& b) { return a.rank < b.rank; };
        // Patches are collected as in the checked pass, with the new attribute text exactly as
        // long as the old.
        if (!std::is_sorted(attributes.begin(), attributes.end(), byRank)) {
            std::stable_sort(attributes.begin(), attributes.end(), byRank);
            patched.emplace_back(first, patches.size());
            for (const PrintedAttribute& attribute : attributes) {
                patches += ' ';
                patches.append(attribute.whole);
            }
            lengths.push_back(end - first);
        }
    }
    // Must come before the first replacement: after a false result the caller scans the same text
    // again.
    if (tags.failed)
        return false;
    for (size_t k = 0; k < patched.size(); ++k)
        text.replace(patched[k].first, lengths[k], patches, patched[k].second, lengths[k]);
    return true;
}

} // namespace

// False leaves the text untouched, also when there is no root or no rank to sort by.
bool Reorder(xercesc::DOMNode* root, std::string& text, const XmlSchema::AttributeRank& rank)
{
    if (!root || !rank)
        return false;
    // The second pass runs only if the first returned false.
    return PrintedAttributesReorderByNames(root, text, rank)
        || PrintedAttributesReorderChecked(root, text, rank);
}

} // namespace Voxtal::XmlPrintedAttributes

#include "XmlDirectPrinter.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace Voxtal::XmlDirectPrinter {

namespace {

// Deeper documents go to Xerces, whose printer recurses as well.
constexpr int DirectPrinterMaxDepth = 1000;

enum class DirectPrinterEscapes { None, Text, Attribute };

struct DirectPrinterRefused {
};

// Null and empty alike, as Xerces compares; names pooled by the document
// are mostly the same address.
bool DirectPrinterSame(const char16_t* a, const char16_t* b)
{
    if (a == b)
        return true;
    if (!a)
        a = u"";
    if (!b)
        b = u"";
    for (; *a && *a == *b; ++a, ++b) { }
    return *a == *b;
}

// Characters written as they are in every context.
bool DirectPrinterPlain(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'"';
}

class DirectPrinter {
public:
    DirectPrinter(const XmlSchema::AttributeRank& rank, std::string& out)
        : m_rank(rank)
        , m_out(out)
    {
    }

    // Xerces writes the declaration whether asked or not (its default).
    void Document(xercesc::DOMDocument* document)
    {
        {
            m_out += "<?xml version=\"";
            Append(document->getXmlVersion() && *document->getXmlVersion() ? document->getXmlVersion() : u"1.0",
                DirectPrinterEscapes::None);
            m_out += "\" encoding=\"UTF-8\" standalone=\"";
            m_out += document->getXmlStandalone() ? "yes" : "no";
            m_out += "\" ?>";
        }
        for (xercesc::DOMNode* child = document->getFirstChild(); child; child = child->getNextSibling())
            Node(child, 0);
        NewLine();
    }

private:
    // One element's namespace bindings. A null value counts as unbound in
    // look-ups but as present in the element's own check, as in Xerces.
    struct Binding {
        std::u16string_view prefix;
        const char16_t* uri;
    };
    struct Scope {
        std::vector<Binding> bindings;
        const char16_t* Get(std::u16string_view prefix) const
        {
            for (const Binding& binding : bindings)
                if (binding.prefix == prefix)
                    return binding.uri;
            return nullptr;
        }
        bool Contains(std::u16string_view prefix) const
        {
            for (const Binding& binding : bindings)
                if (binding.prefix == prefix)
                    return true;
            return false;
        }
        void Put(std::u16string_view prefix, const char16_t* uri)
        {
            for (Binding& binding : bindings) {
                if (binding.prefix == prefix) {
                    binding.uri = uri;
                    return;
                }
            }
            bindings.push_back({ prefix, uri });
        }
    };
    struct Printed {
        size_t start;
        size_t end;
        int rank;
    };
    struct KnownRank {
        const char16_t* elementSpace;
        const char16_t* elementLocal;
        const char16_t* space;
        const char16_t* local;
        int rank;
    };

    void NewLine()
    {
        ++m_line;
        m_out += '\n';
    }

    void Indent(int level)
    {
        if (m_lastWhiteSpace) {
            const int indentLevel = m_lastWhiteSpace / 2;
            m_lastWhiteSpace = 0;
            level = indentLevel < level ? level - indentLevel : 0;
        }
        m_out.append(static_cast<size_t>(level) * 2, ' ');
    }

    bool BindingActive(std::u16string_view prefix, const char16_t* uri) const
    {
        for (size_t i = m_scopes.size(); i > 0; --i) {
            if (const char16_t* bound = m_scopes[i - 1].Get(prefix))
                return DirectPrinterSame(bound, uri);
        }
        return false;
    }

    bool DefaultDeclared() const
    {
        for (size_t i = m_scopes.size(); i > 0; --i)
            if (m_scopes[i - 1].Get(u""))
                return true;
        return false;
    }

    // UTF-16 to UTF-8 with the escapes Xerces' formatter uses; refuses what
    // XML 1.0 cannot carry, which Xerces would refuse too.
    void Append(const char16_t* text, DirectPrinterEscapes escapes) { Append(m_out, text, escapes); }

    static void Append(std::string& out, const char16_t* text, DirectPrinterEscapes escapes)
    {
        if (!text)
            return;
        for (const char16_t* p = text; *p; ++p) {
            if (DirectPrinterPlain(*p)) {
                const char16_t* run = p;
                while (DirectPrinterPlain(p[1]))
                    ++p;
                const size_t at = out.size();
                out.resize(at + static_cast<size_t>(p - run + 1));
                char* to = &out[at];
                for (const char16_t* q = run; q <= p; ++q)
                    *to++ = static_cast<char>(*q);
                continue;
            }
            const char32_t c = *p;
            if (c < 0x80) {
                if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
                    throw DirectPrinterRefused();
                if (escapes == DirectPrinterEscapes::None) {
                    out += static_cast<char>(c);
                    continue;
                }
                switch (c) {
                case u'&':
                    out += "&amp;";
                    break;
                case u'<':
                    out += "&lt;";
                    break;
                case u'>':
                    if (escapes == DirectPrinterEscapes::Text)
                        out += "&gt;";
                    else
                        out += '>';
                    break;
                case u'"':
                    if (escapes == DirectPrinterEscapes::Attribute)
                        out += "&quot;";
                    else
                        out += '"';
                    break;
                case u'\r':
                    out += "&#xD;";
                    break;
                case u'\n':
                    out += escapes == DirectPrinterEscapes::Attribute ? "&#xA;" : "\n";
                    break;
                case u'\t':
                    out += escapes == DirectPrinterEscapes::Attribute ? "&#x9;" : "\t";
                    break;
                default:
                    out += static_cast<char>(c);
                }
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                if (c > 0xDBFF || p[1] < 0xDC00 || p[1] > 0xDFFF)
                    throw DirectPrinterRefused();
                const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
                ++p;
                out += static_cast<char>(0xF0 | (full >> 18));
                out += static_cast<char>(0x80 | ((full >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((full >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (full & 0x3F));
            } else {
                if (c == 0xFFFE || c == 0xFFFF)
                    throw DirectPrinterRefused();
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }

    static bool AllSpaces(const char16_t* text)
    {
        for (const char16_t* p = text; p && *p; ++p)
            if (*p != u' ' && *p != u'\t' && *p != u'\n' && *p != u'\r')
                return false;
        return true;
    }

    int Rank(const xercesc::DOMElement* element, const xercesc::DOMAttr* attribute)
    {
        // Names are pooled by the document: equal names share one address.
        const char16_t* elementSpace = element->getNamespaceURI();
        const char16_t* elementLocal = element->getLocalName();
        const char16_t* space = attribute->getNamespaceURI();
        const char16_t* local = attribute->getLocalName() ? attribute->getLocalName() : attribute->getName();
        for (const KnownRank& known : m_known) {
            if (known.elementSpace == elementSpace && known.elementLocal == elementLocal && known.space == space
                && known.local == local)
                return known.rank;
        }
        int rank = m_rank ? m_rank(element, attribute) : -1;
        if (rank < 0)
            rank = INT_MAX;
        m_known.push_back({ elementSpace, elementLocal, space, local, rank });
        return rank;
    }

    // A namespace declaration into the attribute scratch.
    void Declaration(std::u16string_view prefix, const char16_t* uri)
    {
        const size_t start = m_scratch.size();
        m_scratch += "xmlns";
        if (!prefix.empty()) {
            m_scratch += ':';
            Append(m_scratch, std::u16string(prefix).c_str(), DirectPrinterEscapes::None);
        }
        m_scratch += "=\"";
        Append(m_scratch, uri, DirectPrinterEscapes::Attribute);
        m_scratch += '"';
        m_printed.push_back({ start, m_scratch.size(), -1 });
    }

    Scope& OwnScope(bool& pushed)
    {
        if (!pushed) {
            m_scopes.emplace_back();
            pushed = true;
        }
        return m_scopes.back();
    }

    void Element(xercesc::DOMElement* element, int level)
    {
        if (level > DirectPrinterMaxDepth)
            throw DirectPrinterRefused();
        if (!m_lineFeedInText) {
            if (level == 1)
                NewLine();
            NewLine();
        } else {
            m_lineFeedInText = false;
        }
        Indent(level);
        const int nodeLine = m_line;
        const char16_t* name = element->getNodeName();
        m_out += '<';
        Append(name, DirectPrinterEscapes::None);

        bool pushed = false;
        const size_t scratchBase = m_scratch.size();
        const size_t printedBase = m_printed.size();
        const char16_t* prefix = element->getPrefix();
        const char16_t* uri = element->getNamespaceURI();
        if ((uri && *uri) || ((!prefix || !*prefix) && DefaultDeclared())) {
            const std::u16string_view own(prefix ? prefix : u"");
            if (!BindingActive(own, uri)) {
                OwnScope(pushed).Put(own, uri);
                Declaration(own, uri);
            }
        }
        xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        const XMLSize_t count = attributes ? attributes->getLength() : 0;
        for (XMLSize_t i = 0; i < count; ++i) {
            auto* attribute = static_cast<xercesc::DOMAttr*>(attributes->item(i));
            if (!attribute->getSpecified())
                continue;
            const char16_t* space = attribute->getNamespaceURI();
            const char16_t* attributeName = attribute->getNodeName();
            bool declaration = false;
            if (space) {
                if (DirectPrinterSame(space, xercesc::XMLUni::fgXMLNSURIName)) {
                    declaration = true;
                    Scope& scope = OwnScope(pushed);
                    const char16_t* local = attribute->getLocalName();
                    const std::u16string_view declared
                        = DirectPrinterSame(attributeName, u"xmlns") ? std::u16string_view() : std::u16string_view(local ? local : u"");
                    if (scope.Contains(declared))
                        continue;
                    scope.Put(local ? local : u"", attribute->getNodeValue());
                } else if (!DirectPrinterSame(space, xercesc::XMLUni::fgXMLURIName)) {
                    const char16_t* attributePrefix = attribute->getPrefix();
                    if (attributePrefix && *attributePrefix && !BindingActive(attributePrefix, space)) {
                        OwnScope(pushed).Put(attributePrefix, space);
                        Declaration(attributePrefix, space);
                    }
                }
            }
            const size_t start = m_scratch.size();
            Append(m_scratch, attributeName, DirectPrinterEscapes::None);
            m_scratch += "=\"";
            for (xercesc::DOMNode* part = attribute->getFirstChild(); part; part = part->getNextSibling()) {
                if (part->getNodeType() != xercesc::DOMNode::TEXT_NODE)
                    throw DirectPrinterRefused();
                Append(m_scratch, part->getNodeValue(), DirectPrinterEscapes::Attribute);
            }
            m_scratch += '"';
            const std::u16string_view printedName(attributeName ? attributeName : u"");
            const bool printedAsDeclaration = declaration || printedName == u"xmlns" || printedName.substr(0, 6) == u"xmlns:";
            m_printed.push_back({ start, m_scratch.size(), printedAsDeclaration ? -1 : Rank(element, attribute) });
        }
        std::stable_sort(m_printed.begin() + static_cast<std::ptrdiff_t>(printedBase), m_printed.end(),
            [](const Printed& a, const Printed& b) { return a.rank < b.rank; });
        for (size_t i = printedBase; i < m_printed.size(); ++i) {
            m_out += ' ';
            m_out.append(m_scratch, m_printed[i].start, m_printed[i].end - m_printed[i].start);
        }
        m_printed.resize(printedBase);
        m_scratch.resize(scratchBase);

        xercesc::DOMNode* child = element->getFirstChild();
        if (child) {
            m_out += '>';
            for (; child; child = child->getNextSibling())
                Node(child, level + 1);
            if (nodeLine != m_line) {
                if (!m_lineFeedInText)
                    NewLine();
                else
                    m_lineFeedInText = false;
                if (nodeLine != m_line && level == 0)
                    NewLine();
                Indent(level);
            }
            m_out += "</";
            Append(name, DirectPrinterEscapes::None);
            m_out += '>';
        } else {
            m_out += "/>";
        }
        if (pushed)
            m_scopes.pop_back();
    }

    void Node(xercesc::DOMNode* node, int level)
    {
        switch (node->getNodeType()) {
        case xercesc::DOMNode::ELEMENT_NODE:
            Element(static_cast<xercesc::DOMElement*>(node), level);
            break;
        case xercesc::DOMNode::TEXT_NODE: {
            const char16_t* value = node->getNodeValue();
            m_lineFeedInText = false;
            m_lastWhiteSpace = 0;
            if (AllSpaces(value)) {
                const std::u16string_view text(value ? value : u"");
                size_t at = text.rfind(u'\n');
                if (at == std::u16string_view::npos)
                    at = text.rfind(u'\r');
                if (at != std::u16string_view::npos) {
                    m_lineFeedInText = true;
                    m_lastWhiteSpace = static_cast<int>(text.size() - at);
                }
            }
            Append(value, DirectPrinterEscapes::Text);
            break;
        }
        case xercesc::DOMNode::CDATA_SECTION_NODE: {
            const char16_t* value = node->getNodeValue();
            if (std::u16string_view(value ? value : u"").find(u"]]>") != std::u16string_view::npos)
                throw DirectPrinterRefused();
            m_out += "<![CDATA[";
            Append(value, DirectPrinterEscapes::None);
            m_out += "]]>";
            break;
        }
        case xercesc::DOMNode::COMMENT_NODE: {
            bool pretty = level == 0;
            for (xercesc::DOMNode* s = node->getNextSibling(); !pretty && s; s = s->getNextSibling())
                pretty = s->getNodeType() == xercesc::DOMNode::ELEMENT_NODE;
            for (xercesc::DOMNode* s = node->getPreviousSibling(); !pretty && s; s = s->getPreviousSibling())
                pretty = s->getNodeType() == xercesc::DOMNode::ELEMENT_NODE;
            if (pretty) {
                if (level == 1)
                    NewLine();
                NewLine();
                Indent(level);
            }
            m_out += "<!--";
            Append(node->getNodeValue(), DirectPrinterEscapes::None);
            m_out += "-->";
            break;
        }
        case xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE: {
            const char16_t* data = node->getNodeValue();
            if (level == 1)
                NewLine();
            NewLine();
            Indent(level);
            m_out += "<?";
            Append(node->getNodeName(), DirectPrinterEscapes::None);
            if (data && *data) {
                m_out += ' ';
                Append(data, DirectPrinterEscapes::None);
            }
            m_out += "?>";
            break;
        }
        default:
            // Document types, entity references and the rest.
            throw DirectPrinterRefused();
        }
    }

    const XmlSchema::AttributeRank& m_rank;
    std::string& m_out;
    int m_line = 0;
    bool m_lineFeedInText = false;
    int m_lastWhiteSpace = 0;
    std::vector<Scope> m_scopes;
    std::string m_scratch;
    std::vector<Printed> m_printed;
    std::vector<KnownRank> m_known;
};

} // namespace

bool Print(xercesc::DOMDocument* document, bool, const XmlSchema::AttributeRank& rank, std::string& out)
{
    out.clear();
    if (!document || !document->getDocumentElement())
        return false;
    try {
        out.reserve(1 << 16);
        DirectPrinter printer(rank, out);
        printer.Document(document);
        return true;
    } catch (const DirectPrinterRefused&) {
        out.clear();
        return false;
    }
}

} // namespace Voxtal::XmlDirectPrinter

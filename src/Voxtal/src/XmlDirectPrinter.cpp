#include "XmlDirectPrinter.h"

#include <algorithm>
#include <utility>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace Voxtal {

namespace {

// Characters written as they are in every context.
bool PrettyWriterPlain(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'"';
}

bool PrettyWriterAllSpaces(const char16_t* text)
{
    for (const char16_t* p = text; p && *p; ++p)
        if (*p != u' ' && *p != u'\t' && *p != u'\n' && *p != u'\r')
            return false;
    return true;
}

} // namespace

XmlPrettyWriter::XmlPrettyWriter(std::string& out)
    : m_out(out)
{
}

const char16_t* XmlPrettyWriter::Scope::Get(std::u16string_view prefix) const
{
    for (const Binding& binding : bindings)
        if (binding.prefix == prefix)
            return binding.uri;
    return nullptr;
}

bool XmlPrettyWriter::Scope::Contains(std::u16string_view prefix) const
{
    for (const Binding& binding : bindings)
        if (binding.prefix == prefix)
            return true;
    return false;
}

void XmlPrettyWriter::Scope::Put(std::u16string_view prefix, const char16_t* uri)
{
    for (Binding& binding : bindings) {
        if (binding.prefix == prefix) {
            binding.uri = uri;
            return;
        }
    }
    bindings.push_back({ prefix, uri });
}

// Null and empty alike, as Xerces compares; names pooled by a document are
// mostly the same address.
bool XmlPrettyWriter::Same(const char16_t* a, const char16_t* b)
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

bool XmlPrettyWriter::Space(const char16_t* uri, Known known)
{
    return Same(uri, known == xmlns ? xercesc::XMLUni::fgXMLNSURIName : xercesc::XMLUni::fgXMLURIName);
}

// UTF-16 to UTF-8 with the escapes of Xerces' formatter; refuses what XML
// 1.0 cannot carry, which Xerces would refuse too.
void XmlPrettyWriter::Append(std::string& out, const char16_t* text, Escapes escapes)
{
    if (!text)
        return;
    for (const char16_t* p = text; *p; ++p) {
        if (PrettyWriterPlain(*p)) {
            const char16_t* run = p;
            while (PrettyWriterPlain(p[1]))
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
                throw Refused();
            if (escapes == Escapes::None) {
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
                out += escapes == Escapes::Text ? "&gt;" : ">";
                break;
            case u'"':
                out += escapes == Escapes::Attribute ? "&quot;" : "\"";
                break;
            case u'\r':
                out += "&#xD;";
                break;
            case u'\n':
                out += escapes == Escapes::Attribute ? "&#xA;" : "\n";
                break;
            case u'\t':
                out += escapes == Escapes::Attribute ? "&#x9;" : "\t";
                break;
            default:
                out += static_cast<char>(c);
            }
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (c > 0xDBFF || p[1] < 0xDC00 || p[1] > 0xDFFF)
                throw Refused();
            const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
            out += static_cast<char>(0xF0 | (full >> 18));
            out += static_cast<char>(0x80 | ((full >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((full >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (full & 0x3F));
        } else {
            if (c == 0xFFFE || c == 0xFFFF)
                throw Refused();
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

void XmlPrettyWriter::NewLine()
{
    ++m_line;
    m_out += '\n';
}

void XmlPrettyWriter::Indent(int level)
{
    if (m_lastWhiteSpace) {
        const int indentLevel = m_lastWhiteSpace / 2;
        m_lastWhiteSpace = 0;
        level = indentLevel < level ? level - indentLevel : 0;
    }
    m_out.append(static_cast<size_t>(level) * 2, ' ');
}

bool XmlPrettyWriter::BindingActive(std::u16string_view prefix, const char16_t* uri) const
{
    for (size_t i = m_scopes.size(); i > 0; --i) {
        if (const char16_t* bound = m_scopes[i - 1].Get(prefix))
            return Same(bound, uri);
    }
    return false;
}

bool XmlPrettyWriter::DefaultDeclared() const
{
    for (size_t i = m_scopes.size(); i > 0; --i)
        if (m_scopes[i - 1].Get(u""))
            return true;
    return false;
}

XmlPrettyWriter::Scope& XmlPrettyWriter::OwnScope()
{
    if (!m_pushed.back()) {
        m_scopes.emplace_back();
        m_pushed.back() = true;
    }
    return m_scopes.back();
}

void XmlPrettyWriter::CloseScope()
{
    if (m_pushed.back())
        m_scopes.pop_back();
    m_pushed.pop_back();
}

void XmlPrettyWriter::DeclarationAttribute(std::u16string_view prefix, const char16_t* uri)
{
    const size_t start = m_scratch.size();
    m_scratch += "xmlns";
    if (!prefix.empty()) {
        m_scratch += ':';
        Append(m_scratch, std::u16string(prefix).c_str(), Escapes::None);
    }
    m_scratch += "=\"";
    Append(m_scratch, uri, Escapes::Attribute);
    m_scratch += '"';
    m_printed.push_back({ start, m_scratch.size(), -1 });
}

void XmlPrettyWriter::Declaration(const char16_t* version, bool standalone)
{
    m_out += "<?xml version=\"";
    Append(m_out, version && *version ? version : u"1.0", Escapes::None);
    m_out += "\" encoding=\"UTF-8\" standalone=\"";
    m_out += standalone ? "yes" : "no";
    m_out += "\" ?>";
}

int XmlPrettyWriter::StartTag(int level, const char16_t* qname, std::u16string_view prefix, const char16_t* uri)
{
    if (level > MaxDepth)
        throw Refused();
    if (!m_lineFeedInText) {
        if (level == 1)
            NewLine();
        NewLine();
    } else {
        m_lineFeedInText = false;
    }
    Indent(level);
    const int tagLine = m_line;
    m_out += '<';
    Append(m_out, qname, Escapes::None);
    m_pushed.push_back(false);
    m_scratch.clear();
    m_printed.clear();
    if ((uri && *uri) || (prefix.empty() && DefaultDeclared())) {
        if (!BindingActive(prefix, uri)) {
            OwnScope().Put(prefix, uri);
            DeclarationAttribute(prefix, uri);
        }
    }
    return tagLine;
}

void XmlPrettyWriter::EndStartTag(bool children)
{
    std::stable_sort(
        m_printed.begin(), m_printed.end(), [](const Printed& a, const Printed& b) { return a.rank < b.rank; });
    for (const Printed& printed : m_printed) {
        m_out += ' ';
        m_out.append(m_scratch, printed.start, printed.end - printed.start);
    }
    if (children) {
        m_out += '>';
    } else {
        m_out += "/>";
        CloseScope();
    }
}

void XmlPrettyWriter::EndTag(int level, int tagLine, const char16_t* qname)
{
    if (tagLine != m_line) {
        if (!m_lineFeedInText)
            NewLine();
        else
            m_lineFeedInText = false;
        if (tagLine != m_line && level == 0)
            NewLine();
        Indent(level);
    }
    m_out += "</";
    Append(m_out, qname, Escapes::None);
    m_out += '>';
    CloseScope();
}

void XmlPrettyWriter::Text(const char16_t* value)
{
    m_lineFeedInText = false;
    m_lastWhiteSpace = 0;
    if (PrettyWriterAllSpaces(value)) {
        const std::u16string_view text = View(value);
        size_t at = text.rfind(u'\n');
        if (at == std::u16string_view::npos)
            at = text.rfind(u'\r');
        if (at != std::u16string_view::npos) {
            m_lineFeedInText = true;
            m_lastWhiteSpace = static_cast<int>(text.size() - at);
        }
    }
    Append(m_out, value, Escapes::Text);
}

void XmlPrettyWriter::CData(const char16_t* value)
{
    if (View(value).find(u"]]>") != std::u16string_view::npos)
        throw Refused();
    m_out += "<![CDATA[";
    Append(m_out, value, Escapes::None);
    m_out += "]]>";
}

void XmlPrettyWriter::Comment(int level, bool elementSibling, const char16_t* value)
{
    if (level == 0 || elementSibling) {
        if (level == 1)
            NewLine();
        NewLine();
        Indent(level);
    }
    m_out += "<!--";
    Append(m_out, value, Escapes::None);
    m_out += "-->";
}

void XmlPrettyWriter::ProcessingInstruction(int level, const char16_t* target, const char16_t* data)
{
    if (level == 1)
        NewLine();
    NewLine();
    Indent(level);
    m_out += "<?";
    Append(m_out, target, Escapes::None);
    if (data && *data) {
        m_out += ' ';
        Append(m_out, data, Escapes::None);
    }
    m_out += "?>";
}

namespace XmlDirectPrinter {

namespace {

struct DirectPrinterRank {
    const char16_t* elementSpace;
    const char16_t* elementLocal;
    const char16_t* space;
    const char16_t* local;
    int rank;
};

// The DOM walked as Xerces' printer walks it.
class DirectPrinterWalk {
public:
    DirectPrinterWalk(XmlPrettyWriter& writer, const XmlSchema::AttributeRank& rank)
        : m_writer(writer)
        , m_rank(rank)
    {
    }

    void Node(xercesc::DOMNode* node, int level)
    {
        switch (node->getNodeType()) {
        case xercesc::DOMNode::ELEMENT_NODE:
            Element(static_cast<xercesc::DOMElement*>(node), level);
            break;
        case xercesc::DOMNode::TEXT_NODE:
            m_writer.Text(node->getNodeValue());
            break;
        case xercesc::DOMNode::CDATA_SECTION_NODE:
            m_writer.CData(node->getNodeValue());
            break;
        case xercesc::DOMNode::COMMENT_NODE: {
            bool sibling = false;
            for (xercesc::DOMNode* s = node->getNextSibling(); !sibling && s; s = s->getNextSibling())
                sibling = s->getNodeType() == xercesc::DOMNode::ELEMENT_NODE;
            for (xercesc::DOMNode* s = node->getPreviousSibling(); !sibling && s; s = s->getPreviousSibling())
                sibling = s->getNodeType() == xercesc::DOMNode::ELEMENT_NODE;
            m_writer.Comment(level, sibling, node->getNodeValue());
            break;
        }
        case xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE:
            m_writer.ProcessingInstruction(level, node->getNodeName(), node->getNodeValue());
            break;
        default:
            // Document types, entity references and the rest.
            throw XmlPrettyWriter::Refused();
        }
    }

private:
    int Rank(const xercesc::DOMElement* element, const xercesc::DOMAttr* attribute)
    {
        // Names are pooled by the document: equal names share one address.
        const char16_t* elementSpace = element->getNamespaceURI();
        const char16_t* elementLocal = element->getLocalName();
        const char16_t* space = attribute->getNamespaceURI();
        const char16_t* local = attribute->getLocalName() ? attribute->getLocalName() : attribute->getName();
        for (const DirectPrinterRank& known : m_known) {
            if (known.elementSpace == elementSpace && known.elementLocal == elementLocal && known.space == space
                && known.local == local)
                return known.rank;
        }
        const int rank = m_rank ? m_rank(element, attribute) : -1;
        m_known.push_back({ elementSpace, elementLocal, space, local, rank });
        return rank;
    }

    void Element(xercesc::DOMElement* element, int level)
    {
        const char16_t* name = element->getNodeName();
        const char16_t* prefix = element->getPrefix();
        const int tagLine = m_writer.StartTag(level, name, prefix ? prefix : u"", element->getNamespaceURI());
        xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        const XMLSize_t count = attributes ? attributes->getLength() : 0;
        for (XMLSize_t i = 0; i < count; ++i) {
            auto* attribute = static_cast<xercesc::DOMAttr*>(attributes->item(i));
            if (!attribute->getSpecified())
                continue;
            // The value as Xerces prints it: its text children.
            const char16_t* value = u"";
            xercesc::DOMNode* part = attribute->getFirstChild();
            if (part && !part->getNextSibling() && part->getNodeType() == xercesc::DOMNode::TEXT_NODE) {
                value = part->getNodeValue();
            } else if (part) {
                m_value.clear();
                for (; part; part = part->getNextSibling()) {
                    if (part->getNodeType() != xercesc::DOMNode::TEXT_NODE)
                        throw XmlPrettyWriter::Refused();
                    if (const char16_t* text = part->getNodeValue())
                        m_value += text;
                }
                value = m_value.c_str();
            }
            const char16_t* attributePrefix = attribute->getPrefix();
            const char16_t* local = attribute->getLocalName();
            m_writer.Attribute(attribute->getNodeName(), attribute->getNamespaceURI(),
                attributePrefix ? attributePrefix : u"", local ? local : u"", value,
                [&] { return Rank(element, attribute); });
        }
        xercesc::DOMNode* child = element->getFirstChild();
        m_writer.EndStartTag(child != nullptr);
        if (!child)
            return;
        for (; child; child = child->getNextSibling())
            Node(child, level + 1);
        m_writer.EndTag(level, tagLine, name);
    }

    XmlPrettyWriter& m_writer;
    const XmlSchema::AttributeRank& m_rank;
    std::vector<DirectPrinterRank> m_known;
    std::u16string m_value;
};

} // namespace

bool Print(xercesc::DOMDocument* document, const XmlSchema::AttributeRank& rank, std::string& out)
{
    out.clear();
    if (!document || !document->getDocumentElement())
        return false;
    try {
        out.reserve(1 << 16);
        XmlPrettyWriter writer(out);
        writer.Declaration(document->getXmlVersion(), document->getXmlStandalone());
        DirectPrinterWalk walk(writer, rank);
        for (xercesc::DOMNode* child = document->getFirstChild(); child; child = child->getNextSibling())
            walk.Node(child, 0);
        writer.Finish();
        return true;
    } catch (const XmlPrettyWriter::Refused&) {
        out.clear();
        return false;
    }
}

} // namespace XmlDirectPrinter

} // namespace Voxtal

/*
 * Prints a DOM document as text into a string by walking its nodes and handing each one to an
 * XmlPrettyWriter, which does the formatting. Two entry points share one routine and differ in
 * whether the caller's ranking is used or attributes keep the order of the DOM. The routine writes
 * the declaration, walks the document's children at level 0 and then finishes the writer. A node
 * the walk cannot print throws Refused, which the routine turns into a false result and an empty
 * string, so a caller gets no partial text from a refusal.
 */
#include "XmlDirectPrinter.h"

#include "XmlPrettyWriter.h"

#include <vector>
#include <xercesc/dom/DOM.hpp>

namespace Voxtal {

namespace XmlDirectPrinter {

namespace {

// One remembered answer of the rank function, keyed by the name pointers of an element and one of
// its attributes, not by their characters.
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

    // Calls itself through Element for nested content, so the stack grows with the depth of the
    // document.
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
            // True if an element stands anywhere among the siblings, before or after, not just
            // next to the comment. In <a>text<!--c--><b/></a> it is true, in <a>text<!--c--></a>
            // false.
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
    // The first answer for a pair of names is reused for every later element with those names, so
    // the rank function must depend on the names alone and not on values or position.
    int Rank(const xercesc::DOMElement* element, const xercesc::DOMAttr* attribute)
    {
        // Names are pooled by the document: equal names share one address.
        const char16_t* elementSpace = element->getNamespaceURI();
        const char16_t* elementLocal = element->getLocalName();
        const char16_t* space = attribute->getNamespaceURI();
        // The local name is null for attributes made without namespace support, so the full name
        // stands in as the key.
        const char16_t* local = attribute->getLocalName() ? attribute->getLocalName() : attribute->getName();
        for (const DirectPrinterRank& known : m_known) {
            if (known.elementSpace == elementSpace && known.elementLocal == elementLocal
                && known.space == space && known.local == local)
                return known.rank;
        }
        // With an empty rank function every attribute gets -1.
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
            // Attributes filled in from a default, not given in the document, are left out.
            if (!attribute->getSpecified())
                continue;
            // The value as Xerces prints it: its text children.
            const char16_t* value = u"";
            xercesc::DOMNode* part = attribute->getFirstChild();
            // The usual case of a single text child uses the node's own string without a copy.
            if (part && !part->getNextSibling() && part->getNodeType() == xercesc::DOMNode::TEXT_NODE) {
                value = part->getNodeValue();
            } else if (part) {
                // Several text children are joined, so "a" and "b" give "ab". The buffer is
                // shared, and the pointer holds only until the next such attribute refills it.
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
        // The writer must learn here whether content follows, since an element without children
        // returns below and gets no EndTag call.
        m_writer.EndStartTag(child != nullptr);
        if (!child)
            return;
        for (; child; child = child->getNextSibling())
            Node(child, level + 1);
        // Takes the same level and name as StartTag, plus the value StartTag returned, which is
        // held in a local because nested elements have their own.
        m_writer.EndTag(level, tagLine, name);
    }

    XmlPrettyWriter& m_writer;
    const XmlSchema::AttributeRank& m_rank;
    std::vector<DirectPrinterRank> m_known;
    std::u16string m_value;
};

} // namespace

namespace {

bool PrintWith(
    xercesc::DOMDocument* document, const XmlSchema::AttributeRank& rank, bool keepOrder, std::string& out)
{
    // Cleared before the checks, so a missing document or root also leaves the string empty.
    out.clear();
    if (!document || !document->getDocumentElement())
        return false;
    try {
        out.reserve(1 << 16);
        XmlPrettyWriter writer(out);
        // Set before anything is written, so it holds for the whole document.
        if (keepOrder)
            writer.KeepAttributeOrder();
        writer.Declaration(document->getXmlVersion(), document->getXmlStandalone());
        DirectPrinterWalk walk(writer, rank);
        for (xercesc::DOMNode* child = document->getFirstChild(); child; child = child->getNextSibling())
            walk.Node(child, 0);
        writer.Finish();
        return true;
    } catch (const XmlPrettyWriter::Refused&) {
        // Drops what was written before the refusal. Other exceptions are not caught here and
        // reach the caller.
        out.clear();
        return false;
    }
}

} // namespace

bool Print(xercesc::DOMDocument* document, const XmlSchema::AttributeRank& rank, std::string& out)
{
    return PrintWith(document, rank, false, out);
}

bool PrintInDomOrder(xercesc::DOMDocument* document, std::string& out)
{
    return PrintWith(document, XmlSchema::AttributeRank(), true, out);
}

} // namespace XmlDirectPrinter

} // namespace Voxtal

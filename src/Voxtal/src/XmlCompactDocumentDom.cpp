#include "Voxtal/XmlCompactDocument.h"

#include "Voxtal/Globals.h"
#include "Voxtal/XmlDocument.h"
#include "XmlSchemaParse.h"

#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/dom/impl/DOMAttrMapImpl.hpp>
#include <xercesc/dom/impl/DOMAttrNSImpl.hpp>
#include <xercesc/dom/impl/DOMCDATASectionImpl.hpp>
#include <xercesc/dom/impl/DOMCommentImpl.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMElementNSImpl.hpp>
#include <xercesc/dom/impl/DOMNodeVector.hpp>
#include <xercesc/dom/impl/DOMProcessingInstructionImpl.hpp>
#include <xercesc/dom/impl/DOMTextImpl.hpp>

// The DOM of a compact document made from its records with the node
// classes and fast paths Xerces' DOM parser uses, so that it equals the
// parser's DOM of the same bytes without scanning them again.

namespace Voxtal {

namespace {

// Prefix and local part of each qualified name, as the parser splits them,
// and the document's pooled copies of its parts, looked up once per name
// (the parser's constructors look up every part of every node again).
struct CompactDomName {
    std::u16string prefix;
    const char16_t* local;
    const XMLCh* pooledName = nullptr;
    const XMLCh* pooledPrefix = nullptr;
    const XMLCh* pooledLocal = nullptr;
    // The namespace last given with the name, per node kind.
    std::uint32_t elementSpace = XmlCompactDocument::None;
    const XMLCh* pooledElementSpace = nullptr;
    std::uint32_t attributeSpace = XmlCompactDocument::None;
    const XMLCh* pooledAttributeSpace = nullptr;
};

// An attribute's qualified and expanded names.
struct CompactDomKey {
    const XMLCh* name;
    const XMLCh* local;
    const XMLCh* space;
};

// The name fields the parser's fast constructors fill; reached through
// member pointers since Xerces keeps them protected.
struct CompactDomElementFields : xercesc::DOMElementNSImpl {
    static constexpr auto space = &CompactDomElementFields::fNamespaceURI;
    static constexpr auto local = &CompactDomElementFields::fLocalName;
    static constexpr auto prefix = &CompactDomElementFields::fPrefix;
    static constexpr auto type = &CompactDomElementFields::fSchemaType;
};

struct CompactDomAttributeFields : xercesc::DOMAttrNSImpl {
    static constexpr auto space = &CompactDomAttributeFields::fNamespaceURI;
    static constexpr auto local = &CompactDomAttributeFields::fLocalName;
    static constexpr auto prefix = &CompactDomAttributeFields::fPrefix;
};

struct CompactDomAttributeMap : xercesc::DOMAttrMapImpl {
    static constexpr auto nodes = &CompactDomAttributeMap::fNodes;
    static constexpr auto owner = &CompactDomAttributeMap::fOwnerNode;
};

// The declaration's properties (version, encodings, standalone, URI) as
// the DOM parser sets them: taken from a parse of the declaration alone.
XmlSchema::Doc CompactDomProlog(const unsigned char* data, size_t length, const char* id)
{
    std::string_view text(reinterpret_cast<const char*>(data), length);
    size_t end = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    if (text.substr(end, 5) == "<?xml") {
        const size_t close = text.find("?>", end);
        if (close == std::string_view::npos)
            return {};
        end = close + 2;
    }
    std::string prolog(text.substr(0, end));
    prolog += "<r/>";
    return XmlSchemaParse::DocFromMemory(
        reinterpret_cast<const unsigned char*>(prolog.data()), prolog.size(), id);
}

// A new node with the parts the tree links go through, reached through its
// own class instead of the DOM's casts (each a dynamic_cast).
struct CompactDomChild {
    xercesc::DOMNode* node;
    xercesc::DOMNodeImpl* impl;
    xercesc::DOMChildNode* child;
};

template <class Node> CompactDomChild CompactDomChildOf(Node* node)
{
    return { node, static_cast<xercesc::HasDOMNodeImpl*>(node)->getNodeImpl(),
        static_cast<xercesc::HasDOMChildImpl*>(node)->getChildNodeImpl() };
}

// A node taking children at its end, as the parser's appendChildFast links
// them: the first child's previous sibling is the last child.
struct CompactDomParent {
    xercesc::DOMParentNode* parent;
    xercesc::DOMChildNode* first = nullptr;
    xercesc::DOMChildNode* last = nullptr;
    xercesc::DOMNode* lastNode = nullptr;

    void Append(const CompactDomChild& c)
    {
        c.impl->fOwnerNode = parent->fContainingNode;
        c.impl->isOwned(true);
        if (first) {
            last->nextSibling = c.node;
            c.child->previousSibling = lastNode;
            first->previousSibling = c.node;
        } else {
            parent->fFirstChild = c.node;
            c.impl->isFirstChild(true);
            c.child->previousSibling = c.node;
            first = c.child;
        }
        last = c.child;
        lastNode = c.node;
    }
};

} // namespace

XmlSchema::Doc XmlCompactDocument::ToDoc() const
{
    const auto* data = static_cast<const unsigned char*>(m_bytes);
    const auto length = static_cast<size_t>(*m_bytes.Length);
    const auto reparse = [&] { return XmlSchemaParse::DocFromMemory(data, length, m_id.c_str()); };
    const XmlSchema::Doc prolog = CompactDomProlog(data, length, m_id.c_str());
    if (!prolog)
        return reparse();
    Globals globals;
    xercesc::DOMImplementation* impl = globals.DomImplementation().get();
    if (!impl)
        return {};
    xercesc::DOMDocumentImpl* document = nullptr;
    try {
        document = static_cast<xercesc::DOMDocumentImpl*>(impl->createDocument());
        XmlSchema::Doc doc(new XmlDocument(document, nullptr, true));
        const xercesc::DOMDocument* model = prolog->Document();
        document->setDocumentURI(model->getDocumentURI());
        document->setInputEncoding(model->getInputEncoding());
        document->setXmlEncoding(model->getXmlEncoding());
        document->setXmlVersion(model->getXmlVersion());
        document->setXmlStandalone(model->getXmlStandalone());

        std::vector<CompactDomName> names(m_names.size());
        for (size_t i = 0; i < m_names.size(); ++i) {
            const std::u16string& name = m_names[i];
            const size_t colon = name.find(u':');
            names[i].prefix = colon == std::u16string::npos ? std::u16string() : name.substr(0, colon);
            names[i].local = colon == std::u16string::npos ? name.c_str() : name.c_str() + colon + 1;
        }
        // The pooled parts of a name, as the fast constructors set them.
        const auto pooled = [&](std::uint32_t id) -> CompactDomName& {
            CompactDomName& name = names[id];
            if (!name.pooledName) {
                name.pooledName = document->getPooledString(Name(id));
                if (name.prefix.empty()) {
                    name.pooledLocal = name.pooledName;
                } else {
                    name.pooledPrefix = document->getPooledString(name.prefix.c_str());
                    name.pooledLocal = document->getPooledString(name.local);
                }
            }
            return name;
        };
        // The namespace of a name as mapped by its prefix, pooled; a change
        // of namespace for the same name (a prefix bound again) maps again.
        const auto pooledSpace = [&](CompactDomName& name, std::uint32_t space, bool element) {
            std::uint32_t& known = element ? name.elementSpace : name.attributeSpace;
            const XMLCh*& value = element ? name.pooledElementSpace : name.pooledAttributeSpace;
            if (known == space && space != None)
                return value;
            const XMLCh* given = Name(space);
            const XMLCh* mapped
                = xercesc::DOMNodeImpl::mapPrefix(name.pooledPrefix, !given || !*given ? nullptr : given,
                    element ? xercesc::DOMNode::ELEMENT_NODE : xercesc::DOMNode::ATTRIBUTE_NODE);
            known = space;
            value = mapped ? document->getPooledString(mapped) : nullptr;
            return value;
        };
        std::vector<xercesc::DOMAttrNSImpl*> attributes;
        std::vector<CompactDomKey> keys;

        // Elements open; at the top the document takes nodes with its
        // checks (one root).
        std::vector<CompactDomParent> open;
        open.reserve(64);
        const auto append = [&](const CompactDomChild& c) {
            if (open.empty())
                document->appendChild(c.node);
            else
                open.back().Append(c);
        };
        for (const Record& record : m_records) {
            switch (record.kind) {
            case Kind::Start: {
                CompactDomName& name = pooled(record.name);
                // Made under the empty name, whose look-up costs nothing,
                // then given the name's pooled copy.
                auto* element = new (document, xercesc::DOMMemoryManager::ELEMENT_NS_OBJECT)
                    xercesc::DOMElementNSImpl(document, u"");
                element->fName = name.pooledName;
                element->*CompactDomElementFields::prefix = name.pooledPrefix;
                element->*CompactDomElementFields::local = name.pooledLocal;
                element->*CompactDomElementFields::space = pooledSpace(name, record.space, true);
                element->*CompactDomElementFields::type = nullptr;
                xercesc::DOMAttrMapImpl* map = element->fAttributes;
                if (record.count > 0)
                    map->reserve(record.count);
                attributes.clear();
                keys.clear();
                // Small maps with every qualified and expanded name once
                // take their nodes at the end: the records are in the map's
                // order (by qualified name). Others go through the parser's
                // insert, which replaces a name given twice.
                bool direct = record.count <= 64;
                for (std::uint32_t a = record.value; a < record.value + record.count; ++a) {
                    const Attribute& attribute = m_attributes[a];
                    CompactDomName& attributeName = pooled(attribute.name);
                    auto* node = new (document, xercesc::DOMMemoryManager::ATTR_NS_OBJECT)
                        xercesc::DOMAttrNSImpl(document, u"");
                    node->fName = attributeName.pooledName;
                    node->*CompactDomAttributeFields::prefix = attributeName.pooledPrefix;
                    node->*CompactDomAttributeFields::local = attributeName.pooledLocal;
                    node->*CompactDomAttributeFields::space
                        = pooledSpace(attributeName, attribute.space, false);
                    // The value as one text child, as setValueFast gives it.
                    CompactDomParent value { &node->fParent };
                    value.Append(CompactDomChildOf(new (document, xercesc::DOMMemoryManager::TEXT_OBJECT)
                            xercesc::DOMTextImpl(document, Text(attribute.value))));
                    node->setSpecified(true);
                    // Pooled, equal names are the same pointers.
                    const CompactDomKey key { attributeName.pooledName, attributeName.pooledLocal,
                        node->*CompactDomAttributeFields::space };
                    for (size_t b = 0; direct && b < keys.size(); ++b)
                        direct = keys[b].name != key.name
                            && (keys[b].local != key.local || keys[b].space != key.space);
                    attributes.push_back(node);
                    keys.push_back(key);
                }
                if (direct && !attributes.empty()) {
                    xercesc::DOMNode* owner = map->*CompactDomAttributeMap::owner;
                    xercesc::DOMNodeVector* nodes = map->*CompactDomAttributeMap::nodes;
                    for (xercesc::DOMAttrNSImpl* node : attributes) {
                        node->fNode.fOwnerNode = owner;
                        node->fNode.isOwned(true);
                        nodes->addElement(node);
                    }
                } else {
                    for (xercesc::DOMAttrNSImpl* node : attributes)
                        map->setNamedItemNSFast(node);
                }
                append(CompactDomChildOf(element));
                open.push_back({ &element->fParent });
                break;
            }
            case Kind::End:
                open.pop_back();
                break;
            case Kind::Text: {
                const char16_t* text = Text(record.value);
                append(CompactDomChildOf(new (document, xercesc::DOMMemoryManager::TEXT_OBJECT)
                        xercesc::DOMTextImpl(document, text, std::char_traits<char16_t>::length(text))));
                break;
            }
            case Kind::CData: {
                const char16_t* text = Text(record.value);
                append(CompactDomChildOf(new (document, xercesc::DOMMemoryManager::CDATA_SECTION_OBJECT)
                        xercesc::DOMCDATASectionImpl(
                            document, text, std::char_traits<char16_t>::length(text))));
                break;
            }
            case Kind::Comment:
                append(CompactDomChildOf(new (document, xercesc::DOMMemoryManager::COMMENT_OBJECT)
                        xercesc::DOMCommentImpl(document, Text(record.value))));
                break;
            case Kind::Instruction:
                append(CompactDomChildOf(static_cast<xercesc::DOMProcessingInstructionImpl*>(
                    document->createProcessingInstruction(Name(record.name), Text(record.value)))));
                break;
            }
        }
        if (!open.empty() || !document->getDocumentElement())
            return reparse();
        return doc;
    } catch (...) {
    }
    // Anything the records cannot give as the parser would: the parser's.
    return reparse();
}

} // namespace Voxtal

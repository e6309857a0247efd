#include "Voxtal/XmlCompactDocument.h"

#include "Voxtal/Globals.h"
#include "Voxtal/XmlDocument.h"
#include "XmlSchemaParse.h"

#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/dom/impl/DOMAttrNSImpl.hpp>
#include <xercesc/dom/impl/DOMAttrMapImpl.hpp>
#include <xercesc/dom/impl/DOMCDATASectionImpl.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>
#include <xercesc/dom/impl/DOMElementNSImpl.hpp>
#include <xercesc/dom/impl/DOMTextImpl.hpp>

// The DOM of a compact document made from its records with the node
// classes and fast paths Xerces' DOM parser uses, so that it equals the
// parser's DOM of the same bytes without scanning them again.

namespace Voxtal {

namespace {

// Prefix and local part of each qualified name, as the parser splits them.
struct CompactDomName {
    std::u16string prefix;
    const char16_t* local;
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
        const auto prefix = [&](std::uint32_t id) {
            return names[id].prefix.empty() ? nullptr : names[id].prefix.c_str();
        };

        // Elements open; null at the top, where the document takes nodes
        // with its checks (one root).
        std::vector<xercesc::DOMElementImpl*> open;
        const auto append = [&](xercesc::DOMNode* node) {
            if (open.empty())
                document->appendChild(node);
            else
                open.back()->fParent.appendChildFast(node);
        };
        for (const Record& record : m_records) {
            switch (record.kind) {
            case Kind::Start: {
                auto* element = new (document, xercesc::DOMMemoryManager::ELEMENT_NS_OBJECT) xercesc::DOMElementNSImpl(
                    document, Name(record.space), prefix(record.name), names[record.name].local, Name(record.name));
                if (record.count > 0)
                    element->fAttributes->reserve(record.count);
                for (std::uint32_t a = record.value; a < record.value + record.count; ++a) {
                    const Attribute& attribute = m_attributes[a];
                    auto* node = new (document, xercesc::DOMMemoryManager::ATTR_NS_OBJECT) xercesc::DOMAttrNSImpl(
                        document, Name(attribute.space), prefix(attribute.name), names[attribute.name].local,
                        Name(attribute.name));
                    node->setValueFast(Text(attribute.value));
                    element->fAttributes->setNamedItemNSFast(node);
                }
                append(element);
                open.push_back(element);
                break;
            }
            case Kind::End:
                open.pop_back();
                break;
            case Kind::Text: {
                const char16_t* text = Text(record.value);
                append(new (document, xercesc::DOMMemoryManager::TEXT_OBJECT)
                        xercesc::DOMTextImpl(document, text, std::char_traits<char16_t>::length(text)));
                break;
            }
            case Kind::CData: {
                const char16_t* text = Text(record.value);
                append(new (document, xercesc::DOMMemoryManager::CDATA_SECTION_OBJECT)
                        xercesc::DOMCDATASectionImpl(document, text, std::char_traits<char16_t>::length(text)));
                break;
            }
            case Kind::Comment:
                append(document->createComment(Text(record.value)));
                break;
            case Kind::Instruction:
                append(document->createProcessingInstruction(Name(record.name), Text(record.value)));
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

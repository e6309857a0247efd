// The look at a document's entity declarations before parsing, on documents
// from outside: it always answers, and answers the same twice; and whatever
// it lets through, the parser expands to no more text than the document's
// own plus the allowed growth.

#include "EntityExpansion.h"
#include "FuzzSupport.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/XmlSchema.h"

#include <string>
#include <xercesc/dom/DOM.hpp>

namespace {

// Text and attribute values the DOM holds, in UTF-16 units.
size_t ExpandedText(const xercesc::DOMNode* node)
{
    size_t total = 0;
    for (const xercesc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        const short type = child->getNodeType();
        if (type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE)
            total += xercesc::XMLString::stringLen(child->getNodeValue());
        else if (type == xercesc::DOMNode::ELEMENT_NODE)
            total += ExpandedText(child);
    }
    if (const xercesc::DOMNamedNodeMap* attributes = node->getAttributes()) {
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
            total += xercesc::XMLString::stringLen(attributes->item(i)->getNodeValue());
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Voxtal::Globals globals;
    std::string first;
    std::string second;
    const bool accepted = Voxtal::EntityExpansion::Acceptable(data, size, first);
    FUZZ_CHECK(Voxtal::EntityExpansion::Acceptable(data, size, second) == accepted && first == second);
    FUZZ_CHECK(accepted == first.empty());
    if (!accepted || size == 0 || size > (1 << 20))
        return 0;
    const Voxtal::ByteBuffer bytes(data, 0, static_cast<int>(size));
    const Voxtal::XmlSchema::Doc doc = Voxtal::XmlSchema::NewDoc(bytes);
    if (xercesc::DOMElement* root = Voxtal::XmlSchema::DocumentElement(doc))
        FUZZ_CHECK(ExpandedText(root) <= size + Voxtal::EntityExpansion::MaxDocumentGrowth);
    return 0;
}

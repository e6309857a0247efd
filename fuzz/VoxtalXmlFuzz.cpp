// Documents from outside for the response system's DOM layer: parsed from
// the bytes and from their text, printed and parsed again; the text escaped
// by SafeForXml, which must parse; and the text put into a document as
// content and CDATA, which must then print and parse.

#include "FuzzSupport.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XmlSchema.h"

#include <cstring>
#include <xercesc/dom/DOMElement.hpp>

using namespace Voxtal;

namespace {

StringBuffer RootName(const XmlSchema::Doc& doc)
{
    xercesc::DOMElement* root = XmlSchema::DocumentElement(doc);
    return root ? StringBuffer(reinterpret_cast<const char16_t*>(root->getTagName())) : StringBuffer();
}

// A document with a root prints as a document that parses, with the same root.
void CheckPrintsBack(const XmlSchema::Doc& doc)
{
    if (!doc || !XmlSchema::DocumentElement(doc))
        return;
    for (const bool declaration : { true, false }) {
        StringBuffer printed = XmlSchema::PrintDoc(doc, declaration);
        FUZZ_CHECK(!printed.isBogus() && printed.length() > 0);
        const XmlSchema::Doc again = XmlSchema::NewDoc(printed.getTerminatedBuffer());
        FUZZ_CHECK(again && RootName(again) == RootName(doc));
    }
    const ByteBuffer utf8 = XmlSchema::PrintDocUTF8(doc, true);
    FUZZ_CHECK(*utf8.Length > 0);
    // Whichever printer made them, the bytes are Xerces' own (PrintDoc
    // prints with Xerces always).
    const ByteBuffer xerces = UTF16to8(XmlSchema::PrintDoc(doc, true));
    FUZZ_CHECK(*utf8.Length == *xerces.Length
        && std::memcmp(static_cast<const unsigned char*>(utf8), static_cast<const unsigned char*>(xerces),
               static_cast<size_t>(*utf8.Length))
            == 0);
    const XmlSchema::Doc fromBytes = XmlSchema::NewDoc(utf8);
    FUZZ_CHECK(fromBytes && RootName(fromBytes) == RootName(doc));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer bytes(data, 0, static_cast<int>(size));
    CheckPrintsBack(XmlSchema::NewDoc(bytes));
    StringBuffer text = UTF8to16(reinterpret_cast<const char*>(data), 0, static_cast<int>(size));
    CheckPrintsBack(XmlSchema::NewDoc(text.getTerminatedBuffer()));

    // Escaped text is element content and an attribute value Xerces reads.
    StringBuffer escaped = SafeForXml(text.getTerminatedBuffer());
    StringBuffer wrapped(u"<e a=\"");
    wrapped.append(escaped).append(u"\">").append(escaped).append(u"</e>");
    FUZZ_CHECK(XmlSchema::NewDoc(wrapped.getTerminatedBuffer()));

    // Whatever text goes in, the document still prints and reads back.
    const XmlSchema::Doc built = XmlSchema::NewDoc(u"<r><t/><c/></r>");
    FUZZ_CHECK(built);
    xercesc::DOMElement* root = XmlSchema::DocumentElement(built);
    xercesc::DOMElement* t = XmlSchema::FirstChildElement(root);
    FUZZ_CHECK(t);
    XmlSchema::SetTextContent(t, text.getTerminatedBuffer());
    XmlSchema::SetCDATA(XmlSchema::NextElement(t), data, static_cast<int>(size));
    XmlSchema::CreateText(root, text.getTerminatedBuffer());
    CheckPrintsBack(built);
    return 0;
}

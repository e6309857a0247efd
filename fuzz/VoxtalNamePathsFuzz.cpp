// Qualified names and element paths from outside (assessment files, saved
// look-ups): each input line is a path walked from the root and from the
// document, found and then made; ids are looked up too. A name the DOM
// refuses is its exception, never a crash, and a path that was made is then
// found as the same element.

#include "FuzzSupport.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/QName.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"

#include <xercesc/dom/DOM.hpp>

using namespace Voxtal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const StringBuffer input = UTF8to16(reinterpret_cast<const char*>(data), 0, static_cast<int>(size));
    const XmlSchema::Doc doc
        = XmlSchema::NewDoc(u"<r xmlns:voxtal='http://orvan.example/2008/voxtal/' xmlns:p='urn:p'>"
                            u"<voxtal:a xml:id='one'><b/></voxtal:a><p:c xmlns='urn:d'><d/></p:c></r>");
    FUZZ_CHECK(doc);
    xercesc::DOMElement* root = XmlSchema::DocumentElement(doc);
    int start = 0;
    while (start <= input.length()) {
        int end = input.indexOf(u'\n', start);
        if (end < 0)
            end = input.length();
        const StringBuffer line(input, start, end - start);
        start = end + 1;
        const char16_t* text = line;
        const QName name(text, Namespaces::Defaults);
        FUZZ_CHECK(name.QualifiedName.isEmpty() || name.QualifiedName == text);
        XmlSchema::GetElementById(doc, text);
        XmlSchema::GetAttribute(root, text, Namespaces::Defaults, nullptr);
        for (xercesc::DOMNode* from : { static_cast<xercesc::DOMNode*>(root),
                 static_cast<xercesc::DOMNode*>(XmlSchema::DocumentNode(doc)) }) {
            XmlSchema::FindElement(from, text, Namespaces::Defaults);
            try {
                xercesc::DOMElement* made = XmlSchema::GetElement(from, text, Namespaces::Defaults);
                if (made)
                    FUZZ_CHECK(XmlSchema::FindElement(from, text, Namespaces::Defaults) == made);
            } catch (const xercesc::DOMException&) {
            }
        }
    }
    // Whatever was made still prints as a document that reads back.
    FUZZ_CHECK(XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(doc, true)));
    return 0;
}

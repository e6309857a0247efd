// Every typed read of CXMLElementReader on every element and attribute of a
// parsed outside document.

#include "CAtlArray.h"
#include "CTiXmlParseGuard.h"
#include "CXMLElementReader.h"
#include "FuzzSupport.h"
#include "XmlWalk.h"

// Parses the input under the guard and, if that succeeds, walks the tree and passes each attribute
// by name through the typed getters, then the element through the value, name and child getters.
// The checks cover the attribute count, the narrow text read and the lookup of a child by name.
// The other results are dropped, so those calls only have to return, whatever the value looks
// like.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    {
        // The guard ends with this block, while the document is declared outside it and stays
        // alive for the walk.
        CTiXmlParseGuard guard(false);
        if (!guard.Parse(document, reinterpret_cast<const char*>(data), size))
            return 0;
    }
    const CAtlString description(L"fuzz");
    int elements = 0;
    ForEachElement(&document, [&](TiXmlElement* element) {
        // The subtree printers are quadratic in the depth; a few suffice.
        if (++elements > 200)
            return;
        CAtlArray<TiXmlAttribute*> attributes;
        const int count = CXMLElementReader::GetNodeAttributes(element, attributes);
        FUZZ_CHECK(count >= 0);
        for (size_t i = 0; i < attributes.GetCount(); ++i) {
            const char* name = attributes[i]->Name();
            CAtlStringA narrow;
            CAtlString wide;
            long number = 0;
            bool flag = false;
            float real = 0;
            unsigned int colour = 0;
            CAtlArray<CAtlStringA> items;
            FUZZ_CHECK(
                CXMLElementReader::GetTextAttributeFromNode(element, name, narrow, description) == S_OK);
            // The read goes by name and the comparison by position, so this relies on names being
            // unique within an element. It must come before the Base64 reads, which reuse narrow.
            FUZZ_CHECK(narrow == CAtlStringA(attributes[i]->Value()));
            CXMLElementReader::GetTextAttributeFromNodeW(element, name, wide, description);
            CXMLElementReader::GetLongAttributeFromNode(element, name, &number, description);
            CXMLElementReader::GetBOOLAttributeFromNode(element, name, &flag, description);
            CXMLElementReader::GetFloatAttributeFromNode(element, name, &real, description);
            CXMLElementReader::GetColorAttributeFromNode(element, name, &colour, description);
            CXMLElementReader::GetBase64AttributeFromNode(element, name, narrow, description);
            CXMLElementReader::GetBase64FlashDataFromNode(element, name, narrow, description);
            CXMLElementReader::GetCommaSeperatedArrayAttribute(element, name, items, description);
        }
        CAtlStringA text;
        CAtlString wide;
        CXMLElementReader::GetElementValue(element, text);
        CXMLElementReader::GetDataElementValue(element, text);
        CXMLElementReader::GetElementValueW(element, wide);
        CXMLElementReader::GetNodeName(element, text);
        CXMLElementReader::GetFirstNonEmptyChild(element);
        CAtlArray<TiXmlElement*> children;
        CXMLElementReader::GetChildNodes(element, children);
        if (children.GetCount() > 0) {
            const char* childName = children[0]->Value();
            // The name is taken from a child just listed, so the lookup must find one. For a child
            // "page" the path below becomes "/page".
            FUZZ_CHECK(CXMLElementReader::GetNamedChildNode(element, childName) != nullptr);
            CAtlStringA path("/");
            path += childName;
            CAtlArray<TiXmlElement*> named;
            CXMLElementReader::GetNamedChildNodes(element, named, path.GetString());
        }
        // Element 20 is still printed; elements 21 to 200 get the other reads only.
        if (elements <= 20)
            CXMLElementReader::GetNodeXML(element, text);
    });
    return 0;
}

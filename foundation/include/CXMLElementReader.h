#pragma once

// Typed reads of one TinyXML element. A missing element or attribute gives
// E_INVALIDARG and an empty value E_FAIL (where noted), both leaving the
// output untouched, so callers can keep their defaults. Numbers are read in
// the C locale. The description arguments exist for load logging only.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "WinTypes.h"

class TiXmlAttribute;
class TiXmlElement;

class CXMLElementReader {
public:
    // The stored bytes (UTF-8, entities decoded); an empty value is S_OK.
    static HRESULT GetTextAttributeFromNode(
        TiXmlElement* element, const char* name, CAtlStringA& value, const CAtlString& description);
    static HRESULT GetTextAttributeFromNodeW(
        TiXmlElement* element, const char* name, CAtlString& value, const CAtlString& description);
    // Base 10 with text after the number ignored; no digits read as 0.
    static HRESULT GetLongAttributeFromNode(
        TiXmlElement* element, const char* name, long* value, const CAtlString& description);
    // True for a non-zero number, so "true" reads as false.
    static HRESULT GetBOOLAttributeFromNode(
        TiXmlElement* element, const char* name, bool* value, const CAtlString& description);
    static HRESULT GetFloatAttributeFromNode(
        TiXmlElement* element, const char* name, float* value, const CAtlString& description);
    // "#rrggbb" as a COLORREF (0x00BBGGRR); "none" as 0xFFFFFFFF. Components
    // that do not scan read as 0.
    static HRESULT GetColorAttributeFromNode(
        TiXmlElement* element, const char* name, unsigned int* value, const CAtlString& description);
    // The Base64 text with every "data:;base64," removed; E_FAIL without one.
    static HRESULT GetBase64AttributeFromNode(
        TiXmlElement* element, const char* name, CAtlStringA& value, const CAtlString& description);
    // The value must begin with the Flash data prefix; every occurrence of it
    // and every space is removed. Without it E_FAIL, the raw value given back.
    static HRESULT GetBase64FlashDataFromNode(
        TiXmlElement* element, const char* name, CAtlStringA& value, const CAtlString& description);
    // Split at every ","; empty fields are kept.
    static HRESULT GetCommaSeperatedArrayAttribute(TiXmlElement* element, const char* name,
        CAtlArray<CAtlStringA>& items, const CAtlString& description);

    // The text of the first child when that child is text (CDATA included),
    // joined with the text nodes that follow it directly.
    static HRESULT GetElementValue(TiXmlElement* element, CAtlStringA& value);
    static HRESULT GetDataElementValue(TiXmlElement* element, CAtlStringA& value);
    // S_OK with the output untouched when there is no such text.
    static HRESULT GetElementValueW(TiXmlElement* element, CAtlString& value);
    static HRESULT GetNodeName(TiXmlElement* element, CAtlStringA& name);
    static TiXmlElement* GetFirstNonEmptyChild(TiXmlElement* element);
    static TiXmlElement* GetNamedChildNode(TiXmlElement* element, const char* name);
    static HRESULT GetChildNodes(TiXmlElement* element, CAtlArray<TiXmlElement*>& children);
    // Descendants along a path of names such as "/devices/device".
    static HRESULT GetNamedChildNodes(
        TiXmlElement* element, CAtlArray<TiXmlElement*>& nodes, const char* path);
    // The subtree as XML text, without a header.
    static HRESULT GetNodeXML(TiXmlElement* element, CAtlStringA& text);
    // Appends the attributes in document order.
    static int GetNodeAttributes(TiXmlElement* element, CAtlArray<TiXmlAttribute*>& attributes);
};

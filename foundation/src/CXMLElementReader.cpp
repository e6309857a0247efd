/*
 * Reads attributes, texts and child elements from a TinyXML tree into out parameters. The
 * attribute getters return E_INVALIDARG when the element or attribute is missing, and E_FAIL when
 * a value is there but is empty or lacks the prefix they need. Numbers are parsed in the C locale,
 * so the user's settings don't change the result. Elements and attributes handed out still belong
 * to the TinyXML document and must not be used after it is gone.
 */
#include "CXMLElementReader.h"

#include "CCLocaleScope.h"
#include "CComPtr.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>
#include <vector>

namespace {

// The attribute's value, or null for a missing element or attribute.
const char* attributeValue(TiXmlElement* element, const char* name)
{
    return element && name ? element->Attribute(name) : nullptr;
}

CAtlStringA removeAll(const char* text, const char* part)
{
    CAtlStringA result(text);
    result.Replace(part, "");
    return result;
}

// The text the element starts with: its first child when that is text,
// joined with the text nodes right after it. A text holding "]]>" is written
// as two CDATA sections, which come back as two nodes.
bool leadingText(TiXmlElement* element, CAtlStringA& text)
{
    // Only the very first child counts: when a comment or an element stands before the text, the
    // answer is false.
    const TiXmlNode* node = element ? element->FirstChild() : nullptr;
    if (!node || !node->ToText())
        return false;
    CAtlStringA joined(node->Value());
    // Stops at the first node that is not text, so x<b/>y gives only "x".
    for (node = node->NextSibling(); node && node->ToText(); node = node->NextSibling())
        joined += node->Value();
    text = joined;
    return true;
}

} // namespace

HRESULT CXMLElementReader::GetTextAttributeFromNode(
    TiXmlElement* element, const char* name, CAtlStringA& value, const CAtlString&)
{
    const char* raw = attributeValue(element, name);
    if (!raw)
        return E_INVALIDARG;
    // An empty attribute is a valid result here, while the wide version answers it with E_FAIL.
    value = raw;
    return S_OK;
}

HRESULT CXMLElementReader::GetTextAttributeFromNodeW(
    TiXmlElement* element, const char* name, CAtlString& value, const CAtlString&)
{
    const char* raw = attributeValue(element, name);
    if (!raw)
        return E_INVALIDARG;
    if (!*raw)
        return E_FAIL;
    value = MakeWideStringFromUTF8String(CAtlStringA(raw));
    return S_OK;
}

HRESULT CXMLElementReader::GetLongAttributeFromNode(
    TiXmlElement* element, const char* name, long* value, const CAtlString&)
{
    const char* raw = attributeValue(element, name);
    if (!raw)
        return E_INVALIDARG;
    if (!*raw)
        return E_FAIL;
    // Parsing ends at the first character that does not fit: "12px" gives 12, and "abc" gives 0,
    // still with S_OK.
    const long parsed = strtol_l(raw, nullptr, 10, CCLocaleScope::CLocale());
    // Where long has 64 bits the cast keeps the low 32, so "4294967295" reads as -1. A null value
    // is allowed and leaves just the check that the attribute is there and not empty.
    if (value)
        *value = static_cast<long>(static_cast<int32_t>(parsed));
    return S_OK;
}

HRESULT CXMLElementReader::GetBOOLAttributeFromNode(
    TiXmlElement* element, const char* name, bool* value, const CAtlString& description)
{
    long number = 0;
    const HRESULT hr = GetLongAttributeFromNode(element, name, &number, description);
    // The test is numeric: "2" is true, while the word "true" parses as 0 and gives false. On
    // failure the caller's value stays as it was.
    if (SUCCEEDED(hr) && value)
        *value = number != 0;
    return hr;
}

HRESULT CXMLElementReader::GetFloatAttributeFromNode(
    TiXmlElement* element, const char* name, float* value, const CAtlString&)
{
    const char* raw = attributeValue(element, name);
    if (!raw)
        return E_INVALIDARG;
    if (!*raw)
        return E_FAIL;
    // In a locale with a decimal comma, plain strtod would read "1.5" as 1.
    const double parsed = strtod_l(raw, nullptr, CCLocaleScope::CLocale());
    if (value)
        *value = static_cast<float>(parsed);
    return S_OK;
}

HRESULT CXMLElementReader::GetColorAttributeFromNode(
    TiXmlElement* element, const char* name, unsigned int* value, const CAtlString&)
{
    const char* raw = attributeValue(element, name);
    if (!raw)
        return E_INVALIDARG;
    if (!*raw)
        return E_FAIL;
    if (!value)
        return S_OK;
    // No real colour can equal this marker, since the sum below never exceeds 0xFFFFFF.
    if (std::strcmp(raw, "none") == 0) {
        *value = 0xFFFFFFFFu;
        return S_OK;
    }
    unsigned int red = 0, green = 0, blue = 0;
    // Parts that cannot be read stay 0. Red goes into the lowest byte: "#FF8000" gives 0xFF + 0x80
    // * 0x100 + 0 = 0x0080FF.
    std::sscanf(raw, "#%02x%02x%02x", &red, &green, &blue);
    *value = (red & 0xFF) + (green & 0xFF) * 0x100 + (blue & 0xFF) * 0x10000;
    return S_OK;
}

HRESULT CXMLElementReader::GetBase64AttributeFromNode(
    TiXmlElement* element, const char* name, CAtlStringA& value, const CAtlString&)
{
    static const char kPrefix[] = "data:;base64,";
    const char* raw = attributeValue(element, name);
    if (!raw)
        return E_INVALIDARG;
    // The prefix may stand anywhere in the value, unlike in GetBase64FlashDataFromNode, which
    // wants it at the start.
    if (!std::strstr(raw, kPrefix))
        return E_FAIL;
    value = removeAll(raw, kPrefix);
    return S_OK;
}

HRESULT CXMLElementReader::GetBase64FlashDataFromNode(
    TiXmlElement* element, const char* name, CAtlStringA& value, const CAtlString&)
{
    static const char kPrefix[] = "data:application/x-shockwave-flash;base64,";
    const char* raw = attributeValue(element, name);
    if (!raw)
        return E_INVALIDARG;
    // Set before the prefix is tested, so on E_FAIL the caller holds the raw attribute.
    value = raw;
    // The - 1 leaves out the terminating NUL, which would never match inside a longer value.
    if (std::strncmp(raw, kPrefix, sizeof kPrefix - 1) != 0)
        return E_FAIL;
    value.Replace(kPrefix, "");
    value.Remove(' ');
    return S_OK;
}

HRESULT CXMLElementReader::GetCommaSeperatedArrayAttribute(
    TiXmlElement* element, const char* name, CAtlArray<CAtlStringA>& items, const CAtlString&)
{
    const char* raw = attributeValue(element, name);
    if (!raw)
        return E_INVALIDARG;
    // Emptied only once the attribute is found; a missing one leaves the caller's items alone.
    items.RemoveAll();
    const char* piece = raw;
    for (const char* comma = std::strchr(piece, ','); comma; comma = std::strchr(piece, ',')) {
        items.Add(CAtlStringA(piece, static_cast<int>(comma - piece)));
        piece = comma + 1;
    }
    // The rest after the last comma is always added, so there is one item more than commas: "a,,b"
    // gives three with an empty one in the middle, and an empty attribute gives one empty item.
    // Blanks are kept.
    items.Add(CAtlStringA(piece));
    return S_OK;
}

HRESULT CXMLElementReader::GetElementValue(TiXmlElement* element, CAtlStringA& value)
{
    return leadingText(element, value) ? S_OK : E_INVALIDARG;
}

HRESULT CXMLElementReader::GetDataElementValue(TiXmlElement* element, CAtlStringA& value)
{
    return GetElementValue(element, value);
}

HRESULT CXMLElementReader::GetElementValueW(TiXmlElement* element, CAtlString& value)
{
    if (!element)
        return E_INVALIDARG;
    CAtlStringA text;
    // An element without leading text still gives S_OK and leaves value untouched, so the caller
    // must set it beforehand. GetElementValue returns E_INVALIDARG in that case.
    if (leadingText(element, text))
        value = MakeWideStringFromUTF8String(text);
    return S_OK;
}

HRESULT CXMLElementReader::GetNodeName(TiXmlElement* element, CAtlStringA& name)
{
    if (!element)
        return E_INVALIDARG;
    name = element->Value();
    return S_OK;
}

// Skips text and comments only; an element without any content is returned like any other.
TiXmlElement* CXMLElementReader::GetFirstNonEmptyChild(TiXmlElement* element)
{
    return element ? element->FirstChildElement() : nullptr;
}

TiXmlElement* CXMLElementReader::GetNamedChildNode(TiXmlElement* element, const char* name)
{
    return element && name ? element->FirstChildElement(name) : nullptr;
}

HRESULT CXMLElementReader::GetChildNodes(TiXmlElement* element, CAtlArray<TiXmlElement*>& children)
{
    // Emptied before the check, so no old children remain after E_INVALIDARG.
    children.RemoveAll();
    if (!element)
        return E_INVALIDARG;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        children.Add(child);
    return S_OK;
}

HRESULT CXMLElementReader::GetNamedChildNodes(
    TiXmlElement* element, CAtlArray<TiXmlElement*>& nodes, const char* path)
{
    // Names from the end: what stands before the first "/" is dropped.
    std::vector<std::string> names;
    std::string rest(path ? path : "");
    for (size_t slash = rest.rfind('/'); slash != std::string::npos; slash = rest.rfind('/')) {
        // Names are cut from the end and put in front, which restores their order: "x/a/b" yields
        // b, then a, giving a, b. A path without "/" leaves no names and is refused.
        names.insert(names.begin(), rest.substr(slash + 1));
        rest.erase(slash);
    }
    if (names.empty())
        return E_INVALIDARG;

    // A null element starts the walk with nothing and ends in S_OK with no nodes.
    std::vector<TiXmlElement*> current;
    if (element)
        current.push_back(element);
    for (const std::string& name : names) {
        // Each name moves the whole set one level down, so matches under every matching parent are
        // kept, in document order.
        std::vector<TiXmlElement*> next;
        for (TiXmlElement* parent : current) {
            for (TiXmlElement* child = parent->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                if (name == child->Value())
                    next.push_back(child);
            }
        }
        current.swap(next);
    }
    nodes.RemoveAll();
    for (TiXmlElement* node : current)
        nodes.Add(node);
    return S_OK;
}

HRESULT CXMLElementReader::GetNodeXML(TiXmlElement* element, CAtlStringA& text)
{
    IORVANXMLWriter* writer = nullptr;
    IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer);
    writer->CopyElementToXMLWriter(element);
    // Taken before Release, after which the writer may no longer exist.
    text = writer->get_output();
    writer->Release();
    return S_OK;
}

int CXMLElementReader::GetNodeAttributes(TiXmlElement* element, CAtlArray<TiXmlAttribute*>& attributes)
{
    if (!element)
        return 0;
    // Adds to what the array already holds, unlike GetChildNodes. The return value is 0 either
    // way, so the count has to come from the array.
    for (TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
        attributes.Add(attribute);
    return 0;
}

#include "InjectionEvent.h"

#include "CFlashCommandText.h"
#include "CXMLElementReader.h"
#include "ContentNumber.h"
#include "FlashEventNames.h"
#include "IInjectionLibComponent.h"

#include <tinyxml.h>

namespace {

// The leading text of the child element name of parent as a number.
int injectionNumber(TiXmlElement* parent, const char* name)
{
    CAtlStringA text;
    if (FAILED(CXMLElementReader::GetElementValue(CXMLElementReader::GetNamedChildNode(parent, name), text)))
        return 0;
    return ContentNumber::parse(text);
}

// The attribute name of element as a number, 0 when it is missing.
int injectionEdge(TiXmlElement* element, const char* name)
{
    CAtlStringA text;
    if (!element || FAILED(CXMLElementReader::GetTextAttributeFromNode(element, name, text, CAtlString())))
        return 0;
    return ContentNumber::parse(text);
}

} // namespace

CInjectionEvent::CInjectionEvent(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    addListeners();
}

CInjectionEvent::CInjectionEvent() = default;

void CInjectionEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    m_flashId = flashId;
    m_objectName = objectName;
    m_variableName = variableName;
    m_version = version;
    addListeners();
}

void CInjectionEvent::addListeners()
{
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CInjectionEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CGenPtr<IInjectionLibComponent> library(UUID_IInjectionLibComponent);
    if (!library.IsBound())
        return;
    TiXmlDocument document;
    TiXmlElement* request = CFlashCommandText::Parse(text, document);
    if (!request)
        return;
    CAtlStringA word;
    CXMLElementReader::GetNodeName(request, word);
    const int x = injectionNumber(request, "x");
    const int y = injectionNumber(request, "y");

    if (word.CompareNoCase(INJECTION_TEXT) == 0) {
        TiXmlElement* textElement = CXMLElementReader::GetNamedChildNode(request, "text");
        if (!textElement)
            return;
        CAtlString injected;
        CXMLElementReader::GetElementValueW(textElement, injected);
        if (IInjectionLibComponent* component = library.get())
            component->InjectText(flashId, x, y, injected);
    } else if (word.CompareNoCase(INJECTION_XML) == 0) {
        TiXmlElement* xmlElement = CXMLElementReader::GetNamedChildNode(request, "xmltext");
        if (!xmlElement)
            return;
        CAtlString type;
        CXMLElementReader::GetTextAttributeFromNodeW(xmlElement, "type", type, CAtlString());
        CAtlString xmlText;
        CXMLElementReader::GetElementValueW(xmlElement, xmlText);
        if (IInjectionLibComponent* component = library.get())
            component->InjectXML(flashId, x, y, type, xmlText);
    } else if (word.CompareNoCase(INJECTION_SCR) == 0) {
        TiXmlElement* area = CXMLElementReader::GetNamedChildNode(request, "capturearea");
        tagRECT rectangle { 0, 0, 0, 0 };
        rectangle.left = injectionEdge(area, "left");
        rectangle.top = injectionEdge(area, "top");
        rectangle.right = injectionEdge(area, "right");
        rectangle.bottom = injectionEdge(area, "bottom");
        if (IInjectionLibComponent* component = library.get())
            component->InjectScreenCapture(flashId, x, y, rectangle);
    }
}

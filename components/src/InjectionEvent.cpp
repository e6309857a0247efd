/*
 * Turns injection commands from Flash content into calls on the injection library component. A
 * command passes the address check, is parsed into an XML root, has its x and y read, and then
 * goes to one of three branches for text, XML or screen capture. Nothing is sent back to the
 * content from here. An object built with the default constructor hears nothing until init has
 * run.
 */
#include "InjectionEvent.h"

#include "CFlashFamilyCommand.h"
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
    // A failed read counts as 0, so a command without a readable x or y is still carried out, at
    // coordinate 0.
    if (FAILED(CXMLElementReader::GetElementValue(CXMLElementReader::GetNamedChildNode(parent, name), text)))
        return 0;
    return ContentNumber::parse(text);
}

// The attribute name of element as a number, 0 when it is missing.
int injectionEdge(TiXmlElement* element, const char* name)
{
    CAtlStringA text;
    // The null test comes first, so a missing element gives 0 for each edge without being read.
    if (!element || FAILED(CXMLElementReader::GetTextAttributeFromNode(element, name, text, CAtlString())))
        return 0;
    return ContentNumber::parse(text);
}

} // namespace

CInjectionEvent::CInjectionEvent(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    // The base constructor has already stored the id and object name that hooking needs.
    addListeners();
}

CInjectionEvent::CInjectionEvent() = default;

void CInjectionEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    // Must come before addListeners, which registers under the id and name stored here. Call init
    // once per object, as it does not drop earlier listeners.
    setRegistration(flashId, objectName, variableName, version);
    addListeners();
}

void CInjectionEvent::addListeners()
{
    // The listener captures this, so it must not outlive the object; the base class removes it on
    // destruction.
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CInjectionEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CFlashFamilyCommand<IInjectionLibComponent> request(UUID_IInjectionLibComponent, text);
    TiXmlElement* root = request.root();
    // Text that gives no XML root ends here, before the coordinates are read from it.
    if (!root)
        return;
    const int x = injectionNumber(root, "x");
    const int y = injectionNumber(root, "y");

    if (request.is(INJECTION_TEXT)) {
        // A missing text element cancels the command, whereas a present but empty one is still
        // injected.
        TiXmlElement* textElement = CXMLElementReader::GetNamedChildNode(root, "text");
        if (!textElement)
            return;
        CAtlString injected;
        CXMLElementReader::GetElementValueW(textElement, injected);
        if (IInjectionLibComponent* component = request.component())
            component->InjectText(flashId, x, y, injected);
    } else if (request.is(INJECTION_XML)) {
        // As with text, the element itself is required; its type attribute is not, and the result
        // of reading it is not tested.
        TiXmlElement* xmlElement = CXMLElementReader::GetNamedChildNode(root, "xmltext");
        if (!xmlElement)
            return;
        CAtlString type;
        CXMLElementReader::GetTextAttributeFromNodeW(xmlElement, "type", type, CAtlString());
        CAtlString xmlText;
        CXMLElementReader::GetElementValueW(xmlElement, xmlText);
        if (IInjectionLibComponent* component = request.component())
            component->InjectXML(flashId, x, y, type, xmlText);
    } else if (request.is(INJECTION_SCR)) {
        // Unlike the other branches this one goes on without its element. With only left="10" and
        // top="20" given, the rectangle is 10, 20, 0, 0; with no capturearea at all it is 0, 0, 0,
        // 0.
        TiXmlElement* area = CXMLElementReader::GetNamedChildNode(root, "capturearea");
        tagRECT rectangle { 0, 0, 0, 0 };
        rectangle.left = injectionEdge(area, "left");
        rectangle.top = injectionEdge(area, "top");
        rectangle.right = injectionEdge(area, "right");
        rectangle.bottom = injectionEdge(area, "bottom");
        if (IInjectionLibComponent* component = request.component())
            component->InjectScreenCapture(flashId, x, y, rectangle);
    }
}

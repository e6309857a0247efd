/*
 * Bridges messages between one piece of Flash content and the message library component. Text from
 * a matching command goes to the component, and host messages for this content are wrapped in XML
 * and sent to it. Both paths are hooked together in addListeners, so no subscription by the
 * content is needed.
 */
#include "MessageEvent.h"

#include "CComPtr.h"
#include "CFlashFamilyCommand.h"
#include "ContentAnswer.h"
#include "FlashEventNames.h"
#include "IMessageLibComponent.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"
#include "TextSection.h"

#include <tinyxml.h>

CMessageEvent::CMessageEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    // Can hook at once, as the base constructor has set the id and object name.
    addListeners();
}

CMessageEvent::CMessageEvent() = default;

void CMessageEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    // Set first, because hooking the command listener reads the id and name.
    setRegistration(flashId, objectName, variableName, version);
    addListeners();
}

void CMessageEvent::addListeners()
{
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
    const CGenPtr<IMessageLibComponent> library(UUID_IMessageLibComponent);
    // This hook is not tied to a content id, which is why onSendHostMessage compares ids before it
    // answers.
    addListener(library, &IMessageLibComponent::addonSendHostMessageListener,
        &IMessageLibComponent::removeonSendHostMessageListener,
        [this](int flashId, CAtlString message) { onSendHostMessage(flashId, message); });
}

void CMessageEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CFlashFamilyCommand<IMessageLibComponent> request(UUID_IMessageLibComponent, text);
    // The only command handled; anything else addressed to this object is ignored.
    if (!request.is(MSG_ONSENDFLASHMESSAGE))
        return;
    const CAtlString message = request.text();
    if (IMessageLibComponent* component = request.component())
        component->onSendFlashMessage(m_flashId, message);
}

void CMessageEvent::onSendHostMessage(const int& flashId, const CAtlString& message)
{
    if (flashId != m_flashId)
        return;
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(MSG_ONSENDHOSTMESSAGE, "31");
    // Without a writer there is no answer, and the message is dropped.
    if (!writer)
        return;
    TextSection::write(*writer, MakeUTF8StringFromUnicodeString(message));
    // The outer element must be closed before get_output, or the content would receive unfinished
    // XML.
    writer->endElement(MSG_ONSENDHOSTMESSAGE);
    sendToContent(writer->get_output());
}

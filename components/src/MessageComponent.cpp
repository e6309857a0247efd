/*
 * Passes text messages in two directions, each with its own delegate: onSendFlashMessage for those
 * coming from Flash content and onSendHostMessage for those going to it. The sending methods hand
 * content id and text unchanged to the listeners of that direction and store nothing. Without
 * delegates a message is dropped, adding a listener returns -1 and the remaining calls do nothing.
 */
#include "MessageComponent.h"

CMessageComponent::CMessageComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IMessageHostComponent, L"imessagehostcomponents");
    addInterface(UUID_IMessageLibComponent, L"imessagelibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CMessageComponent::~CMessageComponent() = default;

// Reaches CMessageEvent::onSendHostMessage, which forwards the text to its content if the id
// matches.
void CMessageComponent::onSendHostMessage(int flashId, CAtlString message)
{
    if (m_pDelegates)
        m_pDelegates->onSendHostMessage(flashId, message);
}

// Ids from this direction must not be used with the onSendHostMessage calls, as the two delegates
// are separate.
int CMessageComponent::addonSendFlashMessageListener(FlashMessageListener listener)
{
    return m_pDelegates ? m_pDelegates->onSendFlashMessage.addEventListener(listener) : -1;
}

void CMessageComponent::removeonSendFlashMessageListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSendFlashMessage.removeEventListener(id);
}

void CMessageComponent::blockonSendFlashMessage(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSendFlashMessage.block(id);
}

void CMessageComponent::unblockonSendFlashMessage(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSendFlashMessage.unblock(id);
}

// Offers no variant for a single content id, so listeners get to see flashId and have to filter by
// it.
int CMessageComponent::addonSendHostMessageListener(HostMessageListener listener)
{
    return m_pDelegates ? m_pDelegates->onSendHostMessage.addEventListener(listener) : -1;
}

void CMessageComponent::removeonSendHostMessageListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSendHostMessage.removeEventListener(id);
}

void CMessageComponent::blockonSendHostMessage(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSendHostMessage.block(id);
}

void CMessageComponent::unblockonSendHostMessage(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSendHostMessage.unblock(id);
}

// Fired by CMessageEvent when its content sends a message; the caller gets no sign of whether
// anyone listened.
void CMessageComponent::onSendFlashMessage(int flashId, CAtlString message)
{
    if (m_pDelegates)
        m_pDelegates->onSendFlashMessage(flashId, message);
}

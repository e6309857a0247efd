/*
 * Relays three kinds of injection request, text, XML and screen capture, from whoever calls the
 * Inject methods to the listeners added for that kind. Each kind has its own delegate with its own
 * add, remove, block and unblock calls. The component keeps no request and checks no argument; it
 * only hands them on. If no delegates are set, requests vanish silently, adding a listener returns
 * -1 and the remaining calls have no effect.
 */
#include "InjectionComponent.h"

// One object answers to all three interface ids, so the side that injects and the side that
// listens meet at the same delegates.
CInjectionComponent::CInjectionComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IInjectionHostComponent, L"iinjectionhostcomponents");
    addInterface(UUID_IInjectionLibComponent, L"iinjectionlibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CInjectionComponent::~CInjectionComponent() = default;

void CInjectionComponent::InjectText(int flashId, int x, int y, CAtlString text)
{
    if (m_pDelegates)
        m_pDelegates->InjectText(flashId, x, y, text);
}

// The returned id belongs to the InjectText delegate; use it only with the InjectText calls below,
// not with those of the XML or capture delegates.
int CInjectionComponent::addInjectTextListener(InjectTextListener listener)
{
    return m_pDelegates ? m_pDelegates->InjectText.addEventListener(listener) : -1;
}

void CInjectionComponent::removeInjectTextListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectText.removeEventListener(id);
}

void CInjectionComponent::blockInjectText(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectText.block(id);
}

void CInjectionComponent::unblockInjectText(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectText.unblock(id);
}

// The type travels beside the XML as plain text and is not compared with the content of xmlText.
void CInjectionComponent::InjectXML(int flashId, int x, int y, CAtlString type, CAtlString xmlText)
{
    if (m_pDelegates)
        m_pDelegates->InjectXML(flashId, x, y, type, xmlText);
}

int CInjectionComponent::addInjectXMLListener(InjectXMLListener listener)
{
    return m_pDelegates ? m_pDelegates->InjectXML.addEventListener(listener) : -1;
}

void CInjectionComponent::removeInjectXMLListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectXML.removeEventListener(id);
}

void CInjectionComponent::blockInjectXML(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectXML.block(id);
}

void CInjectionComponent::unblockInjectXML(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectXML.unblock(id);
}

// The rectangle is passed as received: an empty one, with all edges 0, still reaches the
// listeners, so they have to decide what it means.
void CInjectionComponent::InjectScreenCapture(int flashId, int x, int y, tagRECT area)
{
    if (m_pDelegates)
        m_pDelegates->InjectScreenCapture(flashId, x, y, area);
}

int CInjectionComponent::addInjectScreenCaptureListener(InjectScreenCaptureListener listener)
{
    return m_pDelegates ? m_pDelegates->InjectScreenCapture.addEventListener(listener) : -1;
}

// Callers that stored the -1 of a failed add should not pass it on here: with delegates set by
// then, it would go straight to the delegate.
void CInjectionComponent::removeInjectScreenCaptureListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectScreenCapture.removeEventListener(id);
}

void CInjectionComponent::blockInjectScreenCapture(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectScreenCapture.block(id);
}

void CInjectionComponent::unblockInjectScreenCapture(int id)
{
    if (m_pDelegates)
        m_pDelegates->InjectScreenCapture.unblock(id);
}

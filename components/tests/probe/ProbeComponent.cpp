/*
 * Forwards each event call of the two probe interfaces to the matching delegate in one
 * CProbeDelegates object, which the component points to but does not own. A listener added through
 * one interface is therefore reached by a call fired through the other: OnPing fires the delegate
 * that addOnPingListener added to. Until setDelegates has supplied the object, firing, removing
 * and blocking do nothing and adding returns -1.
 */
#include "ProbeComponent.h"

CProbeComponent::CProbeComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IProbeHostComponent, L"iprobehostcomponents");
    // CProbeEvent looks the library side up by this same UUID, so the two uses have to agree.
    addInterface(UUID_IProbeLibComponent, L"iprobelibcomponents");
}

void CProbeComponent::OnSubscribe(int flashId, CAtlString name)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe(flashId, name);
}

int CProbeComponent::addOnSubscribeListener(Probe_namespace::COnSubscribeDelegate::Listener listener)
{
    // -1 tells the caller that no delegates are set and the listener was not stored.
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListener(listener) : -1;
}

int CProbeComponent::addOnSubscribeListenerFor(
    int flashId, Probe_namespace::COnSubscribeDelegate::Listener listener)
{
    // The flash id goes along with the listener, which ties it to one movie; the plain add above
    // passes none.
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListenerFor(flashId, listener) : -1;
}

void CProbeComponent::removeOnSubscribeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.removeEventListener(id);
}

void CProbeComponent::blockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.block(id);
}

void CProbeComponent::unblockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.unblock(id);
}

void CProbeComponent::OnTick(int flashId, float value)
{
    if (m_pDelegates)
        m_pDelegates->OnTick(flashId, value);
}

int CProbeComponent::addOnPingListener(Probe_namespace::COnPingDelegate::Listener listener)
{
    return m_pDelegates ? m_pDelegates->OnPing.addEventListener(listener) : -1;
}

void CProbeComponent::removeOnPingListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPing.removeEventListener(id);
}

void CProbeComponent::blockOnPing(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPing.block(id);
}

void CProbeComponent::unblockOnPing(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPing.unblock(id);
}

int CProbeComponent::addOnTickListener(Probe_namespace::COnTickDelegate::Listener listener)
{
    return m_pDelegates ? m_pDelegates->OnTick.addEventListener(listener) : -1;
}

void CProbeComponent::removeOnTickListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnTick.removeEventListener(id);
}

void CProbeComponent::blockOnTick(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnTick.block(id);
}

void CProbeComponent::unblockOnTick(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnTick.unblock(id);
}

void CProbeComponent::OnPing(int flashId, CAtlString text)
{
    if (m_pDelegates)
        m_pDelegates->OnPing(flashId, text);
}

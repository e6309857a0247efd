/*
 * Passes persistence calls on to listeners through the delegates behind m_pDelegates; a listener
 * is added, removed, blocked and unblocked on the delegate that its event uses. State and
 * resources travel on two separate delegates: SetState leads to CPersistenceEvent, which sends
 * them to the content, and CPersistenceEvent raises OnSetState with what the content supplied.
 * While m_pDelegates is null, raising does nothing and adding returns -1.
 */
#include "PersistenceComponent.h"

// Gives each interface UUID its text name in the list of the base.
CPersistenceComponent::CPersistenceComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IPersistenceHostComponent, L"ipersistencehostcomponents");
    addInterface(UUID_IPersistenceLibComponent, L"ipersistencelibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CPersistenceComponent::~CPersistenceComponent() = default;

void CPersistenceComponent::SetState(int flashId, CAtlString state, CAtlString resources)
{
    if (m_pDelegates)
        m_pDelegates->SetState(flashId, state, resources);
}

void CPersistenceComponent::OnRestoreInitial(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->OnRestoreInitial(flashId);
}

// Carries only the Flash id; CPersistenceEvent answers it with an empty element to the content.
void CPersistenceComponent::OnWriteState(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->OnWriteState(flashId);
}

// The way from the content: CPersistenceEvent::onEvent calls this with the state and the resource
// list it read from a command.
void CPersistenceComponent::OnSetState(int flashId, CAtlString state, CAtlString resources)
{
    if (m_pDelegates)
        m_pDelegates->OnSetState(flashId, state, resources);
}

// Listens to the OnSetState delegate, not to SetState, so its id must go to
// removeOnSetStateListener and not to removeSetStateListener.
int CPersistenceComponent::addOnSetStateListener(OnSetStateListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSetState.addEventListener(listener) : -1;
}

void CPersistenceComponent::removeOnSetStateListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSetState.removeEventListener(id);
}

void CPersistenceComponent::blockOnSetState(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSetState.block(id);
}

void CPersistenceComponent::unblockOnSetState(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSetState.unblock(id);
}

// CPersistenceEvent registers here to hear what has to go to the content.
int CPersistenceComponent::addSetStateListener(SetStateListener listener)
{
    return m_pDelegates ? m_pDelegates->SetState.addEventListener(listener) : -1;
}

void CPersistenceComponent::removeSetStateListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->SetState.removeEventListener(id);
}

void CPersistenceComponent::blockSetState(int id)
{
    if (m_pDelegates)
        m_pDelegates->SetState.block(id);
}

void CPersistenceComponent::unblockSetState(int id)
{
    if (m_pDelegates)
        m_pDelegates->SetState.unblock(id);
}

int CPersistenceComponent::addOnRestoreInitialListener(RestoreInitialListener listener)
{
    return m_pDelegates ? m_pDelegates->OnRestoreInitial.addEventListener(listener) : -1;
}

void CPersistenceComponent::removeOnRestoreInitialListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnRestoreInitial.removeEventListener(id);
}

void CPersistenceComponent::blockOnRestoreInitial(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnRestoreInitial.block(id);
}

void CPersistenceComponent::unblockOnRestoreInitial(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnRestoreInitial.unblock(id);
}

// CPersistenceEvent adds its listener from addListeners, without waiting for a subscription.
int CPersistenceComponent::addOnWriteStateListener(WriteStateListener listener)
{
    return m_pDelegates ? m_pDelegates->OnWriteState.addEventListener(listener) : -1;
}

void CPersistenceComponent::removeOnWriteStateListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnWriteState.removeEventListener(id);
}

void CPersistenceComponent::blockOnWriteState(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnWriteState.block(id);
}

void CPersistenceComponent::unblockOnWriteState(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnWriteState.unblock(id);
}

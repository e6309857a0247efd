/*
 * Passes alert, trace and warn messages from whoever raises them to the listeners in the family's
 * delegates. Raising, adding, removing and blocking all end in the delegate of the same name, and
 * the delegates are reached through a pointer that may be null. Without them, raising and removing
 * do nothing and adding returns -1. An id is checked before it is used, so callers must be ready
 * for an exception.
 */
#include "DebugMessageComponent.h"

#include <exception>

namespace {

// The index check of this family: outside the listeners ever added throws.
template <class Delegate> Delegate& checkedDelegate(Delegate& delegate, int id)
{
    // Checked before the delegate sees the id; returning the delegate lets check and call stand in
    // one expression.
    if (!delegate.validateID(id))
        throw std::exception();
    return delegate;
}

} // namespace

CDebugMessageComponent::CDebugMessageComponent()
{
    // One object answers to three GUIDs, so host and library reach the same delegates.
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IDebugMessageHostComponent, L"idebugmessagehostcomponents");
    addInterface(UUID_IDebugMessageLibComponent, L"idebugmessagelibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CDebugMessageComponent::~CDebugMessageComponent() = default;

void CDebugMessageComponent::OnAlertMessage(int flashId, CAtlString message)
{
    if (m_pDelegates)
        m_pDelegates->OnAlertMessage(flashId, message);
}

int CDebugMessageComponent::addOnAlertMessageListener(AlertMessageListener listener)
{
    // Keep the id returned: removing, blocking and unblocking this listener need it, and -1 means
    // that nothing was added.
    return m_pDelegates ? m_pDelegates->OnAlertMessage.addEventListener(listener) : -1;
}

void CDebugMessageComponent::removeOnAlertMessageListener(int id)
{
    // The null test comes first, so without delegates even a wrong id passes without an exception.
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnAlertMessage, id).removeEventListener(id);
}

void CDebugMessageComponent::blockOnAlertMessage(int id)
{
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnAlertMessage, id).block(id);
}

void CDebugMessageComponent::unblockOnAlertMessage(int id)
{
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnAlertMessage, id).unblock(id);
}

void CDebugMessageComponent::OnTraceMessage(int flashId, CAtlString message)
{
    if (m_pDelegates)
        m_pDelegates->OnTraceMessage(flashId, message);
}

int CDebugMessageComponent::addOnTraceMessageListener(TraceMessageListener listener)
{
    // Ids are handed out by the trace delegate and are checked against it, not against the alert
    // or warn listeners.
    return m_pDelegates ? m_pDelegates->OnTraceMessage.addEventListener(listener) : -1;
}

void CDebugMessageComponent::removeOnTraceMessageListener(int id)
{
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnTraceMessage, id).removeEventListener(id);
}

void CDebugMessageComponent::blockOnTraceMessage(int id)
{
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnTraceMessage, id).block(id);
}

void CDebugMessageComponent::unblockOnTraceMessage(int id)
{
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnTraceMessage, id).unblock(id);
}

void CDebugMessageComponent::OnWarnMessage(int flashId, CAtlString message)
{
    if (m_pDelegates)
        m_pDelegates->OnWarnMessage(flashId, message);
}

int CDebugMessageComponent::addOnWarnMessageListener(WarnMessageListener listener)
{
    return m_pDelegates ? m_pDelegates->OnWarnMessage.addEventListener(listener) : -1;
}

void CDebugMessageComponent::removeOnWarnMessageListener(int id)
{
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnWarnMessage, id).removeEventListener(id);
}

void CDebugMessageComponent::blockOnWarnMessage(int id)
{
    // Blocking leaves the listener registered here, so the same id later serves to unblock or
    // remove it.
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnWarnMessage, id).block(id);
}

void CDebugMessageComponent::unblockOnWarnMessage(int id)
{
    if (m_pDelegates)
        checkedDelegate(m_pDelegates->OnWarnMessage, id).unblock(id);
}

/*
 * Passes pen-tray events and subscription requests on to the listeners registered for them. Each
 * raising method hands its arguments to the delegate of the same name behind m_pDelegates, and the
 * add, remove, block and unblock methods work on that same delegate. Adding a listener gives an
 * id, which the other three take to address it. While m_pDelegates is null, raising, removing and
 * blocking do nothing and adding returns -1.
 */
#include "PenTrayComponent.h"

// Pairs the UUID of each interface with a text name in the list that the base holds.
CPenTrayComponent::CPenTrayComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IPenTrayHostComponent, L"ipentrayhostcomponents");
    addInterface(UUID_IPenTrayLibComponent, L"ipentraylibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CPenTrayComponent::~CPenTrayComponent() = default;

// The flashId goes first so that a listener can tell whose event it is; CPenTrayEvent, for one,
// drops calls whose id is not its own.
void CPenTrayComponent::OnPenSelect(
    int flashId, CRGBColour stroke, int thickness, CRGBColour fill, int opacity, CBoardIDData ids)
{
    if (m_pDelegates)
        m_pDelegates->OnPenSelect(flashId, stroke, thickness, fill, opacity, ids);
}

// The caller has to keep the id, since it is the only handle that the remove, block and unblock
// methods accept. A result of -1 from here means that there were no delegates and the listener was
// not kept.
int CPenTrayComponent::addOnPenSelectListener(IPenTrayLibComponent::PenSelectListener listener)
{
    return m_pDelegates ? m_pDelegates->OnPenSelect.addEventListener(listener) : -1;
}

void CPenTrayComponent::removeOnPenSelectListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenSelect.removeEventListener(id);
}

void CPenTrayComponent::blockOnPenSelect(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenSelect.block(id);
}

void CPenTrayComponent::unblockOnPenSelect(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenSelect.unblock(id);
}

void CPenTrayComponent::OnNoTool(int flashId, CBoardIDData ids)
{
    if (m_pDelegates)
        m_pDelegates->OnNoTool(flashId, ids);
}

int CPenTrayComponent::addOnNoToolListener(IPenTrayLibComponent::NoToolListener listener)
{
    return m_pDelegates ? m_pDelegates->OnNoTool.addEventListener(listener) : -1;
}

void CPenTrayComponent::removeOnNoToolListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnNoTool.removeEventListener(id);
}

void CPenTrayComponent::blockOnNoTool(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnNoTool.block(id);
}

void CPenTrayComponent::unblockOnNoTool(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnNoTool.unblock(id);
}

// Takes the same arguments as OnNoTool but has its own delegate, so a listener for both registers
// twice.
void CPenTrayComponent::OnEraser(int flashId, CBoardIDData ids)
{
    if (m_pDelegates)
        m_pDelegates->OnEraser(flashId, ids);
}

int CPenTrayComponent::addOnEraserListener(IPenTrayLibComponent::EraserListener listener)
{
    return m_pDelegates ? m_pDelegates->OnEraser.addEventListener(listener) : -1;
}

void CPenTrayComponent::removeOnEraserListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnEraser.removeEventListener(id);
}

void CPenTrayComponent::blockOnEraser(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnEraser.block(id);
}

void CPenTrayComponent::unblockOnEraser(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnEraser.unblock(id);
}

// The event name is passed on as it stands; matching it to a known event is left to the listener,
// as in CPenTrayEvent::OnSubscribe.
void CPenTrayComponent::OnSubscribe(int flashId, CAtlString eventName)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe(flashId, eventName);
}

int CPenTrayComponent::addOnSubscribeListener(IPenTrayHostComponent::SubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListener(listener) : -1;
}

// Hands the flashId over with the listener, which addOnSubscribeListener does not. Both register
// on the same delegate, and one set of remove, block and unblock methods serves the two.
int CPenTrayComponent::addOnSubscribeListenerFor(int flashId, IPenTrayHostComponent::SubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListenerFor(flashId, listener) : -1;
}

void CPenTrayComponent::removeOnSubscribeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.removeEventListener(id);
}

void CPenTrayComponent::blockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.block(id);
}

void CPenTrayComponent::unblockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.unblock(id);
}

void CPenTrayComponent::OnUnsubscribe(int flashId, CAtlString eventName)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe(flashId, eventName);
}

// Separate from the OnSubscribe delegate: an id from here goes to removeOnUnsubscribeListener, not
// to removeOnSubscribeListener.
int CPenTrayComponent::addOnUnsubscribeListener(IPenTrayHostComponent::UnsubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListener(listener) : -1;
}

int CPenTrayComponent::addOnUnsubscribeListenerFor(int flashId, IPenTrayHostComponent::UnsubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListenerFor(flashId, listener) : -1;
}

void CPenTrayComponent::removeOnUnsubscribeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.removeEventListener(id);
}

void CPenTrayComponent::blockOnUnsubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.block(id);
}

void CPenTrayComponent::unblockOnUnsubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.unblock(id);
}

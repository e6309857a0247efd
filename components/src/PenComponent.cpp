/*
 * Relays pen input and the settings around it between a library interface and a host interface.
 * Pen down, move and up events, subscriptions, consumed flags and smooth ink flags each run
 * through a separate delegate, to which listeners are added and from which they are removed by id.
 * The component holds no stroke, subscription or flag itself, so whoever needs such state must
 * keep it. While delegates are unset, events are dropped, adding returns -1 and removing, blocking
 * and unblocking do nothing.
 */
#include "PenComponent.h"

// Both pen interfaces lead to this one object, so events fired through one can reach listeners
// added through the other.
CPenComponent::CPenComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IPenHostComponent, L"ipenhostcomponents");
    addInterface(UUID_IPenLibComponent, L"ipenlibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CPenComponent::~CPenComponent() = default;

// The only pen event with colour and thickness. A listener that draws has to remember them for the
// moves that follow.
void CPenComponent::OnPenDown(
    int flashId, float x, float y, float z, CRGBColour colour, int thickness, CBoardIDData ids)
{
    if (m_pDelegates)
        m_pDelegates->OnPenDown(flashId, x, y, z, colour, thickness, ids);
}

// The id is meant for the OnPenDown calls alone; a listener that follows a whole stroke adds
// itself to down, move and up and keeps three ids.
int CPenComponent::addOnPenDownListener(IPenLibComponent::PenDownListener listener)
{
    return m_pDelegates ? m_pDelegates->OnPenDown.addEventListener(listener) : -1;
}

void CPenComponent::removeOnPenDownListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenDown.removeEventListener(id);
}

// Expects the listener id from addOnPenDownListener, not a flashId; both are plain int, so the
// compiler will not notice a mix-up.
void CPenComponent::blockOnPenDown(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenDown.block(id);
}

void CPenComponent::unblockOnPenDown(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenDown.unblock(id);
}

// Carries position and board ids only. Nothing here checks that a pen down came first, so
// listeners must cope with a move on its own.
void CPenComponent::OnPenMove(int flashId, float x, float y, float z, CBoardIDData ids)
{
    if (m_pDelegates)
        m_pDelegates->OnPenMove(flashId, x, y, z, ids);
}

int CPenComponent::addOnPenMoveListener(IPenLibComponent::PenMoveListener listener)
{
    return m_pDelegates ? m_pDelegates->OnPenMove.addEventListener(listener) : -1;
}

void CPenComponent::removeOnPenMoveListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenMove.removeEventListener(id);
}

// Blocks for moves only; the same client's down and up listeners have ids of their own and are not
// touched.
void CPenComponent::blockOnPenMove(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenMove.block(id);
}

void CPenComponent::unblockOnPenMove(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenMove.unblock(id);
}

// Has the same arguments as a move, so only the delegate it arrives through tells a listener that
// the stroke has ended.
void CPenComponent::OnPenUp(int flashId, float x, float y, float z, CBoardIDData ids)
{
    if (m_pDelegates)
        m_pDelegates->OnPenUp(flashId, x, y, z, ids);
}

int CPenComponent::addOnPenUpListener(IPenLibComponent::PenUpListener listener)
{
    return m_pDelegates ? m_pDelegates->OnPenUp.addEventListener(listener) : -1;
}

void CPenComponent::removeOnPenUpListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenUp.removeEventListener(id);
}

void CPenComponent::blockOnPenUp(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenUp.block(id);
}

void CPenComponent::unblockOnPenUp(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnPenUp.unblock(id);
}

// Announces a subscription by name and adds no listener itself. The name goes through unchecked,
// leaving listeners to ignore those they do not know.
void CPenComponent::OnSubscribe(int flashId, CAtlString eventName)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe(flashId, eventName);
}

int CPenComponent::addOnSubscribeListener(IPenHostComponent::SubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListener(listener) : -1;
}

// Gives the delegate the content id together with the listener, for those that serve one content
// only.
int CPenComponent::addOnSubscribeListenerFor(int flashId, IPenHostComponent::SubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListenerFor(flashId, listener) : -1;
}

// Serves both ways of adding, with or without a content id, since both put the listener into the
// same delegate.
void CPenComponent::removeOnSubscribeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.removeEventListener(id);
}

void CPenComponent::blockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.block(id);
}

void CPenComponent::unblockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.unblock(id);
}

// Tells listeners that a content no longer wants an event; it removes none of the listeners held
// here, which is up to those who added them.
void CPenComponent::OnUnsubscribe(int flashId, CAtlString eventName)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe(flashId, eventName);
}

int CPenComponent::addOnUnsubscribeListener(IPenHostComponent::UnsubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListener(listener) : -1;
}

// Counterpart of addOnSubscribeListenerFor. The two return unrelated ids, so a client interested
// in both must keep both.
int CPenComponent::addOnUnsubscribeListenerFor(int flashId, IPenHostComponent::UnsubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListenerFor(flashId, listener) : -1;
}

void CPenComponent::removeOnUnsubscribeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.removeEventListener(id);
}

void CPenComponent::blockOnUnsubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.block(id);
}

void CPenComponent::unblockOnUnsubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.unblock(id);
}

// Reports whether the event was consumed as a separate call, because the pen methods return
// nothing. No event name or number comes with it, only the content id and the flag.
void CPenComponent::EventConsumed(int flashId, bool consumed)
{
    if (m_pDelegates)
        m_pDelegates->EventConsumed(flashId, consumed);
}

// Listeners of all contents share this list, as there is no variant for one id; compare flashId in
// the listener.
int CPenComponent::addEventConsumedListener(IPenHostComponent::EventConsumedListener listener)
{
    return m_pDelegates ? m_pDelegates->EventConsumed.addEventListener(listener) : -1;
}

void CPenComponent::removeEventConsumedListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->EventConsumed.removeEventListener(id);
}

void CPenComponent::blockEventConsumed(int id)
{
    if (m_pDelegates)
        m_pDelegates->EventConsumed.block(id);
}

void CPenComponent::unblockEventConsumed(int id)
{
    if (m_pDelegates)
        m_pDelegates->EventConsumed.unblock(id);
}

// The value is passed on but not kept in the component, so it offers no way to ask for the current
// setting later.
void CPenComponent::OnSmoothInk(int flashId, bool smooth)
{
    if (m_pDelegates)
        m_pDelegates->OnSmoothInk(flashId, smooth);
}

int CPenComponent::addOnSmoothInkListener(IPenHostComponent::SmoothInkListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSmoothInk.addEventListener(listener) : -1;
}

// Needs the id from addOnSmoothInkListener; ids of the other pen delegates do not apply here.
void CPenComponent::removeOnSmoothInkListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSmoothInk.removeEventListener(id);
}

void CPenComponent::blockOnSmoothInk(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSmoothInk.block(id);
}

void CPenComponent::unblockOnSmoothInk(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSmoothInk.unblock(id);
}

/*
 * Relays window control calls between a movie, named by flashId, and its host through one object
 * listed under a host and a library interface GUID. Behind each call stands an event object in
 * m_pDelegates: the method of the same name raises it, and the add, remove, block and unblock
 * methods manage its listeners. sendDesktopBounds, sendZoomRatio, onEnter, onLeave, onSelected and
 * onUnselected take listeners of the library interface, the rest those of the host interface. No
 * window state is kept here, so start and stop pairs are not matched. While m_pDelegates is null,
 * raises vanish and adds give -1.
 */
#include "WindowControlComponent.h"

CWindowControlComponent::CWindowControlComponent()
{
    // One object stands for both the host and the library GUID, so either side reaches the same
    // events. The list must be filled before CServiceBroker::registerComponent reads it;
    // UUID_IGeneric is not used as a key there.
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IWindowControlHostComponent, L"iwindowcontrolhostcomponents");
    addInterface(UUID_IWindowControlLibComponent, L"iwindowcontrollibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CWindowControlComponent::~CWindowControlComponent() = default;

// eventName goes on as text, with no check against the events of this class; a listener has to
// decide what an unknown name means.
void CWindowControlComponent::OnSubscribe(int flashId, CAtlString eventName)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe(flashId, eventName);
}

// The id returned is the handle to this listener: the remove, block and unblock methods of
// OnSubscribe all want it. -1 means the listener was not kept, as there were no delegates to hold
// it.
int CWindowControlComponent::addOnSubscribeListener(IWindowControlHostComponent::OnSubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListener(listener) : -1;
}

// Ties the listener to one flashId at registration. There is no matching removal method, so the id
// goes to removeOnSubscribeListener.
int CWindowControlComponent::addOnSubscribeListenerFor(int flashId, IWindowControlHostComponent::OnSubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnSubscribe.addEventListenerFor(flashId, listener) : -1;
}

void CWindowControlComponent::removeOnSubscribeListener(int id)
{
    // With no delegates this does nothing, so clean-up code may call it without testing for them
    // first.
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.removeEventListener(id);
}

// The raise in OnSubscribe does not ask about blocking; the id is handed to the event object,
// which holds the listeners.
void CWindowControlComponent::blockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.block(id);
}

void CWindowControlComponent::unblockOnSubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnSubscribe.unblock(id);
}
// A notice raised like any other, not the undoing of an add call: the listeners of OnSubscribe
// stay where they are.
void CWindowControlComponent::OnUnsubscribe(int flashId, CAtlString eventName)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe(flashId, eventName);
}

int CWindowControlComponent::addOnUnsubscribeListener(
    IWindowControlHostComponent::OnUnsubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListener(listener) : -1;
}

// A listener wanted for movies 3 and 4 takes two calls, one per flashId, and both returned ids
// must be kept for removal.
int CWindowControlComponent::addOnUnsubscribeListenerFor(int flashId, IWindowControlHostComponent::OnUnsubscribeListener listener)
{
    return m_pDelegates ? m_pDelegates->OnUnsubscribe.addEventListenerFor(flashId, listener) : -1;
}

// Takes ids from both add methods above, since each registers with the same OnUnsubscribe object.
void CWindowControlComponent::removeOnUnsubscribeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.removeEventListener(id);
}

void CWindowControlComponent::blockOnUnsubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.block(id);
}

void CWindowControlComponent::unblockOnUnsubscribe(int id)
{
    if (m_pDelegates)
        m_pDelegates->OnUnsubscribe.unblock(id);
}
// Both rectangles have one type, so swapped arguments would still compile: keep desktop first and
// movie second, here and in the listeners.
void CWindowControlComponent::sendDesktopBounds(int flashId, RectF desktop, RectF movie)
{
    if (m_pDelegates)
        m_pDelegates->sendDesktopBounds(flashId, desktop, movie);
}

// The listener type is the library interface's, unlike that of the two events above: this event is
// heard on the library side.
int CWindowControlComponent::addsendDesktopBoundsListener(
    IWindowControlLibComponent::SendDesktopBoundsListener listener)
{
    return m_pDelegates ? m_pDelegates->sendDesktopBounds.addEventListener(listener) : -1;
}

void CWindowControlComponent::removesendDesktopBoundsListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->sendDesktopBounds.removeEventListener(id);
}

void CWindowControlComponent::blocksendDesktopBounds(int id)
{
    if (m_pDelegates)
        m_pDelegates->sendDesktopBounds.block(id);
}

void CWindowControlComponent::unblocksendDesktopBounds(int id)
{
    if (m_pDelegates)
        m_pDelegates->sendDesktopBounds.unblock(id);
}
// ratio passes as a plain float, neither rounded nor limited: 1.5 goes on as 1.5, and so would 0.
// What counts as sensible is for the listeners to settle.
void CWindowControlComponent::sendZoomRatio(int flashId, float ratio)
{
    if (m_pDelegates)
        m_pDelegates->sendZoomRatio(flashId, ratio);
}

// This class keeps no last ratio to hand over on adding, so a new listener has to wait for the
// next raise or ask through getZoomRatio.
int CWindowControlComponent::addsendZoomRatioListener(
    IWindowControlLibComponent::SendZoomRatioListener listener)
{
    return m_pDelegates ? m_pDelegates->sendZoomRatio.addEventListener(listener) : -1;
}

void CWindowControlComponent::removesendZoomRatioListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->sendZoomRatio.removeEventListener(id);
}

void CWindowControlComponent::blocksendZoomRatio(int id)
{
    if (m_pDelegates)
        m_pDelegates->sendZoomRatio.block(id);
}

void CWindowControlComponent::unblocksendZoomRatio(int id)
{
    if (m_pDelegates)
        m_pDelegates->sendZoomRatio.unblock(id);
}
// Carries the movie's id and nothing else; a listener that wants a pointer position has to fetch
// it itself.
void CWindowControlComponent::onEnter(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onEnter(flashId);
}

int CWindowControlComponent::addonEnterListener(IWindowControlLibComponent::OnEnterListener listener)
{
    return m_pDelegates ? m_pDelegates->onEnter.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonEnterListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onEnter.removeEventListener(id);
}

void CWindowControlComponent::blockonEnter(int id)
{
    if (m_pDelegates)
        m_pDelegates->onEnter.block(id);
}

void CWindowControlComponent::unblockonEnter(int id)
{
    if (m_pDelegates)
        m_pDelegates->onEnter.unblock(id);
}
// Not matched with onEnter: a leave without an enter, or two in a row, is passed on as it comes.
void CWindowControlComponent::onLeave(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onLeave(flashId);
}

int CWindowControlComponent::addonLeaveListener(IWindowControlLibComponent::OnLeaveListener listener)
{
    return m_pDelegates ? m_pDelegates->onLeave.addEventListener(listener) : -1;
}

// Code that follows both onEnter and onLeave holds two ids and must remove each through its own
// method, because each id goes to one event only.
void CWindowControlComponent::removeonLeaveListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onLeave.removeEventListener(id);
}

void CWindowControlComponent::blockonLeave(int id)
{
    if (m_pDelegates)
        m_pDelegates->onLeave.block(id);
}

void CWindowControlComponent::unblockonLeave(int id)
{
    if (m_pDelegates)
        m_pDelegates->onLeave.unblock(id);
}
// Raising this for movie 5 does not raise onUnselected for the movie selected before; the caller
// has to do that.
void CWindowControlComponent::onSelected(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onSelected(flashId);
}

int CWindowControlComponent::addonSelectedListener(IWindowControlLibComponent::OnSelectedListener listener)
{
    return m_pDelegates ? m_pDelegates->onSelected.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonSelectedListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSelected.removeEventListener(id);
}

void CWindowControlComponent::blockonSelected(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSelected.block(id);
}

void CWindowControlComponent::unblockonSelected(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSelected.unblock(id);
}
// Selection is told by two events rather than one with a flag, so a listener that tracks the
// selected state needs both.
void CWindowControlComponent::onUnselected(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onUnselected(flashId);
}

int CWindowControlComponent::addonUnselectedListener(
    IWindowControlLibComponent::OnUnselectedListener listener)
{
    return m_pDelegates ? m_pDelegates->onUnselected.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonUnselectedListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onUnselected.removeEventListener(id);
}

// Leaves listeners of onSelected alone; to silence a handler of both events, block both of its
// ids.
void CWindowControlComponent::blockonUnselected(int id)
{
    if (m_pDelegates)
        m_pDelegates->onUnselected.block(id);
}

void CWindowControlComponent::unblockonUnselected(int id)
{
    if (m_pDelegates)
        m_pDelegates->onUnselected.unblock(id);
}
// From here on the listener types are the host interface's. x and y go on as given; nothing here
// adds them to a former position.
void CWindowControlComponent::onMove(int flashId, int x, int y)
{
    if (m_pDelegates)
        m_pDelegates->onMove(flashId, x, y);
}

int CWindowControlComponent::addonMoveListener(IWindowControlHostComponent::OnMoveListener listener)
{
    return m_pDelegates ? m_pDelegates->onMove.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonMoveListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMove.removeEventListener(id);
}

void CWindowControlComponent::blockonMove(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMove.block(id);
}

void CWindowControlComponent::unblockonMove(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMove.unblock(id);
}
// No drag state is set here, so onMove is relayed whether or not a drag was started.
void CWindowControlComponent::onDragStart(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onDragStart(flashId);
}

int CWindowControlComponent::addonDragStartListener(IWindowControlHostComponent::OnDragStartListener listener)
{
    return m_pDelegates ? m_pDelegates->onDragStart.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonDragStartListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragStart.removeEventListener(id);
}

void CWindowControlComponent::blockonDragStart(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragStart.block(id);
}

void CWindowControlComponent::unblockonDragStart(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragStart.unblock(id);
}
// This class does not raise it of its own accord: a drag that was started is reported as ended
// only when someone calls this.
void CWindowControlComponent::onDragStop(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onDragStop(flashId);
}

int CWindowControlComponent::addonDragStopListener(IWindowControlHostComponent::OnDragStopListener listener)
{
    return m_pDelegates ? m_pDelegates->onDragStop.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonDragStopListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragStop.removeEventListener(id);
}

void CWindowControlComponent::blockonDragStop(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragStop.block(id);
}

void CWindowControlComponent::unblockonDragStop(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragStop.unblock(id);
}
// width and height are passed without a check, so 0 or a negative size reaches the listeners too.
void CWindowControlComponent::onSetSize(int flashId, int width, int height)
{
    if (m_pDelegates)
        m_pDelegates->onSetSize(flashId, width, height);
}

int CWindowControlComponent::addonSetSizeListener(IWindowControlHostComponent::OnSetSizeListener listener)
{
    return m_pDelegates ? m_pDelegates->onSetSize.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonSetSizeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSetSize.removeEventListener(id);
}

void CWindowControlComponent::blockonSetSize(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSetSize.block(id);
}

void CWindowControlComponent::unblockonSetSize(int id)
{
    if (m_pDelegates)
        m_pDelegates->onSetSize.unblock(id);
}
// Separate from onDragStart: resizing raises this event, and listeners of plain dragging hear
// nothing of it.
void CWindowControlComponent::onDragResizeStart(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onDragResizeStart(flashId);
}

int CWindowControlComponent::addonDragResizeStartListener(
    IWindowControlHostComponent::OnDragResizeStartListener listener)
{
    return m_pDelegates ? m_pDelegates->onDragResizeStart.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonDragResizeStartListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragResizeStart.removeEventListener(id);
}

void CWindowControlComponent::blockonDragResizeStart(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragResizeStart.block(id);
}

void CWindowControlComponent::unblockonDragResizeStart(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragResizeStart.unblock(id);
}
// Says that resizing stopped but not at what size; onSetSize is the event that carries one.
void CWindowControlComponent::onDragResizeStop(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onDragResizeStop(flashId);
}

int CWindowControlComponent::addonDragResizeStopListener(
    IWindowControlHostComponent::OnDragResizeStopListener listener)
{
    return m_pDelegates ? m_pDelegates->onDragResizeStop.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonDragResizeStopListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragResizeStop.removeEventListener(id);
}

void CWindowControlComponent::blockonDragResizeStop(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragResizeStop.block(id);
}

void CWindowControlComponent::unblockonDragResizeStop(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDragResizeStop.unblock(id);
}
// One event serves both showing and hiding, so listeners must read the flag and not take the call
// itself as the order to show.
void CWindowControlComponent::showTitleBar(int flashId, bool show)
{
    if (m_pDelegates)
        m_pDelegates->showTitleBar(flashId, show);
}

int CWindowControlComponent::addshowTitleBarListener(
    IWindowControlHostComponent::ShowTitleBarListener listener)
{
    return m_pDelegates ? m_pDelegates->showTitleBar.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeshowTitleBarListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->showTitleBar.removeEventListener(id);
}

// Concerns one listener of the event; the title bar itself is not touched.
void CWindowControlComponent::blockshowTitleBar(int id)
{
    if (m_pDelegates)
        m_pDelegates->showTitleBar.block(id);
}

void CWindowControlComponent::unblockshowTitleBar(int id)
{
    if (m_pDelegates)
        m_pDelegates->showTitleBar.unblock(id);
}
// An empty title is relayed like any other; nothing here puts a default in its place.
void CWindowControlComponent::setTitle(int flashId, CAtlString title)
{
    if (m_pDelegates)
        m_pDelegates->setTitle(flashId, title);
}

int CWindowControlComponent::addsetTitleListener(IWindowControlHostComponent::SetTitleListener listener)
{
    return m_pDelegates ? m_pDelegates->setTitle.addEventListener(listener) : -1;
}

void CWindowControlComponent::removesetTitleListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->setTitle.removeEventListener(id);
}

void CWindowControlComponent::blocksetTitle(int id)
{
    if (m_pDelegates)
        m_pDelegates->setTitle.block(id);
}

void CWindowControlComponent::unblocksetTitle(int id)
{
    if (m_pDelegates)
        m_pDelegates->setTitle.unblock(id);
}
// Independent of showTitleBar and showBorder, though all three take the same arguments: hiding one
// raises nothing for the others.
void CWindowControlComponent::showOptions(int flashId, bool show)
{
    if (m_pDelegates)
        m_pDelegates->showOptions(flashId, show);
}

int CWindowControlComponent::addshowOptionsListener(IWindowControlHostComponent::ShowOptionsListener listener)
{
    return m_pDelegates ? m_pDelegates->showOptions.addEventListener(listener) : -1;
}

// Ends the listening only; no event is raised to hide or restore the options.
void CWindowControlComponent::removeshowOptionsListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->showOptions.removeEventListener(id);
}

void CWindowControlComponent::blockshowOptions(int id)
{
    if (m_pDelegates)
        m_pDelegates->showOptions.block(id);
}

void CWindowControlComponent::unblockshowOptions(int id)
{
    if (m_pDelegates)
        m_pDelegates->showOptions.unblock(id);
}
// Repeated calls are not folded: showing the border twice raises the event twice, so a listener
// should bear being told what it already knows.
void CWindowControlComponent::showBorder(int flashId, bool show)
{
    if (m_pDelegates)
        m_pDelegates->showBorder(flashId, show);
}

int CWindowControlComponent::addshowBorderListener(IWindowControlHostComponent::ShowBorderListener listener)
{
    return m_pDelegates ? m_pDelegates->showBorder.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeshowBorderListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->showBorder.removeEventListener(id);
}

void CWindowControlComponent::blockshowBorder(int id)
{
    if (m_pDelegates)
        m_pDelegates->showBorder.block(id);
}

void CWindowControlComponent::unblockshowBorder(int id)
{
    if (m_pDelegates)
        m_pDelegates->showBorder.unblock(id);
}
// Returns nothing, so a listener has no way through this call to refuse the close or to report a
// failure.
void CWindowControlComponent::onClose(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onClose(flashId);
}

int CWindowControlComponent::addonCloseListener(IWindowControlHostComponent::OnCloseListener listener)
{
    return m_pDelegates ? m_pDelegates->onClose.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonCloseListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onClose.removeEventListener(id);
}

void CWindowControlComponent::blockonClose(int id)
{
    if (m_pDelegates)
        m_pDelegates->onClose.block(id);
}

void CWindowControlComponent::unblockonClose(int id)
{
    if (m_pDelegates)
        m_pDelegates->onClose.unblock(id);
}
// onMinimize, onMaximize and onNormal are separate events with no shared state here; a listener
// that tracks the window's form has to register for all three.
void CWindowControlComponent::onMinimize(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onMinimize(flashId);
}

int CWindowControlComponent::addonMinimizeListener(IWindowControlHostComponent::OnMinimizeListener listener)
{
    return m_pDelegates ? m_pDelegates->onMinimize.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonMinimizeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMinimize.removeEventListener(id);
}

void CWindowControlComponent::blockonMinimize(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMinimize.block(id);
}

void CWindowControlComponent::unblockonMinimize(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMinimize.unblock(id);
}
// Passes only flashId; which area to fill is left to the listeners.
void CWindowControlComponent::onMaximize(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onMaximize(flashId);
}

int CWindowControlComponent::addonMaximizeListener(IWindowControlHostComponent::OnMaximizeListener listener)
{
    return m_pDelegates ? m_pDelegates->onMaximize.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonMaximizeListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMaximize.removeEventListener(id);
}

void CWindowControlComponent::blockonMaximize(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMaximize.block(id);
}

void CWindowControlComponent::unblockonMaximize(int id)
{
    if (m_pDelegates)
        m_pDelegates->onMaximize.unblock(id);
}
// Not the same as onSelected: this one has host listeners, that one library listeners, and neither
// raises the other.
void CWindowControlComponent::onActivate(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onActivate(flashId);
}

int CWindowControlComponent::addonActivateListener(IWindowControlHostComponent::OnActivateListener listener)
{
    return m_pDelegates ? m_pDelegates->onActivate.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonActivateListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onActivate.removeEventListener(id);
}

void CWindowControlComponent::blockonActivate(int id)
{
    if (m_pDelegates)
        m_pDelegates->onActivate.block(id);
}

void CWindowControlComponent::unblockonActivate(int id)
{
    if (m_pDelegates)
        m_pDelegates->onActivate.unblock(id);
}
// Activating one movie does not deactivate another by itself; each notice needs its own call with
// its own flashId.
void CWindowControlComponent::onDeactivate(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onDeactivate(flashId);
}

int CWindowControlComponent::addonDeactivateListener(
    IWindowControlHostComponent::OnDeactivateListener listener)
{
    return m_pDelegates ? m_pDelegates->onDeactivate.addEventListener(listener) : -1;
}

// The id must be one from addonDeactivateListener. One from addonActivateListener belongs to
// another event and would not end that registration.
void CWindowControlComponent::removeonDeactivateListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDeactivate.removeEventListener(id);
}

void CWindowControlComponent::blockonDeactivate(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDeactivate.block(id);
}

void CWindowControlComponent::unblockonDeactivate(int id)
{
    if (m_pDelegates)
        m_pDelegates->onDeactivate.unblock(id);
}
// Carries no bounds to restore, and none are remembered here; a listener that needs them must have
// saved them itself.
void CWindowControlComponent::onNormal(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->onNormal(flashId);
}

int CWindowControlComponent::addonNormalListener(IWindowControlHostComponent::OnNormalListener listener)
{
    return m_pDelegates ? m_pDelegates->onNormal.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonNormalListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onNormal.removeEventListener(id);
}

void CWindowControlComponent::blockonNormal(int id)
{
    if (m_pDelegates)
        m_pDelegates->onNormal.block(id);
}

void CWindowControlComponent::unblockonNormal(int id)
{
    if (m_pDelegates)
        m_pDelegates->onNormal.unblock(id);
}
// A question without a return value. The rectangles can come back only by another call, and
// sendDesktopBounds is the one whose arguments fit.
void CWindowControlComponent::getDesktopBounds(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->getDesktopBounds(flashId);
}

// It is up to a listener added here to answer: with none registered the question goes nowhere, and
// the asker is not told.
int CWindowControlComponent::addgetDesktopBoundsListener(
    IWindowControlHostComponent::GetDesktopBoundsListener listener)
{
    return m_pDelegates ? m_pDelegates->getDesktopBounds.addEventListener(listener) : -1;
}

void CWindowControlComponent::removegetDesktopBoundsListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->getDesktopBounds.removeEventListener(id);
}

void CWindowControlComponent::blockgetDesktopBounds(int id)
{
    if (m_pDelegates)
        m_pDelegates->getDesktopBounds.block(id);
}

void CWindowControlComponent::unblockgetDesktopBounds(int id)
{
    if (m_pDelegates)
        m_pDelegates->getDesktopBounds.unblock(id);
}
// The fitting answer is sendZoomRatio with the same flashId. An asker should have its
// sendZoomRatio listener in place before calling, as a listener may answer before this returns.
void CWindowControlComponent::getZoomRatio(int flashId)
{
    if (m_pDelegates)
        m_pDelegates->getZoomRatio(flashId);
}

int CWindowControlComponent::addgetZoomRatioListener(
    IWindowControlHostComponent::GetZoomRatioListener listener)
{
    return m_pDelegates ? m_pDelegates->getZoomRatio.addEventListener(listener) : -1;
}

void CWindowControlComponent::removegetZoomRatioListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->getZoomRatio.removeEventListener(id);
}

void CWindowControlComponent::blockgetZoomRatio(int id)
{
    if (m_pDelegates)
        m_pDelegates->getZoomRatio.block(id);
}

void CWindowControlComponent::unblockgetZoomRatio(int id)
{
    if (m_pDelegates)
        m_pDelegates->getZoomRatio.unblock(id);
}
// The flag tells both directions, so one listener handles entering and leaving; onNormal is not
// raised for the second.
void CWindowControlComponent::onFullScreen(int flashId, bool fullScreen)
{
    if (m_pDelegates)
        m_pDelegates->onFullScreen(flashId, fullScreen);
}

int CWindowControlComponent::addonFullScreenListener(
    IWindowControlHostComponent::OnFullScreenListener listener)
{
    return m_pDelegates ? m_pDelegates->onFullScreen.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonFullScreenListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onFullScreen.removeEventListener(id);
}

void CWindowControlComponent::blockonFullScreen(int id)
{
    if (m_pDelegates)
        m_pDelegates->onFullScreen.block(id);
}

void CWindowControlComponent::unblockonFullScreen(int id)
{
    if (m_pDelegates)
        m_pDelegates->onFullScreen.unblock(id);
}
// Takes a flag, unlike onMinimize, so false can ask for the opposite. Raising one of the two does
// not raise the other.
void CWindowControlComponent::iconify(int flashId, bool iconic)
{
    if (m_pDelegates)
        m_pDelegates->iconify(flashId, iconic);
}

int CWindowControlComponent::addiconifyListener(IWindowControlHostComponent::IconifyListener listener)
{
    return m_pDelegates ? m_pDelegates->iconify.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeiconifyListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->iconify.removeEventListener(id);
}

void CWindowControlComponent::blockiconify(int id)
{
    if (m_pDelegates)
        m_pDelegates->iconify.block(id);
}

void CWindowControlComponent::unblockiconify(int id)
{
    if (m_pDelegates)
        m_pDelegates->iconify.unblock(id);
}
// Two flags side by side can be swapped without a compile error: transparent comes first,
// clickThrough second. All four combinations are relayed, also clickThrough with transparent
// false.
void CWindowControlComponent::onTransparent(int flashId, bool transparent, bool clickThrough)
{
    if (m_pDelegates)
        m_pDelegates->onTransparent(flashId, transparent, clickThrough);
}

int CWindowControlComponent::addonTransparentListener(
    IWindowControlHostComponent::OnTransparentListener listener)
{
    return m_pDelegates ? m_pDelegates->onTransparent.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonTransparentListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onTransparent.removeEventListener(id);
}

void CWindowControlComponent::blockonTransparent(int id)
{
    if (m_pDelegates)
        m_pDelegates->onTransparent.block(id);
}

void CWindowControlComponent::unblockonTransparent(int id)
{
    if (m_pDelegates)
        m_pDelegates->onTransparent.unblock(id);
}
// The colour travels as three ints in the order red, green, blue, not as one packed value, and is
// not limited to 0 to 255 here. Pure green would be 0, 255, 0.
void CWindowControlComponent::onTransparentColor(int flashId, int red, int green, int blue, bool clickThrough)
{
    if (m_pDelegates)
        m_pDelegates->onTransparentColor(flashId, red, green, blue, clickThrough);
}

// These listeners are apart from those of onTransparent; code that handles both forms has to
// register twice and keep two ids.
int CWindowControlComponent::addonTransparentColorListener(
    IWindowControlHostComponent::OnTransparentColorListener listener)
{
    return m_pDelegates ? m_pDelegates->onTransparentColor.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonTransparentColorListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onTransparentColor.removeEventListener(id);
}

void CWindowControlComponent::blockonTransparentColor(int id)
{
    if (m_pDelegates)
        m_pDelegates->onTransparentColor.block(id);
}

void CWindowControlComponent::unblockonTransparentColor(int id)
{
    if (m_pDelegates)
        m_pDelegates->onTransparentColor.unblock(id);
}
// The four numbers give one rectangle by corner and size: 10, 20, 300, 40 runs 300 across from 10
// and 40 down from 20, not to the point 300, 40. isProtected is relayed with it, so setting and
// clearing use the same event.
void CWindowControlComponent::onProtected(int flashId, int x, int y, int width, int height, bool isProtected)
{
    if (m_pDelegates)
        m_pDelegates->onProtected(flashId, x, y, width, height, isProtected);
}

// Areas are not collected here, so a listener added late gets no list of those already announced;
// it should register before the first raise.
int CWindowControlComponent::addonProtectedListener(IWindowControlHostComponent::OnProtectedListener listener)
{
    return m_pDelegates ? m_pDelegates->onProtected.addEventListener(listener) : -1;
}

void CWindowControlComponent::removeonProtectedListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->onProtected.removeEventListener(id);
}

void CWindowControlComponent::blockonProtected(int id)
{
    if (m_pDelegates)
        m_pDelegates->onProtected.block(id);
}

void CWindowControlComponent::unblockonProtected(int id)
{
    if (m_pDelegates)
        m_pDelegates->onProtected.unblock(id);
}
// false is a request too: it ends the no-scale mode but does not say which mode to take instead.
void CWindowControlComponent::setScaleModeToNoScale(int flashId, bool noScale)
{
    if (m_pDelegates)
        m_pDelegates->setScaleModeToNoScale(flashId, noScale);
}

int CWindowControlComponent::addsetScaleModeToNoScaleListener(
    IWindowControlHostComponent::SetScaleModeToNoScaleListener listener)
{
    return m_pDelegates ? m_pDelegates->setScaleModeToNoScale.addEventListener(listener) : -1;
}

void CWindowControlComponent::removesetScaleModeToNoScaleListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->setScaleModeToNoScale.removeEventListener(id);
}

void CWindowControlComponent::blocksetScaleModeToNoScale(int id)
{
    if (m_pDelegates)
        m_pDelegates->setScaleModeToNoScale.block(id);
}

// This class keeps no record of raises made while the listener was blocked, so it has nothing to
// repeat to it now.
void CWindowControlComponent::unblocksetScaleModeToNoScale(int id)
{
    if (m_pDelegates)
        m_pDelegates->setScaleModeToNoScale.unblock(id);
}

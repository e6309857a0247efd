/*
 * Joins the two sides of the window-control messages in one object, so that what one side fires
 * reaches the listeners the other side added. The public part fires the host's events and adds
 * listeners for the content's requests; the private part is its mirror, adding listeners for those
 * events and firing those requests. Both sides meet in the delegates behind m_pDelegates, the one
 * piece of state here. A message takes a firing method plus add, remove, block and unblock, the
 * last three keyed by the id that add returned. The holder has to be set before listeners are
 * added, since nothing here keeps a listener for later.
 */
#pragma once

// The window-control family's component: both interfaces on one GUID list,
// every operation passed straight to the delegate holder (the
// window-control event manager) set with setDelegates. Without a holder,
// firing does nothing and adding gives -1. The library interface is
// inherited privately: only the registry reaches it.

#include "IWindowControlHostComponent.h"
#include "IWindowControlLibComponent.h"

// Private inheritance stops code outside the class from converting a pointer to it into
// IWindowControlLibComponent*; that conversion has to be made by a member. Once made, calls
// through the interface reach the private overrides below, because C++ checks access on the static
// type of the call, not on the override.
class CWindowControlComponent : public IWindowControlHostComponent, private IWindowControlLibComponent {
public:
    // Leaves m_pDelegates null, so setDelegates has to follow before the first listener is added.
    CWindowControlComponent();
    ~CWindowControlComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CWindowControlDelegates* delegates) { m_pDelegates = delegates; }

    // The subscriptions are on both interfaces, one delegate each.
    void OnSubscribe(int flashId, CAtlString eventName) override;
    // Listener types are named through their interface because two base classes are in scope and
    // the subscription messages belong to both; a bare name found in both bases would be
    // ambiguous.
    int addOnSubscribeListener(IWindowControlHostComponent::OnSubscribeListener listener) override;
    // Takes a flash id along with the listener, a form that only the two subscription messages
    // have here. There is no separate remove or block for it, so its id goes to the same methods
    // as one from addOnSubscribeListener.
    int addOnSubscribeListenerFor(int flashId, IWindowControlHostComponent::OnSubscribeListener listener) override;
    void removeOnSubscribeListener(int id) override;
    // The id here is the listener's, as add returned it, not a flash id. Both are plain int, so
    // mixing them up compiles without a warning.
    void blockOnSubscribe(int id) override;
    void unblockOnSubscribe(int id) override;
    void OnUnsubscribe(int flashId, CAtlString eventName) override;
    // Kept on a different delegate from OnSubscribe: a listener that has to follow a subscription
    // from start to end must be added to both, and keeps two ids.
    int addOnUnsubscribeListener(IWindowControlHostComponent::OnUnsubscribeListener listener) override;
    int addOnUnsubscribeListenerFor(int flashId, IWindowControlHostComponent::OnUnsubscribeListener listener) override;
    void removeOnUnsubscribeListener(int id) override;
    void blockOnUnsubscribe(int id) override;
    void unblockOnUnsubscribe(int id) override;
    // Desktop comes first, then movie. Both are RectF, so swapped arguments would compile and
    // reach the listeners the wrong way round.
    void sendDesktopBounds(int flashId, RectF desktop, RectF movie) override;
    void sendZoomRatio(int flashId, float ratio) override;
    // This and the next three events carry nothing but the flash id, so what happened is told by
    // which method is called. The matching add methods are in the private part.
    void onEnter(int flashId) override;
    void onLeave(int flashId) override;
    void onSelected(int flashId) override;
    void onUnselected(int flashId) override;
    // From here to the end of the public part the direction turns: the host listens, and the
    // firing methods of the same messages are in the private part.
    int addonMoveListener(IWindowControlHostComponent::OnMoveListener listener) override;
    void removeonMoveListener(int id) override;
    void blockonMove(int id) override;
    void unblockonMove(int id) override;
    int addonDragStartListener(IWindowControlHostComponent::OnDragStartListener listener) override;
    void removeonDragStartListener(int id) override;
    void blockonDragStart(int id) override;
    void unblockonDragStart(int id) override;
    int addonDragStopListener(IWindowControlHostComponent::OnDragStopListener listener) override;
    void removeonDragStopListener(int id) override;
    void blockonDragStop(int id) override;
    void unblockonDragStop(int id) override;
    int addonSetSizeListener(IWindowControlHostComponent::OnSetSizeListener listener) override;
    void removeonSetSizeListener(int id) override;
    void blockonSetSize(int id) override;
    void unblockonSetSize(int id) override;
    // Start and stop of a resize are separate from start and stop of a drag, so a host that tracks
    // both adds four listeners.
    int addonDragResizeStartListener(
        IWindowControlHostComponent::OnDragResizeStartListener listener) override;
    void removeonDragResizeStartListener(int id) override;
    void blockonDragResizeStart(int id) override;
    void unblockonDragResizeStart(int id) override;
    int addonDragResizeStopListener(IWindowControlHostComponent::OnDragResizeStopListener listener) override;
    void removeonDragResizeStopListener(int id) override;
    void blockonDragResizeStop(int id) override;
    void unblockonDragResizeStop(int id) override;
    // One message covers both showing and hiding: the listener gets a bool beside the flash id,
    // and there is no separate hide message to listen for.
    int addshowTitleBarListener(IWindowControlHostComponent::ShowTitleBarListener listener) override;
    void removeshowTitleBarListener(int id) override;
    void blockshowTitleBar(int id) override;
    void unblockshowTitleBar(int id) override;
    int addsetTitleListener(IWindowControlHostComponent::SetTitleListener listener) override;
    void removesetTitleListener(int id) override;
    void blocksetTitle(int id) override;
    void unblocksetTitle(int id) override;
    int addshowOptionsListener(IWindowControlHostComponent::ShowOptionsListener listener) override;
    void removeshowOptionsListener(int id) override;
    void blockshowOptions(int id) override;
    void unblockshowOptions(int id) override;
    int addshowBorderListener(IWindowControlHostComponent::ShowBorderListener listener) override;
    void removeshowBorderListener(int id) override;
    void blockshowBorder(int id) override;
    void unblockshowBorder(int id) override;
    int addonCloseListener(IWindowControlHostComponent::OnCloseListener listener) override;
    void removeonCloseListener(int id) override;
    void blockonClose(int id) override;
    void unblockonClose(int id) override;
    // Minimise, maximise and normal are three messages without a state argument, whereas full
    // screen and iconify each pass a bool for on and off.
    int addonMinimizeListener(IWindowControlHostComponent::OnMinimizeListener listener) override;
    void removeonMinimizeListener(int id) override;
    void blockonMinimize(int id) override;
    void unblockonMinimize(int id) override;
    int addonMaximizeListener(IWindowControlHostComponent::OnMaximizeListener listener) override;
    void removeonMaximizeListener(int id) override;
    void blockonMaximize(int id) override;
    void unblockonMaximize(int id) override;
    int addonActivateListener(IWindowControlHostComponent::OnActivateListener listener) override;
    void removeonActivateListener(int id) override;
    void blockonActivate(int id) override;
    void unblockonActivate(int id) override;
    int addonDeactivateListener(IWindowControlHostComponent::OnDeactivateListener listener) override;
    void removeonDeactivateListener(int id) override;
    void blockonDeactivate(int id) override;
    void unblockonDeactivate(int id) override;
    int addonNormalListener(IWindowControlHostComponent::OnNormalListener listener) override;
    void removeonNormalListener(int id) override;
    void blockonNormal(int id) override;
    void unblockonNormal(int id) override;
    // The listener is told only the flash id and has no return path in the firing method, which is
    // void; the bounds travel back as a separate sendDesktopBounds call for that flash id.
    int addgetDesktopBoundsListener(IWindowControlHostComponent::GetDesktopBoundsListener listener) override;
    void removegetDesktopBoundsListener(int id) override;
    void blockgetDesktopBounds(int id) override;
    void unblockgetDesktopBounds(int id) override;
    int addgetZoomRatioListener(IWindowControlHostComponent::GetZoomRatioListener listener) override;
    void removegetZoomRatioListener(int id) override;
    void blockgetZoomRatio(int id) override;
    void unblockgetZoomRatio(int id) override;
    int addonFullScreenListener(IWindowControlHostComponent::OnFullScreenListener listener) override;
    void removeonFullScreenListener(int id) override;
    void blockonFullScreen(int id) override;
    void unblockonFullScreen(int id) override;
    // A separate delegate from onMinimize, so a listener on one is not called when the other
    // fires.
    int addiconifyListener(IWindowControlHostComponent::IconifyListener listener) override;
    void removeiconifyListener(int id) override;
    void blockiconify(int id) override;
    void unblockiconify(int id) override;
    int addonTransparentListener(IWindowControlHostComponent::OnTransparentListener listener) override;
    void removeonTransparentListener(int id) override;
    void blockonTransparent(int id) override;
    void unblockonTransparent(int id) override;
    int addonTransparentColorListener(
        IWindowControlHostComponent::OnTransparentColorListener listener) override;
    void removeonTransparentColorListener(int id) override;
    void blockonTransparentColor(int id) override;
    void unblockonTransparentColor(int id) override;
    int addonProtectedListener(IWindowControlHostComponent::OnProtectedListener listener) override;
    void removeonProtectedListener(int id) override;
    void blockonProtected(int id) override;
    void unblockonProtected(int id) override;
    int addsetScaleModeToNoScaleListener(
        IWindowControlHostComponent::SetScaleModeToNoScaleListener listener) override;
    void removesetScaleModeToNoScaleListener(int id) override;
    void blocksetScaleModeToNoScale(int id) override;
    void unblocksetScaleModeToNoScale(int id) override;

private:
    // From here the library's side begins: first listeners for the host's events, then the methods
    // that fire the content's requests. The listener types change to those of
    // IWindowControlLibComponent.
    int addsendDesktopBoundsListener(IWindowControlLibComponent::SendDesktopBoundsListener listener) override;
    void removesendDesktopBoundsListener(int id) override;
    void blocksendDesktopBounds(int id) override;
    void unblocksendDesktopBounds(int id) override;
    int addsendZoomRatioListener(IWindowControlLibComponent::SendZoomRatioListener listener) override;
    void removesendZoomRatioListener(int id) override;
    void blocksendZoomRatio(int id) override;
    void unblocksendZoomRatio(int id) override;
    // Receives what the public onEnter fires; the pairing runs through the holder's delegate of
    // the same name, and the same goes for leave, selected and unselected.
    int addonEnterListener(IWindowControlLibComponent::OnEnterListener listener) override;
    void removeonEnterListener(int id) override;
    void blockonEnter(int id) override;
    void unblockonEnter(int id) override;
    int addonLeaveListener(IWindowControlLibComponent::OnLeaveListener listener) override;
    void removeonLeaveListener(int id) override;
    void blockonLeave(int id) override;
    void unblockonLeave(int id) override;
    int addonSelectedListener(IWindowControlLibComponent::OnSelectedListener listener) override;
    void removeonSelectedListener(int id) override;
    void blockonSelected(int id) override;
    void unblockonSelected(int id) override;
    int addonUnselectedListener(IWindowControlLibComponent::OnUnselectedListener listener) override;
    void removeonUnselectedListener(int id) override;
    void blockonUnselected(int id) override;
    void unblockonUnselected(int id) override;
    // Being private here, these firing methods can be called from outside only through the library
    // interface, which keeps a host holding the component by its class from sending the content's
    // requests itself.
    void onMove(int flashId, int x, int y) override;
    void onDragStart(int flashId) override;
    void onDragStop(int flashId) override;
    void onSetSize(int flashId, int width, int height) override;
    void onDragResizeStart(int flashId) override;
    void onDragResizeStop(int flashId) override;
    void showTitleBar(int flashId, bool show) override;
    // The title is passed by value, so the caller's own string stays as it was whatever is done
    // with this one.
    void setTitle(int flashId, CAtlString title) override;
    void showOptions(int flashId, bool show) override;
    void showBorder(int flashId, bool show) override;
    void onClose(int flashId) override;
    void onMinimize(int flashId) override;
    void onMaximize(int flashId) override;
    void onActivate(int flashId) override;
    void onDeactivate(int flashId) override;
    void onNormal(int flashId) override;
    // Returns at once with no result; a caller that needs the bounds must already be listening on
    // sendDesktopBounds, or an answer sent during this call would pass it by.
    void getDesktopBounds(int flashId) override;
    void getZoomRatio(int flashId) override;
    void onFullScreen(int flashId, bool fullScreen) override;
    void iconify(int flashId, bool iconic) override;
    // Two bools in a row: transparent first, clickThrough second. A swap compiles.
    void onTransparent(int flashId, bool transparent, bool clickThrough) override;
    // The colour comes as three separate ints in the order red, green, blue, not as one packed
    // COLORREF: pure red is 255, 0, 0.
    void onTransparentColor(int flashId, int red, int green, int blue, bool clickThrough) override;
    // The area is given as position and size, not as two corners: x 10 with width 100 ends at 110.
    // The last argument lets the same message set the protection or take it away.
    void onProtected(int flashId, int x, int y, int width, int height, bool isProtected) override;
    void setScaleModeToNoScale(int flashId, bool noScale) override;

    // Null until setDelegates, which is what marks the state without a holder. A pointer needs
    // only the declared name, so this header does not include the one that defines the delegates.
    CWindowControlDelegates* m_pDelegates = nullptr;
};

/*
 * Traffic runs both ways. The host calls the send, enter, leave and selection methods to reach a
 * movie's event objects, and adds listeners to hear what the content asks of its window. The
 * bounds and zoom requests form a round trip: the request arrives at a listener here, and the
 * answer goes back through sendDesktopBounds or sendZoomRatio. Every listener is handled by the
 * int id its add method returned, and the id belongs with the methods of that same event.
 */
#pragma once

// The window-control family's host side: the host fires the bounds, zoom
// ratio and page-object events of a movie and listens to the content's
// requests for its window and to its subscriptions.

#include "IGenericBase.h"
#include "WindowControlDelegates.h"

// The lower-case "a" of "47a4" is part of the GUID as stored.
inline constexpr wchar_t UUID_IWindowControlHostComponent[] = L"{0CF474D8-5681-47a4-964C-A884506E8F63}";

// IGenericBase is a virtual base, so a component that implements this and the library interface
// holds it once. Going from an IGenericBase pointer to this interface needs dynamic_cast, because
// static_cast cannot go down from a virtual base.
class IWindowControlHostComponent : public virtual IGenericBase {
public:
    using OnSubscribeListener = WindowControl_namespace::COnSubscribeDelegate::Listener;
    using OnUnsubscribeListener = WindowControl_namespace::COnUnsubscribeDelegate::Listener;
    using OnMoveListener = WindowControl_namespace::ConMoveDelegate::Listener;
    using OnDragStartListener = WindowControl_namespace::ConDragStartDelegate::Listener;
    using OnDragStopListener = WindowControl_namespace::ConDragStopDelegate::Listener;
    using OnSetSizeListener = WindowControl_namespace::ConSetSizeDelegate::Listener;
    using OnDragResizeStartListener = WindowControl_namespace::ConDragResizeStartDelegate::Listener;
    using OnDragResizeStopListener = WindowControl_namespace::ConDragResizeStopDelegate::Listener;
    using ShowTitleBarListener = WindowControl_namespace::CshowTitleBarDelegate::Listener;
    using SetTitleListener = WindowControl_namespace::CsetTitleDelegate::Listener;
    using ShowOptionsListener = WindowControl_namespace::CshowOptionsDelegate::Listener;
    using ShowBorderListener = WindowControl_namespace::CshowBorderDelegate::Listener;
    using OnCloseListener = WindowControl_namespace::ConCloseDelegate::Listener;
    using OnMinimizeListener = WindowControl_namespace::ConMinimizeDelegate::Listener;
    using OnMaximizeListener = WindowControl_namespace::ConMaximizeDelegate::Listener;
    using OnActivateListener = WindowControl_namespace::ConActivateDelegate::Listener;
    using OnDeactivateListener = WindowControl_namespace::ConDeactivateDelegate::Listener;
    using OnNormalListener = WindowControl_namespace::ConNormalDelegate::Listener;
    using GetDesktopBoundsListener = WindowControl_namespace::CgetDesktopBoundsDelegate::Listener;
    using GetZoomRatioListener = WindowControl_namespace::CgetZoomRatioDelegate::Listener;
    using OnFullScreenListener = WindowControl_namespace::ConFullScreenDelegate::Listener;
    using IconifyListener = WindowControl_namespace::CiconifyDelegate::Listener;
    using OnTransparentListener = WindowControl_namespace::ConTransparentDelegate::Listener;
    using OnTransparentColorListener = WindowControl_namespace::ConTransparentColorDelegate::Listener;
    using OnProtectedListener = WindowControl_namespace::ConProtectedDelegate::Listener;
    using SetScaleModeToNoScaleListener = WindowControl_namespace::CsetScaleModeToNoScaleDelegate::Listener;

    // The same subscription delegates as on the library side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    // There is no per-movie variant on this side, unlike in the library interface; the host has to
    // tell movies apart by the flashId that is fired with the event name.
    virtual int addOnSubscribeListener(OnSubscribeListener listener) = 0;
    // Returns nothing, so the caller gets no sign of whether the id was known. A listener that
    // refers to an object must be removed before that object is destroyed, or a later event would
    // call into it.
    virtual void removeOnSubscribeListener(int id) = 0;
    // The id stays in use while blocked, since unblockOnSubscribe takes the same one.
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnUnsubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnUnsubscribeListener(OnUnsubscribeListener listener) = 0;
    virtual void removeOnUnsubscribeListener(int id) = 0;
    virtual void blockOnUnsubscribe(int id) = 0;
    virtual void unblockOnUnsubscribe(int id) = 0;

    // Answers getDesktopBounds. Both rectangles have the same type, so the order, desktop first
    // and movie second, is not checked by the compiler.
    virtual void sendDesktopBounds(int flashId, RectF desktop, RectF movie) = 0;
    // Answers getZoomRatio; pass the flashId that came with the request, so that the ratio reaches
    // the movie that asked.
    virtual void sendZoomRatio(int flashId, float ratio) = 0;
    // Entering and leaving are two events without a flag, so the host has to call onLeave itself
    // to end what onEnter began. The same holds for onSelected and onUnselected.
    virtual void onEnter(int flashId) = 0;
    virtual void onLeave(int flashId) = 0;
    virtual void onSelected(int flashId) = 0;
    virtual void onUnselected(int flashId) = 0;

    // Hears the library side's onMove, which carries an x and a y. The drag events below carry no
    // position.
    virtual int addonMoveListener(OnMoveListener listener) = 0;
    virtual void removeonMoveListener(int id) = 0;
    virtual void blockonMove(int id) = 0;
    virtual void unblockonMove(int id) = 0;
    // Start and stop are separate lists with separate ids. A host that reacts to the start of a
    // drag needs the stop listener too, or it is not told when the drag ends.
    virtual int addonDragStartListener(OnDragStartListener listener) = 0;
    virtual void removeonDragStartListener(int id) = 0;
    virtual void blockonDragStart(int id) = 0;
    virtual void unblockonDragStart(int id) = 0;
    virtual int addonDragStopListener(OnDragStopListener listener) = 0;
    virtual void removeonDragStopListener(int id) = 0;
    virtual void blockonDragStop(int id) = 0;
    virtual void unblockonDragStop(int id) = 0;
    // Hears onSetSize with a width and a height, the counterpart of onMove for the window's size.
    virtual int addonSetSizeListener(OnSetSizeListener listener) = 0;
    virtual void removeonSetSizeListener(int id) = 0;
    virtual void blockonSetSize(int id) = 0;
    virtual void unblockonSetSize(int id) = 0;
    // Dragging the size has its own start and stop events, apart from those for dragging the
    // window, so a listener for one kind is not called for the other.
    virtual int addonDragResizeStartListener(OnDragResizeStartListener listener) = 0;
    virtual void removeonDragResizeStartListener(int id) = 0;
    virtual void blockonDragResizeStart(int id) = 0;
    virtual void unblockonDragResizeStart(int id) = 0;
    virtual int addonDragResizeStopListener(OnDragResizeStopListener listener) = 0;
    virtual void removeonDragResizeStopListener(int id) = 0;
    virtual void blockonDragResizeStop(int id) = 0;
    virtual void unblockonDragResizeStop(int id) = 0;
    // One event covers both showing and hiding: the library side passes a bool, and the listener
    // has to look at it. The options and border events work the same way.
    virtual int addshowTitleBarListener(ShowTitleBarListener listener) = 0;
    virtual void removeshowTitleBarListener(int id) = 0;
    virtual void blockshowTitleBar(int id) = 0;
    virtual void unblockshowTitleBar(int id) = 0;
    // The title is sent as a string together with the flashId, so the host can apply it to the
    // right window.
    virtual int addsetTitleListener(SetTitleListener listener) = 0;
    virtual void removesetTitleListener(int id) = 0;
    virtual void blocksetTitle(int id) = 0;
    virtual void unblocksetTitle(int id) = 0;
    virtual int addshowOptionsListener(ShowOptionsListener listener) = 0;
    virtual void removeshowOptionsListener(int id) = 0;
    virtual void blockshowOptions(int id) = 0;
    virtual void unblockshowOptions(int id) = 0;
    virtual int addshowBorderListener(ShowBorderListener listener) = 0;
    virtual void removeshowBorderListener(int id) = 0;
    virtual void blockshowBorder(int id) = 0;
    virtual void unblockshowBorder(int id) = 0;
    // From here to onNormal, apart from activation, each window state is an event of its own
    // without a flag. A host that follows the state adds a listener for each one.
    virtual int addonCloseListener(OnCloseListener listener) = 0;
    virtual void removeonCloseListener(int id) = 0;
    virtual void blockonClose(int id) = 0;
    virtual void unblockonClose(int id) = 0;
    virtual int addonMinimizeListener(OnMinimizeListener listener) = 0;
    virtual void removeonMinimizeListener(int id) = 0;
    virtual void blockonMinimize(int id) = 0;
    virtual void unblockonMinimize(int id) = 0;
    virtual int addonMaximizeListener(OnMaximizeListener listener) = 0;
    virtual void removeonMaximizeListener(int id) = 0;
    virtual void blockonMaximize(int id) = 0;
    virtual void unblockonMaximize(int id) = 0;
    // Activate and deactivate are two lists, not one event with a flag; add to both to follow the
    // change in each direction.
    virtual int addonActivateListener(OnActivateListener listener) = 0;
    virtual void removeonActivateListener(int id) = 0;
    virtual void blockonActivate(int id) = 0;
    virtual void unblockonActivate(int id) = 0;
    virtual int addonDeactivateListener(OnDeactivateListener listener) = 0;
    virtual void removeonDeactivateListener(int id) = 0;
    virtual void blockonDeactivate(int id) = 0;
    virtual void unblockonDeactivate(int id) = 0;
    // The third state beside minimised and maximised. It is a request of its own, so it has to be
    // listened for separately.
    virtual int addonNormalListener(OnNormalListener listener) = 0;
    virtual void removeonNormalListener(int id) = 0;
    virtual void blockonNormal(int id) = 0;
    virtual void unblockonNormal(int id) = 0;
    // A request that expects an answer: the listener gets no way to return the rectangles, so the
    // host has to call sendDesktopBounds with the same flashId.
    virtual int addgetDesktopBoundsListener(GetDesktopBoundsListener listener) = 0;
    virtual void removegetDesktopBoundsListener(int id) = 0;
    virtual void blockgetDesktopBounds(int id) = 0;
    virtual void unblockgetDesktopBounds(int id) = 0;
    // Works like the bounds request, with sendZoomRatio as the answer.
    virtual int addgetZoomRatioListener(GetZoomRatioListener listener) = 0;
    virtual void removegetZoomRatioListener(int id) = 0;
    virtual void blockgetZoomRatio(int id) = 0;
    virtual void unblockgetZoomRatio(int id) = 0;
    // The flag tells entering full screen from leaving it, so one listener handles both.
    virtual int addonFullScreenListener(OnFullScreenListener listener) = 0;
    virtual void removeonFullScreenListener(int id) = 0;
    virtual void blockonFullScreen(int id) = 0;
    virtual void unblockonFullScreen(int id) = 0;
    // Carries a flag, unlike onMinimize, and has its own list; listening to one does not cover the
    // other.
    virtual int addiconifyListener(IconifyListener listener) = 0;
    virtual void removeiconifyListener(int id) = 0;
    virtual void blockiconify(int id) = 0;
    virtual void unblockiconify(int id) = 0;
    // Two flags come with this event, transparent first and clickThrough second. A listener that
    // mixes them up still compiles.
    virtual int addonTransparentListener(OnTransparentListener listener) = 0;
    virtual void removeonTransparentListener(int id) = 0;
    virtual void blockonTransparent(int id) = 0;
    virtual void unblockonTransparent(int id) = 0;
    // The colour comes as three separate ints, red, green and blue, followed by the click-through
    // flag; it is not packed into one value.
    virtual int addonTransparentColorListener(OnTransparentColorListener listener) = 0;
    virtual void removeonTransparentColorListener(int id) = 0;
    virtual void blockonTransparentColor(int id) = 0;
    virtual void unblockonTransparentColor(int id) = 0;
    // Comes with a rectangle as x, y, width and height, and a flag that says whether it is
    // protected or released.
    virtual int addonProtectedListener(OnProtectedListener listener) = 0;
    virtual void removeonProtectedListener(int id) = 0;
    virtual void blockonProtected(int id) = 0;
    virtual void unblockonProtected(int id) = 0;
    // The flag matters despite the name: false asks for the opposite, so a listener must not take
    // the call itself as the request for no scaling.
    virtual int addsetScaleModeToNoScaleListener(SetScaleModeToNoScaleListener listener) = 0;
    virtual void removesetScaleModeToNoScaleListener(int id) = 0;
    virtual void blocksetScaleModeToNoScale(int id) = 0;
    virtual void unblocksetScaleModeToNoScale(int id) = 0;

    // Overrides the base's virtual destructor, so deleting a component through this interface runs
    // the destructor of the implementing class.
    ~IWindowControlHostComponent() override = default;
};

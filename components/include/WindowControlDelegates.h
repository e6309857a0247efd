/*
 * Gives every window-control message a delegate class of its own and gathers one instance of each
 * in a holder. The signatures fix what a listener receives, and they have to agree with the firing
 * methods and listener types of the component that passes calls on to these members. Many messages
 * share a signature, so the compiler does not notice a listener added to the wrong one. A new
 * message needs a class here, a member in the holder and its methods in the component.
 */
#pragma once

// The window-control family's delegates, one per message in the family's
// order: the content's subscriptions to the host's page-object events, the
// host's events (desktop and movie bounds, zoom ratio, enter, leave,
// selected, unselected) and the content's requests for its window. The
// window-control event manager is the holder.

#include "CAtlString.h"
#include "CFlashDelegate.h"
#include "CFlashSubscriptionDelegate.h"
#include "RectF.h"

namespace WindowControl_namespace {

// Every delegate's first argument is the flash id.
class COnSubscribeDelegate : public CFlashSubscriptionDelegate { };
// Same base as COnSubscribeDelegate but a type and an instance of its own, so the two keep their
// listeners apart.
class COnUnsubscribeDelegate : public CFlashSubscriptionDelegate { };
// After the flash id come the desktop and then the movie rectangle.
class CsendDesktopBoundsDelegate : public CFlashDelegate<void(int, RectF, RectF)> { };
class CsendZoomRatioDelegate : public CFlashDelegate<void(int, float)> { };
class ConEnterDelegate : public CFlashDelegate<void(int)> { };
class ConLeaveDelegate : public CFlashDelegate<void(int)> { };
class ConSelectedDelegate : public CFlashDelegate<void(int)> { };
class ConUnselectedDelegate : public CFlashDelegate<void(int)> { };
// Flash id, x, y.
class ConMoveDelegate : public CFlashDelegate<void(int, int, int)> { };
class ConDragStartDelegate : public CFlashDelegate<void(int)> { };
class ConDragStopDelegate : public CFlashDelegate<void(int)> { };
// Flash id, width, height: the same signature as the move delegate, so only the member chosen
// tells a size from a position.
class ConSetSizeDelegate : public CFlashDelegate<void(int, int, int)> { };
class ConDragResizeStartDelegate : public CFlashDelegate<void(int)> { };
class ConDragResizeStopDelegate : public CFlashDelegate<void(int)> { };
class CshowTitleBarDelegate : public CFlashDelegate<void(int, bool)> { };
class CsetTitleDelegate : public CFlashDelegate<void(int, CAtlString)> { };
class CshowOptionsDelegate : public CFlashDelegate<void(int, bool)> { };
class CshowBorderDelegate : public CFlashDelegate<void(int, bool)> { };
class ConCloseDelegate : public CFlashDelegate<void(int)> { };
class ConMinimizeDelegate : public CFlashDelegate<void(int)> { };
class ConMaximizeDelegate : public CFlashDelegate<void(int)> { };
class ConActivateDelegate : public CFlashDelegate<void(int)> { };
class ConDeactivateDelegate : public CFlashDelegate<void(int)> { };
class ConNormalDelegate : public CFlashDelegate<void(int)> { };
// No result type: the answer is a separate message, sendDesktopBounds here and sendZoomRatio for
// the next one.
class CgetDesktopBoundsDelegate : public CFlashDelegate<void(int)> { };
class CgetZoomRatioDelegate : public CFlashDelegate<void(int)> { };
class ConFullScreenDelegate : public CFlashDelegate<void(int, bool)> { };
class CiconifyDelegate : public CFlashDelegate<void(int, bool)> { };
// Flash id, transparent, clickThrough.
class ConTransparentDelegate : public CFlashDelegate<void(int, bool, bool)> { };
// Flash id, red, green, blue, clickThrough.
class ConTransparentColorDelegate : public CFlashDelegate<void(int, int, int, int, bool)> { };
// Flash id, x, y, width, height, isProtected.
class ConProtectedDelegate : public CFlashDelegate<void(int, int, int, int, int, bool)> { };
class CsetScaleModeToNoScaleDelegate : public CFlashDelegate<void(int, bool)> { };

} // namespace WindowControl_namespace

// The component holds a plain pointer to this object and reaches the members by name, so the
// object has to stay at one address for as long as that pointer is set.
class CWindowControlDelegates {
public:
    // Has to be spelled out: declaring the copy constructor below, even as deleted, stops the
    // compiler from supplying a default one.
    CWindowControlDelegates() = default;
    // A copy would be a second set of delegates that the component does not point to. Deleting the
    // copy operations also leaves the class without implicit moves.
    CWindowControlDelegates(const CWindowControlDelegates&) = delete;
    CWindowControlDelegates& operator=(const CWindowControlDelegates&) = delete;

    // Fired from either side, since both interfaces carry the subscriptions.
    WindowControl_namespace::COnSubscribeDelegate OnSubscribe;
    WindowControl_namespace::COnUnsubscribeDelegate OnUnsubscribe;
    // From here to onUnselected the host fires and the content's side listens.
    WindowControl_namespace::CsendDesktopBoundsDelegate sendDesktopBounds;
    WindowControl_namespace::CsendZoomRatioDelegate sendZoomRatio;
    WindowControl_namespace::ConEnterDelegate onEnter;
    WindowControl_namespace::ConLeaveDelegate onLeave;
    WindowControl_namespace::ConSelectedDelegate onSelected;
    WindowControl_namespace::ConUnselectedDelegate onUnselected;
    // From here to the end the content's side fires and the host listens.
    WindowControl_namespace::ConMoveDelegate onMove;
    WindowControl_namespace::ConDragStartDelegate onDragStart;
    WindowControl_namespace::ConDragStopDelegate onDragStop;
    WindowControl_namespace::ConSetSizeDelegate onSetSize;
    WindowControl_namespace::ConDragResizeStartDelegate onDragResizeStart;
    WindowControl_namespace::ConDragResizeStopDelegate onDragResizeStop;
    WindowControl_namespace::CshowTitleBarDelegate showTitleBar;
    WindowControl_namespace::CsetTitleDelegate setTitle;
    WindowControl_namespace::CshowOptionsDelegate showOptions;
    WindowControl_namespace::CshowBorderDelegate showBorder;
    WindowControl_namespace::ConCloseDelegate onClose;
    WindowControl_namespace::ConMinimizeDelegate onMinimize;
    WindowControl_namespace::ConMaximizeDelegate onMaximize;
    WindowControl_namespace::ConActivateDelegate onActivate;
    WindowControl_namespace::ConDeactivateDelegate onDeactivate;
    WindowControl_namespace::ConNormalDelegate onNormal;
    WindowControl_namespace::CgetDesktopBoundsDelegate getDesktopBounds;
    WindowControl_namespace::CgetZoomRatioDelegate getZoomRatio;
    WindowControl_namespace::ConFullScreenDelegate onFullScreen;
    WindowControl_namespace::CiconifyDelegate iconify;
    WindowControl_namespace::ConTransparentDelegate onTransparent;
    WindowControl_namespace::ConTransparentColorDelegate onTransparentColor;
    WindowControl_namespace::ConProtectedDelegate onProtected;
    WindowControl_namespace::CsetScaleModeToNoScaleDelegate setScaleModeToNoScale;
};

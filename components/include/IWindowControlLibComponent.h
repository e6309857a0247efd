/*
 * The content's window requests leave through the methods at the end, and the host's answers and
 * page events come back through the listeners above them. The requests return nothing, even those
 * that ask for a value. An event object therefore adds its listeners first, then sends requests
 * with its movie's flashId, and gives the ids back when it is done.
 */
#pragma once

// The window-control family's library side: event objects hear the host's
// events and pass the content's requests and subscriptions on. Reached only
// through the registry.

#include "IGenericBase.h"
#include "WindowControlDelegates.h"

inline constexpr wchar_t UUID_IWindowControlLibComponent[] = L"{25FAE795-1EA3-4584-AA04-27D56B6F511E}";

// Subscription methods are declared alike in the host interface, so a class deriving from both
// overrides them once for both.
class IWindowControlLibComponent : public virtual IGenericBase {
public:
    using OnSubscribeListener = WindowControl_namespace::COnSubscribeDelegate::Listener;
    using OnUnsubscribeListener = WindowControl_namespace::COnUnsubscribeDelegate::Listener;
    using SendDesktopBoundsListener = WindowControl_namespace::CsendDesktopBoundsDelegate::Listener;
    using SendZoomRatioListener = WindowControl_namespace::CsendZoomRatioDelegate::Listener;
    using OnEnterListener = WindowControl_namespace::ConEnterDelegate::Listener;
    using OnLeaveListener = WindowControl_namespace::ConLeaveDelegate::Listener;
    using OnSelectedListener = WindowControl_namespace::ConSelectedDelegate::Listener;
    using OnUnselectedListener = WindowControl_namespace::ConUnselectedDelegate::Listener;

    // The same subscription delegates as on the host side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnSubscribeListener(OnSubscribeListener listener) = 0;
    // An event object's listener, for the subscriptions of its movie only.
    virtual int addOnSubscribeListenerFor(int flashId, OnSubscribeListener listener) = 0;
    // Accepts ids from either add method, the general one or the one for a single movie.
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnUnsubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnUnsubscribeListener(OnUnsubscribeListener listener) = 0;
    virtual int addOnUnsubscribeListenerFor(int flashId, OnUnsubscribeListener listener) = 0;
    virtual void removeOnUnsubscribeListener(int id) = 0;
    virtual void blockOnUnsubscribe(int id) = 0;
    virtual void unblockOnUnsubscribe(int id) = 0;

    // Brings the answer to getDesktopBounds. If the host answers while the request is still
    // running, only listeners added before it can hear the answer.
    virtual int addsendDesktopBoundsListener(SendDesktopBoundsListener listener) = 0;
    virtual void removesendDesktopBoundsListener(int id) = 0;
    virtual void blocksendDesktopBounds(int id) = 0;
    virtual void unblocksendDesktopBounds(int id) = 0;
    // Brings the answer to getZoomRatio, under the same order of calls.
    virtual int addsendZoomRatioListener(SendZoomRatioListener listener) = 0;
    virtual void removesendZoomRatioListener(int id) = 0;
    virtual void blocksendZoomRatio(int id) = 0;
    virtual void unblocksendZoomRatio(int id) = 0;
    // Adding here does not cover leaving; onLeave has its own list and id. Selection is split in
    // the same way.
    virtual int addonEnterListener(OnEnterListener listener) = 0;
    virtual void removeonEnterListener(int id) = 0;
    virtual void blockonEnter(int id) = 0;
    virtual void unblockonEnter(int id) = 0;
    virtual int addonLeaveListener(OnLeaveListener listener) = 0;
    virtual void removeonLeaveListener(int id) = 0;
    virtual void blockonLeave(int id) = 0;
    virtual void unblockonLeave(int id) = 0;
    virtual int addonSelectedListener(OnSelectedListener listener) = 0;
    virtual void removeonSelectedListener(int id) = 0;
    virtual void blockonSelected(int id) = 0;
    virtual void unblockonSelected(int id) = 0;
    virtual int addonUnselectedListener(OnUnselectedListener listener) = 0;
    virtual void removeonUnselectedListener(int id) = 0;
    virtual void blockonUnselected(int id) = 0;
    virtual void unblockonUnselected(int id) = 0;

    // Two plain ints, x before y; onSetSize likewise takes width before height.
    virtual void onMove(int flashId, int x, int y) = 0;
    virtual void onDragStart(int flashId) = 0;
    virtual void onDragStop(int flashId) = 0;
    virtual void onSetSize(int flashId, int width, int height) = 0;
    // Marks the start of a size drag; onDragResizeStop must follow, as the host has no other event
    // here that marks its end.
    virtual void onDragResizeStart(int flashId) = 0;
    virtual void onDragResizeStop(int flashId) = 0;
    virtual void showTitleBar(int flashId, bool show) = 0;
    virtual void setTitle(int flashId, CAtlString title) = 0;
    virtual void showOptions(int flashId, bool show) = 0;
    virtual void showBorder(int flashId, bool show) = 0;
    virtual void onClose(int flashId) = 0;
    virtual void onMinimize(int flashId) = 0;
    virtual void onMaximize(int flashId) = 0;
    virtual void onActivate(int flashId) = 0;
    virtual void onDeactivate(int flashId) = 0;
    virtual void onNormal(int flashId) = 0;
    // Returns at once with no value as its result; the rectangles arrive at the sendDesktopBounds
    // listeners.
    virtual void getDesktopBounds(int flashId) = 0;
    virtual void getZoomRatio(int flashId) = 0;
    virtual void onFullScreen(int flashId, bool fullScreen) = 0;
    virtual void iconify(int flashId, bool iconic) = 0;
    // For clicks to pass through, the second flag must be set as well; the two bools are separate
    // and their order is not checked.
    virtual void onTransparent(int flashId, bool transparent, bool clickThrough) = 0;
    // Pure red that lets clicks through is 255, 0, 0, true when each part runs from 0 to 255; int
    // itself sets no such limit.
    virtual void onTransparentColor(int flashId, int red, int green, int blue, bool clickThrough) = 0;
    // Takes a size, not a far corner: 10, 20, 100, 50 starts at x 10, y 20 and reaches x 110, y
    // 70.
    virtual void onProtected(int flashId, int x, int y, int width, int height, bool isProtected) = 0;
    virtual void setScaleModeToNoScale(int flashId, bool noScale) = 0;

    ~IWindowControlLibComponent() override = default;
};

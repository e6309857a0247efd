/*
 * The three tool changes arrive through listeners added here; only subscriptions and their
 * withdrawal can be fired from this side. A listener is known by the int id its add method
 * returned, and that id goes back to the methods of the same event.
 */
#pragma once

// The pen-tray family's library side: event objects hear the tool changes
// and pass the content's subscriptions on. Reached only through the
// registry.

#include "IGenericBase.h"
#include "PenTrayDelegates.h"

inline constexpr wchar_t UUID_IPenTrayLibComponent[] = L"{BE606A91-B868-4614-A3E4-BAE6B1A733B9}";

// The subscription methods have the same signatures as in the host interface, so in a class that
// derives from both, one override serves both bases. Changing a signature on one side only would
// split them into two functions.
class IPenTrayLibComponent : public virtual IGenericBase {
public:
    using PenSelectListener = PenTray_namespace::COnPenSelectDelegate::Listener;
    using NoToolListener = PenTray_namespace::COnNoToolDelegate::Listener;
    using EraserListener = PenTray_namespace::COnEraserDelegate::Listener;
    using SubscribeListener = PenTray_namespace::COnSubscribeDelegate::Listener;
    using UnsubscribeListener = PenTray_namespace::COnUnsubscribeDelegate::Listener;

    // Pen, no-tool and eraser are separate events, so an object that follows the current tool has
    // to add a listener for each and keep three ids.
    virtual int addOnPenSelectListener(PenSelectListener listener) = 0;
    virtual void removeOnPenSelectListener(int id) = 0;
    virtual void blockOnPenSelect(int id) = 0;
    virtual void unblockOnPenSelect(int id) = 0;
    virtual int addOnNoToolListener(NoToolListener listener) = 0;
    virtual void removeOnNoToolListener(int id) = 0;
    virtual void blockOnNoTool(int id) = 0;
    virtual void unblockOnNoTool(int id) = 0;
    virtual int addOnEraserListener(EraserListener listener) = 0;
    virtual void removeOnEraserListener(int id) = 0;
    virtual void blockOnEraser(int id) = 0;
    virtual void unblockOnEraser(int id) = 0;

    // The same subscription delegates as on the host side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnSubscribeListener(SubscribeListener listener) = 0;
    // An event object's listener, for the subscriptions of its movie only.
    virtual int addOnSubscribeListenerFor(int flashId, SubscribeListener listener) = 0;
    // Also the way out for listeners added with addOnSubscribeListenerFor.
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnUnsubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnUnsubscribeListener(UnsubscribeListener listener) = 0;
    virtual int addOnUnsubscribeListenerFor(int flashId, UnsubscribeListener listener) = 0;
    virtual void removeOnUnsubscribeListener(int id) = 0;
    virtual void blockOnUnsubscribe(int id) = 0;
    virtual void unblockOnUnsubscribe(int id) = 0;

    ~IPenTrayLibComponent() override = default;
};

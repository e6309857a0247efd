/*
 * Pen-down, pen-move and pen-up can only be listened to here; the calls that send something out
 * are the two subscription methods, EventConsumed and OnSmoothInk. Adding a listener returns an
 * int id, and the remove, block and unblock methods of the same event take that id back. An event
 * object therefore adds its listeners, keeps the ids and hands them back before it goes away.
 */
#pragma once

// The pen family's library side: event objects hear the pen events and pass
// the content's commands on. Reached only through the registry.

#include "IGenericBase.h"
#include "PenDelegates.h"

// The registry compares GUID strings letter for letter, so the lower-case b in 495b has to stay.
inline constexpr wchar_t UUID_IPenLibComponent[] = L"{1CE5FDF4-0C0C-495b-9F48-C7C29BD5E4EA}";

class IPenLibComponent : public virtual IGenericBase {
public:
    using PenDownListener = Pen_namespace::COnPenDownDelegate::Listener;
    using PenMoveListener = Pen_namespace::COnPenMoveDelegate::Listener;
    using PenUpListener = Pen_namespace::COnPenUpDelegate::Listener;
    using SubscribeListener = Pen_namespace::COnSubscribeDelegate::Listener;
    using UnsubscribeListener = Pen_namespace::COnUnsubscribeDelegate::Listener;

    virtual int addOnPenDownListener(PenDownListener listener) = 0;
    virtual void removeOnPenDownListener(int id) = 0;
    virtual void blockOnPenDown(int id) = 0;
    virtual void unblockOnPenDown(int id) = 0;
    virtual int addOnPenMoveListener(PenMoveListener listener) = 0;
    virtual void removeOnPenMoveListener(int id) = 0;
    virtual void blockOnPenMove(int id) = 0;
    virtual void unblockOnPenMove(int id) = 0;
    virtual int addOnPenUpListener(PenUpListener listener) = 0;
    virtual void removeOnPenUpListener(int id) = 0;
    virtual void blockOnPenUp(int id) = 0;
    virtual void unblockOnPenUp(int id) = 0;

    // The same subscription delegates as on the host side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnSubscribeListener(SubscribeListener listener) = 0;
    // An event object's listener, for the subscriptions of its movie only.
    virtual int addOnSubscribeListenerFor(int flashId, SubscribeListener listener) = 0;
    // Takes the ids from both add methods above; a per-movie listener has no removal method of its
    // own.
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnUnsubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnUnsubscribeListener(UnsubscribeListener listener) = 0;
    virtual int addOnUnsubscribeListenerFor(int flashId, UnsubscribeListener listener) = 0;
    virtual void removeOnUnsubscribeListener(int id) = 0;
    virtual void blockOnUnsubscribe(int id) = 0;
    virtual void unblockOnUnsubscribe(int id) = 0;

    // The answer is a separate call, not a listener's return value, so flashId has to say which
    // movie it comes from.
    virtual void EventConsumed(int flashId, bool consumed) = 0;
    virtual void OnSmoothInk(int flashId, bool smooth) = 0;

    ~IPenLibComponent() override = default;
};

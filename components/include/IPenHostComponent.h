/*
 * The host reports a stroke by calling OnPenDown, OnPenMove and OnPenUp with a flash id, a
 * position and board ids. Subscriptions, consumed events and smooth-ink notices come back through
 * listeners, each held by the id its add returned. A blocked listener keeps that id, since unblock
 * takes the same one.
 */
#pragma once

// The pen family's host side: the host fires the pen events and hears the
// content's subscriptions and what it says about the pen input.

#include "IGenericBase.h"
#include "PenDelegates.h"

inline constexpr wchar_t UUID_IPenHostComponent[] = L"{9FC376F6-5354-4c02-BC1F-174E55CB6843}";

class IPenHostComponent : public virtual IGenericBase {
public:
    using PenDownListener = Pen_namespace::COnPenDownDelegate::Listener;
    using PenMoveListener = Pen_namespace::COnPenMoveDelegate::Listener;
    using PenUpListener = Pen_namespace::COnPenUpDelegate::Listener;
    using SubscribeListener = Pen_namespace::COnSubscribeDelegate::Listener;
    using UnsubscribeListener = Pen_namespace::COnUnsubscribeDelegate::Listener;
    using EventConsumedListener = Pen_namespace::CEventConsumedDelegate::Listener;
    using SmoothInkListener = Pen_namespace::COnSmoothInkDelegate::Listener;

    // Colour and thickness come with this call alone. Whoever draws the stroke has to keep them
    // for the moves that follow, because OnPenMove and OnPenUp repeat only the position and the
    // board ids.
    virtual void OnPenDown(
        int flashId, float x, float y, float z, CRGBColour colour, int thickness, CBoardIDData ids)
        = 0;
    virtual void OnPenMove(int flashId, float x, float y, float z, CBoardIDData ids) = 0;
    virtual void OnPenUp(int flashId, float x, float y, float z, CBoardIDData ids) = 0;

    // The same subscription delegates as on the library side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    // Declared with the same signature as on the library side of the other families, except that
    // no flash id can be given: the listener itself has to sort out which movie subscribed.
    virtual int addOnSubscribeListener(SubscribeListener listener) = 0;
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnUnsubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnUnsubscribeListener(UnsubscribeListener listener) = 0;
    virtual void removeOnUnsubscribeListener(int id) = 0;
    virtual void blockOnUnsubscribe(int id) = 0;
    virtual void unblockOnUnsubscribe(int id) = 0;

    virtual int addEventConsumedListener(EventConsumedListener listener) = 0;
    virtual void removeEventConsumedListener(int id) = 0;
    virtual void blockEventConsumed(int id) = 0;
    virtual void unblockEventConsumed(int id) = 0;
    virtual int addOnSmoothInkListener(SmoothInkListener listener) = 0;
    virtual void removeOnSmoothInkListener(int id) = 0;
    virtual void blockOnSmoothInk(int id) = 0;
    virtual void unblockOnSmoothInk(int id) = 0;

    // IGenericBase is a virtual base, so its destructor runs after the component's own members are
    // gone.
    ~IPenHostComponent() override = default;
};

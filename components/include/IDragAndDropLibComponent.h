#pragma once

// The drag-and-drop family's library side: event objects hear the host's
// drag events and pass the content's subscriptions and requests on.
// Reached only through the registry.

#include "DragAndDropDelegates.h"
#include "IGenericBase.h"

// The lower-case "e" of "468e" is part of the GUID as stored.
inline constexpr wchar_t UUID_IDragAndDropLibComponent[] = L"{2A6144C3-BE33-468e-B040-559B52EE5023}";

class IDragAndDropLibComponent : public virtual IGenericBase {
public:
    using SubscribeListener = DragAndDrop_namespace::COnSubscribeDelegate::Listener;
    using UnsubscribeListener = DragAndDrop_namespace::COnUnsubscribeDelegate::Listener;
    using DragDropEnterListener = DragAndDrop_namespace::CDragDropEnterDelegate::Listener;
    using DragDropDropListener = DragAndDrop_namespace::CDragDropDropDelegate::Listener;
    using DragDropLeaveListener = DragAndDrop_namespace::CDragDropLeaveDelegate::Listener;
    using DragDropOverListener = DragAndDrop_namespace::CDragDropOverDelegate::Listener;

    // The same subscription delegates as on the host side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnSubscribeListener(SubscribeListener listener) = 0;
    // An event object's listener, for the subscriptions of its movie only.
    virtual int addOnSubscribeListenerFor(int flashId, SubscribeListener listener) = 0;
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnUnsubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnUnsubscribeListener(UnsubscribeListener listener) = 0;
    virtual int addOnUnsubscribeListenerFor(int flashId, UnsubscribeListener listener) = 0;
    virtual void removeOnUnsubscribeListener(int id) = 0;
    virtual void blockOnUnsubscribe(int id) = 0;
    virtual void unblockOnUnsubscribe(int id) = 0;

    virtual int addDragDropEnterListener(DragDropEnterListener listener) = 0;
    virtual void removeDragDropEnterListener(int id) = 0;
    virtual void blockDragDropEnter(int id) = 0;
    virtual void unblockDragDropEnter(int id) = 0;
    virtual int addDragDropDropListener(DragDropDropListener listener) = 0;
    virtual void removeDragDropDropListener(int id) = 0;
    virtual void blockDragDropDrop(int id) = 0;
    virtual void unblockDragDropDrop(int id) = 0;
    virtual void DoDragDrop(int flashId, CAtlString data, CAtlString dataType) = 0;
    virtual void DoDragScreenCapture(int flashId, tagRECT area) = 0;
    virtual int addDragDropLeaveListener(DragDropLeaveListener listener) = 0;
    virtual void removeDragDropLeaveListener(int id) = 0;
    virtual void blockDragDropLeave(int id) = 0;
    virtual void unblockDragDropLeave(int id) = 0;
    virtual int addDragDropOverListener(DragDropOverListener listener) = 0;
    virtual void removeDragDropOverListener(int id) = 0;
    virtual void blockDragDropOver(int id) = 0;
    virtual void unblockDragDropOver(int id) = 0;
    virtual void SupportedType(int flashId, CAtlString dataType) = 0;

    ~IDragAndDropLibComponent() override = default;
};

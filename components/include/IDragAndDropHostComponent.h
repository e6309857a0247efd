/*
 * The host drives a drag over a movie by calling the DragDrop methods here, and event objects
 * receive those calls through listeners added on the library interface. The other direction starts
 * at the library interface, whose DoDragDrop, DoDragScreenCapture and SupportedType match the
 * listeners the host adds here. Each add returns an int id, which is the handle for the matching
 * remove, block and unblock.
 */
#pragma once

// The drag-and-drop family's host side: the host fires the drag events over
// a movie and listens to the content's subscriptions and requests.

#include "DragAndDropDelegates.h"
#include "IGenericBase.h"

// The lower-case "ad" of "45ad" is part of the GUID as stored.
inline constexpr wchar_t UUID_IDragAndDropHostComponent[] = L"{8C3EE321-B79C-45ad-ADE4-C04188647EF0}";

class IDragAndDropHostComponent : public virtual IGenericBase {
public:
    using SubscribeListener = DragAndDrop_namespace::COnSubscribeDelegate::Listener;
    using UnsubscribeListener = DragAndDrop_namespace::COnUnsubscribeDelegate::Listener;
    using DoDragDropListener = DragAndDrop_namespace::CDoDragDropDelegate::Listener;
    using DoDragScreenCaptureListener = DragAndDrop_namespace::CDoDragScreenCaptureDelegate::Listener;
    using SupportedTypeListener = DragAndDrop_namespace::CSupportedTypeDelegate::Listener;

    // The same subscription delegates as on the library side.
    virtual void OnSubscribe(int flashId, CAtlString eventName) = 0;
    // There is no form taking a flash id, unlike addOnSubscribeListenerFor on the library side, so
    // a host listener has to tell movies apart by the flash id it is called with.
    virtual int addOnSubscribeListener(SubscribeListener listener) = 0;
    virtual void removeOnSubscribeListener(int id) = 0;
    virtual void blockOnSubscribe(int id) = 0;
    virtual void unblockOnSubscribe(int id) = 0;
    virtual void OnUnsubscribe(int flashId, CAtlString eventName) = 0;
    virtual int addOnUnsubscribeListener(UnsubscribeListener listener) = 0;
    virtual void removeOnUnsubscribeListener(int id) = 0;
    virtual void blockOnUnsubscribe(int id) = 0;
    virtual void unblockOnUnsubscribe(int id) = 0;

    // Only DragDropEnter and DragDropDrop carry the data and its type; DragDropOver brings just a
    // position and DragDropLeave just the flash id. A drop has no coordinates, so its place is
    // known only from the last DragDropOver.
    virtual void DragDropEnter(int flashId, CAtlString data, CAtlString dataType) = 0;
    virtual void DragDropDrop(int flashId, CAtlString data, CAtlString dataType) = 0;
    // Keep the returned id with its own delegate's methods. IFlashEvent counts an id below 0 as a
    // failed add, while 0 is a valid id.
    virtual int addDoDragDropListener(DoDragDropListener listener) = 0;
    virtual void removeDoDragDropListener(int id) = 0;
    virtual void blockDoDragDrop(int id) = 0;
    virtual void unblockDoDragDrop(int id) = 0;
    virtual int addDoDragScreenCaptureListener(DoDragScreenCaptureListener listener) = 0;
    virtual void removeDoDragScreenCaptureListener(int id) = 0;
    virtual void blockDoDragScreenCapture(int id) = 0;
    virtual void unblockDoDragScreenCapture(int id) = 0;
    virtual void DragDropLeave(int flashId) = 0;
    virtual void DragDropOver(int flashId, int x, int y) = 0;
    virtual int addSupportedTypeListener(SupportedTypeListener listener) = 0;
    virtual void removeSupportedTypeListener(int id) = 0;
    virtual void blockSupportedType(int id) = 0;
    virtual void unblockSupportedType(int id) = 0;

    ~IDragAndDropHostComponent() override = default;
};

/*
 * Carries drag-and-drop traffic both ways between the host and embedded content. The host fires
 * enter, over, leave and drop through the public methods, and the family's event objects hear them
 * through the private listener methods. Content requests run the other way: they are fired through
 * the private methods and heard by listeners the host adds publicly. The listeners are kept in the
 * delegates, so setDelegates has to come before the first add.
 */
#pragma once

// The drag-and-drop family's component: both interfaces on one GUID list,
// every operation passed straight to the delegate holder (the drag-and-drop
// event manager) set with setDelegates. Without a holder, firing does
// nothing and adding gives -1. The library interface is inherited
// privately: only the registry reaches it.

#include "IDragAndDropHostComponent.h"
#include "IDragAndDropLibComponent.h"

// Access follows the static type: a method private here can still be called through an
// IDragAndDropLibComponent pointer, which CGenPtr obtains by casting down from IGeneric.
class CDragAndDropComponent : public IDragAndDropHostComponent, private IDragAndDropLibComponent {
public:
    CDragAndDropComponent();
    ~CDragAndDropComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CDragAndDropDelegates* delegates) { m_pDelegates = delegates; }

    // The subscriptions are on both interfaces, one delegate each.
    void OnSubscribe(int flashId, CAtlString eventName) override;
    int addOnSubscribeListener(IDragAndDropHostComponent::SubscribeListener listener) override;
    // Hears subscriptions of one movie only. The delegate files it under route flashId + 1, so
    // flash id 25 uses route 26, and a subscription repeated within one command does not reach it
    // again.
    int addOnSubscribeListenerFor(int flashId, IDragAndDropHostComponent::SubscribeListener listener) override;
    // Each event has its own delegate, so pass only an id that the add method of the same event
    // returned.
    void removeOnSubscribeListener(int id) override;
    void blockOnSubscribe(int id) override;
    void unblockOnSubscribe(int id) override;
    void OnUnsubscribe(int flashId, CAtlString eventName) override;
    int addOnUnsubscribeListener(IDragAndDropHostComponent::UnsubscribeListener listener) override;
    int addOnUnsubscribeListenerFor(int flashId, IDragAndDropHostComponent::UnsubscribeListener listener) override;
    void removeOnUnsubscribeListener(int id) override;
    void blockOnUnsubscribe(int id) override;
    void unblockOnUnsubscribe(int id) override;
    void DragDropEnter(int flashId, CAtlString data, CAtlString dataType) override;
    void DragDropDrop(int flashId, CAtlString data, CAtlString dataType) override;
    int addDoDragDropListener(IDragAndDropHostComponent::DoDragDropListener listener) override;
    void removeDoDragDropListener(int id) override;
    void blockDoDragDrop(int id) override;
    void unblockDoDragDrop(int id) override;
    int addDoDragScreenCaptureListener(
        IDragAndDropHostComponent::DoDragScreenCaptureListener listener) override;
    void removeDoDragScreenCaptureListener(int id) override;
    void blockDoDragScreenCapture(int id) override;
    void unblockDoDragScreenCapture(int id) override;
    void DragDropLeave(int flashId) override;
    // The coordinates are signed, and negative values such as x = -5 are passed on.
    void DragDropOver(int flashId, int x, int y) override;
    int addSupportedTypeListener(IDragAndDropHostComponent::SupportedTypeListener listener) override;
    void removeSupportedTypeListener(int id) override;
    void blockSupportedType(int id) override;
    void unblockSupportedType(int id) override;

private:
    // Unlike the subscriptions, the drag events have no per-movie add, so a listener has to
    // compare the flash id itself.
    int addDragDropEnterListener(IDragAndDropLibComponent::DragDropEnterListener listener) override;
    void removeDragDropEnterListener(int id) override;
    void blockDragDropEnter(int id) override;
    void unblockDragDropEnter(int id) override;
    int addDragDropDropListener(IDragAndDropLibComponent::DragDropDropListener listener) override;
    void removeDragDropDropListener(int id) override;
    void blockDragDropDrop(int id) override;
    void unblockDragDropDrop(int id) override;
    // Private, so host code holding the component can listen for drag requests but not fire them.
    void DoDragDrop(int flashId, CAtlString data, CAtlString dataType) override;
    void DoDragScreenCapture(int flashId, tagRECT area) override;
    int addDragDropLeaveListener(IDragAndDropLibComponent::DragDropLeaveListener listener) override;
    void removeDragDropLeaveListener(int id) override;
    void blockDragDropLeave(int id) override;
    void unblockDragDropLeave(int id) override;
    int addDragDropOverListener(IDragAndDropLibComponent::DragDropOverListener listener) override;
    void removeDragDropOverListener(int id) override;
    void blockDragDropOver(int id) override;
    void unblockDragDropOver(int id) override;
    void SupportedType(int flashId, CAtlString dataType) override;

    // Replacing the holder leaves earlier listeners and their ids behind in the old one.
    CDragAndDropDelegates* m_pDelegates = nullptr;
};

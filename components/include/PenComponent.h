#pragma once

// The pen family's component: both interfaces on one GUID list, every
// operation passed straight to the delegate holder (the pen event manager)
// set with setDelegates. Without a holder, firing does nothing and adding
// gives -1. The library interface is inherited privately: only the registry
// reaches it.

#include "IPenHostComponent.h"
#include "IPenLibComponent.h"

class CPenComponent : public IPenHostComponent, private IPenLibComponent {
public:
    CPenComponent();
    ~CPenComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CPenDelegates* delegates) { m_pDelegates = delegates; }

    void OnPenDown(
        int flashId, float x, float y, float z, CRGBColour colour, int thickness, CBoardIDData ids) override;
    void OnPenMove(int flashId, float x, float y, float z, CBoardIDData ids) override;
    void OnPenUp(int flashId, float x, float y, float z, CBoardIDData ids) override;

    // On both interfaces, one delegate each.
    void OnSubscribe(int flashId, CAtlString eventName) override;
    int addOnSubscribeListener(IPenHostComponent::SubscribeListener listener) override;
    int addOnSubscribeListenerFor(int flashId, IPenHostComponent::SubscribeListener listener) override;
    void removeOnSubscribeListener(int id) override;
    void blockOnSubscribe(int id) override;
    void unblockOnSubscribe(int id) override;
    void OnUnsubscribe(int flashId, CAtlString eventName) override;
    int addOnUnsubscribeListener(IPenHostComponent::UnsubscribeListener listener) override;
    int addOnUnsubscribeListenerFor(int flashId, IPenHostComponent::UnsubscribeListener listener) override;
    void removeOnUnsubscribeListener(int id) override;
    void blockOnUnsubscribe(int id) override;
    void unblockOnUnsubscribe(int id) override;

    int addEventConsumedListener(IPenHostComponent::EventConsumedListener listener) override;
    void removeEventConsumedListener(int id) override;
    void blockEventConsumed(int id) override;
    void unblockEventConsumed(int id) override;
    int addOnSmoothInkListener(IPenHostComponent::SmoothInkListener listener) override;
    void removeOnSmoothInkListener(int id) override;
    void blockOnSmoothInk(int id) override;
    void unblockOnSmoothInk(int id) override;

private:
    int addOnPenDownListener(IPenLibComponent::PenDownListener listener) override;
    void removeOnPenDownListener(int id) override;
    void blockOnPenDown(int id) override;
    void unblockOnPenDown(int id) override;
    int addOnPenMoveListener(IPenLibComponent::PenMoveListener listener) override;
    void removeOnPenMoveListener(int id) override;
    void blockOnPenMove(int id) override;
    void unblockOnPenMove(int id) override;
    int addOnPenUpListener(IPenLibComponent::PenUpListener listener) override;
    void removeOnPenUpListener(int id) override;
    void blockOnPenUp(int id) override;
    void unblockOnPenUp(int id) override;
    void EventConsumed(int flashId, bool consumed) override;
    void OnSmoothInk(int flashId, bool smooth) override;

    CPenDelegates* m_pDelegates = nullptr;
};

#pragma once

// The pen family's component: both interfaces on one GUID list, every
// operation passed straight to the delegate holder (the pen event manager)
// set with setDelegates. Without a holder, firing does nothing and adding
// gives -1. The library interface is inherited privately: only the registry
// reaches it.

#include "CFlashSubscriptionComponent.h"
#include "IPenHostComponent.h"
#include "IPenLibComponent.h"

class CPenComponent : public CFlashSubscriptionComponent<IPenHostComponent, IPenLibComponent, CPenDelegates> {
public:
    CPenComponent();
    ~CPenComponent() override;

    void OnPenDown(
        int flashId, float x, float y, float z, CRGBColour colour, int thickness, CBoardIDData ids) override;
    void OnPenMove(int flashId, float x, float y, float z, CBoardIDData ids) override;
    void OnPenUp(int flashId, float x, float y, float z, CBoardIDData ids) override;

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
};

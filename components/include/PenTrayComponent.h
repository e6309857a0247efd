#pragma once

// The pen-tray family's component: both interfaces on one GUID list, every
// operation passed straight to the delegate holder (the pen-tray event
// manager) set with setDelegates. Without a holder, firing does nothing and
// adding gives -1. The library interface is inherited privately: only the
// registry reaches it.

#include "IPenTrayHostComponent.h"
#include "IPenTrayLibComponent.h"

class CPenTrayComponent : public IPenTrayHostComponent, private IPenTrayLibComponent {
public:
    CPenTrayComponent();
    ~CPenTrayComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CPenTrayDelegates* delegates) { m_pDelegates = delegates; }

    void OnPenSelect(int flashId, CRGBColour stroke, int thickness, CRGBColour fill, int opacity,
        CBoardIDData ids) override;
    void OnNoTool(int flashId, CBoardIDData ids) override;
    void OnEraser(int flashId, CBoardIDData ids) override;

    // On both interfaces, one delegate each.
    void OnSubscribe(int flashId, CAtlString eventName) override;
    int addOnSubscribeListener(IPenTrayHostComponent::SubscribeListener listener) override;
    int addOnSubscribeListenerFor(int flashId, IPenTrayHostComponent::SubscribeListener listener) override;
    void removeOnSubscribeListener(int id) override;
    void blockOnSubscribe(int id) override;
    void unblockOnSubscribe(int id) override;
    void OnUnsubscribe(int flashId, CAtlString eventName) override;
    int addOnUnsubscribeListener(IPenTrayHostComponent::UnsubscribeListener listener) override;
    int addOnUnsubscribeListenerFor(int flashId, IPenTrayHostComponent::UnsubscribeListener listener) override;
    void removeOnUnsubscribeListener(int id) override;
    void blockOnUnsubscribe(int id) override;
    void unblockOnUnsubscribe(int id) override;

private:
    int addOnPenSelectListener(IPenTrayLibComponent::PenSelectListener listener) override;
    void removeOnPenSelectListener(int id) override;
    void blockOnPenSelect(int id) override;
    void unblockOnPenSelect(int id) override;
    int addOnNoToolListener(IPenTrayLibComponent::NoToolListener listener) override;
    void removeOnNoToolListener(int id) override;
    void blockOnNoTool(int id) override;
    void unblockOnNoTool(int id) override;
    int addOnEraserListener(IPenTrayLibComponent::EraserListener listener) override;
    void removeOnEraserListener(int id) override;
    void blockOnEraser(int id) override;
    void unblockOnEraser(int id) override;

    CPenTrayDelegates* m_pDelegates = nullptr;
};

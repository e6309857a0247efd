#pragma once

// The pen-tray family's component: both interfaces on one GUID list, every
// operation passed straight to the delegate holder (the pen-tray event
// manager) set with setDelegates. Without a holder, firing does nothing and
// adding gives -1. The library interface is inherited privately: only the
// registry reaches it.

#include "CFlashSubscriptionComponent.h"
#include "IPenTrayHostComponent.h"
#include "IPenTrayLibComponent.h"

class CPenTrayComponent
    : public CFlashSubscriptionComponent<IPenTrayHostComponent, IPenTrayLibComponent, CPenTrayDelegates> {
public:
    CPenTrayComponent();
    ~CPenTrayComponent() override;

    void OnPenSelect(int flashId, CRGBColour stroke, int thickness, CRGBColour fill, int opacity,
        CBoardIDData ids) override;
    void OnNoTool(int flashId, CBoardIDData ids) override;
    void OnEraser(int flashId, CBoardIDData ids) override;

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
};

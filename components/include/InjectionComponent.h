#pragma once

// The injection family's component: both interfaces on one GUID list,
// every operation passed straight to the delegate holder (the injection
// event manager) set with setDelegates. Without a holder, firing does
// nothing and adding gives -1. The library interface is inherited
// privately: only the registry reaches it.

#include "IInjectionHostComponent.h"
#include "IInjectionLibComponent.h"

class CInjectionComponent : public IInjectionHostComponent, private IInjectionLibComponent {
public:
    CInjectionComponent();
    ~CInjectionComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CInjectionDelegates* delegates) { m_pDelegates = delegates; }

    int addInjectTextListener(InjectTextListener listener) override;
    void removeInjectTextListener(int id) override;
    void blockInjectText(int id) override;
    void unblockInjectText(int id) override;
    int addInjectXMLListener(InjectXMLListener listener) override;
    void removeInjectXMLListener(int id) override;
    void blockInjectXML(int id) override;
    void unblockInjectXML(int id) override;
    int addInjectScreenCaptureListener(InjectScreenCaptureListener listener) override;
    void removeInjectScreenCaptureListener(int id) override;
    void blockInjectScreenCapture(int id) override;
    void unblockInjectScreenCapture(int id) override;

private:
    void InjectText(int flashId, int x, int y, CAtlString text) override;
    void InjectXML(int flashId, int x, int y, CAtlString type, CAtlString xmlText) override;
    void InjectScreenCapture(int flashId, int x, int y, tagRECT area) override;

    CInjectionDelegates* m_pDelegates = nullptr;
};

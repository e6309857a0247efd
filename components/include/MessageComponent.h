#pragma once

// The message family's component: both interfaces on one GUID list, every
// operation passed straight to the delegate holder (the message event
// manager) set with setDelegates. Without a holder, firing does nothing and
// adding gives -1. The library interface is inherited privately: only the
// registry reaches it.

#include "IMessageHostComponent.h"
#include "IMessageLibComponent.h"

class CMessageComponent : public IMessageHostComponent, private IMessageLibComponent {
public:
    CMessageComponent();
    ~CMessageComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CMessageDelegates* delegates) { m_pDelegates = delegates; }

    void onSendHostMessage(int flashId, CAtlString message) override;
    int addonSendFlashMessageListener(FlashMessageListener listener) override;
    void removeonSendFlashMessageListener(int id) override;
    void blockonSendFlashMessage(int id) override;
    void unblockonSendFlashMessage(int id) override;

private:
    int addonSendHostMessageListener(HostMessageListener listener) override;
    void removeonSendHostMessageListener(int id) override;
    void blockonSendHostMessage(int id) override;
    void unblockonSendHostMessage(int id) override;
    void onSendFlashMessage(int flashId, CAtlString message) override;

    CMessageDelegates* m_pDelegates = nullptr;
};

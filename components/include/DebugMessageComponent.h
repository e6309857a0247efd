#pragma once

// The debug-message family's component: both interfaces on one GUID list,
// every operation passed straight to the delegate holder (the debug-message
// event manager) set with setDelegates. Without a holder, firing and the
// listener operations do nothing and adding gives -1. With one, remove,
// block and unblock throw std::exception for an index outside 0 to the
// number of listeners ever added - 1. The library interface is inherited
// privately: only the registry reaches it.

#include "IDebugMessageHostComponent.h"
#include "IDebugMessageLibComponent.h"

class CDebugMessageComponent : public IDebugMessageHostComponent, private IDebugMessageLibComponent {
public:
    CDebugMessageComponent();
    ~CDebugMessageComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CDebugMessageDelegates* delegates) { m_pDelegates = delegates; }

    int addOnAlertMessageListener(AlertMessageListener listener) override;
    void removeOnAlertMessageListener(int id) override;
    void blockOnAlertMessage(int id) override;
    void unblockOnAlertMessage(int id) override;
    int addOnTraceMessageListener(TraceMessageListener listener) override;
    void removeOnTraceMessageListener(int id) override;
    void blockOnTraceMessage(int id) override;
    void unblockOnTraceMessage(int id) override;
    int addOnWarnMessageListener(WarnMessageListener listener) override;
    void removeOnWarnMessageListener(int id) override;
    void blockOnWarnMessage(int id) override;
    void unblockOnWarnMessage(int id) override;

private:
    void OnAlertMessage(int flashId, CAtlString message) override;
    void OnTraceMessage(int flashId, CAtlString message) override;
    void OnWarnMessage(int flashId, CAtlString message) override;

    CDebugMessageDelegates* m_pDelegates = nullptr;
};

#pragma once

// The persistence family's component: both interfaces on one GUID list,
// every operation passed straight to the delegate holder (the persistence
// event manager) set with setDelegates. Without a holder, firing does
// nothing and adding gives -1. The library interface is inherited
// privately: only the registry reaches it.

#include "IPersistenceHostComponent.h"
#include "IPersistenceLibComponent.h"

class CPersistenceComponent : public IPersistenceHostComponent, private IPersistenceLibComponent {
public:
    CPersistenceComponent();
    ~CPersistenceComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CPersistenceDelegates* delegates) { m_pDelegates = delegates; }

    void SetState(int flashId, CAtlString state, CAtlString resources) override;
    void OnRestoreInitial(int flashId) override;
    void OnWriteState(int flashId) override;
    int addOnSetStateListener(OnSetStateListener listener) override;
    void removeOnSetStateListener(int id) override;
    void blockOnSetState(int id) override;
    void unblockOnSetState(int id) override;

private:
    int addSetStateListener(SetStateListener listener) override;
    void removeSetStateListener(int id) override;
    void blockSetState(int id) override;
    void unblockSetState(int id) override;
    int addOnRestoreInitialListener(RestoreInitialListener listener) override;
    void removeOnRestoreInitialListener(int id) override;
    void blockOnRestoreInitial(int id) override;
    void unblockOnRestoreInitial(int id) override;
    int addOnWriteStateListener(WriteStateListener listener) override;
    void removeOnWriteStateListener(int id) override;
    void blockOnWriteState(int id) override;
    void unblockOnWriteState(int id) override;
    void OnSetState(int flashId, CAtlString state, CAtlString resources) override;

    CPersistenceDelegates* m_pDelegates = nullptr;
};

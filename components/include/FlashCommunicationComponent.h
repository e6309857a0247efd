#pragma once

// The hub's implementation: every operation passes straight to the delegate
// holder that its owner sets (setDelegates) before anything fires it.
// Without a holder, firing does nothing and adding gives -1.

#include "IFlashCommunicationComponent.h"

class CFlashCommunicationComponent : public IFlashCommunicationComponent {
public:
    CFlashCommunicationComponent();
    ~CFlashCommunicationComponent() override;

    // Not owned; it must outlive the hub or be taken away first.
    void setDelegates(CFlashCommunicationDelegates* delegates) { m_pDelegates = delegates; }

    void FSCommand(int flashId, CAtlString command, CAtlString arguments) override;
    int addFSCommandListener(FSCommandListener listener) override;
    void removeFSCommandListener(int id) override;
    void blockFSCommand(int id) override;
    void unblockFSCommand(int id) override;

    void SetVariable(int flashId, CAtlString variable, CAtlString value) override;
    int addSetVariableListener(SetVariableListener listener) override;
    void removeSetVariableListener(int id) override;
    void blockSetVariable(int id) override;
    void unblockSetVariable(int id) override;

    int addFSCommandListenerFor(int flashId, CAtlString command, FSCommandListener listener) override;

private:
    CFlashCommunicationDelegates* m_pDelegates = nullptr;
};

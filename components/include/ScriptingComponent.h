#pragma once

// The scripting family's component: one interface, every operation passed
// straight to the delegate holder (the scripting event manager) set with
// setDelegates. Without a holder, firing does nothing and adding gives -1.

#include "IScriptingComponent.h"

class CScriptingComponent : public IScriptingComponent {
public:
    CScriptingComponent();
    ~CScriptingComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CScriptingDelegates* delegates) { m_pDelegates = delegates; }

    void Evaluate(CAtlString script) override;
    int addEvaluateListener(EvaluateListener listener) override;
    void removeEvaluateListener(int id) override;
    void blockEvaluate(int id) override;
    void unblockEvaluate(int id) override;
    void LoadScript(CAtlString script) override;
    int addLoadScriptListener(LoadScriptListener listener) override;
    void removeLoadScriptListener(int id) override;
    void blockLoadScript(int id) override;
    void unblockLoadScript(int id) override;

private:
    CScriptingDelegates* m_pDelegates = nullptr;
};

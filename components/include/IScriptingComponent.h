#pragma once

// The scripting family's one interface. Its presence in the registry is
// what lets event objects hand the content's scripts to the host's
// scripting service; its own delegates reach only whoever listens to them.

#include "IGenericBase.h"
#include "ScriptingDelegates.h"

inline constexpr wchar_t UUID_IScriptingComponent[] = L"{3D51F7B4-5A4A-492e-A58D-2C3F883246B3}";

class IScriptingComponent : public virtual IGenericBase {
public:
    using EvaluateListener = Scripting_namespace::CEvaluateDelegate::Listener;
    using LoadScriptListener = Scripting_namespace::CLoadScriptDelegate::Listener;

    virtual void Evaluate(CAtlString script) = 0;
    virtual int addEvaluateListener(EvaluateListener listener) = 0;
    virtual void removeEvaluateListener(int id) = 0;
    virtual void blockEvaluate(int id) = 0;
    virtual void unblockEvaluate(int id) = 0;
    virtual void LoadScript(CAtlString script) = 0;
    virtual int addLoadScriptListener(LoadScriptListener listener) = 0;
    virtual void removeLoadScriptListener(int id) = 0;
    virtual void blockLoadScript(int id) = 0;
    virtual void unblockLoadScript(int id) = 0;

    ~IScriptingComponent() override = default;
};

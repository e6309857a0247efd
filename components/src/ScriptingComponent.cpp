/*
 * Offers two script events, Evaluate and LoadScript, to callers that look the component up by
 * GUID. Raising an event, or adding, removing, blocking or unblocking its listeners, is passed
 * straight to the event object of the same name in m_pDelegates. While that pointer is null, a
 * raise does nothing and an add gives -1.
 */
#include "ScriptingComponent.h"

CScriptingComponent::CScriptingComponent()
{
    // Listed before registration, because CServiceBroker::registerComponent collects the GUIDs at
    // that moment; it passes over UUID_IGeneric.
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IScriptingComponent, L"iscriptinglibcomponents");
}

// The GUID list goes with the base; the delegates are not ours.
CScriptingComponent::~CScriptingComponent() = default;

void CScriptingComponent::Evaluate(CAtlString script)
{
    if (m_pDelegates)
        m_pDelegates->Evaluate(script);
}

int CScriptingComponent::addEvaluateListener(EvaluateListener listener)
{
    // -1 tells the caller that the listener was not kept, so there is no id to remove or block
    // later.
    return m_pDelegates ? m_pDelegates->Evaluate.addEventListener(listener) : -1;
}

void CScriptingComponent::removeEvaluateListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->Evaluate.removeEventListener(id);
}

void CScriptingComponent::blockEvaluate(int id)
{
    if (m_pDelegates)
        m_pDelegates->Evaluate.block(id);
}

void CScriptingComponent::unblockEvaluate(int id)
{
    if (m_pDelegates)
        m_pDelegates->Evaluate.unblock(id);
}

void CScriptingComponent::LoadScript(CAtlString script)
{
    if (m_pDelegates)
        m_pDelegates->LoadScript(script);
}

int CScriptingComponent::addLoadScriptListener(LoadScriptListener listener)
{
    return m_pDelegates ? m_pDelegates->LoadScript.addEventListener(listener) : -1;
}

void CScriptingComponent::removeLoadScriptListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->LoadScript.removeEventListener(id);
}

void CScriptingComponent::blockLoadScript(int id)
{
    if (m_pDelegates)
        m_pDelegates->LoadScript.block(id);
}

void CScriptingComponent::unblockLoadScript(int id)
{
    if (m_pDelegates)
        m_pDelegates->LoadScript.unblock(id);
}

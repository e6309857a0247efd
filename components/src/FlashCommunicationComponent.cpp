#include "FlashCommunicationComponent.h"

CFlashCommunicationComponent::CFlashCommunicationComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IFlashCommunicationComponent, L"iflashcommunicationlibcomponents");
}

CFlashCommunicationComponent::~CFlashCommunicationComponent() = default;

void CFlashCommunicationComponent::FSCommand(int flashId, CAtlString command, CAtlString arguments)
{
    if (m_pDelegates)
        m_pDelegates->FSCommand(flashId, command, arguments);
}

int CFlashCommunicationComponent::addFSCommandListener(FSCommandListener listener)
{
    return m_pDelegates ? m_pDelegates->FSCommand.addEventListener(listener) : -1;
}

void CFlashCommunicationComponent::removeFSCommandListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->FSCommand.removeEventListener(id);
}

void CFlashCommunicationComponent::blockFSCommand(int id)
{
    if (m_pDelegates)
        m_pDelegates->FSCommand.block(id);
}

void CFlashCommunicationComponent::unblockFSCommand(int id)
{
    if (m_pDelegates)
        m_pDelegates->FSCommand.unblock(id);
}

void CFlashCommunicationComponent::SetVariable(int flashId, CAtlString variable, CAtlString value)
{
    if (m_pDelegates)
        m_pDelegates->SetVariable(flashId, variable, value);
}

int CFlashCommunicationComponent::addSetVariableListener(SetVariableListener listener)
{
    return m_pDelegates ? m_pDelegates->SetVariable.addEventListener(listener) : -1;
}

void CFlashCommunicationComponent::removeSetVariableListener(int id)
{
    if (m_pDelegates)
        m_pDelegates->SetVariable.removeEventListener(id);
}

void CFlashCommunicationComponent::blockSetVariable(int id)
{
    if (m_pDelegates)
        m_pDelegates->SetVariable.block(id);
}

void CFlashCommunicationComponent::unblockSetVariable(int id)
{
    if (m_pDelegates)
        m_pDelegates->SetVariable.unblock(id);
}

/*
 * Carries traffic between Flash content and its handlers through two delegates, FSCommand for
 * commands and SetVariable for values. Adding a listener returns an id, which is then used to
 * remove, block or unblock it. A command is fired under a route made from content id and object
 * name, and a listener for one object is added under the same computation, so both sides must use
 * FlashCommandRoute. With no delegates set, events are dropped, adding returns -1 and the other
 * calls do nothing.
 */
#include "FlashCommunicationComponent.h"

#include "CFlashCommandScope.h"

namespace {

// The route of the commands of one content to one object name: one number
// for every spelling CompareNoCase takes as the same; 0 is no route.
std::uint64_t FlashCommandRoute(int flashId, const CAtlString& command)
{
    // Different pairs can share a route: hash 5 with id 3 and hash 4 with id 2 both XOR to 6. A
    // routed listener therefore still has to compare id and name.
    const std::uint64_t route
        = (command.HashNoCase() ^ std::uint64_t(unsigned(flashId))) * 0x9E3779B97F4A7C15ull;
    // The multiplier is odd, so only an XOR of 0 yields 0, as with hash 7 and id 7; that pair gets
    // 1 instead.
    return route ? route : 1;
}

} // namespace

CFlashCommunicationComponent::CFlashCommunicationComponent()
{
    addInterface(UUID_IGeneric, L"IGeneric");
    addInterface(UUID_IFlashCommunicationComponent, L"iflashcommunicationlibcomponents");
}

CFlashCommunicationComponent::~CFlashCommunicationComponent() = default;

void CFlashCommunicationComponent::FSCommand(int flashId, CAtlString command, CAtlString arguments)
{
    if (!m_pDelegates)
        return;
    // Lives to the end of the function, so it spans the whole fireRoute call.
    const CFlashCommandScope scope;
    m_pDelegates->FSCommand.fireRoute(FlashCommandRoute(flashId, command), flashId, command, arguments);
}

int CFlashCommunicationComponent::addFSCommandListener(FSCommandListener listener)
{
    return m_pDelegates ? m_pDelegates->FSCommand.addEventListener(listener) : -1;
}

int CFlashCommunicationComponent::addFSCommandListenerFor(
    int flashId, CAtlString command, FSCommandListener listener)
{
    return m_pDelegates
        ? m_pDelegates->FSCommand.addRoutedEventListener(listener, FlashCommandRoute(flashId, command))
        : -1;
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

// There is no routed form for SetVariable, so a listener has to check flashId and variable itself.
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

/*
 * Gives event classes for Flash content a shared registration (content id, object name, variable
 * name, version) and a list of the listeners hooked for them. Commands arrive through the listener
 * given to hookFSCommand, and answers leave through sendToContent for the variable that GetSVCmd
 * names. The registration must be set before hooking, because id and name are read at that moment.
 * Kept listeners are removed when the object is destroyed.
 */
#include "IFlashEvent.h"

#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"

IFlashEvent::IFlashEvent() = default;

IFlashEvent::IFlashEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
    : m_objectName(objectName)
    , m_variableName(variableName)
    , m_version(version)
    , m_flashId(flashId)
{
}

IFlashEvent::~IFlashEvent()
{
    removeAddedListeners();
}

void IFlashEvent::removeAddedListeners()
{
    // A component that is gone took its listeners with it.
    for (const KeptListener& kept : m_kept) {
        if (!kept.life.expired())
            kept.remove(kept.id);
    }
    // Emptying the list keeps a later call, such as the one from the destructor, from removing the
    // same ids again.
    m_kept.clear();
}

void IFlashEvent::onEvent(CAtlString) { }

// Writes one element per attribute, in the order of the map and not of insertion. After
// SetBoardIDs(1, 2, 3) there is an id element with 1, a pid with 2 and a bid with 3.
void IFlashEvent::toXML(IORVANXMLWriter* writer)
{
    if (!writer)
        return;
    POSITION position = m_attributes.GetStartPosition();
    while (position) {
        const CAtlMap<CAtlString, CAtlString>::CPair* pair = m_attributes.GetNext(position);
        const CAtlStringA name = MakeUTF8StringFromUnicodeString(pair->m_key);
        writer->startElement(name);
        writer->WriteElementContents(MakeUTF8StringFromUnicodeString(pair->m_value));
        writer->endElement(name);
    }
}

// Object "Pen" with variable "Data" gives "Pen:Data".
CAtlString IFlashEvent::GetSVCmd() const
{
    CAtlString target;
    target.Format(L"%s:%s", m_objectName.GetString(), m_variableName.GetString());
    return target;
}

void IFlashEvent::SetBoardIDs(int id, int pid, int bid)
{
    CAtlString text;
    text.Format(L"%d", id);
    m_attributes.SetAt(L"id", text);
    text.Format(L"%d", pid);
    m_attributes.SetAt(L"pid", text);
    text.Format(L"%d", bid);
    m_attributes.SetAt(L"bid", text);
}

// Does not move listeners that are already hooked: their route still comes from the old id and
// name.
void IFlashEvent::setRegistration(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
{
    m_flashId = flashId;
    m_objectName = objectName;
    m_variableName = variableName;
    m_version = version;
}

// Settles whether a command is really meant for this object, since two objects may share a route.
// Case is ignored here just as it is in the route.
bool IFlashEvent::isAddressedTo(int flashId, const CAtlString& command) const
{
    return flashId == m_flashId && command.CompareNoCase(m_objectName) == 0;
}

int IFlashEvent::hookFSCommand(const IFlashCommunicationComponent::FSCommandListener& listener)
{
    // Only the commands isAddressedTo takes reach it: a command costs what
    // the registrations of its own object cost.
    const CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
    IFlashCommunicationComponent* component = hub.get();
    if (!component)
        return -1;
    // The lambda refers to local variables, so it may only run during this call.
    return keepListener(*component, &IFlashCommunicationComponent::removeFSCommandListener,
        [&] { return component->addFSCommandListenerFor(m_flashId, m_objectName, listener); });
}

// Passes on neither id nor object name, so the listener has to pick out its commands itself.
int IFlashEvent::hookEveryFSCommand(const IFlashCommunicationComponent::FSCommandListener& listener)
{
    const CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
    return addListener(hub, &IFlashCommunicationComponent::addFSCommandListener,
        &IFlashCommunicationComponent::removeFSCommandListener, listener);
}

void IFlashEvent::sendToContent(const CAtlStringA& message) const
{
    sendTextToContent(CAtlString(message));
}

void IFlashEvent::sendTextToContent(const CAtlString& message) const
{
    // Without a component the message is dropped, and the caller is not told.
    const CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
    if (IFlashCommunicationComponent* component = hub.get())
        component->SetVariable(m_flashId, GetSVCmd(), message);
}

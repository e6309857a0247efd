/*
 * Carries state between the Flash content and the persistence library component. In one direction,
 * onEvent reads the state and the resource list from a command and gives both to the component. In
 * the other, the listeners set up by addListeners turn calls of the component into XML messages,
 * either with state and resources or as an empty element. Calls for another Flash id are dropped.
 * Between the two directions the resource list is plain text, built by GetResourceXML and parsed
 * again by persistenceWriteResources.
 */
#include "PersistenceEvent.h"

#include "AfxSupport.h"
#include "CComPtr.h"
#include "CFlashCommandText.h"
#include "CFlashFamilyCommand.h"
#include "CXMLElementReader.h"
#include "ContentAnswer.h"
#include "FlashEventNames.h"
#include "IORVANXMLWriter.h"
#include "IPersistenceLibComponent.h"
#include "PathNameFunctions.h"
#include "TextSection.h"

#include <tinyxml.h>

namespace {

// The host's resource list, which it keeps with a lesson (and a lesson may
// be anyone's): the elements at its top level, each written again empty
// with its attributes escaped. Text, children and anything that is not
// well-formed XML are left out, so the message stays one element.
void persistenceWriteResources(IORVANXMLWriter& writer, const CAtlString& resources)
{
    // With no resources the message holds the state alone.
    if (resources.IsEmpty())
        return;
    // The document owns the parsed nodes, so it has to outlive the loop below.
    TiXmlDocument document;
    // Several resources side by side have no common root, so the wrapper gives the parser one: two
    // elements in the text become two children of list.
    const TiXmlElement* list = CFlashCommandText::Parse(L"<list>" + resources + L"</list>", document);
    // Text that closed the wrapper early leaves more behind it.
    if (!list || list->NextSibling())
        return;
    for (const TiXmlElement* element = list->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        writer.startElement(element->Value());
        for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute;
             attribute = attribute->Next())
            writer.WriteTextAttribute(attribute->Name(), attribute->Value());
        writer.endElement(element->Value());
    }
}

} // namespace

CPersistenceEvent::CPersistenceEvent(const int& flashId, const CAtlString& objectName,
    const CAtlString& variableName, const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    addListeners();
}

// Has no registration and no listeners yet; init supplies both.
CPersistenceEvent::CPersistenceEvent() = default;

void CPersistenceEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    // The Flash id has to be known before a listener can compare against it.
    setRegistration(flashId, objectName, variableName, version);
    addListeners();
}

// Unlike the pen events, this object listens at once, without a subscription from the content. If
// the library is not bound, only the command hook is set.
void CPersistenceEvent::addListeners()
{
    const CGenPtr<IPersistenceLibComponent> library(UUID_IPersistenceLibComponent);
    if (library.IsBound()) {
        // This is the SetState event, the direction towards the content, although the handler it
        // leads to is called OnSetState.
        m_setStateId = addListener(library, &IPersistenceLibComponent::addSetStateListener,
            &IPersistenceLibComponent::removeSetStateListener,
            [this](int flashId, CAtlString state, CAtlString resources) {
                OnSetState(flashId, state, resources);
            });
        m_restoreInitialId = addListener(library, &IPersistenceLibComponent::addOnRestoreInitialListener,
            &IPersistenceLibComponent::removeOnRestoreInitialListener,
            [this](int flashId) { RestoreInitial(flashId); });
        m_writeStateId = addListener(library, &IPersistenceLibComponent::addOnWriteStateListener,
            &IPersistenceLibComponent::removeOnWriteStateListener,
            [this](int flashId) { OnWriteState(flashId); });
    }
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CPersistenceEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CFlashFamilyCommand<IPersistenceLibComponent> request(UUID_IPersistenceLibComponent, text);
    if (!request.is(PERSISTENCE_ONSETSTATE))
        return;
    // Both values come from the same command: the state is the text of its element, and the
    // resources are found by parsing the command once more.
    const CAtlString state = request.text();
    const CAtlString resources = GetResourceXML(text);
    if (IPersistenceLibComponent* component = request.component())
        component->OnSetState(m_flashId, state, resources);
}

// Rebuilds the list from the resource elements directly under the root, keeping three attributes
// of each and dropping the rest. The results stand side by side without a root of their own. If
// there is no writer or the text does not parse, the list is empty.
CAtlString CPersistenceEvent::GetResourceXML(const CAtlString& text)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return CAtlString();
    TiXmlDocument document;
    TiXmlElement* request = CFlashCommandText::Parse(text, document);
    if (!request)
        return CAtlString();
    for (TiXmlElement* child = request->FirstChildElement(); child; child = child->NextSiblingElement()) {
        CAtlStringA name;
        CXMLElementReader::GetNodeName(child, name);
        // Case is ignored on reading, but the name is written in lower case: Resource comes out as
        // resource.
        if (name.CompareNoCase("resource") != 0)
            continue;
        // Missing attributes are written empty; the writer escapes values.
        CAtlStringA id;
        CAtlStringA type;
        CAtlStringA href;
        CXMLElementReader::GetTextAttributeFromNode(child, "id", id, CAtlString());
        CXMLElementReader::GetTextAttributeFromNode(child, "type", type, CAtlString());
        CXMLElementReader::GetTextAttributeFromNode(child, "xlink:href", href, CAtlString());
        writer->startElement("resource");
        // Declared on each element because the list has no common parent that could declare the
        // prefix of xlink:href.
        writer->WriteTextAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
        writer->WriteTextAttribute("id", id);
        writer->WriteTextAttribute("type", type);
        writer->WriteTextAttribute("xlink:href", href);
        writer->endElement("resource");
    }
    return CAtlString(writer->get_output());
}

void CPersistenceEvent::OnSetState(const int& flashId, const CAtlString& state, const CAtlString& resources)
{
    if (flashId != m_flashId)
        return;
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(PERSISTENCE_ONSETSTATE);
    if (!writer)
        return;
    // The state is turned into UTF-8 for the writer and goes in ahead of the resources.
    TextSection::write(*writer, MakeUTF8StringFromUnicodeString(state));
    // The list GetResourceXML built comes back as it was.
    persistenceWriteResources(*writer, resources);
    writer->endElement(PERSISTENCE_ONSETSTATE);
    ATLTRACE("Calling SetVariable for OnSetState in libEnhancedFlash\n");
    sendToContent(writer->get_output());
}

// Sends only the element name. State that the content returns in a PERSISTENCE_ONSETSTATE command
// comes in through onEvent.
void CPersistenceEvent::OnWriteState(const int& flashId)
{
    if (flashId == m_flashId)
        sendEmptyElement(PERSISTENCE_ONWRITESTATE);
}

// Reached through the OnRestoreInitial listener; no state is passed along.
void CPersistenceEvent::RestoreInitial(const int& flashId)
{
    if (flashId == m_flashId)
        sendEmptyElement(PERSISTENCE_RESTOREINITIAL);
}

// Opens and closes the element with nothing between, so the name is the whole message. Without a
// writer nothing is sent.
void CPersistenceEvent::sendEmptyElement(const CAtlStringA& word)
{
    const CComPtr<IORVANXMLWriter> writer = ContentAnswer::start(word);
    if (!writer)
        return;
    writer->endElement(word);
    sendToContent(writer->get_output());
}

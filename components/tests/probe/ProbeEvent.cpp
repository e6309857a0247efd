/*
 * Connects the content of one movie to the probe library. A command arrives in onEvent, which
 * passes on a subscription or fires Ping; onSubscribe listens for subscriptions and, for tick,
 * adds the listener that lets onTick answer with XML. Both listeners compare the flash id with
 * their own, so that events of other movies are left alone.
 */
#include "ProbeEvent.h"

#include "CComPtr.h"
#include "CFlashFamilyCommand.h"
#include "CXMLElementReader.h"
#include "FlashEventNames.h"
#include "IORVANXMLWriter.h"
#include "IProbeLibComponent.h"

#include <boost/bind/bind.hpp>
#include <tinyxml.h>

CProbeEvent::CProbeEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    addListeners();
}

void CProbeEvent::addListeners()
{
    hookFSCommand(boost::bind(&CProbeEvent::onEvent, this, boost::placeholders::_1, boost::placeholders::_2,
        boost::placeholders::_3));
    const CGenPtr<IProbeLibComponent> library(UUID_IProbeLibComponent);
    addListenerFor(library, &IProbeLibComponent::addOnSubscribeListenerFor,
        &IProbeLibComponent::removeOnSubscribeListener,
        boost::bind(&CProbeEvent::onSubscribe, this, boost::placeholders::_1, boost::placeholders::_2));
}

void CProbeEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CFlashFamilyCommand<IProbeLibComponent> request(UUID_IProbeLibComponent, text);
    // The subscription is tried first: when passSubscribe returns true, the command has been dealt
    // with and must not be looked at as a Ping.
    if (request.passSubscribe(m_flashId) || !request.is("Ping"))
        return;
    if (IProbeLibComponent* component = request.component())
        component->OnPing(m_flashId, request.text());
}

void CProbeEvent::onSubscribe(const int& flashId, const CAtlString& name)
{
    // The comparison ignores case, so "Tick" and "TICK" subscribe as well.
    if (flashId != m_flashId || name.CompareNoCase(L"tick") != 0)
        return;
    const CGenPtr<IProbeLibComponent> library(UUID_IProbeLibComponent);
    tryAddListener(library, &IProbeLibComponent::addOnTickListener, &IProbeLibComponent::removeOnTickListener,
        boost::bind(&CProbeEvent::onTick, this, boost::placeholders::_1, boost::placeholders::_2));
}

void CProbeEvent::onTick(const int& flashId, const float& value)
{
    if (flashId != m_flashId)
        return;
    CComPtr<IORVANXMLWriter> writer;
    // Without a writer this Tick goes unanswered.
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return;
    CAtlStringA number;
    // A fixed five decimals, so 1.5 is sent as 1.50000.
    number.Format("%.5f", double(value));
    writer->startElement("tick");
    writer->startElement("value");
    writer->WriteElementValue(number);
    writer->endElement("value");
    writer->endElement("tick");
    // The output is taken only after both elements are closed, so the content gets complete XML.
    sendToContent(writer->get_output());
}

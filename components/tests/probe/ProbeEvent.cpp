#include "ProbeEvent.h"

#include "CComPtr.h"
#include "CFlashCommandText.h"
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
    addListener(library, &IProbeLibComponent::addOnSubscribeListener,
        &IProbeLibComponent::removeOnSubscribeListener,
        boost::bind(&CProbeEvent::onSubscribe, this, boost::placeholders::_1, boost::placeholders::_2));
}

void CProbeEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CGenPtr<IProbeLibComponent> library(UUID_IProbeLibComponent);
    if (!library.IsBound())
        return;
    TiXmlDocument document;
    TiXmlElement* request = CFlashCommandText::Parse(text, document);
    if (!request)
        return;
    CAtlStringA word;
    CXMLElementReader::GetNodeName(request, word);
    CAtlString value;
    CXMLElementReader::GetElementValueW(request, value);
    IProbeLibComponent* component = library.get();
    if (!component)
        return;
    if (word.CompareNoCase(SUB_TAG) == 0)
        component->OnSubscribe(m_flashId, value);
    else if (word.CompareNoCase("Ping") == 0)
        component->OnPing(m_flashId, value);
}

void CProbeEvent::onSubscribe(const int& flashId, const CAtlString& name)
{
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
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return;
    CAtlStringA number;
    number.Format("%.5f", double(value));
    writer->startElement("tick");
    writer->startElement("value");
    writer->WriteElementValue(number);
    writer->endElement("value");
    writer->endElement("tick");
    sendToContent(writer->get_output());
}

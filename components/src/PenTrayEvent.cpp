#include "PenTrayEvent.h"

#include "CComPtr.h"
#include "CFlashCommandText.h"
#include "CXMLElementReader.h"
#include "FlashEventNames.h"
#include "IORVANXMLWriter.h"
#include "IPenTrayLibComponent.h"
#include "PenMessages.h"

#include <tinyxml.h>

CPenTrayEvent::CPenTrayEvent(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
    : IFlashEvent(flashId, objectName, variableName, version)
{
    addListeners();
}

void CPenTrayEvent::init(const int& flashId, const CAtlString& objectName, const CAtlString& variableName,
    const CAtlString& version)
{
    m_flashId = flashId;
    m_objectName = objectName;
    m_variableName = variableName;
    m_version = version;
    addListeners();
}

void CPenTrayEvent::addListeners()
{
    const CGenPtr<IPenTrayLibComponent> library(UUID_IPenTrayLibComponent);
    addListener(library, &IPenTrayLibComponent::addOnSubscribeListener,
        &IPenTrayLibComponent::removeOnSubscribeListener,
        [this](int flashId, CAtlString eventName) { OnSubscribe(flashId, eventName); });
    addListener(library, &IPenTrayLibComponent::addOnUnsubscribeListener,
        &IPenTrayLibComponent::removeOnUnsubscribeListener,
        [this](int flashId, CAtlString eventName) { OnUnsubscribe(flashId, eventName); });
    hookFSCommand(
        [this](int flashId, CAtlString command, CAtlString text) { onEvent(flashId, command, text); });
}

void CPenTrayEvent::onEvent(const int& flashId, const CAtlString& command, const CAtlString& text)
{
    if (!isAddressedTo(flashId, command))
        return;
    const CGenPtr<IPenTrayLibComponent> library(UUID_IPenTrayLibComponent);
    if (!library.IsBound())
        return;
    TiXmlDocument document;
    TiXmlElement* request = CFlashCommandText::Parse(text, document);
    if (!request)
        return;
    CAtlStringA word;
    CXMLElementReader::GetNodeName(request, word);
    IPenTrayLibComponent* component = library.get();
    if (!component)
        return;

    if (word.CompareNoCase(SUB_TAG) == 0) {
        CAtlString eventName;
        CXMLElementReader::GetElementValueW(request, eventName);
        component->OnSubscribe(m_flashId, eventName);
    } else if (word.CompareNoCase(UNSUB_TAG) == 0) {
        CAtlString eventName;
        CXMLElementReader::GetElementValueW(request, eventName);
        component->OnUnsubscribe(m_flashId, eventName);
    }
}

void CPenTrayEvent::OnSubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<IPenTrayLibComponent> library(UUID_IPenTrayLibComponent);
    if (!library.IsBound())
        return;
    // A subscription that stands is kept: one listener per event.
    if (PenMessages::namesEvent(eventName, PENTRAY_PENSELECT_EVENT)) {
        if (m_penSelectId != NotSubscribed)
            return;
        const int id = tryAddListener(library, &IPenTrayLibComponent::addOnPenSelectListener,
            &IPenTrayLibComponent::removeOnPenSelectListener,
            [this](int flashId, CRGBColour stroke, int thickness, CRGBColour fill, int opacity,
                CBoardIDData ids) { onPenSelect(flashId, stroke, thickness, fill, opacity, ids); });
        if (id >= 0)
            m_penSelectId = id;
    } else if (PenMessages::namesEvent(eventName, PENTRAY_NOTOOL_EVENT)) {
        if (m_noToolId != NotSubscribed)
            return;
        const int id = tryAddListener(library, &IPenTrayLibComponent::addOnNoToolListener,
            &IPenTrayLibComponent::removeOnNoToolListener,
            [this](int flashId, CBoardIDData ids) { onNoTool(flashId, ids); });
        if (id >= 0)
            m_noToolId = id;
    } else if (PenMessages::namesEvent(eventName, PENTRAY_ERASER_EVENT)) {
        if (m_eraserId != NotSubscribed)
            return;
        const int id = tryAddListener(library, &IPenTrayLibComponent::addOnEraserListener,
            &IPenTrayLibComponent::removeOnEraserListener,
            [this](int flashId, CBoardIDData ids) { onEraser(flashId, ids); });
        if (id >= 0)
            m_eraserId = id;
    }
}

void CPenTrayEvent::OnUnsubscribe(const int& flashId, const CAtlString& eventName)
{
    if (flashId != m_flashId)
        return;
    const CGenPtr<IPenTrayLibComponent> library(UUID_IPenTrayLibComponent);
    IPenTrayLibComponent* component = library.get();
    if (!component)
        return;
    if (PenMessages::namesEvent(eventName, PENTRAY_PENSELECT_EVENT)) {
        if (m_penSelectId >= 0) {
            component->removeOnPenSelectListener(m_penSelectId);
            m_penSelectId = NotSubscribed;
        }
    } else if (PenMessages::namesEvent(eventName, PENTRAY_ERASER_EVENT)) {
        if (m_eraserId >= 0) {
            component->removeOnEraserListener(m_eraserId);
            m_eraserId = NotSubscribed;
        }
    } else if (PenMessages::namesEvent(eventName, PENTRAY_NOTOOL_EVENT)) {
        if (m_noToolId >= 0) {
            component->removeOnNoToolListener(m_noToolId);
            m_noToolId = NotSubscribed;
        }
    }
}

void CPenTrayEvent::onPenSelect(const int& flashId, const CRGBColour& stroke, const int& thickness,
    const CRGBColour& fill, const int& opacity, const CBoardIDData& ids)
{
    if (flashId == m_flashId)
        sendToolMessage(PENTRAY_PENSELECT_EVENT, ids, &stroke, thickness, &fill, opacity);
}

void CPenTrayEvent::onEraser(const int& flashId, const CBoardIDData& ids)
{
    if (flashId == m_flashId)
        sendToolMessage(PENTRAY_ERASER_EVENT, ids);
}

void CPenTrayEvent::onNoTool(const int& flashId, const CBoardIDData& ids)
{
    if (flashId == m_flashId)
        sendToolMessage(PENTRAY_NOTOOL_EVENT, ids);
}

void CPenTrayEvent::sendToolMessage(const CAtlStringA& eventName, const CBoardIDData& ids,
    const CRGBColour* stroke, int thickness, const CRGBColour* fill, int opacity)
{
    const CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
    if (!hub.IsBound())
        return;
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return;
    writer->startElement(eventName);
    PenMessages::writeBoardIDs(*writer, ids);
    if (stroke && fill) {
        writer->startElement("stroke");
        PenMessages::writeColour(*writer, *stroke);
        writer->WriteEscapedSimpleTextElement("thickness", PenMessages::decimal(thickness));
        writer->endElement("stroke");
        writer->startElement("fill");
        PenMessages::writeColour(*writer, *fill);
        writer->WriteEscapedSimpleTextElement("opacity", PenMessages::decimal(opacity));
        writer->endElement("fill");
    }
    writer->endElement(eventName);
    sendToContent(writer->get_output());
}
